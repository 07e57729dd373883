// Files and processes on Windows.

#include "core/system.h"

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/snglinst.h>
#include <wx/stdpaths.h>

#include <malloc.h>
#include <windows.h>

#include <algorithm>
#include <random>
#include <string>

// Windows hands the program its environment and file names in UTF-16: the
// C library's locale decodes none of them.
void UseUserLocale()
{
}

// The texts follow the Windows user language, which the toolkit reads.
bool LocaleHasLanguage()
{
    return true;
}

// The toolkit's lock is a named system object: it needs no disk, and it goes
// with the process that held it.
struct InstanceLock::Data
{
    wxSingleInstanceChecker checker;
};

InstanceLock::InstanceLock() : m_data(new Data)
{
}

InstanceLock::~InstanceLock() = default;

void InstanceLock::Create(const wxString& name)
{
    m_data->checker.Create(name);
}

bool InstanceLock::IsAnotherRunning() const
{
    return m_data->checker.IsAnotherRunning();
}

char* AllocateBuffer(size_t size)
{
    return static_cast<char*>(
        VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
}

void FreeBuffer(char* data, size_t)
{
    VirtualFree(data, 0, MEM_RELEASE);
}

void PrepareStartUpHeap()
{
}

void EndStartUpHeap()
{
}

wxString ReplacementPrefix(const wxString& path)
{
    return path + ".saving-";
}

namespace {

const char LETTERS_AND_DIGITS[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";

bool IsLetterOrDigit(wchar_t c)
{
    return (L'0' <= c && c <= L'9') || (L'a' <= c && c <= L'z') || (L'A' <= c && c <= L'Z');
}

// A replacement cut short between writing its new file and the rename
// leaves that file behind: remove such files, and nothing else.
void RemoveLeftovers(const wxString& path)
{
    const wxString prefix = ReplacementPrefix(path);
    const wxString prefixName = wxFileName(prefix).GetFullName();
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW((prefix + "*").wc_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        const wxString name = found.cFileName;
        if (name.length() != prefixName.length() + 6 || !name.StartsWith(prefixName)
            || (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            continue;
        bool random = true;
        for (size_t i = prefixName.length(); i < name.length(); ++i)
            random = random && IsLetterOrDigit(name[i]);
        if (random)
            DeleteFileW(wxFileName(path).GetPathWithSep().append(name).wc_str());
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

bool Fail(DWORD code, wxString& error)
{
    error = wxSysErrorMsgStr(code);
    return false;
}

// The new file of the replacement not yet committed, for a console's stop
// to remove; the handler runs on a thread of its own.
wchar_t g_uncommitted[32768];
volatile LONG g_hasUncommitted = 0;

void SetUncommitted(const wxString& path)
{
    InterlockedExchange(&g_hasUncommitted, 0);
    const std::wstring wide = path.ToStdWstring();
    if (wide.empty() || wide.size() >= sizeof g_uncommitted / sizeof g_uncommitted[0])
        return;
    wide.copy(g_uncommitted, wide.size());
    g_uncommitted[wide.size()] = L'\0';
    InterlockedExchange(&g_hasUncommitted, 1);
}

BOOL WINAPI RemoveUncommittedAndStop(DWORD)
{
    // The file is open for writing and shared for deletion: it goes when the
    // program ends, which the next handler, the system's, sees to.
    if (g_hasUncommitted)
        DeleteFileW(g_uncommitted);
    return FALSE;
}

} // namespace

void RemoveUncommittedOnStop()
{
    SetConsoleCtrlHandler(RemoveUncommittedAndStop, TRUE);
}

struct ReplacementFile::Data
{
    wxString target;
    // The new file while it is not committed.
    wxString work;
    HANDLE file = INVALID_HANDLE_VALUE;
};

ReplacementFile::ReplacementFile() : m_data(new Data)
{
}

ReplacementFile::~ReplacementFile()
{
    if (m_data->file != INVALID_HANDLE_VALUE)
        CloseHandle(m_data->file);
    if (!m_data->work.empty()) {
        DeleteFileW(m_data->work.wc_str());
        SetUncommitted(wxString());
    }
}

bool ReplacementFile::Create(const wxString& path, wxString& error)
{
    m_data->target = path;
    // Opening a folder this way fails too: it is never replaced.
    const HANDLE old = CreateFileW(path.wc_str(), GENERIC_READ,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (old != INVALID_HANDLE_VALUE) {
        CloseHandle(old);
    } else {
        const DWORD code = GetLastError();
        if (code != ERROR_FILE_NOT_FOUND)
            return Fail(code, error);
    }

    RemoveLeftovers(path);

    std::random_device source;
    std::uniform_int_distribution<size_t> pick(0, sizeof LETTERS_AND_DIGITS - 2);
    for (int attempt = 0; attempt < 100; ++attempt) {
        wxString work = ReplacementPrefix(path);
        for (int i = 0; i < 6; ++i)
            work += LETTERS_AND_DIGITS[pick(source)];
        m_data->file = CreateFileW(work.wc_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr,
                                   CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (m_data->file != INVALID_HANDLE_VALUE) {
            m_data->work = work;
            SetUncommitted(work);
            return true;
        }
        if (GetLastError() != ERROR_FILE_EXISTS)
            return Fail(GetLastError(), error);
    }
    return Fail(ERROR_FILE_EXISTS, error);
}

bool ReplacementFile::Write(const char* data, size_t size, wxString& error)
{
    for (size_t done = 0; done < size;) {
        DWORD count = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(size - done, 1 << 20));
        if (!WriteFile(m_data->file, data + done, chunk, &count, nullptr))
            return Fail(GetLastError(), error);
        if (count == 0)
            return Fail(ERROR_DISK_FULL, error);
        done += count;
    }
    return true;
}

bool ReplacementFile::Commit(wxString& error)
{
    const bool flushed = FlushFileBuffers(m_data->file);
    const DWORD code = flushed ? ERROR_SUCCESS : GetLastError();
    CloseHandle(m_data->file);
    m_data->file = INVALID_HANDLE_VALUE;
    if (!flushed)
        return Fail(code, error);
    if (!MoveFileExW(m_data->work.wc_str(), m_data->target.wc_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return Fail(GetLastError(), error);
    m_data->work.clear();
    SetUncommitted(wxString());
    return true;
}

namespace {

// The file's identity; false when it cannot be opened to ask.
bool FileIdentity(const wxString& path, BY_HANDLE_FILE_INFORMATION& info)
{
    // No access asked for, and every sharing allowed: a file open elsewhere
    // is still looked at; folders need the backup flag.
    const HANDLE file = CreateFileW(path.wc_str(), 0,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    const bool known = GetFileInformationByHandle(file, &info) != 0;
    CloseHandle(file);
    return known;
}

} // namespace

bool IsSameFile(const wxString& a, const wxString& b)
{
    BY_HANDLE_FILE_INFORMATION first, second;
    return FileIdentity(a, first) && FileIdentity(b, second)
           && first.dwVolumeSerialNumber == second.dwVolumeSerialNumber
           && first.nFileIndexHigh == second.nFileIndexHigh
           && first.nFileIndexLow == second.nFileIndexLow;
}

wxString CanonicalPath(const wxString& path)
{
    const HANDLE file = CreateFileW(path.wc_str(), 0,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        std::wstring name(MAX_PATH, L'\0');
        DWORD length = GetFinalPathNameByHandleW(file, &name[0], static_cast<DWORD>(name.size()),
                                                 FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length >= name.size()) {
            name.resize(length + 1);
            length = GetFinalPathNameByHandleW(file, &name[0], static_cast<DWORD>(name.size()),
                                               FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        }
        CloseHandle(file);
        if (length > 0 && length < name.size()) {
            name.resize(length);
            // The long-path forms "\\?\C:\..." and "\\?\UNC\server\...".
            if (name.compare(0, 8, L"\\\\?\\UNC\\") == 0)
                name = L"\\\\" + name.substr(8);
            else if (name.compare(0, 4, L"\\\\?\\") == 0)
                name = name.substr(4);
            return wxString(name);
        }
    }
    wxFileName name(path);
    name.MakeAbsolute();
    return name.GetFullPath();
}

void ReleaseFreeMemory()
{
    _heapmin();
}

wxString UserDataFolder()
{
    // %APPDATA%, where the configuration file is too.
    const wxString folder = wxStandardPaths::Get().GetUserConfigDir();
    return folder.empty() ? wxString() : folder + "\\Lexaro";
}
