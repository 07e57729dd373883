// Windows has no session bus: the card has no item there.

#include "card/sni.h"

// Windows shows the tray icon in its own notification area: the card has
// no item there.

bool StartStatusItem(const std::function<void()>&)
{
    return false;
}

void StopStatusItem()
{
}

bool IsStatusItemShown()
{
    return false;
}

void UpdateStatusItem()
{
}
