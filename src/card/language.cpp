// The catalogues found from the program's own place, and the language
// chosen from the user's locale.

#include "card/language.h"

#include "core/system.h"

#include <wx/translation.h>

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
