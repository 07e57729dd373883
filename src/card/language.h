#ifndef LEXARO_CARD_LANGUAGE_H
#define LEXARO_CARD_LANGUAGE_H

// The language the card speaks: the program's catalogue and the toolkit's,
// found beside the program.

#include "core/catalog.h"

#include <wx/string.h>

// The program's texts and the toolkit's in `language` ("ru", "ru_RU"), or
// in the language the user's locale asks for where it is empty. A language
// without a catalogue, and the C locale, leave every text as written: the
// English texts are the message ids.
void UseLanguage(const wxString& language = wxString());

#endif
