/*
 * Drives a live card through its commands and compares its menus, dialogs, window state and
 * written files with what each command should leave. Menus are copied into plain Entry lists that
 * can be compared with constants. The fixtures build on one another: CommandsTest sends menu
 * events and puts the tray icon in or takes it out, LearningTest adds marks and the progress file,
 * and CommandLineTest adds remote commands, run directly or sent from a thread. Dialogs and menus
 * run event loops of their own, so whatever is checked while one is open runs from a dialog hook
 * or a timer.
 */
#include "card/test_util.h"

#include "card/card.h"
#include "card/card_api.h"
#include "card/commands.h"
#include "card/dictionary.h"
#include "card/learning.h"
#include "card/listener.h"
#include "card/settings.h"
#include "card/tray.h"
#include "core/names.h"
#include "core/system.h"
#include "remote/remote.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/filepicker.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/slider.h>
#include <wx/uiaction.h>

#ifdef __WXMSW__
// The toolkit's way in to windows.h, which takes back the macros that
// would rename its methods (FindWindow).
#include <wx/msw/wrapwin.h>
#else
#include <X11/Xlib.h>
#endif

#include <atomic>
#include <chrono>
#include <memory>
#include <set>
#include <thread>
#include <vector>

namespace {

// One menu entry as the user sees it; a separator is "-".
struct Entry
{
    int id;
    wxString label;
    bool enabled;
    // Lets whole lists be compared with EXPECT_EQ. Labels are compared with their "&", so a moved
    // mnemonic counts as a difference.
    bool operator==(const Entry& other) const
    {
        return id == other.id && label == other.label && enabled == other.enabled;
    }
};

// GoogleTest finds this by argument-dependent lookup and prints a failed list readably; the label
// goes out as UTF-8 so that Russian texts survive.
void PrintTo(const Entry& entry, std::ostream* out)
{
    *out << entry.id << " " << entry.label.utf8_str() << (entry.enabled ? "" : " (disabled)");
}

// Reduces a menu to comparable values. Separators all become the same entry, whatever the toolkit
// stores for them, and check items, radio items or help texts fail on the way.
std::vector<Entry> Entries(const wxMenu& menu)
{
    std::vector<Entry> entries;
    for (const wxMenuItem* item : menu.GetMenuItems()) {
        EXPECT_TRUE(item->GetKind() == wxITEM_NORMAL || item->IsSeparator());
        EXPECT_EQ(item->GetHelp(), "");
        if (item->IsSeparator())
            entries.push_back({wxID_SEPARATOR, "-", true});
        else
            entries.push_back({item->GetId(), item->GetItemLabel(), item->IsEnabled()});
    }
    return entries;
}

std::vector<Entry> CardMenu(lxMainWindow* card)
{
    // FillCardMenu takes no card, so this makes sure that the card the test asks about is the one
    // the program holds as its main window.
    EXPECT_EQ(g_mainWindow, card);
    wxMenu menu;
    FillCardMenu(menu);
    EXPECT_EQ(menu.GetTitle(), "");
    return Entries(menu);
}

std::vector<Entry> TrayMenu(lxMainWindow* card)
{
    // The caller owns the menu that CreatePopupMenu returns. The entries are copied out first, so
    // the list stays valid after the delete.
    wxMenu* menu = card->GetTaskBarIcon()->CreatePopupMenu();
    std::vector<Entry> entries = Entries(*menu);
    delete menu;
    return entries;
}

// The label "-" has to match what Entries writes for a separator; the same goes for the enabled
// flag.
const Entry SEPARATOR = {wxID_SEPARATOR, "-", true};
const Entry SETTINGS = {ID_SETTINGS, "&Settings", true};
const Entry SETTINGS_OFF = {ID_SETTINGS, "&Settings", false};
const Entry ABOUT = {ID_ABOUT, "&About", true};
const Entry ABOUT_OFF = {ID_ABOUT, "&About", false};
const Entry STOP = {ID_STARTSTOP, "S&top", true};
const Entry START = {ID_STARTSTOP, "S&tart", true};
const Entry HIDE = {ID_SHOWHIDE, "&Hide", true};
const Entry SHOW = {ID_SHOWHIDE, "S&how", true};
const Entry CLOSE = {ID_CLOSE, "&Close", true};
const Entry CLOSE_OFF = {ID_CLOSE, "&Close", false};
const Entry KNOWN = {ID_KNOWN, "I &know it", true};
const Entry AGAIN = {ID_AGAIN, "Show it a&gain", true};
const Entry KNOWN_OFF = {ID_KNOWN, "I &know it", false};
const Entry AGAIN_OFF = {ID_AGAIN, "Show it a&gain", false};

struct MenuState
{
    const char* name;
    // The order of these flags is the order of the values in each row: running, shown, tray,
    // About, settings.
    bool running, shown, tray, aboutOpen, settingsOpen;
    // One list for both menus, since the tray's has to equal the card's.
    std::vector<Entry> expected;
    // The dictionary, and whether the pick follows the user's marks.
    const char* dictionary = "a\tb\n";
    // This and the dictionary have defaults, so a row mentions them just when its case depends on
    // them, as CommentShown and LearningOff do.
    bool learn = true;
};

// clang-format off
const MenuState MENU_STATES[] = {
    {"RunningShownNoTray", true, true, false, false, false,
     {SETTINGS, ABOUT, SEPARATOR, STOP, KNOWN, AGAIN, SEPARATOR, CLOSE}},
    {"StoppedHiddenNoTray", false, false, false, false, false,
     {SETTINGS, ABOUT, SEPARATOR, START, KNOWN, AGAIN, SEPARATOR, CLOSE}},
    {"RunningShownTray", true, true, true, false, false,
     {SETTINGS, ABOUT, SEPARATOR, STOP, KNOWN, AGAIN, HIDE, SEPARATOR, CLOSE}},
    {"StoppedHiddenTray", false, false, true, false, false,
     {SETTINGS, ABOUT, SEPARATOR, START, KNOWN, AGAIN, SHOW, SEPARATOR, CLOSE}},
    {"AboutOpen", true, true, true, true, false,
     {SETTINGS, ABOUT_OFF, SEPARATOR, STOP, KNOWN, AGAIN, HIDE, SEPARATOR, CLOSE_OFF}},
    {"SettingsOpen", true, false, true, false, true,
     {SETTINGS_OFF, ABOUT, SEPARATOR, STOP, KNOWN, AGAIN, SHOW, SEPARATOR, CLOSE_OFF}},
    {"BothOpen", false, true, false, true, true,
     {SETTINGS_OFF, ABOUT_OFF, SEPARATOR, START, KNOWN, AGAIN, SEPARATOR, CLOSE_OFF}},
    // A comment line shown in place of a pair: there is no pair to mark.
    {"CommentShown", true, true, false, false, false,
     {SETTINGS, ABOUT, SEPARATOR, STOP, KNOWN_OFF, AGAIN_OFF, SEPARATOR, CLOSE}, "# only\n"},
    {"LearningOff", true, true, true, false, false,
     {SETTINGS, ABOUT, SEPARATOR, STOP, HIDE, SEPARATOR, CLOSE}, "a\tb\n", false},
};
// clang-format on

class CommandsTest : public CardTest
{
protected:
    // ProcessEvent handles the event before it returns, so a command that opens a modal dialog
    // comes back here after the dialog has closed. Inside the fixtures this function hides the
    // enumeration of the same name.
    void Command(int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        m_card->GetEventHandler()->ProcessEvent(event);
    }

    // A command chosen in the tray icon's menu.
    void TrayCommand(int id)
    {
        // Goes to the icon's own handler and not to the card's, so the tray's path to a command is
        // tested apart from the card's.
        wxCommandEvent event(wxEVT_MENU, id);
        m_card->GetTaskBarIcon()->ProcessEvent(event);
    }

    // The icon in a notification area; the X server of the unit tests has
    // none unless a tray host is started on it.
    void InstallTrayIcon()
    {
#ifndef __WXMSW__
        // Started once and kept by the fixture, so a second call in the same test does not put up
        // another host.
        if (!m_trayHost)
            m_trayHost = std::make_unique<TrayHost>();
#endif
        MyTaskBarIcon* icon = m_card->GetTaskBarIcon();
        if (!icon->IsIconInstalled())
            icon->SetIcon(TrayIcon(""), "Lexaro v2.0");
        // Waits for HasTrayIcon and not IsIconInstalled: without a notification area the icon
        // already counts as installed although nothing displays it, and docking into a new host
        // takes some rounds of events.
        ASSERT_TRUE(RunEventsUntil([this] { return m_card->HasTrayIcon(); }));
    }

    // The card as it is where the icon could not be installed.
    void WithoutTrayIcon()
    {
        m_card->GetTaskBarIcon()->RemoveIcon();
        ASSERT_FALSE(m_card->HasTrayIcon());
    }

#ifndef __WXMSW__
    // Held by the fixture so that the notification area is there for the whole test body.
    std::unique_ptr<TrayHost> m_trayHost;
#endif
};

} // namespace

#ifdef __WXMSW__
TEST_F(CommandsTest, TheNotificationAreaTakesTheIconAndTheMenuOffersShowHide)
{
    ASSERT_TRUE(wxTaskBarIcon::IsAvailable());
    CreateCard("a\tb\n");
    EXPECT_TRUE(m_card->GetTaskBarIcon()->IsIconInstalled());
    // Nine entries: seven commands and two separators. Without Hide or Show there would be eight.
    EXPECT_EQ(CardMenu(m_card).size(), 9u);
}
#else
TEST_F(CommandsTest, WithoutANotificationAreaTheMenuLacksShowHide)
{
    // A precondition: with a tray host already on the X server, the card would find a place for
    // its icon and the counts below would not hold.
    ASSERT_FALSE(wxTaskBarIcon::IsAvailable()) << "these tests run without a tray host";
    CreateCard("a\tb\n");
    // Installed all the same, so that a notification area that comes later takes it.
    EXPECT_TRUE(m_card->GetTaskBarIcon()->IsIconInstalled());
    // The two questions differ: the icon is installed with the toolkit, but no notification area
    // has taken it, and the menu goes by the latter.
    EXPECT_FALSE(m_card->HasTrayIcon());
    EXPECT_EQ(CardMenu(m_card).size(), 8u);
}
#endif

namespace {

class MenuStateTest : public CommandsTest, public testing::WithParamInterface<MenuState>
{
};

} // namespace

// Builds the card in the row's state, opens the dialogs the row asks for, reads both menus while
// they are open, and compares after they have closed.
TEST_P(MenuStateTest, TheMenuFollowsTheCardsState)
{
    const MenuState& state = GetParam();
    // Set before the card exists, so that the card starts out with the row's choice.
    g_settings.LearnFromMarks = state.learn;
    CreateCard(state.dictionary);
    if (state.tray)
        InstallTrayIcon();
    else
        WithoutTrayIcon();
    // A new card rotates and is shown, so a row that says otherwise needs one toggle or one Hide.
    if (!state.running)
        m_card->ToggleTimer();
    if (!state.shown)
        m_card->Hide();

    // Filled by look from inside the dialogs. If a dialog never came up they would stay empty and
    // fail against the expected list.
    std::vector<Entry> card, tray;
    const auto look = [&] {
        card = CardMenu(m_card);
        tray = TrayMenu(m_card);
    };
    // Runs the given step behind an open About box if the row wants one, and straight away if not.
    const auto withAbout = [&](const std::function<void()>& then) {
        if (!state.aboutOpen) {
            then();
            return;
        }
        wxTEST_DIALOG(Command(ID_ABOUT), ExpectMessageBox("Lexaro v2.0" + g_creditText, "About",
                                                          [&](wxMessageDialog&) { then(); }));
    };
    if (state.settingsOpen) {
        // The About box is opened from within the settings dialog's hook. For BothOpen, look
        // therefore runs two dialogs deep, with both open flags up; for SettingsOpen, withAbout
        // calls it directly.
        wxTEST_DIALOG(Command(ID_SETTINGS),
                      wxExpectModal<SettingsDialogClass>(
                          wxID_CANCEL, [&](SettingsDialogClass&) { withAbout(look); }));
    } else {
        withAbout(look);
    }

    EXPECT_EQ(card, state.expected);
    EXPECT_EQ(tray, card) << "the tray offers the card's menu";
}

INSTANTIATE_TEST_SUITE_P(Menu, MenuStateTest, testing::ValuesIn(MENU_STATES),
                         [](const testing::TestParamInfo<MenuState>& info) {
                             // GoogleTest makes this part of the test's name, so the names in the
                             // table must be unique and hold no spaces or punctuation.
                             return std::string(info.param.name);
                         });

TEST_F(CommandsTest, InRussianTheMenuTheSettingsTitleAndTheAboutBoxReadInRussian)
{
    // Made before the card, so that texts read while the card is built are Russian as well.
    const TextsIn russian("ru");
    CreateCard("a\tb\n");
    InstallTrayIcon();
    EXPECT_EQ(CardMenu(m_card), (std::vector<Entry>{{ID_SETTINGS, L"&Настройки", true},
                                                    {ID_ABOUT, L"&О программе", true},
                                                    SEPARATOR,
                                                    {ID_STARTSTOP, L"Ос&тановить", true},
                                                    {ID_KNOWN, L"Я это зна&ю", true},
                                                    {ID_AGAIN, L"Показать &ещё раз", true},
                                                    {ID_SHOWHIDE, L"&Скрыть", true},
                                                    SEPARATOR,
                                                    {ID_CLOSE, L"За&крыть", true}}));
    // Stopping and hiding turns both changeable labels over at once; the indexes below, 3 and 6,
    // are those of Start and Show in the full menu.
    m_card->ToggleTimer();
    m_card->Hide();
    const std::vector<Entry> menu = CardMenu(m_card);
    // Fatal, since the checks below index into the list.
    ASSERT_EQ(menu.size(), 9u);
    EXPECT_EQ(menu[3].label, L"&Запустить");
    EXPECT_EQ(menu[6].label, L"&Показать");
    EXPECT_EQ(TrayMenu(m_card), menu);

    wxTEST_DIALOG(Command(ID_SETTINGS),
                  wxExpectModal<SettingsDialogClass>(wxID_CANCEL, [](SettingsDialogClass& dialog) {
                      EXPECT_EQ(dialog.GetTitle(), L"Lexaro v2.0 - Настройки");
                  }));
    // Title and credit line are spelled out here and not built from g_creditText, so that the test
    // sees the translation itself.
    wxTEST_DIALOG(Command(ID_ABOUT),
                  ExpectMessageBox(
                      L"Lexaro v2.0\n\nСловарная карточка для вашего рабочего стола от Quendale.",
                      L"О программе"));
}

namespace {

// Languages the program has no catalogue for, and the C locale's.
class UntranslatedTest : public CommandsTest, public testing::WithParamInterface<const char*>
{
};

} // namespace

// A language without a catalogue must leave every text as it stands in the source, in the menu,
// the settings title and the About box alike.
TEST_P(UntranslatedTest, TheTextsStayAsWritten)
{
    const TextsIn texts(GetParam());
    CreateCard("a\tb\n");
    WithoutTrayIcon();
    // The first row of the table is the running, shown card without a tray icon, which is why the
    // icon is removed above. Moving that row would break this test.
    EXPECT_EQ(CardMenu(m_card), MENU_STATES[0].expected);
    wxTEST_DIALOG(Command(ID_SETTINGS),
                  wxExpectModal<SettingsDialogClass>(wxID_CANCEL, [](SettingsDialogClass& dialog) {
                      EXPECT_EQ(dialog.GetTitle(), "Lexaro v2.0 - Settings");
                  }));
    wxTEST_DIALOG(Command(ID_ABOUT), ExpectMessageBox("Lexaro v2.0" + g_creditText, "About"));
}

INSTANTIATE_TEST_SUITE_P(Languages, UntranslatedTest, testing::Values("C", "en", "de", "en_GB"));

#ifdef __UNIX__
// The tests never set the C library's locale: theirs is the C locale.
TEST_F(CommandsTest, InTheCLocaleTheUsersTextsAreEnglishWhateverLanguageTheEnvironmentNames)
{
    ASSERT_FALSE(LocaleHasLanguage());
    wxSetEnv("LANGUAGE", "ru");
    wxSetEnv("LC_MESSAGES", "ru_RU.UTF-8");
    // The variables are in place just while this object is made and are cleared before the card is
    // created, so they do not reach the tests that follow.
    const TextsIn users("");
    wxUnsetEnv("LANGUAGE");
    wxUnsetEnv("LC_MESSAGES");
    CreateCard("a\tb\n");
    EXPECT_EQ(CardMenu(m_card)[0].label, "&Settings");
}
#endif

TEST_F(CommandsTest, SettingsAcceptedReplacesTheRecordAndAppliesIt)
{
    CreateCard("a\tb\n");
    // The file has to exist before the dialog is accepted, because accepting loads it at once.
    WriteBytes(HomePath("other.dat"), "other\tpair\n");
    wxTEST_DIALOG(Command(ID_SETTINGS),
                  wxExpectModal<SettingsDialogClass>(wxID_OK, [this](SettingsDialogClass& dialog) {
                      EXPECT_EQ(dialog.GetTitle(), "Lexaro v2.0 - Settings");
                      EXPECT_EQ(dialog.GetParent(), m_card);
                      // The slider counts seconds and the setting milliseconds: 12 here becomes
                      // the 12000 expected below.
                      dynamic_cast<wxSlider*>(dialog.FindWindow(ID_TIMESLIDER))->SetValue(12);
                      dynamic_cast<wxFilePickerCtrl*>(dialog.FindWindow(ID_FILEPICKER))
                          ->SetPath(HomePath("other.dat"));
                  }));
    EXPECT_EQ(g_settings.TimerInterval, 12000);
    EXPECT_EQ(m_card->GetRotationInterval(), 12000);
    // The record alone would not prove that the settings were applied; the term on show comes from
    // the newly chosen file.
    EXPECT_EQ(m_card->GetTerm(), "other");
    EXPECT_FALSE(FileExists(ConfigPath())) << "the file is written only when the card closes";
    // The guard is down again.
    EXPECT_TRUE(CardMenu(m_card)[0].enabled);
}

TEST_F(CommandsTest, SettingsCancelledChangesNothing)
{
    CreateCard("a\tb\n");
    // Stopped first so that the last check has something to see: a cancelled dialog that was
    // applied all the same could start the rotation again.
    m_card->ToggleTimer();
    wxTEST_DIALOG(Command(ID_SETTINGS),
                  wxExpectModal<SettingsDialogClass>(wxID_CANCEL, [](SettingsDialogClass& dialog) {
                      dynamic_cast<wxSlider*>(dialog.FindWindow(ID_TIMESLIDER))->SetValue(12);
                  }));
    EXPECT_EQ(g_settings.TimerInterval, 2000);
    EXPECT_FALSE(m_card->IsRotating()) << "nothing was applied";
}

TEST_F(CommandsTest, AboutShowsTheTitleAndTheCreditLine)
{
    CreateCard("a\tb\n");
    // The credit text is appended directly to the title, so it must bring its own blank line; what
    // follows the two line breaks has to be a single line.
    ASSERT_TRUE(g_creditText.StartsWith("\n\n"));
    ASSERT_EQ(g_creditText.Mid(2).Find('\n'), wxNOT_FOUND);
    wxTEST_DIALOG(Command(ID_ABOUT), ExpectMessageBox("Lexaro v2.0" + g_creditText, "About",
                                                      [this](wxMessageDialog& box) {
                                                          EXPECT_EQ(box.GetParent(), m_card);
                                                      }));
    // Index 1 is About, greyed while the box is open, so this shows that the flag is cleared after
    // closing.
    EXPECT_TRUE(CardMenu(m_card)[1].enabled);
}

TEST_F(CommandsTest, StartStopAndShowHideToggleOnlyTheirOwnState)
{
    CreateCard("a\tb\n");
    InstallTrayIcon();
    Command(ID_STARTSTOP);
    EXPECT_FALSE(m_card->IsRotating());
    EXPECT_TRUE(m_card->IsShown());
    Command(ID_STARTSTOP);
    EXPECT_TRUE(m_card->IsRotating());

    // Kept to compare after hiding and showing again, since a window system may place a window
    // anew when it is mapped.
    const wxPoint place = m_card->GetScreenPosition();
    Command(ID_SHOWHIDE);
    EXPECT_FALSE(m_card->IsShown());
    EXPECT_TRUE(m_card->IsRotating()) << "hiding does not stop the rotation";
    // Hidden through the card's menu and shown through the tray's, so both ways have to act on the
    // same state.
    TrayCommand(ID_SHOWHIDE);
    EXPECT_TRUE(m_card->IsShown());
    // Gives a late move by the window system time to arrive before the position is compared.
    RunEventsFor(50);
    EXPECT_EQ(m_card->GetScreenPosition(), place);
}

TEST_F(CommandsTest, TrayClicksToggleVisibilityWithoutTouchingTheTimer)
{
    CreateCard("a\tb\n");
    InstallTrayIcon();
    // The rotation is stopped beforehand, so a click that wrongly started it would be caught by
    // the last check.
    m_card->ToggleTimer();
    const auto click = [this] {
        wxTaskBarIconEvent event(wxEVT_TASKBAR_LEFT_DOWN, m_card->GetTaskBarIcon());
        m_card->GetTaskBarIcon()->ProcessEvent(event);
    };
    click();
    EXPECT_FALSE(m_card->IsShown());
    click();
    EXPECT_TRUE(m_card->IsShown());
    EXPECT_FALSE(m_card->IsRotating());
}

TEST_F(CommandsTest, CloseFromTheTrayWhileHiddenSavesTheLastRectangleAndEnds)
{
    CreateCard("a\tb\n");
    InstallTrayIcon();
    m_card->Move(140, 150);
    // A move may take effect only after some events; without the wait the card could be hidden at
    // its old place and that place saved.
    RunEventsUntil([this] { return m_card->GetScreenPosition() == wxPoint(140, 150); });
    TrayCommand(ID_SHOWHIDE);
    ASSERT_FALSE(m_card->IsShown());
    TrayCommand(ID_CLOSE);
    // The windows go away in the event loop and not inside the command, so the test has to keep it
    // running until the list is empty.
    RunEventsUntil([] { return wxTopLevelWindows.empty(); });
    EXPECT_TRUE(wxTopLevelWindows.empty());
    // The position is the one the card had while it was last shown; width and height were not
    // changed by the test.
    EXPECT_NE(ReadConfig().find("[Window]\nPosX=140\nPosY=150\nWidth=250\nHeight=75\n"),
              std::string::npos);
}

namespace {

// What the system says of a folder where the configuration file should be.
wxString FolderReason()
{
#ifdef __WXMSW__
    // The same obstacle is reported differently: opening a folder as a file is refused as access
    // denied on Windows and as "is a directory" elsewhere.
    return wxSysErrorMsgStr(ERROR_ACCESS_DENIED);
#else
    return wxSysErrorMsgStr(EISDIR);
#endif
}

} // namespace

TEST_F(CommandsTest, ClosingWhenTheSaveFailsTellsTheUserOnceAndThenEnds)
{
    CreateCard("a\tb\n");
    // A folder under the configuration file's name makes the save fail on each platform without
    // touching permissions.
    ASSERT_TRUE(wxFileName::Mkdir(ConfigPath()));
    // The message quotes ConfigFilePath while the test made the folder at ConfigPath. The expected
    // text makes sense only if both lead to the same place.
    ASSERT_TRUE(wxFileName(ConfigFilePath()).SameAs(ConfigPath()));
    const wxString message =
        "The settings could not be saved to " + ConfigFilePath() + ":\n" + FolderReason();
    wxTEST_DIALOG(Command(ID_CLOSE),
                  ExpectMessageBox(message, "Lexaro v2.0", [this](wxMessageDialog& box) {
                      // By the time the box appears the card is hidden and its icon gone, so the
                      // box stands alone, without a parent.
                      EXPECT_EQ(box.GetParent(), nullptr);
                      EXPECT_FALSE(m_card->IsShown());
                      EXPECT_FALSE(m_card->GetTaskBarIcon()->IsIconInstalled());
                      // Another Close meanwhile shows no second box.
                      TrayCommand(ID_CLOSE);
                  }));
    EXPECT_TRUE(RunEventsUntil([] { return wxTopLevelWindows.empty(); }));
    // The folder is still there: a failed save must not clear away what stood in its place.
    EXPECT_TRUE(wxDirExists(ConfigPath()));
}

TEST_F(CommandsTest, InRussianAFailedSaveIsToldInRussian)
{
    const TextsIn russian("ru");
    CreateCard("a\tb\n");
    ASSERT_TRUE(wxFileName::Mkdir(ConfigPath()));
    // The sentence is the program's and is translated; the reason after the colon is the system's
    // own text and is taken as it comes.
    const wxString message =
        L"Не удалось сохранить настройки в " + ConfigFilePath() + ":\n" + FolderReason();
    wxTEST_DIALOG(Command(ID_CLOSE), ExpectMessageBox(message, "Lexaro v2.0"));
    EXPECT_TRUE(RunEventsUntil([] { return wxTopLevelWindows.empty(); }));
}

#ifdef __UNIX__
TEST_F(CommandsTest, AStopRequestWhenTheSaveFailsWritesTheReasonToStandardErrorAndEnds)
{
    CreateCard("a\tb\n");
    ASSERT_TRUE(wxFileName::Mkdir(ConfigPath()));
    // Capturing starts before the request, because the message may be written while the card
    // closes. It ends before the first expectation is checked.
    testing::internal::CaptureStderr();
    m_card->CloseOnRequest();
    const bool closed = RunEventsUntil([] { return wxTopLevelWindows.empty(); });
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(closed);
    // On standard error the reason follows on the same line after ": ", while the message box puts
    // it on a line of its own.
    EXPECT_EQ(said, "The settings could not be saved to " + ConfigPath().utf8_string() + ": "
                        + FolderReason().utf8_string() + "\n");
}
#endif

TEST_F(CommandsTest, WithoutACardTheTrayMenuIsEmptyAndItsEventsDoNothing)
{
    // An icon with no card behind it, as may exist before a card is made or after it has gone. Its
    // handlers have to cope with there being no main window.
    MyTaskBarIcon icon;
    wxMenu* menu = icon.CreatePopupMenu();
    EXPECT_EQ(menu->GetMenuItemCount(), 0u);
    delete menu;
    wxCommandEvent command(wxEVT_MENU, ID_CLOSE);
    icon.ProcessEvent(command);
    wxTaskBarIconEvent click(wxEVT_TASKBAR_LEFT_DOWN, &icon);
    icon.ProcessEvent(click);
    // A Close that reached the saving code would have left a configuration file behind.
    EXPECT_FALSE(FileExists(ConfigPath()));
}

namespace {

#ifdef __WXMSW__
// The menu windows on the screen, by their top-left corners.
std::vector<wxPoint> OpenMenus()
{
    std::vector<wxPoint> found;
    HWND menu = nullptr;
    // Each call continues the search after the window found last, until none is left. "#32768" is
    // the window class Windows gives to its menus.
    while ((menu = FindWindowExW(nullptr, menu, L"#32768", nullptr)) != nullptr) {
        RECT rect;
        // The system may keep a menu window that is not on display, so visibility is part of the
        // test.
        if (IsWindowVisible(menu) && GetWindowRect(menu, &rect))
            found.push_back(wxPoint(rect.left, rect.top));
    }
    return found;
}

// Ends the menu that is open, as Escape does.
void CloseMenu()
{
    EndMenu();
}
#else
// The mapped menu windows on the screen, by their top-left corners (the
// toolkit keeps a helper window of its own off the screen).
std::vector<wxPoint> OpenMenus()
{
    std::vector<wxPoint> found;
    // Opens a connection of its own, apart from the toolkit's, and closes it before returning.
    // Without a display the result is simply empty.
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return found;
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    // Menus are direct children of the root window, since a window manager does not put frames
    // around them, so one level of the tree is enough.
    XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        // Override-redirect marks windows that bypass the window manager, as menus do, and
        // viewable means mapped. The test for coordinates of zero or more leaves out the toolkit's
        // helper.
        if (XGetWindowAttributes(display, children[i], &attributes) && attributes.override_redirect
            && attributes.map_state == IsViewable && attributes.x >= 0 && attributes.y >= 0)
            found.push_back(wxPoint(attributes.x, attributes.y));
    }
    // Xlib allocated the list and the caller frees it; with no children the pointer is null.
    if (children)
        XFree(children);
    XCloseDisplay(display);
    return found;
}

void CloseMenu()
{
    // Sent as a real key press, so it reaches whichever window holds the keyboard, which is the
    // menu while it is open.
    wxUIActionSimulator().Char(WXK_ESCAPE);
}
#endif

// Runs `open`, which shows a menu and returns when it closes, and gives the
// menus that were on the screen meanwhile; the menu is closed once seen.
std::vector<wxPoint> MenusWhile(const std::function<void()>& open)
{
    std::vector<wxPoint> menus;
    // Shared with the loop that the menu runs: open() does not return while the menu is up, so a
    // timer is the way to act meanwhile.
    wxTimer look;
    look.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        menus = OpenMenus();
        if (!menus.empty()) {
            // Stopped before the menu is closed, so that a later tick cannot overwrite the menus
            // found with an empty list.
            look.Stop();
            CloseMenu();
        }
    });
    look.Start(50);
    open();
    // Needed when no menu appeared: the timer is then still running and must not fire after the
    // local variables it refers to are gone. The result is empty in that case.
    look.Stop();
    return menus;
}

} // namespace

TEST_F(CommandsTest, AMenuAskedForFromTheKeyboardOpensAtTheCardsCorner)
{
    CreateCard("a\tb\n");
    m_card->Move(210, 320);
    RunEventsUntil([this] { return m_card->GetScreenPosition() == wxPoint(210, 320); });

    // The menu runs its own loop; a timer in that loop looks at it and closes it.
    const std::vector<wxPoint> menus = MenusWhile([this] {
        // wxDefaultPosition is how the toolkit marks a context menu asked for from the keyboard,
        // where there is no mouse position to open at.
        wxContextMenuEvent request(wxEVT_CONTEXT_MENU, m_card->GetId(), wxDefaultPosition);
        request.SetEventObject(m_card);
        m_card->GetEventHandler()->ProcessEvent(request);
    });
    // Exactly one menu, with its corner on the card's corner at 210, 320, so both a second menu
    // and a shifted one fail.
    EXPECT_EQ(menus, std::vector<wxPoint>{wxPoint(210, 320)});
}

#ifdef __WXMSW__
TEST_F(CommandsTest, TheTrayMenuOpensOnTheReleaseOfTheRightButtonNotOnThePress)
{
    CreateCard("a\tb\n");
    MyTaskBarIcon* icon = m_card->GetTaskBarIcon();
    // Sends one mouse event to the icon and gives back the menus it led to. The 300 ms allow the
    // 50 ms timer about six looks before an empty result is believed.
    const auto menusAfter = [icon](wxEventType type) {
        return MenusWhile([icon, type] {
            wxTaskBarIconEvent event(type, icon);
            icon->ProcessEvent(event);
            // A menu that did not open leaves the timer time to look.
            RunEventsFor(300);
        });
    };
    EXPECT_TRUE(menusAfter(wxEVT_TASKBAR_RIGHT_DOWN).empty());
    EXPECT_EQ(menusAfter(wxEVT_TASKBAR_RIGHT_UP).size(), 1u);
    EXPECT_TRUE(m_card->IsShown()) << "the menu was closed without a command";
}
#endif

#ifdef __UNIX__
// Windows sends the program no stop signals.
namespace {

// What is open when a stop signal comes (a logout, a kill, Ctrl+C).
enum Open
{
    NOTHING,
    ABOUT_BOX,
    SETTINGS_DIALOG,
    CARD_MENU,
    TRAY_MENU
};
// Indexed by the enumeration's values, so the names have to stay in its order.
const char* const OPEN_NAMES[] = {"Nothing", "AboutBox", "SettingsDialog", "CardMenu", "TrayMenu"};

class StopRequestTest : public CommandsTest, public testing::WithParamInterface<Open>
{
};

} // namespace

// The request has to close whatever is open from inside that thing's own loop, and then the card,
// with its position saved.
TEST_P(StopRequestTest, ClosesTheCardAndSavesWhateverIsOpen)
{
    const Open open = GetParam();
    CreateCard("a\tb\n");
    InstallTrayIcon();
    m_card->Move(170, 180);
    RunEventsUntil([this] { return m_card->GetScreenPosition() == wxPoint(170, 180); });

    // The request arrives while the menu or dialog runs its own loop.
    bool requested = false;
    wxTimer request;
    request.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        // A request sent before the menu is up would test the wrong case, so the timer keeps
        // looking until the menu is on the screen. A dialog needs no such check.
        if ((open == CARD_MENU || open == TRAY_MENU) && OpenMenus().empty())
            return;
        // Stopped first, because closing runs further events and the request is to be made once.
        request.Stop();
        requested = true;
        m_card->CloseOnRequest();
    });
    // Here the dialogs must really run: it is the stop request, and not a scripted answer, that
    // has to end them.
    RealDialogs allow;
    request.Start(50);
    switch (open) {
    // With nothing open there is no inner loop, so the test runs the events itself until the timer
    // has fired. In the other cases the call that opens the menu or dialog does so.
    case NOTHING:
        RunEventsUntil([&] { return requested; });
        break;
    case ABOUT_BOX:
        Command(ID_ABOUT);
        break;
    case SETTINGS_DIALOG:
        Command(ID_SETTINGS);
        break;
    case CARD_MENU: {
        wxContextMenuEvent menu(wxEVT_CONTEXT_MENU, m_card->GetId(), wxDefaultPosition);
        m_card->GetEventHandler()->ProcessEvent(menu);
        break;
    }
    case TRAY_MENU: {
        // The toolkit's name for whichever mouse event opens a tray menu on the platform.
        wxTaskBarIconEvent click(wxEVT_TASKBAR_CLICK, m_card->GetTaskBarIcon());
        m_card->GetTaskBarIcon()->ProcessEvent(click);
        break;
    }
    }
    // Tells a card that closed on request from one where the menu or dialog came back before the
    // timer had asked for anything.
    EXPECT_TRUE(requested);
    EXPECT_TRUE(RunEventsUntil([] { return wxTopLevelWindows.empty(); }))
        << "the card is still open";
    EXPECT_EQ(g_mainWindow, nullptr);
    EXPECT_NE(ReadBytes(ConfigPath()).find("PosX=170\nPosY=180\n"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(WhenOpen, StopRequestTest,
                         testing::Values(NOTHING, ABOUT_BOX, SETTINGS_DIALOG, CARD_MENU, TRAY_MENU),
                         [](const testing::TestParamInfo<Open>& info) {
                             return std::string(OPEN_NAMES[info.param]);
                         });
#endif

namespace {

class LearningTest : public CommandsTest
{
protected:
    // The name is derived from the dictionary's canonical path, so the result is meaningful once a
    // card has loaded its dictionary, and it changes with the dictionary.
    wxString ProgressFile() const
    {
        return wxFileName(UserDataFolder(), ProgressFileName(CanonicalPath(g_dictionary.GetName())))
            .GetFullPath();
    }

    // The progress timer's tick, as the card gets it shortly after a mark.
    void SaveTick()
    {
        // The timer is never started; it lends the event its identifier, by which the card tells
        // this tick from that of the rotation. The test thus need not wait for the real delay.
        wxTimer timer(m_card, ID_PROGRESS_TIMER);
        wxTimerEvent event(timer);
        m_card->GetEventHandler()->ProcessEvent(event);
    }

    // A mark the card cannot save, nor its configuration file: a folder in
    // the configuration file's place, a file in the data folder's. The
    // system's reason for the progress file.
    wxString BlockBothFiles()
    {
        // The mark gives the progress something unsaved; without it there would be nothing to
        // write on closing and no second failure.
        Command(ID_KNOWN);
        EXPECT_TRUE(wxFileName::Mkdir(ConfigPath()));
        // Makes the folder above the data folder, and then a plain file takes the data folder's
        // own name, so no file can be created inside it.
        EXPECT_TRUE(wxFileName::Mkdir(wxFileName(UserDataFolder()).GetPath(), wxS_DIR_DEFAULT,
                                      wxPATH_MKDIR_FULL));
        WriteBytes(UserDataFolder(), "in the way");
        wxString reason;
        // A trial write that must fail. It yields the system's wording for this platform, which
        // the callers put into the message they expect.
        EXPECT_FALSE(WriteProgressFile(ProgressFile(), "x", reason));
        return reason;
    }

    // The pairs the next `count` ticks show, by term.
    std::set<wxString> Terms(int count)
    {
        // A set, because a pair may come up several times and ticks may show it in different
        // views; what matters is which pairs occur at all.
        std::set<wxString> terms;
        for (int i = 0; i < count; ++i) {
            Tick();
            terms.insert(m_card->GetTerm());
        }
        return terms;
    }
};

} // namespace

TEST_F(LearningTest, APairKnownFromTheMenuStaysAwayAndIsSavedShortlyAfter)
{
    CreateCard("one\tодин\ntwo\tдва\n");
    ASSERT_NE(GetProgress(true), nullptr);
    EXPECT_EQ(ProgressToolTip(), "") << "before the first mark the tooltip is the title";
    const wxString known = m_card->GetTerm();
    // Which of the two pairs comes first is not fixed, so the test works out the other one from
    // what is on show.
    const wxString other = known == "one" ? "two" : "one";
    const int shown = m_card->GetShown();
    Command(ID_KNOWN);
    EXPECT_EQ(m_card->GetTerm(), known) << "a mark does not change what is on show";
    EXPECT_EQ(m_card->GetShown(), shown);
    EXPECT_EQ(ProgressToolTip(), "Marked pairs: 1, due today: 0");
    // A mark is held in memory at first; the file appears with the timer's tick and not with the
    // command.
    EXPECT_FALSE(FileExists(ProgressFile()));

    SaveTick();
    const std::string text = ReadBytes(ProgressFile());
    EXPECT_TRUE(text.rfind("lexaro-progress\t1\t", 0) == 0) << text;
    EXPECT_NE(text.find("\n2\t"), std::string::npos) << text;
    EXPECT_NE(text.find("\t" + std::string(known.utf8_str()) + "\t"), std::string::npos) << text;
    // With one of two pairs kept away, all 25 ticks have to show the other. A single appearance of
    // the known pair would add a second term to the set.
    EXPECT_EQ(Terms(25), std::set<wxString>{other});

    // Switched off, the pick is over every pair again; the mark stays.
    g_settings.LearnFromMarks = false;
    // Enough ticks for both pairs to turn up by chance now that neither is held back.
    EXPECT_EQ(Terms(60), (std::set<wxString>{known, other}));
    Mark mark;
    EXPECT_TRUE(GetProgress(false)->GetSchedule().GetMark(known == "one" ? 0 : 1, mark));
}

TEST_F(LearningTest, APairOnShowThatTheMarksKeepAwayGoesOnceTheyAreRead)
{
    CreateCard("one\tодин\ntwo\tдва\n");
    ASSERT_NE(GetProgress(true), nullptr);
    const wxString known = m_card->GetTerm();
    Command(ID_KNOWN);
    // As when the card's first pair came before its marks were read.
    m_card->ProgressChanged();
    EXPECT_NE(m_card->GetTerm(), known);
    const wxString other = m_card->GetTerm();
    m_card->ProgressChanged();
    EXPECT_EQ(m_card->GetTerm(), other) << "a pair the marks let through stays";
}

TEST_F(LearningTest, AgainFromTheTrayPutsThePairInTheFirstBox)
{
    CreateCard("one\tодин\n");
    // The dictionary has a single pair, so the line is bound to be 0 and the counts below can be
    // exact.
    const size_t line = m_card->GetPairLine();
    ASSERT_EQ(line, 0u);
    TrayCommand(ID_AGAIN);
    Mark mark;
    ASSERT_TRUE(GetProgress(false)->GetSchedule().GetMark(line, mark));
    EXPECT_EQ(mark.box, 1);
    // A pair marked "again" is due the same day, hence 1 due here, where a pair marked known gave
    // 0.
    EXPECT_EQ(ProgressToolTip(), "Marked pairs: 1, due today: 1");
    // Once a mark exists the About box gains a line with the count for each box; the one pair is
    // in the first, so it reads 1, 0, 0, 0, 0.
    wxTEST_DIALOG(Command(ID_ABOUT),
                  ExpectMessageBox("Lexaro v2.0" + g_creditText
                                       + "\n\nIn boxes 1 to 5: 1, 0, 0, 0, 0; due today: 1",
                                   "About"));
}

TEST_F(LearningTest, ClosingWhenBothSavesFailTellsBothReasonsInOneBox)
{
    CreateCard("a\tb\n");
    const wxString reason = BlockBothFiles();
    // Both failures go into one box, settings first and progress second, with a blank line between
    // them.
    const wxString message = "The settings could not be saved to " + ConfigFilePath() + ":\n"
                             + FolderReason() + "\n\nThe progress with the dictionary could not "
                             + "be saved to " + ProgressFile() + ":\n" + reason;
    wxTEST_DIALOG(Command(ID_CLOSE), ExpectMessageBox(message, "Lexaro v2.0"));
    EXPECT_TRUE(RunEventsUntil([] { return wxTopLevelWindows.empty(); }));
}

TEST_F(LearningTest, AStopRequestWhenBothSavesFailWritesALineForEach)
{
    CreateCard("a\tb\n");
    const wxString reason = BlockBothFiles();
    testing::internal::CaptureStderr();
    m_card->CloseOnRequest();
    const bool closed = RunEventsUntil([] { return wxTopLevelWindows.empty(); });
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(closed);
    // The same two reasons in the same order, but one line for each, as suits a terminal or a log.
    EXPECT_EQ(said, "The settings could not be saved to " + ConfigFilePath().utf8_string() + ": "
                        + FolderReason().utf8_string() + "\nThe progress with the dictionary "
                        + "could not be saved to " + ProgressFile().utf8_string() + ": "
                        + reason.utf8_string() + "\n");
}

namespace {

class CommandLineTest : public LearningTest
{
protected:
    // A command as the command line gives it, and what it came to.
    CommandAnswer Run(RemoteCommand word)
    {
        // Skips the connection and calls the rule and its action directly, so the answer can be
        // checked without a second thread. A word without a row is reported and not dereferenced.
        const CommandRow* const row = CommandOfWord(word);
        EXPECT_NE(row, nullptr) << RemoteCommandName(word);
        return row ? RunCardCommand(row->command, CommandSource::CommandLine)
                   : CommandAnswer::NotOffered;
    }

    // A command sent as `lexaro` sends it, from a thread of its own, while
    // the card's events run; `whileWaiting` runs meanwhile.
    RemoteResult Send(RemoteCommand command, const std::function<void()>& whileWaiting = {})
    {
        RemoteResult result;
        std::atomic<bool> done(false);
        // Sending blocks until the answer comes, and the answer is produced by events on this
        // thread. Sent from here, the command would wait for itself until its time ran out.
        std::thread client([&] {
            result = SendRemoteCommand(RemoteAddress(RemoteHomeFolder()), command, 10000);
            // Set after the result is stored, so the loop below ends only when the answer is
            // complete.
            done = true;
        });
        if (whileWaiting)
            whileWaiting();
        RunEventsUntil([&] { return done.load(); }, 10000);
        // The thread writes to local variables by reference, so it has to be joined before they
        // are read or go out of scope.
        client.join();
        return result;
    }
};

} // namespace

TEST_F(CommandLineTest, EachCommandDoesWhatItsMenuItemDoes)
{
    CreateCard("one\tодин\ntwo\tдва\nthree\tтри\nfour\tчетыре\n");
    // Next: a new pick, from the first view of the show method.
    g_settings.ShowType = 3;
    m_card->ApplySettings();
    const int firstView = ViewForStep(3, true, SHOWN_BOTH);
    // Ticks until the card shows some other view than the first. Otherwise Next could leave the
    // view alone and the check for the first view would still pass.
    for (int i = 0; i < 3 && m_card->GetShown() == firstView; ++i)
        Tick();
    ASSERT_NE(m_card->GetShown(), firstView);
    std::set<wxString> terms;
    // Forty picks among four pairs are enough for each to appear; a command that only turned the
    // view would show fewer terms.
    for (int i = 0; i < 40; ++i) {
        EXPECT_EQ(Run(RemoteCommand::Next), CommandAnswer::Done);
        EXPECT_EQ(m_card->GetShown(), firstView);
        terms.insert(m_card->GetTerm());
    }
    EXPECT_EQ(terms.size(), 4u) << "every command picks anew";

    // Each row gives the state after its command, starting from a card that rotates and is shown.
    // Pause, Resume, Hide and Show come twice, since repeating them must change nothing and still
    // be Done; Toggle comes twice to go there and back.
    const struct
    {
        RemoteCommand command;
        bool rotating;
        bool shown;
    } steps[] = {
        {RemoteCommand::Pause, false, true},  {RemoteCommand::Pause, false, true},
        {RemoteCommand::Resume, true, true},  {RemoteCommand::Resume, true, true},
        {RemoteCommand::Hide, true, false},   {RemoteCommand::Hide, true, false},
        {RemoteCommand::Show, true, true},    {RemoteCommand::Show, true, true},
        {RemoteCommand::Toggle, true, false}, {RemoteCommand::Toggle, true, true},
    };
    // Without a tray icon too: the command line can show the card again.
    WithoutTrayIcon();
    for (const auto& step : steps) {
        EXPECT_EQ(Run(step.command), CommandAnswer::Done);
        EXPECT_EQ(m_card->IsRotating(), step.rotating) << RemoteCommandName(step.command);
        EXPECT_EQ(m_card->IsShown(), step.shown) << RemoteCommandName(step.command);
    }

    const size_t line = m_card->GetPairLine();
    EXPECT_EQ(Run(RemoteCommand::Again), CommandAnswer::Done);
    Mark mark;
    ASSERT_TRUE(GetProgress(false)->GetSchedule().GetMark(line, mark));
    EXPECT_EQ(mark.box, 1);
    g_settings.LearnFromMarks = false;
    EXPECT_EQ(Run(RemoteCommand::Known), CommandAnswer::LearningOff);
    // Read again into the same variable after the refused command: had Known been carried out, the
    // pair would have left box 1.
    ASSERT_TRUE(GetProgress(false)->GetSchedule().GetMark(line, mark));
    EXPECT_EQ(mark.box, 1) << "switched off, the mark is left as it was";
}

TEST_F(CommandLineTest, KnownWithNoPairOnShowSaysSo)
{
    CreateCard("# only a comment\n");
    // Learning is on here, so the answer names the missing pair; compare the refusal when learning
    // is switched off.
    EXPECT_EQ(Run(RemoteCommand::Known), CommandAnswer::NoPair);
    EXPECT_EQ(Run(RemoteCommand::Again), CommandAnswer::NoPair);
}

TEST_F(CommandLineTest, WhileADialogIsOpenOnlyStartStopAndShowHideRun)
{
    CreateCard("one\tодин\ntwo\tдва\n");
    const wxString term = m_card->GetTerm();
    wxTEST_DIALOG(
        Command(ID_ABOUT),
        ExpectMessageBox("Lexaro v2.0" + g_creditText, "About", [&](wxMessageDialog&) {
            // These four would change the pair, its mark or the card itself behind an open dialog,
            // so each is put off. Pausing and hiding disturb nothing there and run.
            for (const RemoteCommand command : {RemoteCommand::Next, RemoteCommand::Known,
                                                RemoteCommand::Again, RemoteCommand::Quit})
                EXPECT_EQ(Run(command), CommandAnswer::Busy) << RemoteCommandName(command);
            EXPECT_EQ(Run(RemoteCommand::Pause), CommandAnswer::Done);
            EXPECT_EQ(Run(RemoteCommand::Hide), CommandAnswer::Done);
        }));
    EXPECT_EQ(m_card->GetTerm(), term);
    EXPECT_FALSE(m_card->IsRotating());
    EXPECT_FALSE(m_card->IsShown());
    // Busy must also mean not done: there is no unsaved mark, the term is the old one, and the
    // card is still there after Quit.
    EXPECT_FALSE(GetProgress(true)->HasChanges());
    EXPECT_FALSE(wxTopLevelWindows.empty());
}

TEST_F(CommandLineTest, TheListeningCardAnswersWaitsForADialogAndEndsWithQuit)
{
    CreateCard("one\tодин\ntwo\tдва\n");
    // The card has to be listening and be declared ready before the first command is sent.
    StartListening();
    SetCardReady(true);
    const RemoteResult next = Send(RemoteCommand::Next);
    EXPECT_EQ(next.status, RemoteResult::Answered);
    EXPECT_EQ(next.answer, RemoteAnswer::Ok);

    // Behind the About box a command waits, then is answered busy.
    RemoteResult busy;
    wxTEST_DIALOG(Command(ID_ABOUT),
                  ExpectMessageBox("Lexaro v2.0" + g_creditText, "About", [&](wxMessageDialog&) {
                      const auto start = std::chrono::steady_clock::now();
                      // Send runs the events itself, so the card can receive the command and let
                      // its wait run out while the box stays open.
                      busy = Send(RemoteCommand::Next);
                      // A busy answer that came sooner would mean that the card had not waited for
                      // the dialog at all.
                      EXPECT_GE(std::chrono::steady_clock::now() - start,
                                std::chrono::milliseconds(REMOTE_BUSY_WAIT_MS));
                  }));
    EXPECT_EQ(busy.status, RemoteResult::Answered);
    EXPECT_EQ(busy.answer, RemoteAnswer::Busy);

    // Quit is answered once the card has saved and gone and the program
    // ends.
    m_card->Move(130, 140);
    RunEventsUntil([this] { return m_card->GetScreenPosition() == wxPoint(130, 140); });
    // The client is still waiting while this runs. Once the windows are gone, StopListening plays
    // the part of the program's end, which a test process does not reach, and so lets the answer
    // out.
    const RemoteResult quit = Send(RemoteCommand::Quit, [] {
        EXPECT_TRUE(RunEventsUntil([] { return wxTopLevelWindows.empty(); }));
        StopListening();
    });
    EXPECT_EQ(quit.status, RemoteResult::Answered);
    EXPECT_EQ(quit.answer, RemoteAnswer::Ok);
    // Read after the answer, so it also shows that Ok came no earlier than the save.
    const std::string config = ReadBytes(ConfigPath());
    EXPECT_NE(config.find("PosX=130"), std::string::npos) << config;
    EXPECT_NE(config.find("PosY=140"), std::string::npos) << config;
    // With the listener gone, a further command finds nobody to talk to, which has its own status
    // and is not an unanswered request.
    EXPECT_EQ(
        SendRemoteCommand(RemoteAddress(RemoteHomeFolder()), RemoteCommand::Next, 1000).status,
        RemoteResult::NotRunning);
}
