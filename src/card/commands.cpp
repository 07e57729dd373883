#include "card/commands.h"

#include "card/card.h"
#include "card/language.h"
#include "card/settings.h"
#include "card/settings_dialog.h"
#include "core/names.h"

#include <wx/menu.h>
#include <wx/msgdlg.h>

void lxMainWindow::FillPopupMenu(wxMenu& menu)
{
    menu.Append(ID_SETTINGS, _("&Settings"));
    menu.Enable(ID_SETTINGS, !m_settingsOpen);
    menu.Append(ID_ABOUT, _("&About"));
    menu.Enable(ID_ABOUT, !m_aboutOpen);
    menu.AppendSeparator();
    menu.Append(ID_STARTSTOP, m_timer.IsRunning() ? _("S&top") : _("S&tart"));
    if (HasTrayIcon())
        menu.Append(ID_SHOWHIDE, IsShownOnScreen() ? _("&Hide") : _("S&how"));
    menu.AppendSeparator();
    menu.Append(ID_CLOSE, _("&Close"));
    menu.Enable(ID_CLOSE, !m_aboutOpen && !m_settingsOpen);
}

void lxMainWindow::OnContextMenu(wxContextMenuEvent& event)
{
    wxMenu menu;
    FillPopupMenu(menu);
    wxPoint position = event.GetPosition();
    // A menu asked for from the keyboard has no position: open it at the card's corner.
    if (position == wxDefaultPosition)
        position = GetScreenPosition();
    position = ScreenToClient(position);
    const Opened opened(*this, m_menuOpen);
    PopupMenu(&menu, position.x, position.y);
}

void lxMainWindow::OnMenuCommand(wxCommandEvent& event)
{
    switch (event.GetId()) {
    case ID_SETTINGS: {
        const Opened opened(*this, m_settingsOpen);
        // TRANSLATORS: the settings dialog's title; %s is the program's name.
        SettingsDialogClass dialog(this, wxString::Format(_("%s - Settings"), g_appTitle));
        if (dialog.ShowModal() == wxID_OK) {
            g_settings = dialog.GetSettings();
            ApplySettings();
        }
        break;
    }
    case ID_ABOUT: {
        const Opened opened(*this, m_aboutOpen);
        wxMessageBox(g_appTitle + _(g_creditText), _("About"), wxOK, this);
        break;
    }
    case ID_STARTSTOP:
        ToggleTimer();
        break;
    case ID_SHOWHIDE:
        // A menu opened before the notification area went away must not
        // hide a card that nothing could bring back.
        if (!IsShownOnScreen() || HasTrayIcon())
            Show(!IsShownOnScreen());
        break;
    case ID_CLOSE:
        Close(false);
        break;
    default:
        break;
    }
}
