// Unix: the commands' channel is a socket in the user's runtime folder,
// with the peer's user checked.

#include "remote/remote.h"

#include "remote/hash.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

namespace {

// Milliseconds of a steady clock.
int64_t NowMs()
{
    timespec now = {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Waits for `events` on `fd` until `deadline` (NowMs); false at the deadline.
bool WaitFor(int fd, short events, int64_t deadline)
{
    for (;;) {
        const int64_t left = deadline - NowMs();
        if (left <= 0)
            return false;
        pollfd entry = {fd, events, 0};
        const int ready = poll(&entry, 1, static_cast<int>(left));
        if (ready > 0)
            return true;
        if (ready < 0 && errno != EINTR)
            return false;
    }
}

// Reads one line into `reader` until it is complete, invalid, the peer
// ends or the deadline passes.
RemoteLineReader::State ReadLine(int fd, RemoteLineReader& reader, int64_t deadline)
{
    char buffer[REMOTE_LINE_LIMIT];
    for (;;) {
        if (!WaitFor(fd, POLLIN, deadline))
            return RemoteLineReader::NeedMore;
        const ssize_t got = recv(fd, buffer, sizeof buffer, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return RemoteLineReader::NeedMore;
        const RemoteLineReader::State state = reader.Add(buffer, static_cast<size_t>(got));
        if (state != RemoteLineReader::NeedMore)
            return state;
    }
}

bool SendAll(int fd, const std::string& bytes)
{
    size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t done = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return false;
        sent += static_cast<size_t>(done);
    }
    return true;
}

// A socket address for `path`. A path longer than a socket address holds
// is reached through an open descriptor of its folder (`folderFd`, which
// the caller closes).
bool MakeAddress(const std::string& path, sockaddr_un& address, int& folderFd)
{
    address = {};
    address.sun_family = AF_UNIX;
    folderFd = -1;
    std::string reachable = path;
    if (reachable.size() >= sizeof address.sun_path) {
        const size_t slash = path.rfind('/');
        if (slash == std::string::npos)
            return false;
        folderFd = open(path.substr(0, slash + 1).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (folderFd < 0)
            return false;
        reachable = "/proc/self/fd/" + std::to_string(folderFd) + path.substr(slash);
        if (reachable.size() >= sizeof address.sun_path)
            return false;
    }
    memcpy(address.sun_path, reachable.c_str(), reachable.size() + 1);
    return true;
}

// The 64-bit FNV-1a hash of `text`, as 16 hexadecimal digits.
std::string HashText(const std::string& text)
{
    char digits[17];
    snprintf(digits, sizeof digits, "%016llx",
             static_cast<unsigned long long>(Fnv1a64(text.data(), text.size())));
    return digits;
}

// The folder the socket lives in: the user's runtime folder, or else a
// folder of our own in /tmp.
std::string SocketFolder()
{
    const char* const runtime = getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/')
        return runtime;
    return "/tmp/lexaro-" + std::to_string(getuid());
}

// Makes the folder of our own (the runtime folder is the system's): it must
// be a folder, not a link, ours and closed to everyone else, since whoever
// controls it could put another socket in the card's place.
bool PrepareFolder(const std::string& folder, std::string& error)
{
    const char* const runtime = getenv("XDG_RUNTIME_DIR");
    if (runtime && folder == runtime)
        return true;
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        error = folder + ": " + strerror(errno);
        return false;
    }
    struct stat info;
    if (lstat(folder.c_str(), &info) != 0) {
        error = folder + ": " + strerror(errno);
        return false;
    }
    if (!S_ISDIR(info.st_mode) || info.st_uid != getuid() || (info.st_mode & 077) != 0) {
        error = folder + ": not a private folder of this user";
        return false;
    }
    return true;
}

} // namespace

std::string RemoteHomeFolder()
{
    // As the toolkit finds it for the instance lock: HOME, else the user's
    // entry in the password database; "/" when neither gives one.
    std::string home;
    if (const char* const variable = getenv("HOME")) {
        home = variable;
    } else {
        const passwd* user = nullptr;
        const char* name = getenv("USER");
        if (!name)
            name = getenv("LOGNAME");
        if (name)
            user = getpwnam(name);
        if (!user)
            user = getpwuid(getuid());
        if (user && user->pw_dir)
            home = user->pw_dir;
    }
    return home.empty() ? "/" : home;
}

std::string RemoteAddress(const std::string& home)
{
    // One socket per home folder, as there is one instance lock per home
    // folder.
    return SocketFolder() + "/lexaro-" + HashText(home) + ".socket";
}

RemoteResult SendRemoteCommand(const std::string& address, RemoteCommand command, int timeoutMs)
{
    RemoteResult result;
    sockaddr_un socketAddress;
    int folderFd = -1;
    if (!MakeAddress(address, socketAddress, folderFd))
        return result;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        if (folderFd >= 0)
            close(folderFd);
        return result;
    }
    const int connected =
        connect(fd, reinterpret_cast<const sockaddr*>(&socketAddress), sizeof socketAddress);
    if (folderFd >= 0)
        close(folderFd);
    // No socket, one that nothing listens at (left by a card that was
    // killed), or one we may not reach: no card of ours runs.
    if (connected != 0) {
        close(fd);
        return result;
    }
    result.status = RemoteResult::NoAnswer;
    RemoteLineReader reader;
    if (SendAll(fd, RemoteRequestLine(command))
        && ReadLine(fd, reader, NowMs() + timeoutMs) == RemoteLineReader::Complete
        && ParseRemoteAnswer(reader.GetLine(), result.answer))
        result.status = RemoteResult::Answered;
    close(fd);
    return result;
}

struct RemoteServer::Data
{
    std::string path;
    int listenFd = -1;
    // Written to by Stop, to wake the thread.
    int wakeFds[2] = {-1, -1};
    dev_t device = 0;
    ino_t inode = 0;
    Handler handler;
    std::thread thread;

    void Serve();
    void Answer(int fd);
};

RemoteServer::RemoteServer() : m_data(new Data)
{
}

RemoteServer::~RemoteServer()
{
    Stop();
}

bool RemoteServer::Start(const std::string& address, Handler handler, std::string& error)
{
    Data& data = *m_data;
    const size_t slash = address.rfind('/');
    if (slash == std::string::npos || !PrepareFolder(address.substr(0, slash), error))
        return false;
    sockaddr_un socketAddress;
    int folderFd = -1;
    if (!MakeAddress(address, socketAddress, folderFd)) {
        error = address + ": " + strerror(ENAMETOOLONG);
        return false;
    }
    data.listenFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    bool listening = false;
    if (data.listenFd >= 0) {
        // What is there now was left by a card that ended: this card holds
        // the lock.
        unlink(address.c_str());
        // Closed to everyone else from its first moment.
        const mode_t mask = umask(077);
        listening = bind(data.listenFd, reinterpret_cast<const sockaddr*>(&socketAddress),
                         sizeof socketAddress)
                        == 0
                    && listen(data.listenFd, 16) == 0;
        umask(mask);
    }
    if (!listening)
        error = address + ": " + strerror(errno);
    if (folderFd >= 0)
        close(folderFd);
    struct stat info;
    if (listening && stat(address.c_str(), &info) == 0 && pipe2(data.wakeFds, O_CLOEXEC) == 0) {
        data.path = address;
        data.device = info.st_dev;
        data.inode = info.st_ino;
        data.handler = std::move(handler);
        data.thread = std::thread([&data] { data.Serve(); });
        return true;
    }
    if (listening)
        error = address + ": " + strerror(errno);
    Stop();
    return false;
}

void RemoteServer::Stop()
{
    Data& data = *m_data;
    if (data.thread.joinable()) {
        const char wake = 0;
        while (write(data.wakeFds[1], &wake, 1) < 0 && errno == EINTR) {
        }
        data.thread.join();
    }
    for (int* fd : {&data.listenFd, &data.wakeFds[0], &data.wakeFds[1]}) {
        if (*fd >= 0)
            close(*fd);
        *fd = -1;
    }
    // Only our own socket: a later card's is left alone.
    struct stat info;
    if (!data.path.empty() && stat(data.path.c_str(), &info) == 0 && info.st_dev == data.device
        && info.st_ino == data.inode)
        unlink(data.path.c_str());
    data.path.clear();
}

void RemoteServer::Data::Serve()
{
    for (;;) {
        pollfd entries[2] = {{listenFd, POLLIN, 0}, {wakeFds[0], POLLIN, 0}};
        if (poll(entries, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (entries[1].revents)
            return;
        if (!(entries[0].revents & POLLIN))
            continue;
        const int fd = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        Answer(fd);
        close(fd);
    }
}

void RemoteServer::Data::Answer(int fd)
{
    // Another user's command is not taken: the socket's folder keeps them
    // out, and this holds where it does not.
    ucred peer = {};
    socklen_t size = sizeof peer;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != getuid())
        return;
    RemoteLineReader reader;
    const RemoteLineReader::State state = ReadLine(fd, reader, NowMs() + REMOTE_READ_LIMIT_MS);
    const std::string answer = RemoteAnswerTo(state, reader, handler);
    if (!answer.empty())
        SendAll(fd, answer);
}
