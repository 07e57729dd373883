// Windows: the card's own program takes a command line's command and
// writes its answer to the console it was started from.

#include "card/listener.h"

#include "core/catalog.h"

#include <windows.h>

namespace {

// Writes `line` to the standard handle `which`: to a console as its own
// characters, to a file or a pipe as UTF-8 with the line ends Windows tools
// expect. A program started from a console without redirection has no
// standard handles of its own: it writes to the console it attached to.
void WriteLine(DWORD which, const std::string& line)
{
    HANDLE handle = GetStdHandle(which);
    HANDLE opened = INVALID_HANDLE_VALUE;
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
        opened = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, 0, nullptr);
        handle = opened;
    }
    if (handle == INVALID_HANDLE_VALUE)
        return;
    DWORD mode = 0;
    DWORD written = 0;
    if (GetConsoleMode(handle, &mode)) {
        const std::wstring wide = wxString::FromUTF8(line + "\n").ToStdWstring();
        WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
    } else {
        const std::string bytes = line + "\r\n";
        WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    }
    if (opened != INVALID_HANDLE_VALUE)
        CloseHandle(opened);
}

} // namespace

int RunCommandLine(const wxArrayString& arguments)
{
    std::vector<std::string> options;
    for (size_t i = 1; i < arguments.size(); ++i)
        options.push_back(arguments[i].utf8_string());
    // The program is a GUI one, which Windows starts with no console: its
    // messages go to the console of the command line it came from.
    const bool attached = AttachConsole(ATTACH_PARENT_PROCESS) != FALSE;
    RemoteConsole console;
    console.translate = [](const char* text) {
        return wxGetTranslation(wxString::FromUTF8(text), CATALOG_DOMAIN).utf8_string();
    };
    console.out = [](const std::string& line) { WriteLine(STD_OUTPUT_HANDLE, line); };
    console.err = [](const std::string& line) { WriteLine(STD_ERROR_HANDLE, line); };
    const int status =
        RunRemoteCommandLine(options, "lexaro", RemoteAddress(RemoteHomeFolder()), console);
    if (attached)
        FreeConsole();
    return status;
}
