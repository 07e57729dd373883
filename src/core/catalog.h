#ifndef LEXARO_CORE_CATALOG_H
#define LEXARO_CORE_CATALOG_H

// The program's message catalogue, which the card and the import tool share.

#include <wx/string.h>
#include <wx/translation.h>

// The domain of the program's message catalogue: lexaro.mo.
extern const char* const CATALOG_DOMAIN;

// A text of the program, translated. It is looked up in the program's
// catalogue only: the toolkit's holds some of the same English texts
// ("&About", "&Close"), which must stay English in a language the program
// has no catalogue for. The toolkit's own `_` is switched off in the build.
#define _(text) wxGetTranslation((text), CATALOG_DOMAIN)

// A text with a number, translated in the form the number takes in the
// language (Russian has three); untranslated, `singular` for 1 and `plural`
// for any other number.
#define _N(singular, plural, n)                                                                    \
    wxGetTranslation((singular), (plural), static_cast<unsigned>(n), CATALOG_DOMAIN)

// Tells the toolkit where the catalogues are: found from the program's own
// place, so that a tree unpacked anywhere finds its own.
void AddCatalogFolders();

#endif
