#ifndef LEXARO_APP_H
#define LEXARO_APP_H

#include "names.h"

#include <wx/app.h>

class InstanceLock;
class lxMainWindow;

// Not owning: the card destroys itself when it closes.
extern lxMainWindow* g_mainWindow;

// Name of the per-user single-instance lock.
wxString InstanceLockName();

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
