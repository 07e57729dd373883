#ifndef LEXARO_CARD_TRAY_H
#define LEXARO_CARD_TRAY_H

// The tray icon in a notification area (XEmbed on X11, the notification
// area on Windows), and its images.

#include <wx/icon.h>
#include <wx/taskbar.h>

// The tray image for the desktop environment the toolkit reports.
wxIcon TrayIcon(const wxString& desktop);

// The tray icon: a left click shows or hides the card; its menu is the
// card's menu, and every command goes to the card (RunCardCommand).
class MyTaskBarIcon : public wxTaskBarIcon
{
public:
    wxMenu* CreatePopupMenu() override;
    // The card closes on a stop request only after this menu has returned.
    bool PopupMenu(wxMenu* menu) override;

private:
    void OnMenuCommand(wxCommandEvent& event);
    void OnLeftButtonDown(wxTaskBarIconEvent& event);

    wxDECLARE_EVENT_TABLE();
};

#endif
