// The tray icon: its images, its menu and its left click, each handed to
// the card as a command.

#include "card/tray.h"

#include "card/card_api.h"

#include <wx/menu.h>

#include "card/tray.xpm"
#include "card/tray_kde.xpm"

wxIcon TrayIcon(const wxString& desktop)
{
    return wxIcon(desktop == "KDE" ? tray_kde_xpm : tray_xpm);
}

// clang-format off
wxBEGIN_EVENT_TABLE(MyTaskBarIcon, wxTaskBarIcon)
    EVT_MENU_RANGE(ID_FIRST_COMMAND, ID_LAST_COMMAND, MyTaskBarIcon::OnMenuCommand)
    EVT_TASKBAR_LEFT_DOWN(MyTaskBarIcon::OnLeftButtonDown)
wxEND_EVENT_TABLE()
// clang-format on

wxMenu* MyTaskBarIcon::CreatePopupMenu()
{
    wxMenu* menu = new wxMenu;
    FillCardMenu(*menu);
    return menu;
}

bool MyTaskBarIcon::PopupMenu(wxMenu* menu)
{
    const CardMenuOpen open;
    return wxTaskBarIcon::PopupMenu(menu);
}

void MyTaskBarIcon::OnMenuCommand(wxCommandEvent& event)
{
    if (const CommandRow* row = CommandOfMenuId(event.GetId()))
        RunCardCommand(row->command, CommandSource::TrayMenu);
}

void MyTaskBarIcon::OnLeftButtonDown(wxTaskBarIconEvent&)
{
    RunCardCommand(Command::ShowHide, CommandSource::TrayClick);
}
