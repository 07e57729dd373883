// The card's start and end, in the order the first picture needs them.

#include "card/app.h"

#include "card/card.h"
#include "card/desktop.h"
#include "card/dictionary.h"
#include "card/language.h"
#include "card/learning.h"
#include "card/listener.h"
#include "card/settings.h"
#include "core/names.h"
#include "core/system.h"

namespace {

// A logout, a kill or Ctrl+C closes the card as the Close command does, so
// that nothing the user changed is lost.
void OnStopSignal()
{
    if (g_mainWindow)
        g_mainWindow->CloseOnRequest();
}

} // namespace

// The toolkit creates the application object before it starts its windowing
// system and before it reads the environment.
lxApp::lxApp()
{
    PrepareStartUpHeap();
    UseUserLocale();
    PreferX11Backend();
}

// The lock's type is complete only here.
lxApp::~lxApp() = default;

bool lxApp::OnInit()
{
    UseLanguage();
    if (argc > 1) {
        m_commandStatus = RunCommandLine(argv.GetArguments());
        if (m_commandStatus != REMOTE_START_CARD)
            return true;
    }

    m_checker = std::make_unique<InstanceLock>();
    m_checker->Create(InstanceLockName());
    if (m_checker->IsAnotherRunning()) {
        m_checker.reset();
        return false;
    }

    // Commands from the command line are taken from now on; they wait for
    // the card.
    StartListening();
    LoadSettings();
    // The dictionary and the card's fonts load while GTK loads its theme.
    PreloadDictionary(g_settings.FileName);
    StartFontsAndTheme(g_settings.TermFont, g_settings.TranslationFont);
    if (!LoadDictionary()) {
        // The fonts' thread ends before the program does.
        UsePreloadedFonts();
        StopListening();
        m_checker.reset();
        return false;
    }

    g_mainWindow = new lxMainWindow;
    // From the moment the card can be seen, a stop closes it as Close does.
    HandleStopSignals(OnStopSignal);
    g_mainWindow->SetSize(g_settings.PosX, g_settings.PosY, g_settings.Width, g_settings.Height,
                          wxSIZE_AUTO);
    g_mainWindow->Show(true);
    // The card's picture needs the fonts only once the window system has
    // shown it: the X server maps the window meanwhile.
    FlushDisplay();
    UsePreloadedFonts();
    NormaliseFonts(g_settings);
    SetCardReady(true);
    return true;
}

int lxApp::OnRun()
{
    if (m_commandStatus != REMOTE_START_CARD)
        return m_commandStatus;
    return wxApp::OnRun();
}

int lxApp::OnExit()
{
    StopListening();
    // The progress's thread reads the dictionary.
    EndLearning();
    if (g_dictionary.IsOpened())
        g_dictionary.Close();
    m_checker.reset();
    return 0;
}
