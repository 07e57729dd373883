// Windows: the commands' channel is a named pipe of the user's session.

#include "remote/remote.h"

#include <windows.h>

#include <sddl.h>

#include <thread>

namespace {

// A handle closed at the end of its scope.
class Handle
{
public:
    explicit Handle(HANDLE handle = nullptr) : m_handle(handle) {}
    ~Handle() { Reset(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    HANDLE Get() const { return m_handle; }
    bool IsValid() const { return m_handle && m_handle != INVALID_HANDLE_VALUE; }
    void Reset(HANDLE handle = nullptr)
    {
        if (IsValid())
            CloseHandle(m_handle);
        m_handle = handle;
    }

private:
    HANDLE m_handle;
};

// The current user's security identifier as text ("S-1-5-21-..."), empty
// when it cannot be had.
std::string UserSid()
{
    HANDLE rawToken = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &rawToken))
        return "";
    const Handle token(rawToken);
    DWORD size = 0;
    GetTokenInformation(token.Get(), TokenUser, nullptr, 0, &size);
    std::string buffer(size, '\0');
    if (size == 0 || !GetTokenInformation(token.Get(), TokenUser, &buffer[0], size, &size))
        return "";
    char* text = nullptr;
    if (!ConvertSidToStringSidA(reinterpret_cast<TOKEN_USER*>(&buffer[0])->User.Sid, &text))
        return "";
    const std::string sid(text);
    LocalFree(text);
    return sid;
}

// What an overlapped operation on `handle` came to, waiting for it until
// `timeoutMs` or until `stop` is set; the operation is cancelled if it did
// not complete. False when it failed, timed out or was stopped.
bool Finish(HANDLE handle, OVERLAPPED& overlapped, BOOL started, DWORD& transferred,
            DWORD timeoutMs, HANDLE stop)
{
    if (!started && GetLastError() != ERROR_IO_PENDING)
        return false;
    const HANDLE events[] = {overlapped.hEvent, stop};
    const DWORD count = stop ? 2 : 1;
    if (WaitForMultipleObjects(count, events, FALSE, timeoutMs) != WAIT_OBJECT_0)
        CancelIo(handle);
    return GetOverlappedResult(handle, &overlapped, &transferred, TRUE) != FALSE;
}

// Reads one line into `reader` within `timeoutMs`.
RemoteLineReader::State ReadLine(HANDLE pipe, RemoteLineReader& reader, DWORD timeoutMs,
                                 HANDLE stop)
{
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    const Handle event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!event.IsValid())
        return RemoteLineReader::NeedMore;
    char buffer[REMOTE_LINE_LIMIT];
    for (;;) {
        const ULONGLONG now = GetTickCount64();
        if (now >= deadline)
            return RemoteLineReader::NeedMore;
        OVERLAPPED overlapped = {};
        overlapped.hEvent = event.Get();
        DWORD got = 0;
        const BOOL started = ReadFile(pipe, buffer, sizeof buffer, nullptr, &overlapped);
        if (!Finish(pipe, overlapped, started, got, static_cast<DWORD>(deadline - now), stop)
            || got == 0)
            return RemoteLineReader::NeedMore;
        const RemoteLineReader::State state = reader.Add(buffer, got);
        if (state != RemoteLineReader::NeedMore)
            return state;
    }
}

bool WriteAll(HANDLE pipe, const std::string& bytes, DWORD timeoutMs, HANDLE stop)
{
    const Handle event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!event.IsValid())
        return false;
    OVERLAPPED overlapped = {};
    overlapped.hEvent = event.Get();
    DWORD written = 0;
    const BOOL started =
        WriteFile(pipe, bytes.data(), static_cast<DWORD>(bytes.size()), nullptr, &overlapped);
    return Finish(pipe, overlapped, started, written, timeoutMs, stop) && written == bytes.size();
}

} // namespace

std::string RemoteHomeFolder()
{
    // The instance lock on Windows is the user's in the session, wherever
    // the home folder is.
    return "";
}

std::string RemoteAddress(const std::string&)
{
    // Pipes are seen from every session: the name carries the session and
    // the user, as the instance lock belongs to both.
    DWORD session = 0;
    ProcessIdToSessionId(GetCurrentProcessId(), &session);
    return "\\\\.\\pipe\\Lexaro-" + std::to_string(session) + "-" + UserSid();
}

RemoteResult SendRemoteCommand(const std::string& address, RemoteCommand command, int timeoutMs)
{
    RemoteResult result;
    const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(timeoutMs);
    Handle pipe;
    for (;;) {
        // Identification only: a pipe of this name that is not the card's
        // cannot act as this user.
        pipe.Reset(CreateFileA(
            address.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
            FILE_FLAG_OVERLAPPED | SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr));
        if (pipe.IsValid())
            break;
        // The card serves one command at a time; the others queue.
        const ULONGLONG now = GetTickCount64();
        if (GetLastError() != ERROR_PIPE_BUSY || now >= deadline)
            return result;
        WaitNamedPipeA(address.c_str(), static_cast<DWORD>(deadline - now));
    }
    result.status = RemoteResult::NoAnswer;
    const ULONGLONG now = GetTickCount64();
    const DWORD left = now < deadline ? static_cast<DWORD>(deadline - now) : 0;
    RemoteLineReader reader;
    if (WriteAll(pipe.Get(), RemoteRequestLine(command), left, nullptr)
        && ReadLine(pipe.Get(), reader, left, nullptr) == RemoteLineReader::Complete
        && ParseRemoteAnswer(reader.GetLine(), result.answer))
        result.status = RemoteResult::Answered;
    return result;
}

struct RemoteServer::Data
{
    Handle pipe;
    Handle stop;
    Handler handler;
    std::thread thread;

    void Serve();
    void Answer();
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
    // The current user alone may open the pipe.
    const std::string sid = UserSid();
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (sid.empty()
        || !ConvertStringSecurityDescriptorToSecurityDescriptorA(
            ("D:P(A;;GA;;;" + sid + ")").c_str(), SDDL_REVISION_1, &descriptor, nullptr)) {
        error =
            "no security descriptor for the user (error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    SECURITY_ATTRIBUTES attributes = {sizeof attributes, descriptor, FALSE};
    // The first instance: a pipe of this name made by anyone else first is
    // refused, not joined. A card that ended left nothing behind.
    data.pipe.Reset(CreateNamedPipeA(
        address.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_FIRST_PIPE_INSTANCE | FILE_FLAG_OVERLAPPED,
        PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1,
        REMOTE_LINE_LIMIT, REMOTE_LINE_LIMIT, 0, &attributes));
    const DWORD created = GetLastError();
    LocalFree(descriptor);
    data.stop.Reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!data.pipe.IsValid() || !data.stop.IsValid()) {
        error = address + ": error " + std::to_string(created);
        data.pipe.Reset();
        data.stop.Reset();
        return false;
    }
    data.handler = std::move(handler);
    data.thread = std::thread([&data] { data.Serve(); });
    return true;
}

void RemoteServer::Stop()
{
    Data& data = *m_data;
    if (data.thread.joinable()) {
        SetEvent(data.stop.Get());
        data.thread.join();
    }
    data.pipe.Reset();
    data.stop.Reset();
}

void RemoteServer::Data::Serve()
{
    const Handle event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!event.IsValid())
        return;
    for (;;) {
        OVERLAPPED overlapped = {};
        overlapped.hEvent = event.Get();
        const BOOL started = ConnectNamedPipe(pipe.Get(), &overlapped);
        DWORD ignored = 0;
        const bool connected =
            GetLastError() == ERROR_PIPE_CONNECTED
            || Finish(pipe.Get(), overlapped, started, ignored, INFINITE, stop.Get());
        if (WaitForSingleObject(stop.Get(), 0) == WAIT_OBJECT_0)
            return;
        if (connected)
            Answer();
        DisconnectNamedPipe(pipe.Get());
    }
}

void RemoteServer::Data::Answer()
{
    RemoteLineReader reader;
    const RemoteLineReader::State state =
        ReadLine(pipe.Get(), reader, REMOTE_READ_LIMIT_MS, stop.Get());
    const std::string answer = RemoteAnswerTo(state, reader, handler);
    if (answer.empty() || !WriteAll(pipe.Get(), answer, REMOTE_READ_LIMIT_MS, stop.Get()))
        return;
    // Disconnecting throws away what the client has not read yet: wait for
    // it to read the answer and close.
    RemoteLineReader rest;
    ReadLine(pipe.Get(), rest, REMOTE_READ_LIMIT_MS, stop.Get());
}
