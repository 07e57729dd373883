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

// Puts `bytes` in the place of the file `path` in one step: they are written
// to a new file beside it with the old file's permissions, synced, and renamed
// over it. Leftovers of earlier saves that were cut short are removed first.
// An existing file that cannot be read, or that is no plain file, is never
// replaced. On failure the old file is as it was and `error` tells the
// system's reason.
bool ReplaceFile(const wxString& path, const std::string& bytes, wxString& error);

// The beginning of the names of the new files ReplaceFile writes beside `path`;
// six letters or digits follow it.
wxString ReplacementPrefix(const wxString& path);

// Whether the tray icon sits in a notification area now: where a desktop has
// none (yet), the toolkit still reports the icon as installed.
bool IsTrayIconShown(const wxTaskBarIcon& icon);

// Calls `changed` whenever the program's tray icon enters or leaves a
// notification area, for as long as the icon is installed.
void WatchTrayIcon(wxTaskBarIcon& icon, const std::function<void()>& changed);

#endif
