// Linux desktops give a program no keys beyond its windows: the card has no
// global keys there.

#include "card/hotkeys.h"

// GTK gives a program no keys of its own beyond its windows: the card has
// none there.

bool HasGlobalKeys()
{
    return false;
}

bool IsGlobalKey(const wxAcceleratorEntry&)
{
    return false;
}

void RegisterGlobalKeys(wxWindow&, const GlobalKeyTexts&)
{
}

bool IsGlobalKeyTaken(int, const wxString&)
{
    return false;
}
