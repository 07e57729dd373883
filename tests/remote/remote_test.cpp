/*
 * Tests remote control of a running card from the option on the command line to the exit status.
 * The parsing tests call the functions directly, while the channel tests share a fixture that
 * gives each test its own address and starts a real server when the test asks for it. A command
 * travels from the client through the socket to the fixture's handler, which notes it and picks
 * the answer the client then reports. The notes are shared between the server's thread and the
 * test, so a mutex guards them. Where the system is not Windows, raw sockets also send malformed
 * input, and the socket's folder and permissions are checked.
 */
#include "remote/remote.h"

#include "common/test_files.h"

#include <gtest/gtest.h>
#include <wx/utils.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#ifdef __WXMSW__
#include <windows.h>
#else
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace {

using Arguments = std::vector<std::string>;

struct ArgumentsCase
{
    Arguments arguments;
    RemoteArguments::Action action;
    RemoteCommand command;
    std::string argument;
};

} // namespace

TEST(RemoteArgumentsTest, OneOptionIsACommandAnythingElseAUsageError)
{
    // With a usage error, argument names the offending word. One bad word names itself, but of two
    // words the second is reported even if it would be valid alone: "--help --next" gives
    // "--next".
    const ArgumentsCase cases[] = {
        {{}, RemoteArguments::Start, RemoteCommand::Next, ""},
        {{"--next"}, RemoteArguments::Command, RemoteCommand::Next, ""},
        {{"--known"}, RemoteArguments::Command, RemoteCommand::Known, ""},
        {{"--again"}, RemoteArguments::Command, RemoteCommand::Again, ""},
        {{"--show"}, RemoteArguments::Command, RemoteCommand::Show, ""},
        {{"--hide"}, RemoteArguments::Command, RemoteCommand::Hide, ""},
        {{"--toggle"}, RemoteArguments::Command, RemoteCommand::Toggle, ""},
        {{"--pause"}, RemoteArguments::Command, RemoteCommand::Pause, ""},
        {{"--resume"}, RemoteArguments::Command, RemoteCommand::Resume, ""},
        {{"--quit"}, RemoteArguments::Command, RemoteCommand::Quit, ""},
        {{"--help"}, RemoteArguments::Help, RemoteCommand::Next, ""},
        {{"-h"}, RemoteArguments::Help, RemoteCommand::Next, ""},
        {{"--version"}, RemoteArguments::Version, RemoteCommand::Next, ""},
        {{"--bogus"}, RemoteArguments::UsageError, RemoteCommand::Next, "--bogus"},
        {{"--NEXT"}, RemoteArguments::UsageError, RemoteCommand::Next, "--NEXT"},
        {{"-next"}, RemoteArguments::UsageError, RemoteCommand::Next, "-next"},
        {{"--next="}, RemoteArguments::UsageError, RemoteCommand::Next, "--next="},
        {{"--"}, RemoteArguments::UsageError, RemoteCommand::Next, "--"},
        {{""}, RemoteArguments::UsageError, RemoteCommand::Next, ""},
        {{"words.dat"}, RemoteArguments::UsageError, RemoteCommand::Next, "words.dat"},
        {{"--next", "--next"}, RemoteArguments::UsageError, RemoteCommand::Next, "--next"},
        {{"--hide", "extra"}, RemoteArguments::UsageError, RemoteCommand::Hide, "extra"},
        {{"--help", "--next"}, RemoteArguments::UsageError, RemoteCommand::Next, "--next"},
    };
    for (const ArgumentsCase& item : cases) {
        // The first row has no arguments, so element 0 may not be read for it.
        const std::string shown = item.arguments.empty() ? "(none)" : item.arguments[0];
        const RemoteArguments parsed = ParseRemoteArguments(item.arguments);
        EXPECT_EQ(parsed.action, item.action) << shown;
        // The command column counts only for the Command action. In the other rows it is a filler,
        // such as Hide beside "--hide extra".
        if (parsed.action == RemoteArguments::Command) {
            EXPECT_EQ(parsed.command, item.command) << shown;
        }
        EXPECT_EQ(parsed.argument, item.argument) << shown;
    }
}

TEST(RemoteLineTest, EveryCommandAndAnswerComesBackAsItWent)
{
    for (const RemoteCommand command :
         {RemoteCommand::Next, RemoteCommand::Known, RemoteCommand::Again, RemoteCommand::Show,
          RemoteCommand::Hide, RemoteCommand::Toggle, RemoteCommand::Pause, RemoteCommand::Resume,
          RemoteCommand::Quit}) {
        const std::string line = RemoteRequestLine(command);
        RemoteLineReader reader;
        ASSERT_EQ(reader.Add(line.data(), line.size()), RemoteLineReader::Complete) << line;
        // Starting from Quit exposes a parser that reports success without storing a result, for
        // each command but Quit itself.
        RemoteCommand read = RemoteCommand::Quit;
        ASSERT_TRUE(ParseRemoteRequest(reader.GetLine(), read)) << line;
        EXPECT_EQ(read, command) << line;
        // The word sent over the socket and the option share one name: "next" on the line is
        // "--next" on the command line.
        EXPECT_EQ(ParseRemoteArguments({std::string("--") + RemoteCommandName(command)}).command,
                  command);
    }
    for (const RemoteAnswer answer :
         {RemoteAnswer::Ok, RemoteAnswer::NoPair, RemoteAnswer::LearningOff, RemoteAnswer::Busy,
          RemoteAnswer::Refused}) {
        const std::string line = RemoteAnswerLine(answer);
        RemoteLineReader reader;
        ASSERT_EQ(reader.Add(line.data(), line.size()), RemoteLineReader::Complete) << line;
        RemoteAnswer read = RemoteAnswer::Ok;
        ASSERT_TRUE(ParseRemoteAnswer(reader.GetLine(), read)) << line;
        EXPECT_EQ(read, answer) << line;
    }
}

TEST(RemoteLineTest, ALineIsReadAcrossPiecesAndRefusedPastItsBound)
{
    // The reader keeps its state between calls: "ne", then nothing, then "xt" with the line end
    // make "next". An empty piece changes nothing, and GetLine leaves the line end out.
    RemoteLineReader pieces;
    EXPECT_EQ(pieces.Add("ne", 2), RemoteLineReader::NeedMore);
    EXPECT_EQ(pieces.Add("", 0), RemoteLineReader::NeedMore);
    EXPECT_EQ(pieces.Add("xt\n", 3), RemoteLineReader::Complete);
    EXPECT_EQ(pieces.GetLine(), "next");

    // The limit counts the line end. REMOTE_LINE_LIMIT - 1 letters and a line end just fit, while
    // the same number of bytes without a line end is refused at once instead of waiting for more.
    const std::string longest(REMOTE_LINE_LIMIT - 1, 'a');
    RemoteLineReader fits;
    EXPECT_EQ(fits.Add((longest + "\n").data(), REMOTE_LINE_LIMIT), RemoteLineReader::Complete);
    RemoteLineReader tooLong;
    EXPECT_EQ(tooLong.Add((longest + "a").data(), REMOTE_LINE_LIMIT), RemoteLineReader::Invalid);
    EXPECT_EQ(tooLong.Add("\n", 1), RemoteLineReader::Invalid) << "refused stays refused";

    RemoteLineReader twoLines;
    // The 10 bytes hold two complete lines. Anything after the first line end spoils the whole
    // input, so the leading "next" is not accepted either.
    EXPECT_EQ(twoLines.Add("next\nquit\n", 10), RemoteLineReader::Invalid);

    // A request must match exactly, with no trimming or case folding. The explicit length 5 keeps
    // the zero byte in the string; without it the literal would end there and become the valid
    // "next".
    for (const std::string& line :
         std::vector<std::string>{"", "next ", "Next", std::string("next\0", 5), "next\r"}) {
        RemoteCommand command;
        EXPECT_FALSE(ParseRemoteRequest(line, command)) << line;
    }
}

namespace {

// A card's listening end at a fresh address, answering from a table and
// noting the commands it was given.
class RemoteChannelTest : public testing::Test
{
protected:
    void SetUp() override
    {
#ifndef __WXMSW__
        // Each test its own folder, as a user's runtime folder is.
        const wxString runtime = HomePath("runtime");
        ASSERT_EQ(mkdir(runtime.utf8_str(), 0700), 0);
        wxSetEnv("XDG_RUNTIME_DIR", runtime);
#endif
        // Computed after XDG_RUNTIME_DIR is set, because the address depends on that variable.
        m_address = RemoteAddress(std::string(HomePath("").utf8_str()));
    }

    void TearDown() override
    {
        // Stopped here and not left to destruction: the mutex and the list the handler uses are
        // declared after the server, so they are destroyed before it. A test may have stopped the
        // server already, so a second Stop must do no harm.
        m_server.Stop();
#ifndef __WXMSW__
        wxUnsetEnv("XDG_RUNTIME_DIR");
#endif
    }

    void Listen()
    {
        std::string error;
        ASSERT_TRUE(m_server.Start(
            m_address,
            [this](RemoteCommand command, RemoteAnswer& answer) {
                // The handler runs while the test's thread waits for the answer or, with several
                // clients, joins their threads.
                const std::lock_guard<std::mutex> lock(m_mutex);
                m_commands.push_back(command);
                // Returning false sends no answer, which the client reports as NoAnswer. The
                // command has been noted by then, so Quit still shows up in Commands().
                if (command == RemoteCommand::Quit)
                    return false;
                answer = command == RemoteCommand::Known ? RemoteAnswer::NoPair : RemoteAnswer::Ok;
                return true;
            },
            error))
            << error;
    }

    std::vector<RemoteCommand> Commands()
    {
        // The list is copied under the lock, so the caller can compare it without holding the
        // mutex.
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_commands;
    }

    std::string m_address;
    RemoteServer m_server;
    std::mutex m_mutex;
    std::vector<RemoteCommand> m_commands;
};

} // namespace

TEST_F(RemoteChannelTest, CommandsReachTheCardAndItsAnswersComeBack)
{
    EXPECT_EQ(SendRemoteCommand(m_address, RemoteCommand::Next, 1000).status,
              RemoteResult::NotRunning);
    Listen();
    // The second round shows that the server goes on accepting after it has served a connection.
    for (int round = 0; round < 2; ++round) {
        const RemoteResult next = SendRemoteCommand(m_address, RemoteCommand::Next, 5000);
        EXPECT_EQ(next.status, RemoteResult::Answered);
        EXPECT_EQ(next.answer, RemoteAnswer::Ok);
    }
    const RemoteResult known = SendRemoteCommand(m_address, RemoteCommand::Known, 5000);
    EXPECT_EQ(known.status, RemoteResult::Answered);
    EXPECT_EQ(known.answer, RemoteAnswer::NoPair);
    // A card that has no answer closes the connection.
    EXPECT_EQ(SendRemoteCommand(m_address, RemoteCommand::Quit, 5000).status,
              RemoteResult::NoAnswer);
    // The order must match too. The Next sent before Listen() is missing because no card received
    // it.
    EXPECT_EQ(Commands(), (std::vector<RemoteCommand>{RemoteCommand::Next, RemoteCommand::Next,
                                                      RemoteCommand::Known, RemoteCommand::Quit}));

    // Stop must free the address as well: the next command finds no card, and the same server
    // object can then be started there again.
    m_server.Stop();
    EXPECT_EQ(SendRemoteCommand(m_address, RemoteCommand::Next, 1000).status,
              RemoteResult::NotRunning);
    // A card that starts later listens at the same address.
    Listen();
    EXPECT_EQ(SendRemoteCommand(m_address, RemoteCommand::Next, 5000).status,
              RemoteResult::Answered);
}

TEST_F(RemoteChannelTest, ManyClientsAtOnceAreAllAnswered)
{
    Listen();
    // Eight threads raise this counter, so it is atomic. The checks wait until all of them are
    // joined.
    std::atomic<int> answered(0);
    std::vector<std::thread> clients;
    for (int i = 0; i < 8; ++i) {
        // The limit is longer here because a client may have to wait while the card serves the
        // others.
        clients.emplace_back([this, &answered] {
            if (SendRemoteCommand(m_address, RemoteCommand::Next, 10000).status
                == RemoteResult::Answered)
                ++answered;
        });
    }
    for (std::thread& client : clients)
        client.join();
    EXPECT_EQ(answered, 8);
    // Together with the count above, this shows that eight answers came from eight handled
    // commands, with none lost or handled twice.
    EXPECT_EQ(Commands().size(), 8u);
}

#ifndef __WXMSW__
namespace {

// A raw connection to the card's socket, for what the program's own client
// never sends.
int Connect(const std::string& path)
{
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    // copy adds no terminating zero. The address was zeroed and its last byte is left alone, so
    // the path stays terminated, though a longer one would be cut.
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Reads until the other side closes the connection or an error occurs, so it returns only once the
// card has finished with this client. It has no time limit of its own.
std::string ReadAll(int fd)
{
    std::string text;
    char buffer[64];
    ssize_t got;
    while ((got = read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<size_t>(got));
    return text;
}

} // namespace

TEST_F(RemoteChannelTest, WhatIsNoCommandIsRefusedAndASilentClientStallsNothing)
{
    Listen();
    // An empty answer means that the card closes without a word. That is the case for "next",
    // which lacks only its line end: it is neither carried out nor refused.
    const struct
    {
        std::string sent;
        std::string answer;
    } cases[] = {
        {"launch\n", "refused\n"},
        {std::string(200, 'x'), "refused\n"},
        {"next\nnext\n", "refused\n"},
        {"next", ""},
    };
    for (const auto& item : cases) {
        const int fd = Connect(m_address);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(write(fd, item.sent.data(), item.sent.size()),
                  static_cast<ssize_t>(item.sent.size()));
        // Without its line end the line is never complete: the card closes
        // the connection at its limit.
        EXPECT_EQ(ReadAll(fd), item.answer) << item.sent;
        close(fd);
    }
    // None of the inputs may reach the handler, not even the valid first line of "next\nnext\n".
    EXPECT_TRUE(Commands().empty());

    // A client that connects and says nothing holds the card only until the
    // read limit; the next command is answered after it.
    const int silent = Connect(m_address);
    ASSERT_GE(silent, 0);
    // The clock starts with the silent client already connected, so the measured time includes the
    // card's wait for it. Two seconds are allowed on top of the read limit for a slow machine.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(SendRemoteCommand(m_address, RemoteCommand::Next, 5000).status,
              RemoteResult::Answered);
    EXPECT_LT(std::chrono::steady_clock::now() - start,
              std::chrono::milliseconds(REMOTE_READ_LIMIT_MS + 2000));
    // Closed only after the measurement, since an earlier close would end the card's wait before
    // its limit.
    close(silent);
}

TEST_F(RemoteChannelTest, ASocketLeftByAKilledCardIsReplacedAndTheOwnRemovedAtTheEnd)
{
    // What a card killed with -9 leaves: a socket file nothing listens at.
    const int stale = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    m_address.copy(address.sun_path, sizeof address.sun_path - 1);
    // bind creates the socket file, and closing the descriptor does not remove it. As listen was
    // never called, a connection to it is refused, just as after a killed card.
    ASSERT_EQ(bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    close(stale);
    // A leftover file must give the same result as no file at all.
    EXPECT_EQ(SendRemoteCommand(m_address, RemoteCommand::Next, 1000).status,
              RemoteResult::NotRunning);

    Listen();
    EXPECT_EQ(SendRemoteCommand(m_address, RemoteCommand::Next, 5000).status,
              RemoteResult::Answered);
    struct stat info;
    ASSERT_EQ(stat(m_address.c_str(), &info), 0);
    // The mask 077 picks the permissions of group and others: 0600 gives 0, while 0755 would give
    // 055.
    EXPECT_EQ(info.st_mode & 077, 0u) << "closed to other users";
    m_server.Stop();
    EXPECT_NE(stat(m_address.c_str(), &info), 0) << "removed when the card ends";
}

TEST(RemoteAddressTest, OneSocketPerHomeInTheRuntimeFolderOrAPrivateFolderOfOurOwn)
{
    wxSetEnv("XDG_RUNTIME_DIR", "/run/user/1000");
    const std::string first = RemoteAddress("/home/a");
    // rfind with position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(first.rfind("/run/user/1000/lexaro-", 0), 0u) << first;
    // Different homes get different sockets, while the same home must get the same one each time,
    // or a command would miss its card.
    EXPECT_NE(first, RemoteAddress("/home/b"));
    EXPECT_EQ(first, RemoteAddress("/home/a"));

    // A relative runtime folder is no runtime folder.
    for (const bool set : {true, false}) {
        if (set)
            wxSetEnv("XDG_RUNTIME_DIR", "run");
        else
            wxUnsetEnv("XDG_RUNTIME_DIR");
        const std::string own = RemoteAddress("/home/a");
        // /tmp is shared by all users, so the user's number is part of the folder name: user 1000
        // gets "/tmp/lexaro-1000/lexaro-" and the rest.
        EXPECT_EQ(own.rfind("/tmp/lexaro-" + std::to_string(getuid()) + "/lexaro-", 0), 0u) << own;
    }
    wxUnsetEnv("XDG_RUNTIME_DIR");
}

TEST(RemoteAddressTest, ASocketFolderOpenToOthersOrALinkIsRefused)
{
    wxUnsetEnv("XDG_RUNTIME_DIR");
    // The folder of our own is checked, not trusted; the test makes one
    // under its HOME by pointing the address there.
    const wxString folder = HomePath("sockets");
    const std::string address = std::string(folder.utf8_str()) + "/lexaro.socket";
    RemoteServer server;
    std::string error;
    // No command is sent in this test, so the handler only has to exist.
    const auto handler = [](RemoteCommand, RemoteAnswer&) { return true; };

    // Mode 0755 lets other users list and enter the folder, which is enough for a refusal. The
    // message must name the folder so that the user can find it.
    ASSERT_EQ(mkdir(folder.utf8_str(), 0755), 0);
    EXPECT_FALSE(server.Start(address, handler, error));
    EXPECT_NE(error.find("sockets"), std::string::npos) << error;

    ASSERT_EQ(rmdir(folder.utf8_str()), 0);
    const wxString elsewhere = HomePath("elsewhere");
    // The link's target is private, so the refusal can only be due to the link itself and not to
    // open permissions.
    ASSERT_EQ(mkdir(elsewhere.utf8_str(), 0700), 0);
    ASSERT_EQ(symlink(elsewhere.utf8_str(), folder.utf8_str()), 0);
    EXPECT_FALSE(server.Start(address, handler, error)) << "a link could lead anywhere";

    // unlink removes the link and leaves its target, so the folder is now missing and Start has to
    // create it.
    ASSERT_EQ(unlink(folder.utf8_str()), 0);
    EXPECT_TRUE(server.Start(address, handler, error))
        << error << ": made private, as it was missing";
    struct stat info;
    // lstat looks at the entry itself, where stat would follow a link and report on its target.
    ASSERT_EQ(lstat(folder.utf8_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    server.Stop();
}
#endif

namespace {

// Collects what a command line prints, with one list for each stream. The callbacks hold this
// object's address, so it must stay in place: a copy's console would still write to the original's
// lists.
struct ConsoleLines
{
    std::vector<std::string> out;
    std::vector<std::string> err;
    RemoteConsole console;

    ConsoleLines()
    {
        // Messages pass through untranslated, so the tests can compare them with the English text.
        console.translate = [](const char* text) { return std::string(text); };
        console.out = [this](const std::string& line) { out.push_back(line); };
        console.err = [this](const std::string& line) { err.push_back(line); };
    }
};

} // namespace

TEST_F(RemoteChannelTest, TheCommandLineTellsWhatHappenedAndEndsWithItsStatus)
{
    const std::string usage = "Usage: lexaro [--next | --known | --again | --show | --hide | "
                              "--toggle | --pause | --resume | --quit | --help | --version]";
    // Without a card, no option, --show and --toggle return REMOTE_START_CARD and print nothing,
    // while --next and --quit fail with a message. A usage error prints two lines, first the
    // complaint and then the usage.
    const struct
    {
        Arguments arguments;
        int status;
        std::vector<std::string> err;
    } withoutCard[] = {
        {{}, REMOTE_START_CARD, {}},
        {{"--show"}, REMOTE_START_CARD, {}},
        {{"--toggle"}, REMOTE_START_CARD, {}},
        {{"--next"}, REMOTE_EXIT_FAILED, {"Lexaro is not running"}},
        {{"--quit"}, REMOTE_EXIT_FAILED, {"Lexaro is not running"}},
        {{"--bogus"}, REMOTE_EXIT_USAGE, {"lexaro: unknown option --bogus", usage}},
        {{"--next", "x"}, REMOTE_EXIT_USAGE, {"lexaro: unexpected argument x", usage}},
        // A format in an argument is text, not a format.
        {{"%s%n"}, REMOTE_EXIT_USAGE, {"lexaro: unexpected argument %s%n", usage}},
        // A second option is one too many, known or not.
        {{"--next", "--hide"}, REMOTE_EXIT_USAGE, {"lexaro: unexpected argument --hide", usage}},
        {{"--help", "--bogus"}, REMOTE_EXIT_USAGE, {"lexaro: unexpected argument --bogus", usage}},
    };
    for (const auto& item : withoutCard) {
        // Fresh for each row, so that lines from an earlier row cannot appear in a later
        // comparison.
        ConsoleLines lines;
        EXPECT_EQ(RunRemoteCommandLine(item.arguments, "lexaro", m_address, lines.console),
                  item.status);
        EXPECT_EQ(lines.err, item.err);
        EXPECT_TRUE(lines.out.empty());
    }

    ConsoleLines help;
    EXPECT_EQ(RunRemoteCommandLine({"--help"}, "lexaro", m_address, help.console), REMOTE_EXIT_OK);
    // An assertion, because out[0] is read next. Help must hold at least one more line after the
    // usage.
    ASSERT_GE(help.out.size(), 2u);
    EXPECT_EQ(help.out[0], usage);
    ConsoleLines version;
    EXPECT_EQ(RunRemoteCommandLine({"--version"}, "lexaro", m_address, version.console),
              REMOTE_EXIT_OK);
    EXPECT_EQ(version.out, std::vector<std::string>{RemoteVersionLine()});

    // Started only now, because the rows above need an address at which nothing listens.
    Listen();
    const struct
    {
        Arguments arguments;
        int status;
        std::vector<std::string> err;
    } withCard[] = {
        {{"--next"}, REMOTE_EXIT_OK, {}},
        {{"--show"}, REMOTE_EXIT_OK, {}},
        {{"--known"}, REMOTE_EXIT_FAILED, {"No pair is on show"}},
        {{"--quit"}, REMOTE_EXIT_FAILED, {"Lexaro did not answer"}},
    };
    for (const auto& item : withCard) {
        ConsoleLines lines;
        EXPECT_EQ(RunRemoteCommandLine(item.arguments, "lexaro", m_address, lines.console),
                  item.status)
            << item.arguments[0];
        EXPECT_EQ(lines.err, item.err);
    }
    // The fixture's handler never answers Busy, so its exit status is checked directly.
    EXPECT_EQ(RemoteExitStatus(RemoteAnswer::Busy), REMOTE_EXIT_BUSY);
}
