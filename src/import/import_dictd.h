#ifndef LEXARO_IMPORT_IMPORT_DICTD_H
#define LEXARO_IMPORT_IMPORT_DICTD_H

// dictd dictionaries, such as FreeDict's, as an input of lexaro-import.

#include "import/import_input.h"

#include <wx/string.h>

#include <memory>

// The index and the articles of the dictionary that `path` names: its
// .index file, its .dict or .dict.dz file, or the name they share. False
// with `error` set when either cannot be found or read.
bool FindDictdFiles(const wxString& path, wxString& index, wxString& articles, wxString& error);

// Records of two fields, the term and the translation, one for each entry
// of the index in its order (an article that several entries name comes
// once; the dictionary's own 00database entries not at all), numbered by
// the index's lines. The term is the article's headword line when it names
// the entry (the index keeps headwords in lower case and without
// punctuation), the entry's headword otherwise; the translation is the
// first line of the definition. Both without pronunciation (in slashes),
// grammar notes (in angle brackets), braces of cross-references or a
// number before a sense.
std::unique_ptr<RecordReader> MakeDictdReader(const wxString& index, const wxString& articles,
                                              wxString& error);

#endif
