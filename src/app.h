#ifndef LEXARO_APP_H
#define LEXARO_APP_H

#include "names.h"

#include <wx/app.h>

class InstanceLock;
class wxIcon;
class lxMainWindow;

// Not owning: the card destroys itself when it closes.
extern lxMainWindow* g_mainWindow;

// The card's frame icon.
wxIcon AppIcon();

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
