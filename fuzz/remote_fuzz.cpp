// Any bytes sent to the card's socket, in pieces of any size, as a client
// could send them. The card hands on only the commands it knows, answers
// with one answer line or nothing, and is never held up by what it reads.
#include "fuzz_util.h"

#include "remote/remote.h"

#include <algorithm>
#include <mutex>
#include <string>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

std::mutex g_mutex;
std::string g_handled;

const std::string& Address()
{
    static std::string address;
    static RemoteServer server;
    if (address.empty()) {
        address = std::string(ScratchFolder().utf8_str()) + "/card.socket";
        std::string error;
        const bool started = server.Start(
            address,
            [](RemoteCommand command, RemoteAnswer& answer) {
                const std::lock_guard<std::mutex> lock(g_mutex);
                g_handled = RemoteCommandName(command);
                answer = command == RemoteCommand::Quit ? RemoteAnswer::Busy : RemoteAnswer::Ok;
                return command != RemoteCommand::Again;
            },
            error);
        Check(started, "the card listens");
    }
    return address;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& path = Address();
    {
        const std::lock_guard<std::mutex> lock(g_mutex);
        g_handled.clear();
    }
    // The first byte sets the size of the pieces the rest is sent in.
    const size_t piece = size > 0 ? data[0] % 16 + 1 : 1;
    const std::string sent(reinterpret_cast<const char*>(data) + (size > 0), size - (size > 0));

    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    Check(fd >= 0, "a socket");
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    Check(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0,
          "the card takes the connection");
    for (size_t at = 0; at < sent.size(); at += piece) {
        // The card may close early, on a line too long.
        if (send(fd, sent.data() + at, std::min(piece, sent.size() - at), MSG_NOSIGNAL) < 0)
            break;
    }
    // The end of what is sent ends the card's reading at once.
    shutdown(fd, SHUT_WR);
    std::string answer;
    char buffer[64];
    ssize_t got;
    while ((got = read(fd, buffer, sizeof buffer)) > 0)
        answer.append(buffer, static_cast<size_t>(got));
    close(fd);

    std::string handled;
    {
        const std::lock_guard<std::mutex> lock(g_mutex);
        handled = g_handled;
    }
    // A command's line is complete at its line end: what follows may come
    // too late to be seen, or in the same read and spoil the line.
    const size_t end = sent.find('\n');
    RemoteCommand command;
    const bool isCommand = end != std::string::npos
                           && ParseRemoteRequest(sent.substr(0, end), command);
    const bool alone = isCommand && end + 1 == sent.size();
    const std::string expected = !isCommand                        ? ""
                                 : command == RemoteCommand::Again ? ""
                                 : command == RemoteCommand::Quit  ? "busy\n"
                                                                   : "ok\n";
    if (handled.empty()) {
        Check(!alone, "a single line that is a command reaches the card");
        Check(answer.empty() || answer == "refused\n", "what is no command is refused or closed");
    } else {
        Check(isCommand && handled == RemoteCommandName(command),
              "only a line that is a command reaches the card");
        Check(answer == expected, "the card's answer comes back as one line, or none");
    }
    return 0;
}
