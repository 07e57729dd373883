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
// the index's lines. The articles are read into memory once, a gzip or
// dictzip file checked whole; a damaged or cut-short one fails with
// `error` set unless `lossy` asks for what can be read of it (the reader's
// Damage() then tells what is wrong, and Unread() how many entries lie in
// what could not be read).
//
// The term is the headword as the article writes it on its first line
// where that line is a headword line (it names the entry, or carries a
// pronunciation or a grammar note), the entry's headword otherwise; the
// translation is the first sense of the definition. Both without
// pronunciation (in slashes), grammar notes (in angle brackets), braces of
// cross-references, a number before a sense, or the stray commas and
// spaces these leave.
std::unique_ptr<RecordReader> MakeDictdReader(const wxString& index, const wxString& articles,
                                              bool lossy, wxString& error);

#endif
