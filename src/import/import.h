#ifndef LEXARO_IMPORT_IMPORT_H
#define LEXARO_IMPORT_IMPORT_H

// lexaro-import's entry, RunImport, and its exit statuses; its parts are
// import_options, import_convert and import_check.

#include <wx/string.h>

#include <ostream>
#include <vector>

// The program's name, which begins each of its messages.
const char* const PROGRAM = "lexaro-import";

// Exit statuses of lexaro-import.
enum ImportStatus
{
    // Every line written; with --check, the card loads the dictionary.
    IMPORT_OK = 0,
    // Written, with lines left out or no pair at all; with --check, the
    // card refuses the dictionary, finds it empty or finds no pair in it.
    IMPORT_PROBLEMS = 1,
    // Nothing written: a wrong command line, an input that cannot be read,
    // an output that cannot be written or is an input, or no pair found for
    // an output already there.
    IMPORT_FAILED = 2,
};

// lexaro-import with the arguments `args` (without the program's name):
// converts word lists into one card dictionary, or with --check tells what
// the card makes of a dictionary. What was asked for (--check's findings,
// --help) goes to `out`, messages to `err`, a line each, in UTF-8.
int RunImport(const std::vector<wxString>& args, std::ostream& out, std::ostream& err);

#endif
