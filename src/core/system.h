#ifndef LEXARO_CORE_SYSTEM_H
#define LEXARO_CORE_SYSTEM_H

// Files and processes, where the operating systems differ, behind one
// interface: system_unix.cpp (POSIX) and system_msw.cpp (Windows). Nothing
// here needs a display.

#include <wx/string.h>

#include <memory>
#include <string>

// Sets the C library's locale from the user's environment. It runs before
// the toolkit starts: the toolkit decodes the environment (HOME among it)
// by that locale. A locale the system lacks stops nothing.
void UseUserLocale();

// Whether the C library's locale names a language for the texts: the C
// locale names none, and every text then stays as written. On Windows the
// user's language always counts.
bool LocaleHasLanguage();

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

// Whether `a` and `b` name the same existing file, also through a link or
// another name for it: the same device and inode, on Windows the same volume
// and file index.
bool IsSameFile(const wxString& a, const wxString& b);

// The absolute path of the file `path`, a relative one taken from the
// working folder, with links resolved and, on Windows, in the case the file
// system keeps: one text for every name of one file. A file that cannot be
// reached keeps the absolute form of its name.
wxString CanonicalPath(const wxString& path);

// The folder of the user's data files: $XDG_DATA_HOME/lexaro (by default
// ~/.local/share/lexaro), on Windows %APPDATA%\Lexaro. It need not exist.
wxString UserDataFolder();

// Gives the memory freed so far back to the system, where the allocator
// would keep it (glibc keeps what a thread freed for that thread).
void ReleaseFreeMemory();

// The beginning of the names of the new files ReplacementFile writes beside `path`;
// six letters or digits follow it.
wxString ReplacementPrefix(const wxString& path);

#endif
