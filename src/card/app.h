#ifndef LEXARO_CARD_APP_H
#define LEXARO_CARD_APP_H

// The card's application: its start (the instance lock, the language, the
// settings, the dictionary, the card) and its end.

#include "remote/remote.h"

#include <wx/app.h>

#include <memory>

class InstanceLock;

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
