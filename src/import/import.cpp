#include "import/import.h"

#include "core/catalog.h"
#include "core/dictionary_file.h"
#include "core/line_ends.h"
#include "core/system.h"
#include "core/utf8_check.h"
#include "import/import_dictd.h"
#include "import/import_input.h"
#include "import/import_output.h"
#include "import/unicode_tables.h"

#include <wx/filename.h>
#include <wx/log.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

namespace {

const char* const PROGRAM = "lexaro-import";

// The help, in blocks that a translation takes one at a time. Option names
// stay as they are in every language.
wxString Usage()
{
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

enum class Format
{
    Auto,
    Tsv,
    Csv,
    Anki,
    Dictd,
};

struct Options
{
    std::vector<wxString> inputs;
    wxString output;
    wxString check;
    bool help = false;
    Format format = Format::Auto;
    TextEncoding encoding = TextEncoding::Auto;
    OutputEncoding outputEncoding = OutputEncoding::Utf8;
    size_t termColumn = 1;
    size_t translationColumn = 2;
    char32_t separator = 0;
    bool lossy = false;
};

bool ParseColumn(const wxString& value, size_t& column)
{
    unsigned long number = 0;
    if (!value.ToULong(&number) || number == 0 || number > 10000 || !value.IsNumber())
        return false;
    column = number;
    return true;
}

// One option of the command line: its names, whether it takes a value, and
// what it does with the value; on a mistake it says what it is.
struct OptionSpec
{
    const char* shortName;
    const char* longName;
    bool takesValue;
    bool (*take)(const wxString& name, const wxString& value, Options& options, wxString& mistake);
};

bool TakeColumn(const wxString& name, const wxString& value, size_t& column, wxString& mistake)
{
    if (ParseColumn(value, column))
        return true;
    mistake = wxString::Format(_("%s takes a column number from 1, not %s"), name, value);
    return false;
}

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
         const wxString lower = value.Lower();
         if (lower == "utf-8" || lower == "utf8")
             options.outputEncoding = OutputEncoding::Utf8;
         else if (lower == "windows-1251" || lower == "cp1251")
             options.outputEncoding = OutputEncoding::Windows1251;
         else {
             mistake =
                 wxString::Format(_("unknown output encoding %s (utf-8 or windows-1251)"), value);
             return false;
         }
         return true;
     }},
    {nullptr, "--separator", true,
     [](const wxString&, const wxString& value, Options& options, wxString& mistake) {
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
         options.help = true;
         return true;
     }},
};

// Reads the command line into `options`; on a mistake, says what it is.
bool ParseArguments(const std::vector<wxString>& args, Options& options, wxString& mistake)
{
    bool optionsEnded = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const wxString& arg = args[i];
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
            value = args[++i];
        }
        if (!option->take(name, value, options, mistake))
            return false;
    }
    if (options.help)
        return true;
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

Format FormatOf(const wxString& path)
{
    const wxString lower = path.Lower();
    if (lower.EndsWith(".index") || lower.EndsWith(".dict") || lower.EndsWith(".dict.dz"))
        return Format::Dictd;
    if (lower.EndsWith(".csv"))
        return Format::Csv;
    if (LooksLikeAnkiExport(path))
        return Format::Anki;
    return Format::Tsv;
}

// Tabs and line breaks become spaces (a CR LF one space), and spaces at
// either end go.
void Clean(std::u32string& field)
{
    // Most fields hold nothing to clean.
    const auto special = [](char32_t c) { return c == '\t' || c == '\r' || c == '\n'; };
    if ((field.empty() || (field.front() != ' ' && field.back() != ' '))
        && std::none_of(field.begin(), field.end(), special))
        return;
    size_t out = 0;
    for (size_t i = 0; i < field.size(); ++i) {
        char32_t c = field[i];
        if (c == '\r' && i + 1 < field.size() && field[i + 1] == '\n')
            continue;
        if (c == '\t' || c == '\r' || c == '\n')
            c = ' ';
        field[out++] = c;
    }
    field.resize(out);
    size_t end = field.size();
    while (end > 0 && field[end - 1] == ' ')
        --end;
    size_t begin = 0;
    while (begin < end && field[begin] == ' ')
        ++begin;
    field.erase(end);
    field.erase(0, begin);
}

bool IsCombiningMark(char32_t c)
{
    return c >= FIRST_ACCENT && c < FIRST_ACCENT + ACCENT_COUNT;
}

// The word of `text` (between spaces) that the character at `at` is in.
std::u32string WordAt(const std::u32string& text, size_t at)
{
    const size_t space = text.rfind(' ', at);
    const size_t begin = space == std::u32string::npos ? 0 : space + 1;
    return text.substr(begin, std::min(text.find(' ', at), text.size()) - begin);
}

// How a report names a character that cannot be written: a byte invalid in
// the input's `encoding`, a NUL, which no word list holds, or a character
// Windows-1251 lacks; a combining mark, unreadable alone, by its code and
// the word it sits in (`word`).
wxString Unwritable(char32_t c, TextEncoding encoding, const std::u32string& word)
{
    if (c >= INVALID_BYTE) {
        const wxString code = wxString::Format("0x%02X", static_cast<unsigned>(c - INVALID_BYTE));
        if (encoding == TextEncoding::Windows1251)
            return wxString::Format(_("byte %s has no Windows-1251 character"), code);
        return wxString::Format(_("byte %s is not valid %s"), code, EncodingName(encoding));
    }
    if (c == 0)
        return _("U+0000 (NUL) is not text");
    const wxString code = wxString::Format("U+%04X", static_cast<unsigned>(c));
    // Control characters are named by their number only.
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F))
        return wxString::Format(_("%s has no Windows-1251 character"), code);
    std::string text;
    if (IsCombiningMark(c)) {
        for (char32_t w : word)
            AppendUtf8(text, w);
        return wxString::Format(_("%s (a combining mark) in \"%s\" has no Windows-1251 character"),
                                code, wxString::FromUTF8(text));
    }
    AppendUtf8(text, c);
    return wxString::Format(_("\"%s\" (%s) has no Windows-1251 character"),
                            wxString::FromUTF8(text), code);
}

// The output goes to its file a quarter of a mebibyte at a time: the buffer
// stays small beside the input, and the writes large enough.
const size_t FLUSH_SIZE = 256 * 1024;

// Lines without a translation reported one by one in an input; the rest
// are only counted.
const size_t LISTED_WITHOUT_TRANSLATION = 20;

class Converter
{
public:
    Converter(const Options& options, std::ostream& err)
        : m_options(options), m_err(err), m_encoder(options.outputEncoding)
    {
    }

    int Run()
    {
        // Every input is opened before the output, so that one that cannot be
        // read stops the run before anything is written.
        std::vector<Input> inputs(m_options.inputs.size());
        for (size_t i = 0; i < inputs.size(); ++i) {
            wxString refusal;
            if (!Open(m_options.inputs[i], inputs[i], refusal)) {
                Message(refusal);
                return IMPORT_FAILED;
            }
        }

        // Writing over an input, or over a file an input brings with it,
        // would lose it, whatever name it is given by.
        for (size_t i = 0; i < inputs.size(); ++i) {
            for (const wxString& file : inputs[i].files) {
                if (IsSameFile(m_options.output, file)) {
                    Message(wxString::Format(_("the output %s is the input %s: nothing was "
                                               "written"),
                                             m_options.output, file));
                    return IMPORT_FAILED;
                }
            }
        }
        // A run that finds no pair leaves a dictionary already there as it is.
        const bool replacing = wxFileName::Exists(m_options.output);

        wxString error;
        if (!m_file.Create(m_options.output, error)) {
            CannotWrite(error);
            return IMPORT_FAILED;
        }
        wxString sources;
        for (const wxString& input : m_options.inputs)
            sources += (sources.empty() ? "" : ", ") + wxFileName(input).GetFullName();
        // The comment is the file's, not the user's: the same in every
        // language, and one that Windows-1251 holds.
        std::u32string comment;
        for (wxUniChar c : "# Made by lexaro-import from " + sources)
            comment += c.GetValue();
        Clean(comment);
        m_buffer += OutputStart(m_options.outputEncoding);
        m_buffer.resize(m_buffer.size() + ROOM_PER_CHAR * comment.size());
        char32_t missing = NOTHING_MISSING;
        size_t missingAt = 0, accentWords = 0;
        const char* end =
            m_encoder.Append(comment, &m_buffer[m_buffer.size() - ROOM_PER_CHAR * comment.size()],
                             missing, missingAt, accentWords);
        m_buffer.resize(static_cast<size_t>(end - m_buffer.data()));
        m_buffer += "\r\n";

        wxString encodings;
        for (size_t i = 0; i < inputs.size(); ++i) {
            m_input = m_options.inputs[i];
            m_encoding = inputs[i].encoding;
            m_lines = m_withoutTranslation = 0;
            Input& input = inputs[i];
            if (input.reader) {
                const std::string damage = input.reader->Damage();
                if (!damage.empty()) {
                    Message(wxString::FromUTF8(damage));
                    m_damaged = true;
                }
            }
            if (input.utf8Tsv ? !TakeUtf8Lines(*input.utf8Tsv) : !TakeRecords(input))
                return IMPORT_FAILED;
            const bool failed = input.utf8Tsv ? input.utf8Tsv->Failed() : input.reader->Failed();
            if (failed) {
                Message(wxString::Format(_("cannot read %s: %s"), m_input,
                                         wxSysErrorMsgStr(wxSysErrorCode())));
                return IMPORT_FAILED;
            }
            if (input.reader)
                m_leftOut += input.reader->Unread();
            // Text with NUL bytes is no list: UTF-16 without its mark, mostly.
            const size_t nulLine = input.utf8Tsv ? input.utf8Tsv->NulLine()
                                                 : input.reader->NulLine();
            if (nulLine > 0) {
                Message(wxString::Format(_("%s holds NUL bytes at line %zu, which no text list "
                                           "holds: if it is UTF-16 without a byte-order mark, "
                                           "save it as UTF-8 and give that file"),
                                         m_input, nulLine));
                return IMPORT_FAILED;
            }
            const char32_t separator = input.utf8Tsv ? '\t' : input.reader->Separator();
            if (separator != 0 && m_withoutTranslation * 2 > m_lines)
                Message(wxString::Format(_("most lines of %s have no translation: the separator "
                                           "looked for between the term and the translation is "
                                           "%s; give the one the list uses with --separator "
                                           "CHAR"),
                                         m_input, SeparatorName(separator)));
            if (!inputs[i].dictd) {
                // TRANSLATORS: an input and the encoding it was read in.
                const wxString readAs = _("%s read as %s");
                encodings += "; "
                             + wxString::Format(readAs, m_input,
                                                input.ascii ? "ASCII" : EncodingName(m_encoding));
            }
        }
        if (!Flush())
            return IMPORT_FAILED;
        if (m_pairs == 0 && replacing) {
            Message(
                wxString::Format(_("no pair was found: %s is left as it was"), m_options.output));
            return IMPORT_FAILED;
        }
        if (!m_file.Commit(error)) {
            CannotWrite(error);
            return IMPORT_FAILED;
        }

        // Its parts are joined by semicolons, each a whole clause.
        wxString summary =
            wxString::Format(_N("wrote %zu pair to %s", "wrote %zu pairs to %s", m_pairs), m_pairs,
                             m_options.output);
        if (m_leftOut > 0)
            summary += "; "
                       + wxString::Format(_N("%zu line left out", "%zu lines left out", m_leftOut),
                                          m_leftOut);
        if (m_accentWords > 0)
            summary += "; "
                       + wxString::Format(_N("%zu word written without accents, which "
                                             "Windows-1251 lacks",
                                             "%zu words written without accents, which "
                                             "Windows-1251 lacks",
                                             m_accentWords),
                                          m_accentWords);
        summary += encodings;
        if (m_pairs == 0)
            Message(_("no pair was written: the card would show the comment line"));
        // The card takes text without a mark that is valid UTF-8 for UTF-8.
        const bool misread = m_options.outputEncoding == OutputEncoding::Windows1251
                             && m_written.Finish().encoding == DictionaryEncoding::Utf8;
        if (misread)
            Message(wxString::Format(_("the card will read %s as UTF-8, which its bytes happen "
                                       "to be: write it in UTF-8, the default"),
                                     m_options.output));
        Message(summary);
        return m_leftOut > 0 || m_pairs == 0 || misread || m_damaged ? IMPORT_PROBLEMS : IMPORT_OK;
    }

private:
    struct Input
    {
        std::unique_ptr<RecordReader> reader;
        // Or, for tab-separated UTF-8 written as UTF-8, the text itself,
        // whose lines are copied as bytes where they are valid.
        std::unique_ptr<TextInput> utf8Tsv;
        // What the text was read as; a dictd dictionary is UTF-8.
        TextEncoding encoding = TextEncoding::Utf8;
        // Text all in ASCII, which the summary names so.
        bool ascii = false;
        // A dictd dictionary's records are the term and the translation,
        // whatever columns were asked for.
        bool dictd = false;
        // The files read: the input, and a dictd index's articles.
        std::vector<wxString> files;
    };

    // Opens the input `path`; false with the message `refusal` when it
    // cannot be read or is no word list.
    bool Open(const wxString& path, Input& input, wxString& refusal)
    {
        const Format format = m_options.format == Format::Auto ? FormatOf(path) : m_options.format;
        wxString error;
        if (format == Format::Dictd) {
            wxString index, articles;
            input.dictd = true;
            if (FindDictdFiles(path, index, articles, error))
                input.reader = MakeDictdReader(index, articles, m_options.lossy, error);
            input.files = {path, index, articles};
            if (!input.reader)
                refusal = wxString::Format(_("cannot read %s: %s"), path, error);
            return input.reader != nullptr;
        }
        input.files = {path};
        auto text = std::make_unique<TextInput>();
        if (!text->Open(path, m_options.encoding, error)) {
            refusal = wxString::Format(_("cannot read %s: %s"), path, error);
            return false;
        }
        if (!text->NotText().empty()) {
            refusal = wxString::FromUTF8(text->NotText());
            return false;
        }
        input.encoding = text->Encoding();
        input.ascii = text->Ascii();
        const char32_t separator = m_options.separator == 0 ? '\t' : m_options.separator;
        if (format == Format::Tsv && input.encoding == TextEncoding::Utf8
            && m_options.outputEncoding == OutputEncoding::Utf8 && separator == '\t')
            input.utf8Tsv = std::move(text);
        else if (format == Format::Csv)
            input.reader = MakeCsvReader(std::move(text), m_options.separator);
        else if (format == Format::Anki)
            input.reader = MakeAnkiReader(std::move(text), m_options.separator);
        else
            input.reader = MakeTsvReader(std::move(text), separator);
        return true;
    }

    // Takes the input's records; false when the output cannot be written.
    bool TakeRecords(Input& input)
    {
        ImportRecord record;
        while (input.reader->Next(record)) {
            Take(record, input.dictd);
            if (m_buffer.size() >= FLUSH_SIZE && !Flush())
                return false;
        }
        return true;
    }

    // Takes the lines of tab-separated UTF-8 text; false when the output
    // cannot be written. A valid line, all but a few, is copied as it is,
    // without a character decoded or encoded; any other goes the common way
    // and is reported there.
    bool TakeUtf8Lines(TextInput& text)
    {
        std::string line;
        std::u32string chars;
        ImportRecord record;
        while (text.NextLineBytes(line)) {
            if (!TakeUtf8Line(line, text.KnownValid(), text.LineNumber())) {
                Utf8ToChars(line, chars);
                record.line = text.LineNumber();
                record.problem.clear();
                SplitFields(chars, '\t', record);
                Take(record, false);
            }
            if (m_buffer.size() >= FLUSH_SIZE && !Flush())
                return false;
        }
        return true;
    }

    // Takes the bytes of a tab-separated line to be written in UTF-8 as they
    // are, cleaned as Clean cleans (with tab as the separator, only spaces
    // at either end are left to go); false, with nothing done, when they are
    // not valid UTF-8, which they are when the text is `valid` throughout.
    bool TakeUtf8Line(const std::string& line, bool valid, size_t number)
    {
        if (!valid && !IsValidUtf8(line.data(), line.size()))
            return false;
        const char* term = nullptr;
        const char* translation = nullptr;
        size_t termSize = 0, translationSize = 0;
        bool blank = true;
        size_t column = 1;
        for (size_t start = 0; start <= line.size(); ++column) {
            size_t end = line.find('\t', start);
            if (end == std::string::npos)
                end = line.size();
            const size_t next = end + 1;
            while (start < end && line[start] == ' ')
                ++start;
            while (end > start && line[end - 1] == ' ')
                --end;
            blank = blank && start == end;
            if (column == m_options.termColumn) {
                term = line.data() + start;
                termSize = end - start;
            }
            if (column == m_options.translationColumn) {
                translation = line.data() + start;
                translationSize = end - start;
            }
            start = next;
        }
        // An empty line carries nothing to report.
        if (blank
            || !Admit(number, termSize == 0, termSize > 0 && term[0] == '#', translationSize == 0))
            return true;
        m_buffer.append(term, termSize);
        m_buffer += '\t';
        m_buffer.append(translation, translationSize);
        m_buffer += "\r\n";
        ++m_pairs;
        return true;
    }

    // Whether a line with a term and a translation (either perhaps empty)
    // is to be written; a line that is not is reported and counted.
    bool Admit(size_t line, bool termEmpty, bool comment, bool translationEmpty)
    {
        if (termEmpty) {
            LeftOut(line, _("the term is empty"));
            return false;
        }
        if (comment) {
            LeftOut(line, _("the term begins with \"#\", which makes the line a comment"));
            return false;
        }
        ++m_lines;
        if (!translationEmpty)
            return true;
        // A list of words alone, or one whose separator is not the one
        // looked for, would flood the terminal: the first reports tell.
        ++m_withoutTranslation;
        if (m_withoutTranslation <= LISTED_WITHOUT_TRANSLATION)
            LeftOut(line, _("the translation is empty"));
        else
            ++m_leftOut;
        if (m_withoutTranslation == LISTED_WITHOUT_TRANSLATION + 1)
            Message(wxString::Format(_("further lines of %s without a translation are left out "
                                       "without a message each; the summary counts them"),
                                     m_input));
        return false;
    }

    // The separator as the hint about it names it; a CSV one guessed from
    // the first line says so.
    wxString SeparatorName(char32_t separator) const
    {
        if (separator == '\t') {
            // TRANSLATORS: the separator in "the separator looked for between
            // the term and the translation is %s", as "a space" is.
            return _("a tab");
        }
        if (separator == ' ')
            return _("a space");
        std::string character;
        AppendUtf8(character, separator);
        if (m_options.separator == 0) {
            // TRANSLATORS: %s is the separator character itself.
            return wxString::Format(_("\"%s\" (guessed from the first line)"),
                                    wxString::FromUTF8(character));
        }
        // TRANSLATORS: %s is the separator character itself.
        return wxString::Format(_("\"%s\""), wxString::FromUTF8(character));
    }

    void Take(ImportRecord& record, bool dictd)
    {
        if (!record.problem.empty()) {
            LeftOut(record.line, wxString::FromUTF8(record.problem));
            return;
        }
        bool blank = true;
        for (std::u32string& field : record.fields) {
            Clean(field);
            blank = blank && field.empty();
        }
        // An empty line, or a spreadsheet's empty row, carries nothing to report.
        if (blank)
            return;
        const size_t termColumn = dictd ? 1 : m_options.termColumn;
        const size_t translationColumn = dictd ? 2 : m_options.translationColumn;
        const std::u32string& term =
            termColumn <= record.fields.size() ? record.fields[termColumn - 1] : m_none;
        const std::u32string& translation = translationColumn <= record.fields.size()
                                                ? record.fields[translationColumn - 1]
                                                : m_none;
        if (!Admit(record.line, term.empty(), !term.empty() && term[0] == '#', translation.empty()))
            return;
        // Room for the pair and its line end is made once, so that each
        // byte is only stored.
        const size_t start = m_buffer.size();
        m_buffer.resize(start + ROOM_PER_CHAR * (term.size() + translation.size()) + 3);
        char32_t missing = NOTHING_MISSING;
        size_t missingAt = 0, accentWords = 0;
        char* end = m_encoder.Append(term, &m_buffer[start], missing, missingAt, accentWords);
        const bool inTerm = missing != NOTHING_MISSING;
        *end++ = '\t';
        end = m_encoder.Append(translation, end, missing, missingAt, accentWords);
        *end++ = '\r';
        *end++ = '\n';
        m_buffer.resize(static_cast<size_t>(end - m_buffer.data()));
        const std::u32string word =
            missing == NOTHING_MISSING ? m_none : WordAt(inTerm ? term : translation, missingAt);
        // In UTF-8 only a NUL or an invalid byte is missing, which no '?'
        // stands for.
        const bool lossy = m_options.lossy
                           && m_options.outputEncoding == OutputEncoding::Windows1251;
        if (missing != NOTHING_MISSING && !lossy) {
            m_buffer.resize(start);
            LeftOut(record.line, Unwritable(missing, m_encoding, word));
            return;
        }
        if (missing != NOTHING_MISSING)
            Report(record.line, wxString::Format(_("written with \"?\": %s"),
                                                 Unwritable(missing, m_encoding, word)));
        ++m_pairs;
        m_accentWords += accentWords;
    }

    bool Flush()
    {
        wxString error;
        if (!m_file.Write(m_buffer.data(), m_buffer.size(), error)) {
            CannotWrite(error);
            return false;
        }
        // Only Windows-1251, written without a mark, can be taken for UTF-8.
        if (m_options.outputEncoding == OutputEncoding::Windows1251)
            m_written.Add(reinterpret_cast<const unsigned char*>(m_buffer.data()), m_buffer.size());
        m_buffer.clear();
        return true;
    }

    void LeftOut(size_t line, const wxString& why)
    {
        ++m_leftOut;
        // TRANSLATORS: %s says why the line of the input is not written.
        Report(line, wxString::Format(_("left out: %s"), why));
    }

    void Report(size_t line, const wxString& text)
    {
        Message(wxString::Format("%s:%zu: %s", m_input, line, text));
    }

    void CannotWrite(const wxString& error)
    {
        Message(wxString::Format(_("cannot write %s: %s"), m_options.output, error));
    }

    void Message(const wxString& text) { m_err << PROGRAM << ": " << text.utf8_string() << '\n'; }

    const Options& m_options;
    std::ostream& m_err;
    OutputEncoder m_encoder;
    // What the card will make of the bytes written in Windows-1251.
    EncodingScan m_written;
    ReplacementFile m_file;
    std::string m_buffer;
    wxString m_input;
    TextEncoding m_encoding = TextEncoding::Utf8;
    const std::u32string m_none;
    size_t m_pairs = 0;
    size_t m_leftOut = 0;
    size_t m_accentWords = 0;
    // An input was read in spite of damage (--lossy).
    bool m_damaged = false;
    // The input's lines with a term, and those of them without a translation.
    size_t m_lines = 0;
    size_t m_withoutTranslation = 0;
};

// Counts the lines of text a character at a time, as the card ends them: at
// LF, CR LF or a lone CR.
class LineCounter
{
public:
    void Add(char32_t c)
    {
        if (c == '\n' ? !m_afterCr : c == '\r')
            ++m_line;
        m_afterCr = c == '\r';
    }
    // The line the next character is on, from 1.
    size_t Line() const { return m_line; }

private:
    size_t m_line = 1;
    bool m_afterCr = false;
};

wxString Hex(unsigned value, int digits)
{
    char code[16];
    std::snprintf(code, sizeof code, "0x%0*X", digits, value);
    return code;
}

// Why the card refuses the file `path`, whose text after its byte-order mark
// (`mark`) is not valid in its encoding, with the line; empty when no reason
// is found (the file has changed meanwhile).
wxString Refusal(const wxString& path, const EncodingFinding& mark)
{
    ByteStream bytes;
    wxString error;
    if (!bytes.Open(path, error) || bytes.Available(mark.markSize) < mark.markSize)
        return "";
    bytes.Skip(mark.markSize);
    LineCounter lines;
    if (mark.markSize == 0) {
        for (; bytes.Available(1) > 0; bytes.Skip(1)) {
            const unsigned char byte = bytes.Bytes()[0];
            if (!IsCp1251Byte(byte))
                return wxString::Format(_("line %zu holds byte %s, which has no Windows-1251 "
                                          "character"),
                                        lines.Line(), Hex(byte, 2));
            lines.Add(byte);
        }
        return "";
    }
    if (mark.encoding == DictionaryEncoding::Utf8) {
        for (size_t count; (count = bytes.Available(4)) > 0;) {
            char32_t c;
            bytes.Skip(DecodeUtf8(bytes.Bytes(), count, c));
            if (c >= INVALID_BYTE)
                return wxString::Format(_("line %zu holds byte %s, which is not valid UTF-8, "
                                          "as the file's byte-order mark says it is"),
                                        lines.Line(),
                                        Hex(static_cast<unsigned>(c - INVALID_BYTE), 2));
            lines.Add(c);
        }
        return "";
    }
    const bool little = mark.encoding == DictionaryEncoding::Utf16Le;
    const char* const encoding = DictionaryEncodingName(mark.encoding);
    for (size_t count; (count = bytes.Available(4)) > 0;) {
        const unsigned char* p = bytes.Bytes();
        if (count == 1)
            return wxString::Format(_("line %zu ends the file in half a character: %s text "
                                      "has an even number of bytes"),
                                    lines.Line(), encoding);
        const auto unit = [&](size_t i) {
            return little ? unsigned(p[i]) | unsigned(p[i + 1]) << 8
                          : unsigned(p[i]) << 8 | unsigned(p[i + 1]);
        };
        const unsigned first = unit(0);
        const bool pair = first >= 0xD800 && first <= 0xDBFF && count >= 4 && unit(2) >= 0xDC00
                          && unit(2) <= 0xDFFF;
        if (first >= 0xD800 && first <= 0xDFFF && !pair)
            return wxString::Format(_("line %zu holds %s, half of a surrogate pair without "
                                      "the other half, which is not valid %s"),
                                    lines.Line(), Hex(first, 4), encoding);
        bytes.Skip(pair ? 4 : 2);
        lines.Add(first);
    }
    return "";
}

// Characters a word list hardly holds, but Windows-1251 text read as UTF-8
// may give: C1 control codes (В followed by one of Ђ to џ), Glagolitic,
// Coptic, Tifinagh and their neighbours up to the supplemental punctuation
// (в followed by one of ° to ї and one of Ђ to ї), and the private use
// areas (о or п followed by two of Ђ to ї, у or ф by three).
bool UnlikelyInWordList(char32_t c)
{
    return (c >= 0x80 && c <= 0x9F) || (c >= 0x2C00 && c <= 0x2E7F) || (c >= 0xE000 && c <= 0xF8FF)
           || (c >= 0xF0000 && c <= 0x10FFFF);
}

// The first line of the UTF-8 text `path` that holds a character a word
// list hardly holds, and that character; 0 when there is none.
size_t UnlikelyLine(const wxString& path, char32_t& unlikely)
{
    TextInput text;
    wxString error;
    std::u32string line;
    if (!text.Open(path, TextEncoding::Utf8, error))
        return 0;
    while (text.NextLine(line)) {
        const auto found = std::find_if(line.begin(), line.end(), UnlikelyInWordList);
        if (found != line.end()) {
            unlikely = *found;
            return text.LineNumber();
        }
    }
    return 0;
}

// The encoding as --check names it; UTF-8 with or without its mark.
wxString EncodingLine(DictionaryEncoding encoding, const EncodingFinding& mark)
{
    const char* const name = DictionaryEncodingName(encoding);
    if (encoding != DictionaryEncoding::Utf8)
        return wxString::Format(_("encoding: %s"), name);
    return wxString::Format(mark.markSize > 0 ? _("encoding: %s (with a byte-order mark)")
                                              : _("encoding: %s (without a byte-order mark)"),
                            name);
}

// What --check tells of a dictionary's lines.
struct LineCounts
{
    size_t pairs = 0;
    size_t comments = 0;
    size_t withoutTab = 0;
    size_t empty = 0;
    // The longest line's length in characters, and its number.
    size_t longest = 0;
    size_t longestLine = 0;
    // The first line that holds a NUL byte; 0 when none does.
    size_t nulLine = 0;
};

// Bits `from` to `to` - 1 (from <= to <= 64).
uint64_t BitRange(size_t from, size_t to)
{
    const uint64_t below = to == 64 ? ~uint64_t(0) : (uint64_t(1) << to) - 1;
    return from == 64 ? 0 : below & ~((uint64_t(1) << from) - 1);
}

// Counts the lines of the store's text (`size` bytes, UTF-8 or not) as the
// card takes them (a line carries a pair unless it is empty or a comment),
// straight from its bytes, sixty-four at a time as the card counts them: a
// dictionary of a million lines is looked through in hardly more time than
// the card takes to load it.
LineCounts CountLines(const char* text, size_t size, bool utf8)
{
    LineCounts counts;
    const unsigned char* const data = reinterpret_cast<const unsigned char*>(text);
    size_t number = 0;
    // The line from `start` to `end` (its line end, or the end of the text).
    const auto line = [&](size_t start, size_t end, bool tab) {
        ++number;
        // A CR LF ends the line at its CR (a CR before the line's end is
        // no other: a lone CR ends a line of its own).
        end -= end > start && data[end - 1] == '\r';
        const size_t length = end - start;
        if (length == 0) {
            ++counts.empty;
        } else if (text[start] == '#') {
            ++counts.comments;
        } else {
            ++counts.pairs;
            counts.withoutTab += !tab;
        }
        // A line has no more characters than bytes: only one with more
        // bytes than the longest has characters is counted.
        if (length > counts.longest || counts.longestLine == 0) {
            const size_t characters =
                utf8 ? static_cast<size_t>(std::count_if(text + start, text + end,
                                                         [](char c) { return (c & 0xC0) != 0x80; }))
                     : length;
            if (characters > counts.longest || counts.longestLine == 0) {
                counts.longest = characters;
                counts.longestLine = number;
            }
        }
    };
    // The last step, filled up with zeros, which end no line and are no tab.
    unsigned char last[LINE_STEP + 1] = {};
    size_t start = 0;
    // Whether the line being read has a tab in the steps before.
    bool tabBefore = false;
    for (size_t i = 0; i < size; i += LINE_STEP) {
        const unsigned char* bytes = data + i;
        if (size - i <= LINE_STEP) {
            std::memcpy(last, bytes, size - i);
            bytes = last;
        }
        uint64_t ends = LineEndBits(bytes);
        const uint64_t tabs = ByteBits(bytes, '\t');
        uint64_t nuls = ByteBits(bytes, 0);
        // The zeros after the text are no NULs of it.
        if (bytes == last)
            nuls &= BitRange(0, size - i);
        // The first NUL is on the line after the line ends before it.
        if (nuls != 0 && counts.nulLine == 0)
            counts.nulLine =
                number + 1
                + CountBits(ends & BitRange(0, static_cast<size_t>(__builtin_ctzll(nuls))));
        size_t from = start > i ? start - i : 0;
        for (; ends != 0; ends &= ends - 1) {
            const size_t end = static_cast<size_t>(__builtin_ctzll(ends));
            line(start, i + end, tabBefore || (tabs & BitRange(from, end)) != 0);
            start = i + end + 1;
            from = end + 1;
            tabBefore = false;
        }
        tabBefore = tabBefore || (tabs & BitRange(from, 64)) != 0;
    }
    // A last line without a line end.
    if (start < size)
        line(start, size, tabBefore);
    return counts;
}

int Check(const wxString& path, std::ostream& out, std::ostream& err)
{
    const auto tell = [&](const wxString& line) { out << line.utf8_string() << '\n'; };
    ByteStream probe;
    wxString error;
    if (!probe.Open(path, error)) {
        err << PROGRAM << ": "
            << wxString::Format(_("cannot read %s: %s"), path, error).utf8_string() << '\n';
        return IMPORT_FAILED;
    }
    EncodingFinding mark;
    FindByteOrderMark(probe.Bytes(), probe.Available(3), mark);

    DictionaryFile dictionary;
    if (!dictionary.Open(path)) {
        const wxString refusal = Refusal(path, mark);
        if (refusal.empty()) {
            err << PROGRAM << ": " << wxString::Format(_("cannot read %s"), path).utf8_string()
                << '\n';
            return IMPORT_FAILED;
        }
        tell(wxString::Format(_("%s: the card will refuse it: %s"), path, refusal));
        tell(EncodingLine(mark.encoding, mark));
        return IMPORT_PROBLEMS;
    }
    const DictionaryEncoding encoding = dictionary.GetEncoding();
    if (dictionary.GetLineCount() == 0) {
        tell(wxString::Format(_("%s: the card will find it empty"), path));
        tell(EncodingLine(encoding, mark));
        return IMPORT_PROBLEMS;
    }

    size_t size = 0;
    const char* const text = dictionary.GetText(size);
    const LineCounts counts = CountLines(text, size, encoding != DictionaryEncoding::Windows1251);
    tell(wxString::Format(_("%s: the card will load it"), path));
    tell(EncodingLine(encoding, mark));
    tell(wxString::Format(_("pairs: %zu"), counts.pairs));
    tell(wxString::Format(_("comment lines: %zu"), counts.comments));
    tell(wxString::Format(_("lines without a tab (shown as both term and translation): %zu"),
                          counts.withoutTab));
    tell(wxString::Format(_("empty lines: %zu"), counts.empty));
    tell(wxString::Format(_N("longest line: line %zu, %zu character",
                             "longest line: line %zu, %zu characters", counts.longest),
                          counts.longestLine, counts.longest));
    if (counts.pairs == 0)
        tell(_("no line holds a pair: the card will show its last line as it is"));
    if (counts.nulLine > 0) {
        tell(wxString::Format(_("warning: line %zu holds a NUL byte, which no text holds: the "
                                "card shows such lines broken"),
                              counts.nulLine));
        return IMPORT_PROBLEMS;
    }
    // Without a mark, Windows-1251 text whose bytes happen to be valid UTF-8
    // is read as UTF-8: what it reads into tells.
    char32_t unlikely = 0;
    const size_t unlikelyLine = encoding == DictionaryEncoding::Utf8 && mark.markSize == 0
                                    ? UnlikelyLine(path, unlikely)
                                    : 0;
    if (unlikelyLine > 0) {
        tell(wxString::Format(_("warning: line %zu reads as UTF-8 into %s, which word lists "
                                "hardly hold: the file may be meant as Windows-1251"),
                              unlikelyLine,
                              wxString::Format("U+%04X", static_cast<unsigned>(unlikely))));
        tell(wxString::Format(_("if it is, \"lexaro-import --encoding windows-1251 %s -o NEW\" "
                                "writes it anew with a byte-order mark, by which the card reads "
                                "it right"),
                              path));
        return IMPORT_PROBLEMS;
    }
    // As a run that writes no pair says so with its status, so does this.
    return counts.pairs == 0 ? IMPORT_PROBLEMS : IMPORT_OK;
}

} // namespace

int RunImport(const std::vector<wxString>& args, std::ostream& out, std::ostream& err)
{
    // Failures are told by the tool's own messages, not by the toolkit's log.
    wxLogNull quiet;
    Options options;
    wxString mistake;
    if (!ParseArguments(args, options, mistake)) {
        err << PROGRAM << ": " << mistake.utf8_string() << '\n'
            << PROGRAM << ": " << _("see lexaro-import --help").utf8_string() << '\n';
        return IMPORT_FAILED;
    }
    if (options.help) {
        out << Usage().utf8_string();
        return IMPORT_OK;
    }
    if (!options.check.empty())
        return Check(options.check, out, err);
    return Converter(options, err).Run();
}
