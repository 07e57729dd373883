// The command line and the one-line requests and answers, the same on
// every system.

#include "remote/remote.h"

#include <cstring>

namespace {

// Turns program arguments into a command, carries it through the channel as one short word and
// turns the reply into a message and an exit status. RunRemoteCommandLine drives the sending side:
// it parses, sends through SendRemoteCommand, then reports. On the card's side, RemoteAnswerTo
// checks the line gathered by RemoteLineReader, asks the handler and words the reply. Both sides
// look words up in the same two tables, so what one writes the other can read. Texts stay
// untranslated until RunRemoteCommandLine passes them to the console.
struct CommandName
{
    RemoteCommand command;
    const char* name;
};

// Each name serves twice: after two dashes it is the option, and alone it is the word on the wire.
// Renaming one therefore changes both, and a name must stay within 31 bytes to fit
// REMOTE_LINE_LIMIT with its line end.
const CommandName COMMAND_NAMES[] = {
    {RemoteCommand::Next, "next"},   {RemoteCommand::Known, "known"},
    {RemoteCommand::Again, "again"}, {RemoteCommand::Show, "show"},
    {RemoteCommand::Hide, "hide"},   {RemoteCommand::Toggle, "toggle"},
    {RemoteCommand::Pause, "pause"}, {RemoteCommand::Resume, "resume"},
    {RemoteCommand::Quit, "quit"},
};

struct AnswerName
{
    RemoteAnswer answer;
    const char* name;
};

// Wire words only, not shown to the user: RemoteAnswerMessage holds the readable texts.
const AnswerName ANSWER_NAMES[] = {
    {RemoteAnswer::Ok, "ok"},           {RemoteAnswer::NoPair, "no-pair"},
    {RemoteAnswer::LearningOff, "off"}, {RemoteAnswer::Busy, "busy"},
    {RemoteAnswer::Refused, "refused"},
};

} // namespace

// N_ leaves the literal as it is, so this is the catalogue key; Substitute fills in the %s after
// translation.
const char* const REMOTE_USAGE =
    // TRANSLATORS: %s is the program's name; the options stay as they are.
    N_("Usage: %s [--next | --known | --again | --show | --hide | --toggle | --pause | --resume | "
       "--quit | --help | --version]");
// Written by hand, not built from COMMAND_NAMES: a new command needs its line here and its option
// in the usage line too.
const char* const REMOTE_HELP =
    // TRANSLATORS: the options stay as they are; the descriptions start in the same column.
    N_("Without an option, starts the card. With one, hands a command to the card\n"
       "that runs:\n"
       "  --next      show the next pair now\n"
       "  --known     I know the pair on show\n"
       "  --again     show the pair on show again soon\n"
       "  --show      show the card (starts it if it does not run)\n"
       "  --hide      hide the card\n"
       "  --toggle    hide the card or show it (starts it if it does not run)\n"
       "  --pause     stop showing new pairs\n"
       "  --resume    start showing new pairs again\n"
       "  --quit      close the card\n"
       "  --help      show this help\n"
       "  --version   show the version\n"
       "\n"
       "Exit status: 0 done, 1 the card does not run or the command does not apply\n"
       "now, 2 a wrong option, 3 a dialog of the card is open.");
const char* const REMOTE_NOT_RUNNING = N_("Lexaro is not running");
const char* const REMOTE_NO_ANSWER = N_("Lexaro did not answer");
// TRANSLATORS: the first %s is the program's name, the second the option.
const char* const REMOTE_UNKNOWN_OPTION = N_("%s: unknown option %s");
// TRANSLATORS: the first %s is the program's name, the second the argument.
const char* const REMOTE_EXTRA_ARGUMENT = N_("%s: unexpected argument %s");

// Accepts at most one option. The action doubles as the mark that one was taken, so an empty list
// comes back as Start and a second argument is an error whatever it is: "--next --quit" gives
// UsageError with "--quit".
RemoteArguments ParseRemoteArguments(const std::vector<std::string>& arguments)
{
    RemoteArguments parsed;
    for (const std::string& argument : arguments) {
        if (parsed.action != RemoteArguments::Start) {
            parsed.action = RemoteArguments::UsageError;
            parsed.argument = argument;
            return parsed;
        }
        if (argument == "--help" || argument == "-h") {
            parsed.action = RemoteArguments::Help;
            continue;
        }
        if (argument == "--version") {
            parsed.action = RemoteArguments::Version;
            continue;
        }
        bool known = false;
        // The prefix test also guards the compare from position 2 below, which would throw on an
        // argument shorter than two characters.
        if (argument.compare(0, 2, "--") == 0) {
            for (const CommandName& entry : COMMAND_NAMES) {
                if (argument.compare(2, std::string::npos, entry.name) == 0) {
                    parsed.command = entry.command;
                    known = true;
                    break;
                }
            }
        }
        if (!known) {
            parsed.action = RemoteArguments::UsageError;
            parsed.argument = argument;
            // "-x" is reported as an unknown option, while "next" or an empty argument is reported
            // as an unexpected one.
            parsed.unknownOption = argument.compare(0, 1, "-") == 0;
            return parsed;
        }
        // No return yet: another pass of the loop has to catch an argument that follows.
        parsed.action = RemoteArguments::Command;
    }
    return parsed;
}

std::string RemoteVersionLine()
{
    return "Lexaro " LEXARO_VERSION;
}

const char* RemoteCommandName(RemoteCommand command)
{
    for (const CommandName& entry : COMMAND_NAMES) {
        if (entry.command == command)
            return entry.name;
    }
    // Reached only by a value missing from the table; its request line would be a bare line end,
    // which matches no command.
    return "";
}

const char* RemoteAnswerMessage(RemoteAnswer answer)
{
    switch (answer) {
    case RemoteAnswer::Ok:
        return "";
    case RemoteAnswer::NoPair:
        return N_("No pair is on show");
    case RemoteAnswer::LearningOff:
        return N_("Learning from marks is switched off in the settings");
    case RemoteAnswer::Busy:
        return N_("Lexaro is busy: a dialog of the card is open");
    case RemoteAnswer::Refused:
        break;
    }
    return N_("Lexaro did not take the command");
}

// NoPair, LearningOff and Refused share the general failure status; only the printed message tells
// them apart.
int RemoteExitStatus(RemoteAnswer answer)
{
    switch (answer) {
    case RemoteAnswer::Ok:
        return REMOTE_EXIT_OK;
    case RemoteAnswer::Busy:
        return REMOTE_EXIT_BUSY;
    default:
        return REMOTE_EXIT_FAILED;
    }
}

std::string RemoteRequestLine(RemoteCommand command)
{
    return std::string(RemoteCommandName(command)) + "\n";
}

std::string RemoteAnswerLine(RemoteAnswer answer)
{
    for (const AnswerName& entry : ANSWER_NAMES) {
        if (entry.answer == answer)
            return std::string(entry.name) + "\n";
    }
    return "refused\n";
}

// Keeps its state between calls, so a line may arrive in pieces of any size. Invalid is final, and
// a byte after the line end turns even a Complete line Invalid, in the same call or a later one.
RemoteLineReader::State RemoteLineReader::Add(const char* data, size_t size)
{
    for (size_t i = 0; i < size && m_state != Invalid; ++i) {
        if (m_state == Complete) {
            m_state = Invalid;
        } else if (data[i] == '\n') {
            // Tested before the length, so that a line end can still follow the longest text
            // allowed.
            m_state = Complete;
        } else if (m_line.size() + 2 > REMOTE_LINE_LIMIT) {
            m_state = Invalid;
        } else {
            m_line += data[i];
        }
    }
    return m_state;
}

// The whole line must match, case included, and `command` is left untouched when nothing does.
bool ParseRemoteRequest(const std::string& line, RemoteCommand& command)
{
    for (const CommandName& entry : COMMAND_NAMES) {
        if (line == entry.name) {
            command = entry.command;
            return true;
        }
    }
    return false;
}

bool ParseRemoteAnswer(const std::string& line, RemoteAnswer& answer)
{
    for (const AnswerName& entry : ANSWER_NAMES) {
        if (line == entry.name) {
            answer = entry.answer;
            return true;
        }
    }
    return false;
}

std::string RemoteAnswerTo(RemoteLineReader::State state, const RemoteLineReader& reader,
                           const RemoteServer::Handler& handler)
{
    // A client that says nothing within the limit is closed unanswered.
    if (state == RemoteLineReader::NeedMore)
        return "";
    RemoteCommand command;
    // Stands for an invalid line or an unknown word, since the handler is not called for either.
    RemoteAnswer answer = RemoteAnswer::Refused;
    // The order matters: `command` has no value until ParseRemoteRequest succeeds, and only then
    // may the handler see it.
    if (state == RemoteLineReader::Complete && ParseRemoteRequest(reader.GetLine(), command)
        && !handler(command, answer))
        return "";
    return RemoteAnswerLine(answer);
}

namespace {

// `format` with each %s replaced by the next of `values`: translated
// formats are not handed to printf.
std::string Substitute(const std::string& format, const std::vector<std::string>& values)
{
    std::string text;
    size_t next = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        // A %s beyond the last value stays in the text, as does any other percent sign. Inserted
        // values are not scanned again, so an argument containing "%s" is printed as typed.
        if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 's'
            && next < values.size()) {
            text += values[next++];
            ++i;
        } else {
            text += format[i];
        }
    }
    return text;
}

} // namespace

int RunRemoteCommandLine(const std::vector<std::string>& arguments, const std::string& program,
                         const std::string& address, const RemoteConsole& console)
{
    const RemoteArguments parsed = ParseRemoteArguments(arguments);
    // Built ahead of the switch because both the help and a usage error print it.
    const std::string usage = Substitute(console.translate(REMOTE_USAGE), {program});
    switch (parsed.action) {
    case RemoteArguments::Start:
        return REMOTE_START_CARD;
    case RemoteArguments::Help:
        console.out(usage);
        console.out("");
        console.out(console.translate(REMOTE_HELP));
        return REMOTE_EXIT_OK;
    case RemoteArguments::Version:
        console.out(RemoteVersionLine());
        return REMOTE_EXIT_OK;
    case RemoteArguments::UsageError:
        console.err(Substitute(
            console.translate(parsed.unknownOption ? REMOTE_UNKNOWN_OPTION : REMOTE_EXTRA_ARGUMENT),
            {program, parsed.argument}));
        console.err(usage);
        return REMOTE_EXIT_USAGE;
    case RemoteArguments::Command:
        break;
    }

    // Blocks until the card answers or the time limit passes.
    const RemoteResult result = SendRemoteCommand(address, parsed.command, REMOTE_ANSWER_LIMIT_MS);
    switch (result.status) {
    case RemoteResult::NotRunning:
        // Showing or toggling a card that does not run means starting it; the caller does that on
        // REMOTE_START_CARD. Other commands have nothing to act on.
        if (parsed.command == RemoteCommand::Show || parsed.command == RemoteCommand::Toggle)
            return REMOTE_START_CARD;
        console.err(console.translate(REMOTE_NOT_RUNNING));
        return REMOTE_EXIT_FAILED;
    // Unlike NotRunning, this never leads to a start, even for Show: a card was reached.
    case RemoteResult::NoAnswer:
        console.err(console.translate(REMOTE_NO_ANSWER));
        return REMOTE_EXIT_FAILED;
    case RemoteResult::Answered:
        break;
    }
    // Success prints nothing; other answers explain themselves on standard error.
    if (result.answer != RemoteAnswer::Ok)
        console.err(console.translate(RemoteAnswerMessage(result.answer)));
    return RemoteExitStatus(result.answer);
}
