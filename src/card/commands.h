#ifndef LEXARO_CARD_COMMANDS_H
#define LEXARO_CARD_COMMANDS_H

// The card's commands in one list, with each way a command comes in as a
// column of it (the menus' identifiers, the command line's words, the
// global keys), and the one rule that decides, from the card's state and
// where a command came from, whether it runs and what it answers. Plain
// functions without a window: the card carries a command out
// (RunCardCommand, card/card_api.h).

#include "remote/remote.h"

#include <wx/string.h>

#include <array>
#include <vector>

// The menus' identifiers. Both menus route the whole range to the card;
// commands added later take the next numbers, so that one range still
// covers them.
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

// The commands that can have a global key of their own, in the order the
// configuration file and the settings dialog list them.
enum
{
    GLOBAL_KEY_SHOWHIDE,
    GLOBAL_KEY_NEXT,
    GLOBAL_KEY_KNOWN,
    GLOBAL_KEY_AGAIN,
    GLOBAL_KEY_COUNT
};
const int NO_GLOBAL_KEY = -1;

// Each command's key in the toolkit's raw accelerator text ("Alt+Ctrl+N"),
// empty for none.
using GlobalKeyTexts = std::array<wxString, GLOBAL_KEY_COUNT>;

enum class Command
{
    Settings,
    About,
    StartStop,
    Known,
    Again,
    ShowHide,
    Close,
    Next,
    Show,
    Hide,
    Pause,
    Resume
};

// Where a command comes from.
enum class CommandSource
{
    // The card's context menu, the tray icon's menu, the item's menu on the
    // session bus: they offer what the card's state allows, and a command
    // of a menu older than that state is dropped.
    CardMenu,
    TrayMenu,
    ItemMenu,
    // A left click on the tray icon or the item: shows or hides the card.
    TrayClick,
    // `lexaro --next` and the others, over the socket or the named pipe.
    CommandLine,
    // A global key (card/hotkeys.h).
    GlobalKey
};

// What a command given to the card came to.
enum class CommandAnswer
{
    Done,
    // Not offered where it came from: nothing happens.
    NotOffered,
    // A dialog of the card is open, or the card is closing: the command
    // line waits for it, a key is dropped.
    Busy,
    // "I know it" or "Show it again" with no pair on show.
    NoPair,
    // "I know it" or "Show it again" while learning from marks is off.
    LearningOff,
    // No card runs commands: not yet shown, or gone.
    NoCard
};

// One command and how each way in names it.
struct CommandRow
{
    Command command;
    // Its identifier in the menus; 0 for a command no menu offers.
    int menuId;
    // Its menu label (untranslated, with the access key), and the label
    // while the rotation is stopped or the card hidden, where it differs.
    const char* label;
    const char* otherLabel;
    // A separator comes before it in the menus.
    bool separatorBefore;
    // Whether the command line gives it, and as which word.
    bool hasWord;
    RemoteCommand word;
    // Its global key's setting (GLOBAL_KEY_SHOWHIDE...), or NO_GLOBAL_KEY.
    int key;
};

// Every command, the menus' in their order first.
const std::vector<CommandRow>& CommandTable();

// The command of a menu identifier, a command line's word or a global key's
// setting; null for none.
const CommandRow* CommandOfMenuId(int id);
const CommandRow* CommandOfWord(RemoteCommand word);
const CommandRow* CommandOfKey(int key);

// What of the card's state the commands depend on.
struct CardFacts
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
    // The card is closing: it saves, and may be telling that a save failed.
    bool closing = false;
};

// Whether the menus offer a command and whether it can be chosen.
struct CommandState
{
    bool shown = true;
    bool enabled = true;
};
CommandState CommandStateIn(const CardFacts& facts, Command command);

// The one rule: whether `command` from `source` runs with the card in the
// state `facts` (Done), or what it answers instead.
CommandAnswer DecideCommand(const CardFacts& facts, Command command, CommandSource source);

// The command line's answer to what a command came to; Busy and NoCard
// make it wait, and have none.
RemoteAnswer RemoteAnswerOf(CommandAnswer answer);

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
std::vector<MenuEntry> MenuEntries(const CardFacts& facts);

#endif
