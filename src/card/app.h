#ifndef LEXARO_CARD_APP_H
#define LEXARO_CARD_APP_H

#include "remote/remote.h"

#include <wx/app.h>

#include <memory>

class InstanceLock;
class wxIcon;
class lxMainWindow;

// Not owning: the card destroys itself when it closes.
extern lxMainWindow* g_mainWindow;

// The card's frame icon.
wxIcon AppIcon();

class lxApp : public wxApp
{
public:
    lxApp();
    ~lxApp() override;
    bool OnInit() override;
    int OnRun() override;
    int OnExit() override;

private:
    std::unique_ptr<InstanceLock> m_checker;
    // The exit status of a command given on the command line, which the
    // program hands to the running card instead of starting one.
    int m_commandStatus = REMOTE_START_CARD;
};

#endif
