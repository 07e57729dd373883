#ifndef LEXARO_DICTIONARY_H
#define LEXARO_DICTIONARY_H

#include "dictionary_file.h"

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

// A line index below `count` (at least 1), every one equally likely, also
// in dictionaries far larger than the C library's RAND_MAX. The generator is
// seeded once, at the first pick.
size_t RandomLineIndex(size_t count);

// The line of a random pick: a random line of `dictionary` (which holds at
// least one), or its last line when that one carries no pair.
wxString PickEntryLine(const DictionaryFile& dictionary);

// A line carries a pair unless it is empty or a comment.
bool IsEntryLine(const wxString& line);

// The term is the text before the first tab, the translation the text
// between the first and the second tab; a line without a tab is both.
void SplitEntry(const wxString& line, wxString& term, wxString& translation);

#endif
