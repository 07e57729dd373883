// The options of lexaro-import's command line, one table of their names and
// what each does with its value, and the help that describes them.

#include "import/import_options.h"

#include "core/catalog.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace {

// Reads the arguments from left to right in one pass: ParseArguments tells inputs from options,
// looks an option up in OPTIONS and calls its `take`, which checks the value and stores it in
// Options. The first mistake ends the pass with its text in `mistake`, and what earlier arguments
// stored stays in `options`. Rules that join several options, such as the need for an output, wait
// until the pass is over, so they hold in whatever order the options come. A repeated option
// replaces its earlier value, while inputs add up.
bool ParseColumn(const wxString& value, size_t& column)
{
    unsigned long number = 0;
    // ToULong skips leading spaces, so " 3" would pass without IsNumber. It wraps "-1" round to a
    // huge number, which the upper bound refuses. On failure `column` keeps what it held.
    if (!value.ToULong(&number) || number == 0 || number > 10000 || !value.IsNumber())
        return false;
    column = number;
    return true;
}

// One option of the command line: its names, whether it takes a value, and
// what it does with the value; on a mistake it says what it is.
struct OptionSpec
{
    // Null where an option has only a long name; the lookup tests for that before it compares.
    const char* shortName;
    const char* longName;
    bool takesValue;
    // A plain function pointer, so the lambdas in the table capture nothing and store only through
    // `options`. `name` is the option as typed, without any "=value", and `value` is empty for an
    // option that takes none.
    bool (*take)(const wxString& name, const wxString& value, Options& options, wxString& mistake);
};

// `column` is the field of Options to fill, so both column options share the check and the
// message.
bool TakeColumn(const wxString& name, const wxString& value, size_t& column, wxString& mistake)
{
    if (ParseColumn(value, column))
        return true;
    mistake = wxString::Format(_("%s takes a column number from 1, not %s"), name, value);
    return false;
}

// Nothing derives the help from this table: a new entry needs its lines in Usage too.
const OptionSpec OPTIONS[] = {
    {"-o", "--output", true,
     [](const wxString&, const wxString& value, Options& options, wxString&) {
         options.output = value;
         return true;
     }},
    {nullptr, "--format", true,
     [](const wxString&, const wxString& value, Options& options, wxString& mistake) {
         static const std::pair<const char*, Format> FORMATS[] = {
             {"auto", Format::Auto}, {"tsv", Format::Tsv},     {"csv", Format::Csv},
             {"anki", Format::Anki}, {"dictd", Format::Dictd},
         };
         // Case counts here: "CSV" is an unknown format, while the encodings below are compared in
         // lower case.
         const auto found = std::find_if(std::begin(FORMATS), std::end(FORMATS),
                                         [&](const auto& f) { return value == f.first; });
         if (found == std::end(FORMATS)) {
             mistake =
                 wxString::Format(_("unknown format %s (auto, tsv, csv, anki or dictd)"), value);
             return false;
         }
         options.format = found->second;
         return true;
     }},
    {nullptr, "--term-column", true,
     [](const wxString& name, const wxString& value, Options& options, wxString& mistake) {
         return TakeColumn(name, value, options.termColumn, mistake);
     }},
    {nullptr, "--translation-column", true,
     [](const wxString& name, const wxString& value, Options& options, wxString& mistake) {
         return TakeColumn(name, value, options.translationColumn, mistake);
     }},
    {nullptr, "--encoding", true,
     [](const wxString&, const wxString& value, Options& options, wxString& mistake) {
         // Lowered for the comparison only; the message quotes the value as it was typed.
         const wxString lower = value.Lower();
         if (lower == "auto")
             options.encoding = TextEncoding::Auto;
         else if (lower == "utf-8" || lower == "utf8")
             options.encoding = TextEncoding::Utf8;
         else if (lower == "windows-1251" || lower == "cp1251")
             options.encoding = TextEncoding::Windows1251;
         else {
             mistake =
                 wxString::Format(_("unknown encoding %s (auto, utf-8 or windows-1251)"), value);
             return false;
         }
         return true;
     }},
    {nullptr, "--output-encoding", true,
     [](const wxString&, const wxString& value, Options& options, wxString& mistake) {
         // "auto" is a mistake here, since the output needs one definite encoding.
         const wxString lower = value.Lower();
         if (lower == "utf-8" || lower == "utf8")
             options.outputEncoding = TextEncoding::Utf8;
         else if (lower == "windows-1251" || lower == "cp1251")
             options.outputEncoding = TextEncoding::Windows1251;
         else {
             mistake =
                 wxString::Format(_("unknown output encoding %s (utf-8 or windows-1251)"), value);
             return false;
         }
         return true;
     }},
    {nullptr, "--separator", true,
     [](const wxString&, const wxString& value, Options& options, wxString& mistake) {
         // The names are longer than one character, so they hide no separator: "t" is still the
         // letter t. The length is tested before value[0] is read, which sends the empty value of
         // "--separator=" to the mistake.
         if (value == "tab")
             options.separator = '\t';
         else if (value == "space")
             options.separator = ' ';
         else if (value.length() == 1 && value[0] != '"' && value[0] != '\r' && value[0] != '\n')
             options.separator = value[0].GetValue();
         else {
             mistake = wxString::Format(_("--separator takes one character other than a "
                                          "double quote or a line break, or the name tab or "
                                          "space, not %s"),
                                        value);
             return false;
         }
         return true;
     }},
    {nullptr, "--lossy", false,
     [](const wxString&, const wxString&, Options& options, wxString&) {
         options.lossy = true;
         return true;
     }},
    {nullptr, "--check", true,
     [](const wxString&, const wxString& value, Options& options, wxString&) {
         options.check = value;
         return true;
     }},
    {nullptr, "--help", false,
     [](const wxString&, const wxString&, Options& options, wxString&) {
         // The pass goes on after this, so a mistake in a later argument is still reported instead
         // of the help.
         options.help = true;
         return true;
     }},
};

} // namespace

// The help, in blocks that a translation takes one at a time. Option names
// stay as they are in every language.
wxString Usage()
{
    // Each block is looked up in the catalog by its whole English text, so any change to a block
    // loses its translation until the catalogs follow. The column defaults named here repeat the
    // initial values in Options and must change with them.
    return _("Usage: lexaro-import [OPTION]... INPUT... -o OUTPUT\n"
             "       lexaro-import --check DICTIONARY\n"
             "Writes one card dictionary (UTF-8 with a byte-order mark, CR LF line ends)\n"
             "from word lists.\n")
           + "\n"
           + _("  -o, --output FILE          the dictionary to write\n"
               "  --format FORMAT            auto (default), tsv, csv, anki or dictd\n"
               "  --term-column N            the column of the term (default 1)\n"
               "  --translation-column M     the column of the translation (default 2)\n"
               "  --encoding ENCODING        auto (default), utf-8 or windows-1251, for text\n"
               "                             without a byte-order mark\n"
               "  --separator CHAR           the character between the columns: any one, or\n"
               "                             tab or space (default: tab; for CSV ',' or ';'\n"
               "                             from the first line)\n"
               "  --output-encoding ENCODING the dictionary's: utf-8 (default) or windows-1251,\n"
               "                             the card's classic format\n"
               "  --lossy                    with windows-1251 output: write '?' for characters\n"
               "                             Windows-1251 cannot hold instead of leaving their\n"
               "                             lines out; with a damaged .dict.dz: write what can\n"
               "                             be read of it\n"
               "  --check DICTIONARY         tell what the card makes of a dictionary\n"
               "  --help                     show this help\n")
           + "\n"
           + _("Lines without a translation are left out. A file that is no word list (a zip\n"
               "archive, a spreadsheet, a database, a program, a PDF, gzip, text with NUL\n"
               "bytes) is refused.\n")
           + "\n"
           + _("Exit status: 0 all written (--check: the card loads it), 1 lines left out,\n"
               "no pair written or Windows-1251 the card would read as UTF-8 (--check: the\n"
               "card refuses it, finds it empty or without a pair, shows broken lines, or\n"
               "may misread its encoding), 2 nothing written.\n");
}

// `args` starts after the program's name. With "-o out.txt a.csv --term-column=3", "-o" takes
// "out.txt" and the loop skips it, "a.csv" becomes an input, and the last argument is split into
// its name and "3".
bool ParseArguments(const std::vector<wxString>& args, Options& options, wxString& mistake)
{
    bool optionsEnded = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const wxString& arg = args[i];
        // A lone "-" is an input, and so is everything after "--", which lets "-- -words.txt" name
        // a file that begins with a dash.
        if (optionsEnded || arg == "-" || !arg.StartsWith("-")) {
            options.inputs.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        wxString name = arg, value;
        bool hasValue = false;
        // Only long options are split, and at the first '=': "--separator==" gives the value "=",
        // while "-o=x" stays whole and is unknown. `hasValue` is kept apart from `value` because
        // "--output=" does give a value, an empty one, and must not take the next argument
        // instead.
        if (arg.StartsWith("--") && arg.Find('=') != wxNOT_FOUND) {
            name = arg.BeforeFirst('=');
            value = arg.AfterFirst('=');
            hasValue = true;
        }
        const OptionSpec* const option =
            std::find_if(std::begin(OPTIONS), std::end(OPTIONS), [&](const OptionSpec& o) {
                return (o.shortName && name == o.shortName) || name == o.longName;
            });
        if (option == std::end(OPTIONS)) {
            mistake = wxString::Format(_("unknown option %s"), name);
            return false;
        }
        if (!option->takesValue && hasValue) {
            mistake = wxString::Format(_("%s takes no value"), name);
            return false;
        }
        if (option->takesValue && !hasValue) {
            if (i + 1 == args.size()) {
                mistake = wxString::Format(_("%s needs a value"), name);
                return false;
            }
            // The next argument is the value whatever it looks like: "-o --lossy" names the output
            // "--lossy".
            value = args[++i];
        }
        if (!option->take(name, value, options, mistake))
            return false;
    }
    // Help comes before the rules below, so that "--help" alone is no mistake.
    if (options.help)
        return true;
    // A check needs no output, so it returns before the tests below. An empty name, as from
    // "--check=", counts as no check.
    if (!options.check.empty()) {
        if (!options.inputs.empty() || !options.output.empty()) {
            mistake = _("--check takes one dictionary and nothing else");
            return false;
        }
        return true;
    }
    if (options.inputs.empty()) {
        mistake = _("no input given");
        return false;
    }
    if (options.output.empty()) {
        mistake = _("no output given (-o OUTPUT)");
        return false;
    }
    return true;
}
