// Files and processes on Linux and other Unix systems.

#include "core/system.h"

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/utils.h>

#include <dirent.h>
#include <fcntl.h>
#include <malloc.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// A path as the system takes it.
std::string FileNameBytes(const wxString& path)
{
    const wxCharBuffer bytes = path.fn_str();
    return bytes.data() ? std::string(bytes.data(), bytes.length()) : std::string();
}

// The new file of the replacement not yet committed, for a stop signal to
// remove: a plain buffer, as a signal handler may not touch a string.
char g_uncommitted[4096];
volatile sig_atomic_t g_hasUncommitted = 0;

void SetUncommitted(const std::string& path)
{
    g_hasUncommitted = 0;
    if (path.empty() || path.size() >= sizeof g_uncommitted)
        return;
    path.copy(g_uncommitted, path.size());
    g_uncommitted[path.size()] = '\0';
    g_hasUncommitted = 1;
}

void RemoveUncommittedAndStop(int number)
{
    if (g_hasUncommitted)
        unlink(g_uncommitted);
    std::signal(number, SIG_DFL);
    std::raise(number);
}

} // namespace

void RemoveUncommittedOnStop()
{
    struct sigaction action = {};
    action.sa_handler = RemoveUncommittedAndStop;
    sigemptyset(&action.sa_mask);
    for (int number : {SIGINT, SIGTERM, SIGHUP})
        sigaction(number, &action, nullptr);
}

void UseUserLocale()
{
    // A locale the system lacks leaves the C library's ASCII one, which
    // cannot decode a HOME with other characters: the system's names are
    // UTF-8.
    if (!std::setlocale(LC_ALL, ""))
        std::setlocale(LC_CTYPE, "C.UTF-8");
}

bool LocaleHasLanguage()
{
    const char* const name = std::setlocale(LC_MESSAGES, nullptr);
    return name && std::strcmp(name, "C") != 0 && std::strcmp(name, "POSIX") != 0
           && std::strncmp(name, "C.", 2) != 0;
}

// The lock is an fcntl lock on an empty file in the home folder: the file
// needs no free space, and the lock goes with the process that held it.
struct InstanceLock::Data
{
    std::string path;
    int fd = -1;
    bool anotherRunning = false;
};

InstanceLock::InstanceLock() : m_data(new Data)
{
}

InstanceLock::~InstanceLock()
{
    if (m_data->fd < 0)
        return;
    // Removed while still held: a start that opened the file just before
    // sees that it is gone and makes a new one.
    unlink(m_data->path.c_str());
    close(m_data->fd);
}

void InstanceLock::Create(const wxString& name)
{
    m_data->path = FileNameBytes(wxGetHomeDir() + "/" + name);
    const char* const path = m_data->path.c_str();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int fd = open(path, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0)
            return;
        struct flock lock = {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        if (fcntl(fd, F_SETLK, &lock) != 0) {
            m_data->anotherRunning = errno == EAGAIN || errno == EACCES;
            close(fd);
            return;
        }
        // The instance that held this file may have removed it just after
        // it was opened here: only the file under the name counts.
        struct stat held, named;
        if (fstat(fd, &held) == 0 && stat(path, &named) == 0 && held.st_dev == named.st_dev
            && held.st_ino == named.st_ino) {
            m_data->fd = fd;
            return;
        }
        close(fd);
    }
}

bool InstanceLock::IsAnotherRunning() const
{
    return m_data->anotherRunning;
}

namespace {

const size_t HUGE_PAGE = 2 << 20;

// `value` rounded up to a whole number of `unit`s.
uintptr_t RoundUp(uintptr_t value, uintptr_t unit)
{
    return (value + unit - 1) / unit * unit;
}

// The mapping AllocateBuffer makes for `size` bytes: whole small pages.
size_t MappedSize(size_t size)
{
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    return RoundUp(size, page);
}

} // namespace

char* AllocateBuffer(size_t size)
{
    // One huge page more than asked for, so that the buffer can begin on a
    // huge page's boundary; what lies outside it goes back at once.
    const size_t mapped = MappedSize(size);
    const size_t span = mapped + HUGE_PAGE;
    void* raw = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    const uintptr_t begin = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t aligned = RoundUp(begin, HUGE_PAGE);
    if (aligned > begin)
        munmap(raw, aligned - begin);
    if (begin + span > aligned + mapped)
        munmap(reinterpret_cast<void*>(aligned + mapped), begin + span - aligned - mapped);
    // Only whole huge pages: the rest stays in small pages, so that the
    // memory taken is no more than the buffer's size. All of it is then
    // filled in one go, which costs far less than a page fault a page.
    char* const data = reinterpret_cast<char*>(aligned);
    if (size >= HUGE_PAGE)
        madvise(data, size / HUGE_PAGE * HUGE_PAGE, MADV_HUGEPAGE);
    madvise(data, mapped, MADV_POPULATE_WRITE);
    return data;
}

void FreeBuffer(char* data, size_t size)
{
    munmap(data, MappedSize(size));
}

namespace {

const size_t START_UP_HEAP = 8 << 20;
// The C library's own padding of each growth of the heap.
const size_t NORMAL_TOP_PAD = 128 << 10;

} // namespace

void PrepareStartUpHeap()
{
#ifdef __GLIBC__
    mallopt(M_TOP_PAD, START_UP_HEAP);
    // Blocks this small come from the heap, never from a mapping of their
    // own: the first that does not fit grows the heap, by the padding too.
    char* const before = static_cast<char*>(sbrk(0));
    void* blocks[64];
    size_t count = 0;
    while (count < 64 && sbrk(0) == before)
        blocks[count++] = std::malloc(64 << 10);
    const uintptr_t begin = RoundUp(reinterpret_cast<uintptr_t>(before), HUGE_PAGE);
    const uintptr_t end = reinterpret_cast<uintptr_t>(sbrk(0)) / HUGE_PAGE * HUGE_PAGE;
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
    while (count > 0)
        std::free(blocks[--count]);
#endif
}

void EndStartUpHeap()
{
#ifdef __GLIBC__
    mallopt(M_TOP_PAD, NORMAL_TOP_PAD);
#endif
}

wxString ReplacementPrefix(const wxString& path)
{
    return path + ".saving-";
}

namespace {

bool IsLetterOrDigit(char c)
{
    return ('0' <= c && c <= '9') || ('a' <= c && c <= 'z') || ('A' <= c && c <= 'Z');
}

// A save cut short between writing its new file and the rename leaves that
// file behind: remove such files of this user, and nothing else.
void RemoveLeftovers(const std::string& folder, const std::string& prefix)
{
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0)
            continue;
        bool random = true;
        for (size_t i = prefix.size(); i < name.size(); ++i)
            random = random && IsLetterOrDigit(name[i]);
        struct stat info;
        if (random && fstatat(dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0
            && S_ISREG(info.st_mode) && info.st_uid == getuid())
            unlinkat(dirfd(dir), entry->d_name, 0);
    }
    closedir(dir);
}

bool Fail(int code, wxString& error)
{
    error = wxSysErrorMsgStr(code);
    return false;
}

} // namespace

struct ReplacementFile::Data
{
    std::string target;
    std::string folder;
    // The new file while it is not committed.
    std::string work;
    int fd = -1;
};

ReplacementFile::ReplacementFile() : m_data(new Data)
{
}

ReplacementFile::~ReplacementFile()
{
    if (m_data->fd >= 0)
        close(m_data->fd);
    if (!m_data->work.empty()) {
        unlink(m_data->work.c_str());
        SetUncommitted(std::string());
    }
}

bool ReplacementFile::Create(const wxString& path, wxString& error)
{
    const wxFileName name(path);
    m_data->target = FileNameBytes(path);
    m_data->folder = FileNameBytes(name.GetPath().empty() ? "." : name.GetPath());
    if (m_data->target.empty())
        return Fail(ENOENT, error);

    mode_t mode;
    const int old = open(m_data->target.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (old >= 0) {
        struct stat info;
        const bool read = fstat(old, &info) == 0;
        close(old);
        if (!read)
            return Fail(errno, error);
        if (!S_ISREG(info.st_mode))
            return Fail(S_ISDIR(info.st_mode) ? EISDIR : EINVAL, error);
        mode = info.st_mode & 07777;
    } else if (errno == ENOENT) {
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    } else {
        return Fail(errno, error);
    }

    RemoveLeftovers(m_data->folder, FileNameBytes(ReplacementPrefix(name.GetFullName())));

    std::string work = FileNameBytes(ReplacementPrefix(path)) + "XXXXXX";
    m_data->fd = mkostemp(&work[0], O_CLOEXEC);
    if (m_data->fd < 0)
        return Fail(errno, error);
    m_data->work = work;
    SetUncommitted(work);
    // Permissions are kept where the file system has them; elsewhere the
    // file is written without.
    fchmod(m_data->fd, mode);
    return true;
}

bool ReplacementFile::Write(const char* data, size_t size, wxString& error)
{
    for (size_t done = 0; done < size;) {
        const ssize_t count = write(m_data->fd, data + done, size - done);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return Fail(count < 0 ? errno : ENOSPC, error);
        done += static_cast<size_t>(count);
    }
    return true;
}

bool ReplacementFile::Commit(wxString& error)
{
    bool written = fsync(m_data->fd) == 0;
    int code = errno;
    if (close(m_data->fd) != 0 && written) {
        written = false;
        code = errno;
    }
    m_data->fd = -1;
    if (written && rename(m_data->work.c_str(), m_data->target.c_str()) != 0) {
        written = false;
        code = errno;
    }
    if (!written)
        return Fail(code, error);
    m_data->work.clear();
    SetUncommitted(std::string());
    // The rename itself reaches the disk with the folder.
    const int dir = open(m_data->folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return true;
}

bool IsSameFile(const wxString& a, const wxString& b)
{
    struct stat first, second;
    return stat(a.fn_str(), &first) == 0 && stat(b.fn_str(), &second) == 0
           && first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

wxString CanonicalPath(const wxString& path)
{
    char* const resolved = realpath(FileNameBytes(path).c_str(), nullptr);
    if (resolved) {
        const wxString canonical(resolved, *wxConvFileName);
        std::free(resolved);
        if (!canonical.empty())
            return canonical;
    }
    wxFileName name(path);
    name.MakeAbsolute();
    return name.GetFullPath();
}

void ReleaseFreeMemory()
{
    malloc_trim(0);
}

wxString UserDataFolder()
{
    // A relative XDG_DATA_HOME is not taken: it would move with the working folder.
    wxString data;
    if (!wxGetEnv("XDG_DATA_HOME", &data) || !wxIsAbsolutePath(data))
        data = wxGetHomeDir() + "/.local/share";
    return data + "/lexaro";
}
