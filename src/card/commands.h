#ifndef LEXARO_CARD_COMMANDS_H
#define LEXARO_CARD_COMMANDS_H

#include <wx/string.h>

#include <vector>

// The commands of the card's menu and of the tray icon's menu. Both route
// the whole range to the card's OnMenuCommand (commands.cpp); commands added
// later take the next numbers, so that one range still covers them.
enum
{
    ID_SETTINGS = 10001,
    ID_ABOUT = 10002,
    ID_STARTSTOP = 10003,
    ID_SHOWHIDE = 10004,
    ID_CLOSE = 10005,
    // "I know it" and "Show it again": the user's marks on the pair on show.
    ID_KNOWN = 10006,
    ID_AGAIN = 10007,

    ID_FIRST_COMMAND = ID_SETTINGS,
    ID_LAST_COMMAND = ID_AGAIN
};

// Whether a menu offers a command now, and whether it can be chosen: one rule
// for the card's menu, the tray's menu and any other way to give a command
// (lxMainWindow::GetCommandState).
struct CommandState
{
    bool shown = true;
    bool enabled = true;
};

// What of the card's state the menus show: the card's context menu, the tray
// icon's menu and the item's menu on the session bus (sni_gtk.cpp) alike.
struct MenuFacts
{
    bool rotating = true;
    bool shown = true;
    // An icon sits in a tray of either kind, where it can bring the card back.
    bool trayIcon = false;
    bool aboutOpen = false;
    bool settingsOpen = false;
    // "Learn from my marks" is on.
    bool learning = true;
    // The card shows a pair (not a comment line, nor nothing at all).
    bool pairOnShow = true;
};

// Whether the menus offer the command `id` and whether it can be chosen.
CommandState CommandStateIn(const MenuFacts& facts, int id);

// One entry of a menu; a separator has the id wxID_SEPARATOR and no label.
struct MenuEntry
{
    int id;
    wxString label;
    bool enabled;

    bool operator==(const MenuEntry& other) const
    {
        return id == other.id && label == other.label && enabled == other.enabled;
    }
    bool operator!=(const MenuEntry& other) const { return !(*this == other); }
};

// The menu's entries in order, their labels in the user's language with the
// toolkit's access keys (&); the commands not offered are left out.
std::vector<MenuEntry> MenuEntries(const MenuFacts& facts);

#endif
