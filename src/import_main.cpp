// lexaro-import: word lists into card dictionaries (see import.h).
#include "import.h"

#include <wx/app.h>
#include <wx/init.h>

#include <cstdio>
#include <iostream>

#ifdef __WXMSW__
// Windows gives the arguments in full (names in any script) only as wide
// characters, to wmain (linked with -municode).
int wmain(int argc, wchar_t** argv)
#else
int main(int argc, char** argv)
#endif
{
    // The toolkit's base only: the tool needs no display.
    wxInitializer toolkit(argc, argv);
    if (!toolkit.IsOk()) {
        std::fputs("lexaro-import: cannot start\n", stderr);
        return IMPORT_FAILED;
    }
    // The toolkit's own console application holds the arguments: no wxApp,
    // which wxTheApp would take it for.
    const wxAppConsole* app = wxAppConsole::GetInstance();
    std::vector<wxString> args;
    for (int i = 1; i < app->argc; ++i)
        args.push_back(app->argv[i]);
    return RunImport(args, std::cout, std::cerr);
}
