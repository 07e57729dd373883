#include "app.h"

#include "card.h"
#include "dictionary.h"
#include "language.h"
#include "platform.h"
#include "settings.h"

#include <wx/icon.h>
#include <wx/utils.h>

#include "window.xpm"

const wxString g_vendorName = "Quendale";
const wxString g_appTitle = "Lexaro v2.0";
// Shown translated, in the About box.
const wxString g_creditText = wxTRANSLATE("\n\nA vocabulary card for your desktop, by Quendale.");
lxMainWindow* g_mainWindow = nullptr;

wxIcon AppIcon()
{
    return wxIcon(window_xpm);
}

wxString InstanceLockName()
{
    return g_appTitle + " - " + wxGetUserId();
}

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

bool lxApp::OnInit()
{
    m_checker = nullptr;
    m_checker = new InstanceLock;
    m_checker->Create(InstanceLockName());
    if (m_checker->IsAnotherRunning()) {
        delete m_checker;
        m_checker = nullptr;
        return false;
    }

    UseLanguage();
    LoadSettings();
    // The dictionary and the card's fonts load while GTK loads its theme.
    PreloadDictionary(g_settings.FileName);
    StartFontsAndTheme(g_settings.TermFont, g_settings.TranslationFont);
    if (!LoadDictionary()) {
        // The fonts' thread ends before the program does.
        UsePreloadedFonts();
        delete m_checker;
        m_checker = nullptr;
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
    return true;
}

int lxApp::OnExit()
{
    if (g_dictionary.IsOpened())
        g_dictionary.Close();
    delete m_checker;
    return 0;
}
