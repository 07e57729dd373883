// lexaro-import: word lists into card dictionaries (see import.h).
#include "import.h"

#include <wx/app.h>
#include <wx/init.h>

#include <cstdio>
#include <iostream>

int main(int argc, char** argv)
{
    // The toolkit's base only: the tool needs no display.
    wxInitializer toolkit(argc, argv);
    if (!toolkit.IsOk()) {
        std::fputs("lexaro-import: cannot start\n", stderr);
        return IMPORT_FAILED;
    }
    // The toolkit gives the arguments as the system has them (on Windows as
    // wide characters).
    std::vector<wxString> args;
    for (int i = 1; i < wxTheApp->argc; ++i)
        args.push_back(wxTheApp->argv[i]);
    return RunImport(args, std::cout, std::cerr);
}
