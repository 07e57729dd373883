#ifndef LEXARO_IMPORT_IMPORT_OPTIONS_H
#define LEXARO_IMPORT_IMPORT_OPTIONS_H

// lexaro-import's command line: the options it takes, read from one table,
// and the help that describes them.

#include "import/import_input.h"
#include "import/import_output.h"

#include <wx/string.h>

#include <vector>

// The inputs' format, as --format names it; with Auto each input's is
// guessed from its name and, for Anki's export, its header.
enum class Format
{
    Auto,
    Tsv,
    Csv,
    Anki,
    Dictd,
};

// What the command line asks for: a conversion of `inputs` into `output`,
// a --check of the dictionary `check`, or the help.
struct Options
{
    std::vector<wxString> inputs;
    wxString output;
    wxString check;
    bool help = false;
    Format format = Format::Auto;
    TextEncoding encoding = TextEncoding::Auto;
    TextEncoding outputEncoding = TextEncoding::Utf8;
    size_t termColumn = 1;
    size_t translationColumn = 2;
    // 0 when none is given.
    char32_t separator = 0;
    bool lossy = false;
};

// Reads the command line into `options`; on a mistake, says what it is.
bool ParseArguments(const std::vector<wxString>& args, Options& options, wxString& mistake);

// The help, as --help shows it, in the user's language.
wxString Usage();

#endif
