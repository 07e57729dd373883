#ifndef LEXARO_COMMANDS_H
#define LEXARO_COMMANDS_H

#include <wx/taskbar.h>

// The commands of the card's menu and of the tray icon's menu.
enum
{
    ID_SETTINGS = 10001,
    ID_ABOUT = 10002,
    ID_STARTSTOP = 10003,
    ID_SHOWHIDE = 10004,
    ID_CLOSE = 10005
};

// The tray icon: a left click shows or hides the card; its menu is the
// card's menu, and every command goes to the card.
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
