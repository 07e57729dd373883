#ifndef LEXARO_PLATFORM_H
#define LEXARO_PLATFORM_H

// What the operating system and the desktop do differently from one
// platform to the next, behind one interface: platform_unix.cpp (POSIX),
// platform_gtk.cpp (GTK) and platform_msw.cpp (Windows).

#include <wx/string.h>

#include <functional>
#include <memory>
#include <string>

class wxTaskBarIcon;

// Sets the C library's locale from the user's environment. It runs before
// the toolkit starts: the toolkit decodes the environment (HOME among it)
// by that locale. A locale the system lacks stops nothing.
void UseUserLocale();

// Whether the C library's locale names a language for the texts: the C
// locale names none, and every text then stays as written. On Windows the
// user's language always counts.
bool LocaleHasLanguage();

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

// Sends what the program asked of the window system so far on its way.
void FlushDisplay();

// `stop` runs from the event loop when the session ends or the program is
// asked to stop (SIGTERM, SIGHUP, SIGINT); Windows sends no such signals.
void HandleStopSignals(void (*stop)());

// Ends the popup menus and the system's native dialogs (where message boxes
// and pickers are such) that are open, as if they were cancelled.
void CancelNativeMenusAndDialogs();

// One instance per user. The lock needs no free space on the disk, and a
// program that was killed leaves nothing that keeps the next start away.
class InstanceLock
{
public:
    InstanceLock();
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Takes the lock of this name unless another instance holds it. Where no
    // lock can be made at all (no home folder), the program runs.
    void Create(const wxString& name);
    bool IsAnotherRunning() const;

private:
    struct Data;
    std::unique_ptr<Data> m_data;
};

// Memory of `size` bytes (not zero) for a large buffer, in huge pages where
// the system offers them: a fresh program then takes a few page faults to
// fill it instead of one for every 4 KiB. Null when there is no such memory.
char* AllocateBuffer(size_t size);
// Gives back what AllocateBuffer gave, with the same size.
void FreeBuffer(char* data, size_t size);

// The start fills a few MiB of heap (GTK's theme alone more than 2 MiB), one
// page fault for every 4 KiB; on a virtual machine a fault can cost 10 us.
// PrepareStartUpHeap grows the heap by 8 MiB in one step and asks for huge
// pages in it, before the toolkit starts; EndStartUpHeap, once the card's
// first picture is out, lets the heap grow and shrink in small steps again.
// Elsewhere they do nothing.
void PrepareStartUpHeap();
void EndStartUpHeap();

// A new file that takes the place of the file `path` in one step once it is
// complete: Create makes it beside `path`, on Unix with the old file's
// permissions, on Windows with those the folder gives its new files
// (removing leftovers of earlier replacements that were cut short first),
// Write adds bytes to it, and Commit syncs it and renames it over `path`.
// An existing file that cannot be read, or that is no plain file, is never
// replaced. A file that is not committed is removed, so that `path` is as it
// was. On failure `error` tells the system's reason.
class ReplacementFile
{
public:
    ReplacementFile();
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    bool Create(const wxString& path, wxString& error);
    bool Write(const char* data, size_t size, wxString& error);
    bool Commit(wxString& error);

private:
    struct Data;
    std::unique_ptr<Data> m_data;
};

// For a command-line program: a stop signal (Ctrl+C, a hang-up, a kill, the
// console closed) removes the new file of the ReplacementFile not yet
// committed, and then ends the program as the signal would have.
void RemoveUncommittedOnStop();

// Puts `bytes` in the place of the file `path` in one step, as a
// ReplacementFile does.
inline bool ReplaceFileContents(const wxString& path, const std::string& bytes, wxString& error)
{
    ReplacementFile file;
    return file.Create(path, error) && file.Write(bytes.data(), bytes.size(), error)
           && file.Commit(error);
}

// The beginning of the names of the new files ReplacementFile writes beside `path`;
// six letters or digits follow it.
wxString ReplacementPrefix(const wxString& path);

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
