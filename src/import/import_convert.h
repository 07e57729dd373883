#ifndef LEXARO_IMPORT_IMPORT_CONVERT_H
#define LEXARO_IMPORT_IMPORT_CONVERT_H

// lexaro-import's conversion: the inputs that `options` name read, their
// records cleaned, checked as the card would take them and written into
// one card dictionary, committed only at the end.

#include "import/import_options.h"

#include <ostream>

// Converts as `options` ask; messages go to `err`, a line each, in UTF-8.
// Returns an ImportStatus.
int Convert(const Options& options, std::ostream& err);

#endif
