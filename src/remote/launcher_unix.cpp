// `lexaro` on Linux: with no arguments it becomes the card (lexaro-card);
// with a command it hands the command to the running card and ends. It
// links neither the toolkit nor GTK, whose loading alone would take longer
// than a whole command: a key bound to `lexaro --next` answers at once.

#include "remote/remote.h"

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <libintl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The folder this program lies in, with its slash.
std::string ProgramFolder()
{
    std::vector<char> path(4096);
    const ssize_t size = readlink("/proc/self/exe", path.data(), path.size() - 1);
    if (size <= 0)
        return "";
    const std::string program(path.data(), static_cast<size_t>(size));
    return program.substr(0, program.rfind('/') + 1);
}

// The card keeps the name it was started by, which the desktop knows it by.
int StartCard(char** argv)
{
    const std::string folder = ProgramFolder();
    // Installed, and in the build folder.
    for (const char* place : {"../libexec/lexaro/lexaro-card", "lexaro-card"}) {
        const std::string card = folder + place;
        if (access(card.c_str(), X_OK) == 0) {
            char* const arguments[] = {argv[0], nullptr};
            execv(card.c_str(), arguments);
        }
    }
    std::fprintf(stderr, "lexaro: %slexaro-card: %s\n", folder.c_str(), std::strerror(errno));
    return REMOTE_EXIT_FAILED;
}

void WriteLine(FILE* stream, const std::string& line)
{
    std::fputs(line.c_str(), stream);
    std::fputc('\n', stream);
}

} // namespace

int main(int argc, char** argv)
{
    // A plain start loses no time here.
    if (argc <= 1)
        return StartCard(argv);

    std::setlocale(LC_ALL, "");
    // Installed, the catalogues are in share/locale; in the build folder,
    // beside the program.
    const std::string folder = ProgramFolder();
    const std::string installed = folder + "../share/locale";
    bindtextdomain("lexaro",
                   access(installed.c_str(), F_OK) == 0 ? installed.c_str() : folder.c_str());

    RemoteConsole console;
    console.translate = [](const char* text) { return std::string(dgettext("lexaro", text)); };
    console.out = [](const std::string& line) { WriteLine(stdout, line); };
    console.err = [](const std::string& line) { WriteLine(stderr, line); };
    const int status = RunRemoteCommandLine(std::vector<std::string>(argv + 1, argv + argc),
                                            "lexaro", RemoteAddress(RemoteHomeFolder()), console);
    return status == REMOTE_START_CARD ? StartCard(argv) : status;
}
