#ifndef LEXARO_IMPORT_IMPORT_CHECK_H
#define LEXARO_IMPORT_IMPORT_CHECK_H

// lexaro-import --check: what the card makes of a dictionary, found with the
// card's own store and its lines counted as the card takes them, so that the
// tool tells what the card will do.

#include <wx/string.h>

#include <ostream>

// Tells what the card makes of the dictionary `path`: the findings go to
// `out`, a failure to read it to `err`, a line each, in UTF-8. Returns an
// ImportStatus.
int Check(const wxString& path, std::ostream& out, std::ostream& err);

#endif
