#ifndef LEXARO_REMOTE_REMOTE_H
#define LEXARO_REMOTE_REMOTE_H

// Commands handed to the running card from the command line (`lexaro
// --next`): the options, the line each command travels as, the card's
// answer, and the channel between the two (remote_unix.cpp: a Unix socket;
// remote_msw.cpp: a named pipe). None of it uses the toolkit, so that the
// small program that sends a command on Linux starts without it.

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Marks a text for the catalogue where it cannot be translated yet: the
// programs translate it where they tell it.
#define N_(text) text

enum class RemoteCommand
{
    Next,
    Known,
    Again,
    Show,
    Hide,
    Toggle,
    Pause,
    Resume,
    Quit
};

// What the card answers. On the wire each is one word and a line end.
enum class RemoteAnswer
{
    // Done.
    Ok,
    // "I know it" or "Show it again" with no pair on show.
    NoPair,
    // "I know it" or "Show it again" while learning from marks is off.
    LearningOff,
    // A dialog of the card stayed open for longer than a command waits.
    Busy,
    // The line was no command.
    Refused
};

// The command line of `lexaro`, read.
struct RemoteArguments
{
    enum Action
    {
        // No arguments: the card starts (or a second start ends silently).
        Start,
        Command,
        Help,
        Version,
        // An unknown option or an extra argument: `argument` is the one.
        UsageError
    };
    Action action = Start;
    RemoteCommand command = RemoteCommand::Next;
    // For UsageError, the argument at fault, and whether it is an option
    // not known or an argument more than the one option taken.
    std::string argument;
    bool unknownOption = false;
};

// The arguments after the program's name, as UTF-8.
RemoteArguments ParseRemoteArguments(const std::vector<std::string>& arguments);

// What --version prints: the program and its version.
std::string RemoteVersionLine();

// The option a command is given as, without its dashes ("next").
const char* RemoteCommandName(RemoteCommand command);

// The usage line and the help, untranslated (texts of the catalogue: each
// program translates them). %s in the usage line is the program's name.
extern const char* const REMOTE_USAGE;
extern const char* const REMOTE_HELP;
// The program's messages for what a command can end with.
extern const char* const REMOTE_NOT_RUNNING;
extern const char* const REMOTE_NO_ANSWER;
extern const char* const REMOTE_UNKNOWN_OPTION;
extern const char* const REMOTE_EXTRA_ARGUMENT;
// The message for an answer other than Ok, untranslated.
const char* RemoteAnswerMessage(RemoteAnswer answer);

// The exit status of a command: 0 done, 1 no card runs or the command does
// not apply, 2 a usage error, 3 the card is busy.
enum
{
    REMOTE_EXIT_OK = 0,
    REMOTE_EXIT_FAILED = 1,
    REMOTE_EXIT_USAGE = 2,
    REMOTE_EXIT_BUSY = 3
};
int RemoteExitStatus(RemoteAnswer answer);

// The line a command travels as, its line end included, and the card's
// answer line.
std::string RemoteRequestLine(RemoteCommand command);
std::string RemoteAnswerLine(RemoteAnswer answer);

// A line is at most this many bytes, its line end included: anything longer
// is no command.
const size_t REMOTE_LINE_LIMIT = 32;

// Gathers one line from the bytes as they arrive, for either side.
class RemoteLineReader
{
public:
    enum State
    {
        NeedMore,
        Complete,
        // Too long, or a byte after the line end.
        Invalid
    };
    State Add(const char* data, size_t size);
    // The line without its line end, once Complete.
    const std::string& GetLine() const { return m_line; }

private:
    std::string m_line;
    State m_state = NeedMore;
};

// The request or the answer a complete line holds; false for anything else.
bool ParseRemoteRequest(const std::string& line, RemoteCommand& command);
bool ParseRemoteAnswer(const std::string& line, RemoteAnswer& answer);

// How a command sent to the card ended.
struct RemoteResult
{
    enum Status
    {
        Answered,
        // No card of this user runs: nothing listens.
        NotRunning,
        // The card took the command and closed without a valid answer.
        NoAnswer
    };
    Status status = NotRunning;
    RemoteAnswer answer = RemoteAnswer::Refused;
};

// Where the card of this user and home folder listens: on Unix a socket's
// path (which may be long; the channel reaches it from its folder), on
// Windows a pipe's name. On Unix `home` is the home folder the instance lock
// is kept in, as the toolkit finds it; RemoteHomeFolder finds it the same way
// without the toolkit.
std::string RemoteAddress(const std::string& home);
std::string RemoteHomeFolder();

// Hands `command` to the card listening at `address` and waits up to
// `timeoutMs` milliseconds for its answer.
RemoteResult SendRemoteCommand(const std::string& address, RemoteCommand command, int timeoutMs);

// How long a client may take to send its line before the card closes it,
// and how long a command waits for the card's answer.
const int REMOTE_READ_LIMIT_MS = 1000;
const int REMOTE_ANSWER_LIMIT_MS = 15000;

// The program's side of a command line with arguments, the same on every
// system: `translate` gives a text of the catalogue (UTF-8) in the user's
// language, `out` and `err` write a line (UTF-8, without its line end) to
// standard output and standard error.
struct RemoteConsole
{
    std::function<std::string(const char*)> translate;
    std::function<void(const std::string&)> out;
    std::function<void(const std::string&)> err;
};

// What RunRemoteCommandLine returns when the program is to start the card
// (no card runs for --show or --toggle) instead of ending.
const int REMOTE_START_CARD = -1;

// Runs the command line `arguments` (after the program's name `program`):
// help, version, a usage error, or the command handed to the card at
// `address`. Returns the exit status, or REMOTE_START_CARD.
int RunRemoteCommandLine(const std::vector<std::string>& arguments, const std::string& program,
                         const std::string& address, const RemoteConsole& console);

// The card's side: a thread that takes one connection at a time, reads its
// line within REMOTE_READ_LIMIT_MS, asks `handler` (on that thread) for the
// answer and writes it back; a handler that returns false has none (the
// card is closing) and the connection is closed unanswered. Connections of
// other users are closed unread.
class RemoteServer
{
public:
    using Handler = std::function<bool(RemoteCommand, RemoteAnswer&)>;

    RemoteServer();
    ~RemoteServer();
    RemoteServer(const RemoteServer&) = delete;
    RemoteServer& operator=(const RemoteServer&) = delete;

    // Listens at `address`, replacing what a card that ended left there;
    // call it only while holding the instance lock. False, with the reason
    // in `error`, when it cannot: the card then runs without commands.
    bool Start(const std::string& address, Handler handler, std::string& error);
    // Stops listening and ends the thread: call it once the handler no
    // longer blocks. The address is removed.
    void Stop();

private:
    struct Data;
    std::unique_ptr<Data> m_data;
};

// The card's answer line to what a client sent, read into `reader` until
// `state`: "refused" for what is no command, the handler's answer for a
// command; empty when the connection is closed unanswered (the client sent
// no whole line, or the handler has no answer). Both channels answer so.
std::string RemoteAnswerTo(RemoteLineReader::State state, const RemoteLineReader& reader,
                           const RemoteServer::Handler& handler);

#endif
