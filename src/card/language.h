#ifndef LEXARO_CARD_LANGUAGE_H
#define LEXARO_CARD_LANGUAGE_H

#include <wx/string.h>
#include <wx/translation.h>

// The domain of the program's message catalogue: lexaro.mo.
extern const char* const CATALOG_DOMAIN;

// A text of the program, translated. It is looked up in the program's
// catalogue only: the toolkit's holds some of the same English texts
// ("&About", "&Close"), which must stay English in a language the program
// has no catalogue for. The toolkit's own `_` is switched off in the build.
#define _(text) wxGetTranslation((text), CATALOG_DOMAIN)

// The program's texts and the toolkit's in `language` ("ru", "ru_RU"), or
// in the language the user's locale asks for where it is empty. A language
// without a catalogue, and the C locale, leave every text as written: the
// English texts are the message ids.
void UseLanguage(const wxString& language = wxString());

#endif
