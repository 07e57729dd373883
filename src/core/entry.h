#ifndef LEXARO_CORE_ENTRY_H
#define LEXARO_CORE_ENTRY_H

// The dictionary's lines as pairs: which lines carry one, how a line splits
// into its term and translation, and the random pick.

#include "core/dictionary_file.h"

#include <wx/string.h>

#include <functional>

// A line index below `count` (at least 1), every one equally likely, also
// in dictionaries far larger than the C library's RAND_MAX. The generator is
// seeded once, at the first pick.
size_t RandomLineIndex(size_t count);

// A random index below its argument, every one equally likely: the card's
// RandomLineIndex, or a seeded generator where the picks must repeat.
using RandomIndex = std::function<size_t(size_t count)>;

// The index of a random pick: a random line of `dictionary` (which holds at
// least one), or its last line when that one carries no pair.
size_t PickLine(const DictionaryFile& dictionary, const RandomIndex& random);

// A line carries a pair unless it is empty or a comment.
bool IsEntryLine(const wxString& line);

// The term is the text before the first tab, the translation the text
// between the first and the second tab; a line without a tab is both.
void SplitEntry(const wxString& line, wxString& term, wxString& translation);

#endif
