#ifndef LEXARO_CARD_COMMANDS_H
#define LEXARO_CARD_COMMANDS_H

// The commands of the card's menu and of the tray icon's menu. Both route
// the whole range to the card's OnMenuCommand (commands.cpp); commands added
// later take the numbers from 10006 on, so that one range still covers them.
enum
{
    ID_SETTINGS = 10001,
    ID_ABOUT = 10002,
    ID_STARTSTOP = 10003,
    ID_SHOWHIDE = 10004,
    ID_CLOSE = 10005,

    ID_FIRST_COMMAND = ID_SETTINGS,
    ID_LAST_COMMAND = ID_CLOSE
};

#endif
