#ifndef LEXARO_IMPORT_IMPORT_TEXT_H
#define LEXARO_IMPORT_IMPORT_TEXT_H

// What lexaro-import does to the text of a record's fields: the cleaning
// that makes each fit on a card's line, and the words by which a report
// names a character that cannot be written.

#include "import/import_input.h"

#include <wx/string.h>

#include <string>

// Tabs and line breaks become spaces (a CR LF one space), and spaces at
// either end go.
void Clean(std::u32string& field);

// The word of `text` (between spaces) that the character at `at` is in.
std::u32string WordAt(const std::u32string& text, size_t at);

// How a report names a character that cannot be written: a byte invalid in
// the input's `encoding`, a NUL, which no word list holds, or a character
// Windows-1251 lacks; a combining mark, unreadable alone, by its code and
// the word it sits in (`word`).
wxString Unwritable(char32_t c, TextEncoding encoding, const std::u32string& word);

#endif
