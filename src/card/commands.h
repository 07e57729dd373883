#ifndef LEXARO_CARD_COMMANDS_H
#define LEXARO_CARD_COMMANDS_H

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

#endif
