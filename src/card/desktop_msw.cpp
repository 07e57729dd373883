// The desktop on Windows, where most of what GTK needs has nothing to do.

#include "card/desktop.h"

#include <wx/taskbar.h>
#include <wx/toplevel.h>

#include <windows.h>

void PreferX11Backend()
{
}

void StartFontsAndTheme(const wxString&, const wxString&)
{
}

void UsePreloadedFonts()
{
}

// A window without a frame has none on Windows.
void KeepFrameless(wxTopLevelWindow&)
{
}

wxPoint WindowPlace(const wxTopLevelWindow& window)
{
    return window.GetPosition();
}

// Windows keeps a hidden window's place, and shows a tool window without
// activating it.
void PrepareToShowAt(wxTopLevelWindow&, const wxPoint&)
{
}

bool CanTellWindowPlace()
{
    return true;
}

void FlushDisplay()
{
}

void HandleStopSignals(void (*)())
{
}

// Native message boxes have no way to be ended from outside; nothing asks
// for it on Windows, which sends the program no stop signals.
void CancelNativeMenusAndDialogs()
{
    EndMenu();
}

// Windows always has a notification area, and the toolkit puts the icon
// back by itself when the taskbar is restarted.
bool CanShowTrayIcon()
{
    return true;
}

bool IsTrayIconShown(const wxTaskBarIcon& icon)
{
    return icon.IsIconInstalled();
}

void WatchTrayIcon(wxTaskBarIcon&, const std::function<void()>&)
{
}
