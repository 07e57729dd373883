#ifndef LEXARO_CARD_DICTIONARY_H
#define LEXARO_CARD_DICTIONARY_H

// The card's dictionary, g_dictionary: read on a thread beside the start,
// and the two messages for a file that holds no line.

#include "core/dictionary_file.h"

#include <wx/string.h>

// The loaded dictionary lines, comment and empty lines included.
extern DictionaryFile g_dictionary;

// Starts reading the dictionary file `name` into g_dictionary on a thread of
// its own, so that a large file loads while the rest of the start-up goes
// on; nothing else may touch g_dictionary until LoadDictionary.
void PreloadDictionary(const wxString& name);

// Loads the file named by g_settings.FileName, dropping the previous lines
// first (or takes what a preload of that name read); shows a message box and
// returns false when it holds no line.
bool LoadDictionary();

#endif
