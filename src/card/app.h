#ifndef LEXARO_CARD_APP_H
#define LEXARO_CARD_APP_H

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
    int OnExit() override;

private:
    std::unique_ptr<InstanceLock> m_checker;
};

#endif
