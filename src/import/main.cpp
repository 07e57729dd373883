// lexaro-import: word lists into card dictionaries (see import.h).
#include "core/catalog.h"
#include "core/system.h"
#include "import/console.h"
#include "import/import.h"

#include <wx/init.h>
#include <wx/strconv.h>
#include <wx/translation.h>

#include <clocale>
#include <cstdio>

#ifdef __WXMSW__
// Windows gives the arguments in full (names in any script) only as wide
// characters, to wmain (linked with -municode).
int wmain(int argc, wchar_t** argv)
#else
int main(int argc, char** argv)
#endif
{
    // The toolkit's base only: the tool needs no display. The arguments are
    // taken here, not by the toolkit, which decodes them by the locale and
    // drops, with a warning, what it cannot decode.
    wxInitializer toolkit;
    if (!toolkit.IsOk()) {
        std::fputs("lexaro-import: cannot start\n", stderr);
        return IMPORT_FAILED;
    }
    // Messages in the language the user's locale asks for; the C locale
    // keeps them as written.
#ifndef __WXMSW__
    std::setlocale(LC_MESSAGES, "");
#endif
    if (LocaleHasLanguage()) {
        AddCatalogFolders();
        wxTranslations* const translations = new wxTranslations;
        wxTranslations::Set(translations);
        translations->AddCatalog(CATALOG_DOMAIN);
    }
    // Ctrl+C leaves no half-written output beside its place.
    RemoveUncommittedOnStop();
    std::vector<wxString> args;
    for (int i = 1; i < argc; ++i)
#ifdef __WXMSW__
        args.push_back(argv[i]);
#else
        // As the toolkit takes file names: UTF-8, whatever the locale.
        args.push_back(wxString(argv[i], *wxConvFileName));
#endif
    return RunImport(args, ConsoleOut(), ConsoleErr());
}
