#ifndef LEXARO_APP_H
#define LEXARO_APP_H

#include <wx/app.h>
#include <wx/string.h>

class wxSingleInstanceChecker;
class lxMainWindow;

extern const wxString g_vendorName;
extern const wxString g_appTitle;
extern const wxString g_creditText;
// Not owning: the card destroys itself when it closes.
extern lxMainWindow* g_mainWindow;

// Name of the per-user single-instance lock.
wxString InstanceLockName();

class lxApp : public wxApp
{
public:
    bool OnInit() override;
    int OnExit() override;

private:
    wxSingleInstanceChecker* m_checker = nullptr;
};

#endif
