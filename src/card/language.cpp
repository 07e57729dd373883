#include "card/language.h"

#include "core/system.h"

#include <wx/filename.h>
#include <wx/stdpaths.h>
#include <wx/translation.h>

const char* const CATALOG_DOMAIN = "lexaro";

namespace {

// The catalogues are found from the program's own place, so that a tree
// unpacked anywhere finds its own: in share/locale beside the bin folder
// of an installed tree, and beside the program in the build folder and on
// Windows (where the toolkit looks by itself too).
void AddCatalogFolders()
{
    const wxFileName program(wxStandardPaths::Get().GetExecutablePath());
    wxFileName installed = wxFileName::DirName(program.GetPath());
    installed.RemoveLastDir();
    installed.AppendDir("share");
    installed.AppendDir("locale");
    wxFileTranslationsLoader::AddCatalogLookupPathPrefix(installed.GetPath());
    wxFileTranslationsLoader::AddCatalogLookupPathPrefix(program.GetPath());
}

} // namespace

void UseLanguage(const wxString& language)
{
    if (language.empty() && !LocaleHasLanguage()) {
        // The C locale: the texts stay as written. Without a translations
        // object the toolkit follows nothing, not even LANGUAGE, which
        // gettext ignores in the C locale, and the start neither looks for
        // catalogues nor builds the toolkit's table of languages.
        wxTranslations::Set(nullptr);
        return;
    }
    AddCatalogFolders();
    wxTranslations* const translations = new wxTranslations;
    wxTranslations::Set(translations);
    if (!language.empty())
        translations->SetLanguage(language);
    translations->AddStdCatalog();
    translations->AddCatalog(CATALOG_DOMAIN);
}
