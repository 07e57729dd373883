#include "app.h"

#include "card.h"
#include "dictionary.h"
#include "settings.h"

#include "platform.h"

#include <wx/icon.h>
#include <wx/utils.h>

#ifdef __WXGTK__
#include <gtk/gtk.h>
#include <pango/pangocairo.h>
#endif

#ifdef __UNIX__
#include <csignal>
#endif

#include <cstdlib>

#include "window.xpm"

const wxString g_vendorName = "Quendale";
const wxString g_appTitle = "Lexaro v2.0";
const wxString g_creditText = "\n\nA vocabulary card for your desktop, by Quendale.";
lxMainWindow* g_mainWindow = nullptr;

wxString InstanceLockName()
{
    return g_appTitle + " - " + wxGetUserId();
}

#ifdef __UNIX__
namespace {

// A logout, a kill or Ctrl+C closes the card as the Close command does, so
// that nothing the user changed is lost. The toolkit calls this from its
// event loop, not from inside the signal.
void OnStopSignal(int)
{
    if (g_mainWindow)
        g_mainWindow->CloseOnRequest();
}

} // namespace
#endif

#ifdef __WXGTK__
void PreferX11Backend()
{
    const auto isSet = [](const char* name) {
        const char* value = std::getenv(name);
        return value && *value;
    };
    // Without a Wayland session, or without an X server beside it, GTK's
    // own choice is already the right one.
    if (std::getenv("GDK_BACKEND") || !isSet("WAYLAND_DISPLAY") || !isSet("DISPLAY"))
        return;
    // GDK tries the listed backends in order, so Wayland still works when
    // the X server cannot be reached.
    setenv("GDK_BACKEND", "x11,wayland", 0);
}

// Reading the stored fonts needs fontconfig, which Pango sets up on a thread
// of its own once the first font map is made, and GTK's theme, which takes
// longer to load. Making the font map first lets both load side by side: the
// card appears about 10 ms sooner.
namespace {
void StartFontsAndTheme()
{
    pango_cairo_font_map_get_default();
    gtk_settings_get_default();
}
} // namespace
#endif

// The toolkit creates the application object before it starts GTK.
lxApp::lxApp()
{
#ifdef __WXGTK__
    PreferX11Backend();
#endif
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

#ifdef __WXGTK__
    StartFontsAndTheme();
#endif
    LoadSettings();
    if (!LoadDictionary()) {
        delete m_checker;
        m_checker = nullptr;
        return false;
    }

    g_mainWindow = new lxMainWindow;
    g_mainWindow->SetSize(g_settings.PosX, g_settings.PosY, g_settings.Width, g_settings.Height,
                          wxSIZE_AUTO);
    g_mainWindow->SetIcon(wxIcon(window_xpm));
    g_mainWindow->Show(true);
#ifdef __UNIX__
    for (int signal : {SIGTERM, SIGHUP, SIGINT})
        SetSignalHandler(signal, OnStopSignal);
#endif
    return true;
}

int lxApp::OnExit()
{
    if (g_dictionary.IsOpened())
        g_dictionary.Close();
    delete m_checker;
    return 0;
}
