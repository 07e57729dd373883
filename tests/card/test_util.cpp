/*
 * Waits and acts through the toolkit's own event loop and handlers, so tests see what the program
 * does when run. RunEventsUntil is the base: the tray host, the destruction of windows and the
 * card's first showing all wait by it. CardTest joins the pieces: it resets the globals, loads a
 * dictionary before the card is made, and destroys the windows before the globals are reset again.
 * The tests share one process's globals, so each helper that changes them relies on that reset or
 * on its own destructor.
 */
#include "card/test_util.h"

#include "card/card.h"
#include "card/dictionary.h"
#include "card/language.h"
#include "card/learning.h"
#include "card/settings.h"
#include "card/tray.h"

#include <wx/evtloop.h>
#include <wx/stopwatch.h>
#include <wx/timer.h>
#include <wx/toplevel.h>
#include <wx/translation.h>
#include <wx/utils.h>

#ifndef __WXMSW__
#include <wx/taskbar.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <spawn.h>
#include <sys/wait.h>

#include <csignal>
#endif

const char* const CANNOT_LOAD_MESSAGE =
    "Cannot load dictionary file specified in configuration file.\n"
    "Please specify existing non-empty dictionary file";
const char* const EMPTY_MESSAGE = "Dictionary file specified in configuration file is empty.\n"
                                  "Please specify existing non-empty dictionary file";

// gtest finds this by argument-dependent lookup, so it has to stay in the global namespace with
// the toolkit's types.
void PrintTo(const wxColour& colour, std::ostream* out)
{
    *out << colour.GetAsString(wxC2S_CSS_SYNTAX).utf8_str();
}

void PrintTo(const wxPoint& point, std::ostream* out)
{
    *out << "(" << point.x << ", " << point.y << ")";
}

wxString ConfigPath()
{
#ifdef __WXMSW__
    // The test main makes the test's HOME the per-user configuration folder
    // too; there the toolkit names the file after the title with ".ini" for
    // the last extension.
    return HomePath("Lexaro v2.ini");
#else
    return HomePath(".Lexaro v2.0");
#endif
}

std::string ReadConfig()
{
    std::string text = ReadBytes(ConfigPath());
#ifdef __WXMSW__
    // The toolkit writes Windows line ends there; every line must have one.
    std::string lines;
    for (size_t start = 0; start < text.size();) {
        // "a\r\nb\r\n" gives end 1 and start 3, then end 4 and start 6, the size, which ends the
        // loop. With no line end found, the break matters: npos + 2 wraps to 1 and the loop would
        // go round for ever.
        const size_t end = text.find("\r\n", start);
        EXPECT_NE(end, std::string::npos) << "a line without \"\\r\\n\" in " << text;
        if (end == std::string::npos)
            break;
        lines += text.substr(start, end - start) + "\n";
        start = end + 2;
    }
    text = lines;
#endif
    return text;
}

void RunEventsFor(int milliseconds)
{
    wxGUIEventLoop loop;
    // Declared after the loop its handler refers to, so it is destroyed first.
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&loop](wxTimerEvent&) { loop.Exit(); });
    timer.StartOnce(milliseconds);
    loop.Run();
}

bool RunEventsUntil(const std::function<bool()>& done, int milliseconds)
{
    // The condition is tested before any event runs, then between slices of 20 ms, and once more
    // for the result. It must therefore bear repeated calls, and the wait can overrun the limit by
    // a slice.
    wxStopWatch watch;
    while (!done() && watch.Time() < milliseconds)
        RunEventsFor(20);
    return done();
}

#ifndef __WXMSW__
wxColour ScreenPixel(int x, int y)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return wxColour();
    XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
    const unsigned long pixel = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    XCloseDisplay(display);
    // Takes eight bits a channel with red highest: 0x102030 gives (16, 32, 48).
    return wxColour((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
}
#endif

#ifndef __WXMSW__
TrayHost::TrayHost()
{
    char program[] = "trayer";
    char* const argv[] = {program, nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) != 0) {
        ADD_FAILURE() << "cannot start trayer";
        return;
    }
    // Kept before the wait, so the destructor ends the process even if the tray never appears.
    m_pid = pid;
    EXPECT_TRUE(RunEventsUntil([] { return wxTaskBarIcon::IsAvailable(); }, 10000))
        << "the tray host did not start";
}

TrayHost::~TrayHost()
{
    // After a failed start this is 0, and kill with 0 would signal the test's whole process group.
    if (m_pid <= 0)
        return;
    kill(m_pid, SIGKILL);
    // Reaps the child, which would otherwise stay a zombie. The toolkit learns of the tray's end
    // by events, hence the wait after it.
    waitpid(m_pid, nullptr, 0);
    RunEventsUntil([] { return !wxTaskBarIcon::IsAvailable(); });
}
#endif

void ResetGlobals()
{
    g_settings = SettingsData();
    EndLearning();
    if (g_dictionary.IsOpened())
        g_dictionary.Close();
    g_mainWindow = nullptr;
}

void DestroyAllWindows()
{
    // Destroy only queues a top-level window for deletion at idle time, so the list can be walked
    // here and empties in the loop below.
    for (wxWindow* window : wxTopLevelWindows)
        window->Destroy();
    RunEventsUntil([] { return wxTopLevelWindows.empty(); }, 2000);
}

int RealDialogs::ms_count = 0;

RealDialogs::RealDialogs()
{
    // A count and not a flag, so that lifetimes may nest, as when a test holding one calls
    // RunModal.
    ++ms_count;
}

RealDialogs::~RealDialogs()
{
    --ms_count;
}

bool RealDialogs::Allowed()
{
    return ms_count > 0;
}

int RunModal(wxDialog& dialog, const std::function<void()>& act)
{
    RealDialogs allow;
    // Queued before ShowModal blocks, and run by the modal loop once it handles pending events.
    dialog.CallAfter([&dialog, act] {
        act();
        // Ending the dialog hides it at once; on Windows it stays modal
        // until its loop has returned.
        if (dialog.IsShown()) {
            ADD_FAILURE() << "the dialog was left open";
            dialog.EndModal(wxID_ABORT);
        }
    });
    return dialog.ShowModal();
}

void ClickButton(wxWindow* dialog, int id)
{
    wxWindow* button = dialog->FindWindow(id);
    ASSERT_TRUE(button) << "no button " << id;
    // Handled before ProcessEvent returns; as a command event it goes up from the button to the
    // dialog if the button leaves it.
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
}

int ExpectMessageBox::OnInvoked(wxMessageDialog* dialog) const
{
    EXPECT_EQ(dialog->GetMessage(), m_message);
    EXPECT_EQ(dialog->GetCaption(), m_caption);
    // wxOK alone: the toolkit adds its information icon.
    EXPECT_EQ(dialog->GetMessageDialogStyle() & (wxOK | wxCANCEL | wxYES_NO), wxOK);
    EXPECT_TRUE(dialog->GetMessageDialogStyle() & wxICON_INFORMATION);
    if (m_whileOpen)
        m_whileOpen(*dialog);
    return wxID_OK;
}

TextsIn::TextsIn(const wxString& language)
{
    // The folder has to be known before the language's catalogues are looked up.
    wxFileTranslationsLoader::AddCatalogLookupPathPrefix(LEXARO_CATALOG_DIR);
    UseLanguage(language);
}

TextsIn::~TextsIn()
{
    wxTranslations::Set(nullptr);
}

void UseDictionary(const std::string& bytes, const wxString& name)
{
    WriteBytes(HomePath(name), bytes);
    g_settings.FileName = HomePath(name);
    ASSERT_TRUE(LoadDictionary());
}

void CardTest::SetUp()
{
    ResetGlobals();
}

void CardTest::TearDown()
{
    DestroyAllWindows();
    ResetGlobals();
}

void CardTest::CreateCard(const std::string& dictionary)
{
    UseDictionary(dictionary);
    m_card = new lxMainWindow;
    g_mainWindow = m_card;
    m_card->SetSize(100, 100, g_settings.Width, g_settings.Height);
    m_card->Show();
    // The tray icon comes after the card's first picture.
    EXPECT_TRUE(RunEventsUntil([this] { return m_card->GetTaskBarIcon()->IsIconInstalled(); }));
}

void CardTest::Tick()
{
    // Never started: it only lends the event its owner and id, by which the card's handler is
    // found.
    wxTimer timer(m_card, ID_ROTATION_TIMER);
    wxTimerEvent event(timer);
    m_card->GetEventHandler()->ProcessEvent(event);
}
