// The commands' one rule, without a card: what a command from each way in
// comes to in each state of the card, and the menus' entries that the
// card's menu, the tray icon's and the item's on the session bus show.
#include "card/test_util.h"

#include "card/commands.h"
#include "card/settings.h"

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

// Found by GoogleTest beside MenuEntry.
void PrintTo(const MenuEntry& entry, std::ostream* out)
{
    *out << entry.id << " " << entry.label.utf8_str() << (entry.enabled ? "" : " (disabled)");
}

namespace {

// The seven flags go in by position, in the order of the column comment above the case table. The
// closing flag is not among them, so it keeps the default CardFacts gives it; cases about a
// closing card are built with IdleBut instead.
CardFacts Facts(bool rotating, bool shown, bool trayIcon, bool aboutOpen, bool settingsOpen,
                bool learning, bool pairOnShow)
{
    CardFacts facts;
    facts.rotating = rotating;
    facts.shown = shown;
    facts.trayIcon = trayIcon;
    facts.aboutOpen = aboutOpen;
    facts.settingsOpen = settingsOpen;
    facts.learning = learning;
    facts.pairOnShow = pairOnShow;
    return facts;
}

// Expected entries are compared whole: identifier, label with its "&" mnemonic, and enabled state.
// Entries that can be greyed have a second constant ending in _OFF that differs in the last field
// alone.
const MenuEntry SEPARATOR = {wxID_SEPARATOR, "", true};
const MenuEntry SETTINGS = {ID_SETTINGS, "&Settings", true};
const MenuEntry SETTINGS_OFF = {ID_SETTINGS, "&Settings", false};
const MenuEntry ABOUT = {ID_ABOUT, "&About", true};
const MenuEntry ABOUT_OFF = {ID_ABOUT, "&About", false};
// Stop and Start share one identifier, as do Hide and Show below, so a wrong choice between the
// two shows up in the label and not in the id.
const MenuEntry STOP = {ID_STARTSTOP, "S&top", true};
const MenuEntry START = {ID_STARTSTOP, "S&tart", true};
const MenuEntry KNOWN = {ID_KNOWN, "I &know it", true};
const MenuEntry KNOWN_OFF = {ID_KNOWN, "I &know it", false};
const MenuEntry AGAIN = {ID_AGAIN, "Show it a&gain", true};
const MenuEntry AGAIN_OFF = {ID_AGAIN, "Show it a&gain", false};
const MenuEntry HIDE = {ID_SHOWHIDE, "&Hide", true};
const MenuEntry SHOW = {ID_SHOWHIDE, "S&how", true};
const MenuEntry CLOSE = {ID_CLOSE, "&Close", true};
const MenuEntry CLOSE_OFF = {ID_CLOSE, "&Close", false};

} // namespace

// Each row gives the complete list in order, so an entry that is missing, added or out of place
// fails as surely as a wrong label. A tray icon alone does not settle Hide or Show: the rows
// without one have neither entry.
TEST(MenuEntries, FollowTheCardsState)
{
    // clang-format off
    const struct
    {
        const char* what;
        CardFacts facts;
        std::vector<MenuEntry> expected;
    } cases[] = {
        // rotating, shown, tray icon, About open, settings open, learning, pair on show
        {"a running card in a tray", Facts(true, true, true, false, false, true, true),
         {SETTINGS, ABOUT, SEPARATOR, STOP, KNOWN, AGAIN, HIDE, SEPARATOR, CLOSE}},
        {"no tray: nothing could show it again", Facts(true, true, false, false, false, true, true),
         {SETTINGS, ABOUT, SEPARATOR, STOP, KNOWN, AGAIN, SEPARATOR, CLOSE}},
        {"stopped and hidden", Facts(false, false, true, false, false, true, true),
         {SETTINGS, ABOUT, SEPARATOR, START, KNOWN, AGAIN, SHOW, SEPARATOR, CLOSE}},
        {"the About box open", Facts(true, true, true, true, false, true, true),
         {SETTINGS, ABOUT_OFF, SEPARATOR, STOP, KNOWN, AGAIN, HIDE, SEPARATOR, CLOSE_OFF}},
        {"the settings open", Facts(true, false, true, false, true, true, true),
         {SETTINGS_OFF, ABOUT, SEPARATOR, STOP, KNOWN, AGAIN, SHOW, SEPARATOR, CLOSE_OFF}},
        {"both open", Facts(false, true, false, true, true, true, true),
         {SETTINGS_OFF, ABOUT_OFF, SEPARATOR, START, KNOWN, AGAIN, SEPARATOR, CLOSE_OFF}},
        {"no pair on show", Facts(true, true, true, false, false, true, false),
         {SETTINGS, ABOUT, SEPARATOR, STOP, KNOWN_OFF, AGAIN_OFF, HIDE, SEPARATOR, CLOSE}},
        {"learning off", Facts(true, true, true, false, false, false, true),
         {SETTINGS, ABOUT, SEPARATOR, STOP, HIDE, SEPARATOR, CLOSE}},
        {"learning off and no pair", Facts(true, true, false, false, false, false, false),
         {SETTINGS, ABOUT, SEPARATOR, STOP, SEPARATOR, CLOSE}},
    };
    // clang-format on
    for (const auto& c : cases) {
        // Names the row in a failure's output, since every row runs through the same expectations.
        SCOPED_TRACE(c.what);
        const std::vector<MenuEntry> entries = MenuEntries(c.facts);
        EXPECT_EQ(entries, c.expected);
        // The entries and the rule for a single command agree.
        for (int id = ID_FIRST_COMMAND; id <= ID_LAST_COMMAND; ++id) {
            // Goes through the menu identifiers and not the entries, so commands left out of the
            // menu are checked too. With learning off, for example, ID_KNOWN is looked up, not
            // found among the entries, and its state must then say it is not shown.
            const CommandRow* const row = CommandOfMenuId(id);
            // Fatal, because the row is dereferenced on the next line.
            ASSERT_NE(row, nullptr) << id;
            const CommandState state = CommandStateIn(c.facts, row->command);
            // Separators cannot match here: wxID_SEPARATOR is negative and lies outside the range
            // of command identifiers.
            const auto found = std::find_if(entries.begin(), entries.end(),
                                            [id](const MenuEntry& e) { return e.id == id; });
            EXPECT_EQ(found != entries.end(), state.shown) << id;
            if (found != entries.end()) {
                // Enabled is compared just for entries that are present; for a command out of the
                // menu the flag has nothing to be compared with.
                EXPECT_EQ(found->enabled, state.enabled) << id;
            }
        }
    }
}

TEST(MenuEntries, ReadInTheUsersLanguage)
{
    // A named object, so that it lives to the end of the test and the language still holds when
    // MenuEntries reads the labels.
    const TextsIn russian("ru");
    // Stopped, hidden, with a tray icon and the About box open: one state that brings out the
    // Start and Show labels and greys both About and Close.
    EXPECT_EQ(MenuEntries(Facts(false, false, true, true, false, true, true)),
              (std::vector<MenuEntry>{{ID_SETTINGS, L"&Настройки", true},
                                      {ID_ABOUT, L"&О программе", false},
                                      SEPARATOR,
                                      {ID_STARTSTOP, L"&Запустить", true},
                                      {ID_KNOWN, L"Я это зна&ю", true},
                                      {ID_AGAIN, L"Показать &ещё раз", true},
                                      {ID_SHOWHIDE, L"&Показать", true},
                                      SEPARATOR,
                                      {ID_CLOSE, L"За&крыть", false}}));
}

TEST(CommandTable, EveryWayInNamesEachCommandOnce)
{
    // The menus' identifiers are 10001 to 10007, every word of the command
    // line is a command, and each global key's setting runs one.
    for (int id = ID_FIRST_COMMAND; id <= ID_LAST_COMMAND; ++id) {
        const CommandRow* const row = CommandOfMenuId(id);
        ASSERT_NE(row, nullptr) << id;
        // The row must carry the identifier it was found by, which catches a table whose rows have
        // slipped against their ids.
        EXPECT_EQ(row->menuId, id);
    }
    // Identifiers on either side of the range give null and not a neighbouring row; callers have
    // to test for it before using the result.
    EXPECT_EQ(CommandOfMenuId(0), nullptr);
    EXPECT_EQ(CommandOfMenuId(ID_LAST_COMMAND + 1), nullptr);
    // Most words share their command's name, but Toggle runs ShowHide and Quit runs Close, so the
    // pairs are written out and not derived from the names.
    const struct
    {
        RemoteCommand word;
        Command command;
    } words[] = {
        {RemoteCommand::Next, Command::Next},   {RemoteCommand::Known, Command::Known},
        {RemoteCommand::Again, Command::Again}, {RemoteCommand::Show, Command::Show},
        {RemoteCommand::Hide, Command::Hide},   {RemoteCommand::Toggle, Command::ShowHide},
        {RemoteCommand::Pause, Command::Pause}, {RemoteCommand::Resume, Command::Resume},
        {RemoteCommand::Quit, Command::Close},
    };
    for (const auto& w : words) {
        const CommandRow* const row = CommandOfWord(w.word);
        ASSERT_NE(row, nullptr) << RemoteCommandName(w.word);
        EXPECT_EQ(row->command, w.command) << RemoteCommandName(w.word);
    }
    // The index is the key's number: 0 shows or hides, 1 is next, 2 known, 3 again. A further key
    // needs its command added here, because an element without an initialiser silently becomes the
    // enumerator with value zero.
    const Command keys[GLOBAL_KEY_COUNT] = {Command::ShowHide, Command::Next, Command::Known,
                                            Command::Again};
    for (int key = 0; key < GLOBAL_KEY_COUNT; ++key) {
        const CommandRow* const row = CommandOfKey(key);
        ASSERT_NE(row, nullptr) << key;
        EXPECT_EQ(row->command, keys[key]) << key;
    }
    // The value for "no key" is accepted as an argument and gives null, like an identifier outside
    // the menus' range.
    EXPECT_EQ(CommandOfKey(NO_GLOBAL_KEY), nullptr);
}

namespace {

// Short names for the answers, so that a row of the table below fits on one line with its four
// columns aligned.
const CommandAnswer DONE = CommandAnswer::Done;
const CommandAnswer NOT = CommandAnswer::NotOffered;
const CommandAnswer BUSY = CommandAnswer::Busy;
const CommandAnswer NO_PAIR = CommandAnswer::NoPair;
const CommandAnswer OFF = CommandAnswer::LearningOff;

// Sets the tray icon and leaves the rest at CardFacts' own defaults. The idle rows therefore rest
// on those defaults too: Known can come to DONE just when learning is on and a pair is on show.
CardFacts Idle()
{
    CardFacts facts;
    facts.trayIcon = true;
    return facts;
}

// The change gets the facts by reference and works on a fresh copy of the idle state, so each
// state below names what sets it apart and no change leaks into another.
template <typename Change>
CardFacts IdleBut(Change change)
{
    CardFacts facts = Idle();
    change(facts);
    return facts;
}

} // namespace

// Whether a way in carries the command at all counts before the card's state. On a closing card
// Pause from the command line is BUSY, yet StartStop from there is NOT, exactly as it is when
// idle. A menu has no busy answer: what it does not offer or has greyed comes to NOT.
TEST(DecideCommand, FollowsTheWayInAndTheCardsState)
{
    const CardFacts idle = Idle();
    const CardFacts noTray = IdleBut([](CardFacts& f) { f.trayIcon = false; });
    const CardFacts hiddenNoTray = IdleBut([](CardFacts& f) { f.trayIcon = f.shown = false; });
    const CardFacts about = IdleBut([](CardFacts& f) { f.aboutOpen = true; });
    const CardFacts settings = IdleBut([](CardFacts& f) { f.settingsOpen = true; });
    const CardFacts noPair = IdleBut([](CardFacts& f) { f.pairOnShow = false; });
    const CardFacts learningOff = IdleBut([](CardFacts& f) { f.learning = false; });
    // Both reasons against a mark hold at once here; the expected answer is OFF, so learning being
    // off is reported ahead of the missing pair.
    const CardFacts offNoPair = IdleBut([](CardFacts& f) { f.learning = f.pairOnShow = false; });
    const CardFacts closing = IdleBut([](CardFacts& f) { f.closing = true; });
    // clang-format off
    const struct
    {
        const char* state;
        CardFacts facts;
        Command command;
        // From any of the three menus, a click on the icon, the command line, a global key.
        CommandAnswer menu, click, line, key;
    } cases[] = {
        {"idle", idle, Command::Settings,  DONE, NOT,  NOT,  NOT},
        {"idle", idle, Command::About,     DONE, NOT,  NOT,  NOT},
        {"idle", idle, Command::StartStop, DONE, NOT,  NOT,  NOT},
        {"idle", idle, Command::Known,     DONE, NOT,  DONE, DONE},
        {"idle", idle, Command::Again,     DONE, NOT,  DONE, DONE},
        {"idle", idle, Command::ShowHide,  DONE, DONE, DONE, DONE},
        {"idle", idle, Command::Close,     DONE, NOT,  DONE, NOT},
        {"idle", idle, Command::Next,      NOT,  NOT,  DONE, DONE},
        {"idle", idle, Command::Show,      NOT,  NOT,  DONE, NOT},
        {"idle", idle, Command::Hide,      NOT,  NOT,  DONE, NOT},
        {"idle", idle, Command::Pause,     NOT,  NOT,  DONE, NOT},
        {"idle", idle, Command::Resume,    NOT,  NOT,  DONE, NOT},
        // Hiding needs a way back only in a menu; showing never does.
        {"no tray", noTray, Command::ShowHide,             NOT,  DONE, DONE, DONE},
        {"no tray", noTray, Command::Hide,                 NOT,  NOT,  DONE, NOT},
        {"hidden, no tray", hiddenNoTray, Command::ShowHide, DONE, DONE, DONE, DONE},
        // Behind a dialog the menus offer what they enable; the command
        // line waits, except for showing, hiding and the rotation.
        {"About open", about, Command::About,        NOT,  NOT,  NOT,  NOT},
        {"About open", about, Command::Settings,     DONE, NOT,  NOT,  NOT},
        {"About open", about, Command::Close,        NOT,  NOT,  BUSY, NOT},
        {"About open", about, Command::Next,         NOT,  NOT,  BUSY, BUSY},
        {"About open", about, Command::Known,        DONE, NOT,  BUSY, BUSY},
        {"About open", about, Command::ShowHide,     DONE, DONE, DONE, DONE},
        {"About open", about, Command::Pause,        NOT,  NOT,  DONE, NOT},
        {"settings open", settings, Command::Settings, NOT,  NOT,  NOT,  NOT},
        {"settings open", settings, Command::StartStop, DONE, NOT, NOT,  NOT},
        {"settings open", settings, Command::Close,    NOT,  NOT,  BUSY, NOT},
        {"settings open", settings, Command::Again,    DONE, NOT,  BUSY, BUSY},
        {"settings open", settings, Command::Resume,   NOT,  NOT,  DONE, NOT},
        // The marks need a pair on show and learning on, and say which is missing.
        {"no pair", noPair, Command::Known,            NOT,  NOT,  NO_PAIR, NO_PAIR},
        {"no pair", noPair, Command::Again,            NOT,  NOT,  NO_PAIR, NO_PAIR},
        {"no pair", noPair, Command::Next,             NOT,  NOT,  DONE, DONE},
        {"learning off", learningOff, Command::Known,  NOT,  NOT,  OFF,  OFF},
        {"learning off", learningOff, Command::Again,  NOT,  NOT,  OFF,  OFF},
        {"learning off, no pair", offNoPair, Command::Known, NOT, NOT, OFF, OFF},
        // A closing card starts nothing more; the command line waits for its end.
        {"closing", closing, Command::ShowHide,        NOT,  BUSY, BUSY, BUSY},
        {"closing", closing, Command::Close,           NOT,  NOT,  BUSY, NOT},
        {"closing", closing, Command::Pause,           NOT,  NOT,  BUSY, NOT},
        {"closing", closing, Command::StartStop,       NOT,  NOT,  NOT,  NOT},
    };
    // clang-format on
    for (const auto& c : cases) {
        // Several rows share a state, so the trace adds the command, as its enumerator's number.
        SCOPED_TRACE(std::string(c.state) + ", command "
                     + std::to_string(static_cast<int>(c.command)));
        // The same expected answer is asked of each menu in turn, so a rule that treats one menu
        // differently fails here with that menu's number.
        for (const CommandSource menu :
             {CommandSource::CardMenu, CommandSource::TrayMenu, CommandSource::ItemMenu})
            EXPECT_EQ(DecideCommand(c.facts, c.command, menu), c.menu) << static_cast<int>(menu);
        EXPECT_EQ(DecideCommand(c.facts, c.command, CommandSource::TrayClick), c.click);
        EXPECT_EQ(DecideCommand(c.facts, c.command, CommandSource::CommandLine), c.line);
        EXPECT_EQ(DecideCommand(c.facts, c.command, CommandSource::GlobalKey), c.key);
    }
}
