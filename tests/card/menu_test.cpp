// The menus' entries from the card's state, without a card: the one rule
// that the card's menu, the tray icon's and the item's on the session bus
// follow.
#include "card/test_util.h"

#include "card/commands.h"

#include <algorithm>
#include <ostream>
#include <vector>

// Found by GoogleTest beside MenuEntry.
void PrintTo(const MenuEntry& entry, std::ostream* out)
{
    *out << entry.id << " " << entry.label.utf8_str() << (entry.enabled ? "" : " (disabled)");
}

namespace {

// The seven flags are neighbouring bools, so two swapped ones still compile: the order must match
// the column heading over the table below.
MenuFacts Facts(bool rotating, bool shown, bool trayIcon, bool aboutOpen, bool settingsOpen,
                bool learning, bool pairOnShow)
{
    MenuFacts facts;
    facts.rotating = rotating;
    facts.shown = shown;
    facts.trayIcon = trayIcon;
    facts.aboutOpen = aboutOpen;
    facts.settingsOpen = settingsOpen;
    facts.learning = learning;
    facts.pairOnShow = pairOnShow;
    return facts;
}

// A separator is an entry with an empty label and enabled set, so comparing whole lists also
// checks where the separators stand.
const MenuEntry SEPARATOR = {wxID_SEPARATOR, "", true};
const MenuEntry SETTINGS = {ID_SETTINGS, "&Settings", true};
const MenuEntry SETTINGS_OFF = {ID_SETTINGS, "&Settings", false};
const MenuEntry ABOUT = {ID_ABOUT, "&About", true};
const MenuEntry ABOUT_OFF = {ID_ABOUT, "&About", false};
// Stop and Start share ID_STARTSTOP, as Hide and Show below share ID_SHOWHIDE: one command whose
// label follows the state.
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

// Each row pairs the facts with the complete menu expected from them, in order. An open About box
// or settings window disables its own entry and Close. Without a tray icon neither Hide nor Show
// appears, whatever the shown flag says. Learning off removes the two marking entries, while a
// missing pair only disables them.
TEST(MenuEntries, FollowTheCardsState)
{
    // clang-format off
    const struct
    {
        const char* what;
        MenuFacts facts;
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
        SCOPED_TRACE(c.what);
        const std::vector<MenuEntry> entries = MenuEntries(c.facts);
        EXPECT_EQ(entries, c.expected);
        // The entries and the rule for a single command agree.
        for (int id = ID_FIRST_COMMAND; id <= ID_LAST_COMMAND; ++id) {
            // CommandStateIn answers for one id what MenuEntries answers for the whole menu. The
            // loop takes in both ends of the id range, so a command that the row leaves out is
            // checked too: its state must say it is not shown.
            const CommandState state = CommandStateIn(c.facts, id);
            const auto found = std::find_if(entries.begin(), entries.end(),
                                            [id](const MenuEntry& e) { return e.id == id; });
            EXPECT_EQ(found != entries.end(), state.shown) << id;
            // A command that is not shown has no entry to compare with, and end() must not be
            // dereferenced.
            if (found != entries.end()) {
                EXPECT_EQ(found->enabled, state.enabled) << id;
            }
        }
    }
}

TEST(MenuEntries, ReadInTheUsersLanguage)
{
    // The language must be in force when MenuEntries makes the labels, so this comes first and
    // lives to the end of the test.
    const TextsIn russian("ru");
    // Stopped, hidden, in a tray and with the About box open: Start and Show are offered, About
    // and Close are disabled. The Cyrillic labels are wide literals because wxString reads a
    // narrow one in the current locale's encoding.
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
