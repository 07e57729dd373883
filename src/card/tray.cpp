#include "card/tray.h"

#include "card/app.h"
#include "card/card.h"
#include "card/commands.h"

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
    if (g_mainWindow)
        g_mainWindow->FillPopupMenu(*menu);
    return menu;
}

bool MyTaskBarIcon::PopupMenu(wxMenu* menu)
{
    if (!g_mainWindow)
        return wxTaskBarIcon::PopupMenu(menu);
    const lxMainWindow::Opened opened = g_mainWindow->MenuOpened();
    return wxTaskBarIcon::PopupMenu(menu);
}

void MyTaskBarIcon::OnMenuCommand(wxCommandEvent& event)
{
    if (g_mainWindow)
        g_mainWindow->OnMenuCommand(event);
}

void MyTaskBarIcon::OnLeftButtonDown(wxTaskBarIconEvent&)
{
    if (g_mainWindow)
        g_mainWindow->ShowOrHide();
}
