#ifndef LEXARO_APP_H
#define LEXARO_APP_H

#include <wx/app.h>
#include <wx/string.h>

class InstanceLock;
class lxMainWindow;

extern const wxString g_vendorName;
extern const wxString g_appTitle;
extern const wxString g_creditText;
// Not owning: the card destroys itself when it closes.
extern lxMainWindow* g_mainWindow;

// Name of the per-user single-instance lock.
wxString InstanceLockName();

#ifdef __WXGTK__
// On a Wayland session GTK ignores the card's moves and keep-above, so this
// asks for the X11 backend (XWayland) first and Wayland as the fallback. A
// GDK_BACKEND the user set is left alone. Must run before GTK starts.
void PreferX11Backend();
#endif

class lxApp : public wxApp
{
public:
    lxApp();
    bool OnInit() override;
    int OnExit() override;

private:
    InstanceLock* m_checker = nullptr;
};

#endif
