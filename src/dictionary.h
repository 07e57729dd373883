#ifndef LEXARO_DICTIONARY_H
#define LEXARO_DICTIONARY_H

#include <wx/string.h>
#include <wx/textfile.h>

// The loaded dictionary lines, comment and empty lines included.
extern wxTextFile g_dictionary;

// Loads the file named by g_settings.FileName, dropping the previous lines
// first; shows a message box and returns false when it holds no line.
bool LoadDictionary();

// A line carries a pair unless it is empty or a comment.
bool IsEntryLine(const wxString& line);

// The term is the text before the first tab, the translation the text
// between the first and the second tab; a line without a tab is both.
void SplitEntry(const wxString& line, wxString& term, wxString& translation);

#endif
