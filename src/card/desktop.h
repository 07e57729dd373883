#ifndef LEXARO_CARD_DESKTOP_H
#define LEXARO_CARD_DESKTOP_H

// What the desktops do differently for the card, behind one interface:
// desktop_gtk.cpp (GTK, on X11 and Wayland) and desktop_msw.cpp (Windows).

#include <wx/gdicmn.h>
#include <wx/string.h>

#include <functional>

class wxTaskBarIcon;
class wxTopLevelWindow;

// On a Wayland session GTK ignores the card's moves and keep-above, so this
// asks for the X11 backend (XWayland) first and Wayland as the fallback. A
// GDK_BACKEND the user set is left alone. Runs before the windowing system
// starts; elsewhere it does nothing.
void PreferX11Backend();

// Loads GTK's theme and, beside it on a thread of its own, what the first
// paint of the card's two fonts needs: fontconfig, the fonts and their
// shaping tables. Elsewhere it does nothing.
void StartFontsAndTheme(const wxString& termFont, const wxString& translationFont);

// Makes the program draw with what StartFontsAndTheme loaded, once that is
// done. Called once the card is shown, so that the window waits for no font,
// or before a start that fails returns, so that the thread ends first.
void UsePreloadedFonts();

// Makes the card's place and size those of its own window under every
// window manager: the card has no frame, whatever frame the manager
// reports for it. Called once, before the card is first shown.
void KeepFrameless(wxTopLevelWindow& window);

// Where the window is on the screen, as the window system has it. The
// toolkit's own record of a top-level window's place follows the window
// manager's configure events, which can carry a place that is not the
// window's (openbox's, while a dialog of the program is open or after the
// window was hidden); the card's place is asked of the X server instead.
wxPoint WindowPlace(const wxTopLevelWindow& window);

// Called before a hidden card is shown: it comes back at `place`, not where
// a window manager would place a new window, and leaves the keyboard focus
// with the window the user works in.
void PrepareToShowAt(wxTopLevelWindow& window, const wxPoint& place);

// Whether the window system tells the program where its windows are: a
// Wayland compositor keeps that to itself.
bool CanTellWindowPlace();

// Sends what the program asked of the window system so far on its way.
void FlushDisplay();

// `stop` runs from the event loop when the session ends or the program is
// asked to stop (SIGTERM, SIGHUP, SIGINT); Windows sends no such signals.
void HandleStopSignals(void (*stop)());

// Ends the popup menus and the system's native dialogs (where message boxes
// and pickers are such) that are open, as if they were cancelled.
void CancelNativeMenusAndDialogs();

// Whether a notification area can ever appear for the program: a Wayland
// session has none that the toolkit can reach.
bool CanShowTrayIcon();

// Whether the tray icon sits in a notification area now: where a desktop has
// none (yet), the toolkit still reports the icon as installed.
bool IsTrayIconShown(const wxTaskBarIcon& icon);

// Calls `changed` whenever the program's tray icon enters or leaves a
// notification area, for as long as the icon is installed.
void WatchTrayIcon(wxTaskBarIcon& icon, const std::function<void()>& changed);

#endif
