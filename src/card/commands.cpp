// The commands' table and rule, as plain functions of the card's state.

#include "card/commands.h"

#include "card/language.h"

#include <wx/defs.h>

const std::vector<CommandRow>& CommandTable()
{
    // clang-format off
    static const std::vector<CommandRow> table = {
        // command        menu id       label                  other label   sep.   word?  word                   global key
        {Command::Settings,  ID_SETTINGS,  N_("&Settings"),       nullptr,      false, false, RemoteCommand::Next,   NO_GLOBAL_KEY},
        {Command::About,     ID_ABOUT,     N_("&About"),          nullptr,      false, false, RemoteCommand::Next,   NO_GLOBAL_KEY},
        {Command::StartStop, ID_STARTSTOP, N_("S&top"),           N_("S&tart"), true,  false, RemoteCommand::Next,   NO_GLOBAL_KEY},
        {Command::Known,     ID_KNOWN,     N_("I &know it"),      nullptr,      false, true,  RemoteCommand::Known,  GLOBAL_KEY_KNOWN},
        {Command::Again,     ID_AGAIN,     N_("Show it a&gain"),  nullptr,      false, true,  RemoteCommand::Again,  GLOBAL_KEY_AGAIN},
        {Command::ShowHide,  ID_SHOWHIDE,  N_("&Hide"),           N_("S&how"),  false, true,  RemoteCommand::Toggle, GLOBAL_KEY_SHOWHIDE},
        {Command::Close,     ID_CLOSE,     N_("&Close"),          nullptr,      true,  true,  RemoteCommand::Quit,   NO_GLOBAL_KEY},
        {Command::Next,      0,            nullptr,               nullptr,      false, true,  RemoteCommand::Next,   GLOBAL_KEY_NEXT},
        {Command::Show,      0,            nullptr,               nullptr,      false, true,  RemoteCommand::Show,   NO_GLOBAL_KEY},
        {Command::Hide,      0,            nullptr,               nullptr,      false, true,  RemoteCommand::Hide,   NO_GLOBAL_KEY},
        {Command::Pause,     0,            nullptr,               nullptr,      false, true,  RemoteCommand::Pause,  NO_GLOBAL_KEY},
        {Command::Resume,    0,            nullptr,               nullptr,      false, true,  RemoteCommand::Resume, NO_GLOBAL_KEY},
    };
    // clang-format on
    return table;
}

namespace {

template <typename Matches>
const CommandRow* FindCommand(Matches matches)
{
    for (const CommandRow& row : CommandTable()) {
        if (matches(row))
            return &row;
    }
    return nullptr;
}

bool IsMenu(CommandSource source)
{
    return source == CommandSource::CardMenu || source == CommandSource::TrayMenu
           || source == CommandSource::ItemMenu;
}

} // namespace

const CommandRow* CommandOfMenuId(int id)
{
    return FindCommand([id](const CommandRow& row) { return row.menuId != 0 && row.menuId == id; });
}

const CommandRow* CommandOfWord(RemoteCommand word)
{
    return FindCommand([word](const CommandRow& row) { return row.hasWord && row.word == word; });
}

const CommandRow* CommandOfKey(int key)
{
    return FindCommand(
        [key](const CommandRow& row) { return row.key != NO_GLOBAL_KEY && row.key == key; });
}

CommandState CommandStateIn(const CardFacts& facts, Command command)
{
    CommandState state;
    switch (command) {
    case Command::Settings:
        state.enabled = !facts.settingsOpen;
        break;
    case Command::About:
        state.enabled = !facts.aboutOpen;
        break;
    case Command::Known:
    case Command::Again:
        state.shown = facts.learning;
        state.enabled = state.shown && facts.pairOnShow;
        break;
    case Command::ShowHide:
        state.shown = facts.trayIcon;
        break;
    case Command::Close:
        state.enabled = !facts.aboutOpen && !facts.settingsOpen;
        break;
    default:
        break;
    }
    return state;
}

CommandAnswer DecideCommand(const CardFacts& facts, Command command, CommandSource source)
{
    const CommandRow* const row =
        FindCommand([command](const CommandRow& r) { return r.command == command; });
    // What a way in has no name for does not come from it; a click on the
    // icon shows or hides the card.
    const bool offered = IsMenu(source)                         ? row->menuId != 0
                         : source == CommandSource::TrayClick   ? command == Command::ShowHide
                         : source == CommandSource::CommandLine ? row->hasWord
                                                                : row->key != NO_GLOBAL_KEY;
    if (!offered)
        return CommandAnswer::NotOffered;
    // Nothing more starts once the card closes: a menu may outlive the
    // close (the item's menu sends its commands after the click), and the
    // command line waits for the card's end.
    if (facts.closing)
        return IsMenu(source) ? CommandAnswer::NotOffered : CommandAnswer::Busy;
    if (IsMenu(source)) {
        // A hidden card can always come back; hiding one is offered only
        // where a tray icon can bring it back.
        if (command == Command::ShowHide && !facts.shown)
            return CommandAnswer::Done;
        const CommandState state = CommandStateIn(facts, command);
        return state.shown && state.enabled ? CommandAnswer::Done : CommandAnswer::NotOffered;
    }
    switch (command) {
    // The icon that was clicked, the command line and the keys can bring the
    // card back, so they may hide it also where no tray icon could; they and
    // the rotation's commands run also while a dialog is open.
    case Command::ShowHide:
    case Command::Show:
    case Command::Hide:
    case Command::Pause:
    case Command::Resume:
        return CommandAnswer::Done;
    default:
        break;
    }
    if (facts.aboutOpen || facts.settingsOpen)
        return CommandAnswer::Busy;
    if (command == Command::Known || command == Command::Again) {
        const CommandState state = CommandStateIn(facts, command);
        if (!state.shown)
            return CommandAnswer::LearningOff;
        if (!state.enabled)
            return CommandAnswer::NoPair;
    }
    return CommandAnswer::Done;
}

RemoteAnswer RemoteAnswerOf(CommandAnswer answer)
{
    switch (answer) {
    case CommandAnswer::Done:
        return RemoteAnswer::Ok;
    case CommandAnswer::NoPair:
        return RemoteAnswer::NoPair;
    case CommandAnswer::LearningOff:
        return RemoteAnswer::LearningOff;
    case CommandAnswer::Busy:
    case CommandAnswer::NoCard:
        return RemoteAnswer::Busy;
    default:
        return RemoteAnswer::Refused;
    }
}

std::vector<MenuEntry> MenuEntries(const CardFacts& facts)
{
    std::vector<MenuEntry> entries;
    for (const CommandRow& row : CommandTable()) {
        if (row.menuId == 0)
            continue;
        if (row.separatorBefore)
            entries.push_back({wxID_SEPARATOR, wxString(), true});
        const CommandState state = CommandStateIn(facts, row.command);
        if (!state.shown)
            continue;
        const bool other = row.otherLabel
                           && (row.command == Command::StartStop ? !facts.rotating : !facts.shown);
        entries.push_back({row.menuId, _(other ? row.otherLabel : row.label), state.enabled});
    }
    return entries;
}
