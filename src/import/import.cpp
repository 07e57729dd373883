#include "import/import.h"

#include "core/dictionary_file.h"
#include "core/entry.h"
#include "core/system.h"
#include "import/import_dictd.h"
#include "import/import_input.h"

#include <wx/filename.h>
#include <wx/log.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>

namespace {

const char* const PROGRAM = "lexaro-import";

const char* const USAGE =
    "Usage: lexaro-import [OPTION]... INPUT... -o OUTPUT\n"
    "       lexaro-import --check DICTIONARY\n"
    "Writes one card dictionary (Windows-1251, CR LF line ends) from word lists.\n"
    "\n"
    "  -o, --output FILE          the dictionary to write\n"
    "  --format FORMAT            auto (default), tsv, csv, anki or dictd\n"
    "  --term-column N            the column of the term (default 1)\n"
    "  --translation-column M     the column of the translation (default 2)\n"
    "  --encoding ENCODING        auto (default), utf-8 or windows-1251, for text\n"
    "                             without a byte-order mark\n"
    "  --separator CHAR           the CSV separator: ',' ';' or tab (default: from\n"
    "                             the first line)\n"
    "  --lossy                    write '?' for characters Windows-1251 cannot hold\n"
    "                             instead of leaving their lines out\n"
    "  --check DICTIONARY         tell what the card makes of a dictionary\n"
    "  --help                     show this help\n"
    "\n"
    "Exit status: 0 all written (--check: the card loads it), 1 lines left out\n"
    "or no pair written (--check: the card refuses it or finds it empty),\n"
    "2 nothing written.\n";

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
    size_t termColumn = 1;
    size_t translationColumn = 2;
    char32_t separator = 0;
    bool lossy = false;
};

void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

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
    bool (*take)(const wxString& name, const wxString& value, Options& options,
                 wxString& mistake);
};

bool TakeColumn(const wxString& name, const wxString& value, size_t& column, wxString& mistake)
{
    if (ParseColumn(value, column))
        return true;
    mistake = name + " takes a column number from 1, not " + value;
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
             mistake = "unknown format " + value + " (auto, tsv, csv, anki or dictd)";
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
             mistake = "unknown encoding " + value + " (auto, utf-8 or windows-1251)";
             return false;
         }
         return true;
     }},
    {nullptr, "--separator", true,
     [](const wxString&, const wxString& value, Options& options, wxString& mistake) {
         if (value == "tab" || value == "\t")
             options.separator = '\t';
         else if (value == "," || value == ";")
             options.separator = value[0].GetValue();
         else {
             mistake = "the separator is ',', ';' or tab, not " + value;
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
            mistake = "unknown option " + name;
            return false;
        }
        if (!option->takesValue && hasValue) {
            mistake = name + " takes no value";
            return false;
        }
        if (option->takesValue && !hasValue) {
            if (i + 1 == args.size()) {
                mistake = name + " needs a value";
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
            mistake = "--check takes one dictionary and nothing else";
            return false;
        }
        return true;
    }
    if (options.inputs.empty()) {
        mistake = "no input given";
        return false;
    }
    if (options.output.empty()) {
        mistake = "no output given (-o OUTPUT)";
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

// Characters to Windows-1251 bytes, as the card's converter reads them back.
class Cp1251Encoder
{
public:
    Cp1251Encoder()
    {
        for (int byte = 0; byte < 256; ++byte) {
            const unsigned char b = static_cast<unsigned char>(byte);
            if (IsCp1251Byte(b) && b != REFUSED_ON_LINUX)
                m_chars.emplace_back(char32_t(Cp1251Char(b)), b);
        }
        std::sort(m_chars.begin(), m_chars.end());
    }

    // Appends `text`; a character without a byte becomes '?', and the first
    // such one is left in `missing` (which otherwise is 0).
    void Encode(const std::u32string& text, std::string& out, char32_t& missing) const
    {
        for (char32_t c : text) {
            if (c < 0x80 && c != 0) {
                out += static_cast<char>(c);
                continue;
            }
            const auto found = std::lower_bound(m_chars.begin(), m_chars.end(),
                                                std::make_pair(c, static_cast<unsigned char>(0)));
            if (found != m_chars.end() && found->first == c) {
                out += static_cast<char>(found->second);
            } else {
                out += '?';
                if (!missing)
                    missing = c;
            }
        }
    }

private:
    std::vector<std::pair<char32_t, unsigned char>> m_chars;
};

// Tabs and line breaks become spaces (a CR LF one space), and spaces at
// either end go.
void Clean(std::u32string& field)
{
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

// How a report names a character that cannot be written.
std::string Unwritable(char32_t c, TextEncoding encoding)
{
    char code[16];
    if (c >= INVALID_BYTE) {
        std::snprintf(code, sizeof code, "0x%02X", static_cast<unsigned>(c - INVALID_BYTE));
        if (encoding == TextEncoding::Windows1251)
            return std::string("byte ") + code + " has no Windows-1251 character";
        return std::string("byte ") + code + " is not valid " + EncodingName(encoding);
    }
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
    // Control characters are named by their number only.
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F))
        return std::string(code) + " has no Windows-1251 character";
    std::string text = "\"";
    AppendUtf8(text, c);
    return text + "\" (" + code + ") has no Windows-1251 character";
}

// The output goes to its file a mebibyte at a time.
const size_t FLUSH_SIZE = 1 << 20;

class Converter
{
public:
    Converter(const Options& options, std::ostream& err) : m_options(options), m_err(err)
    {
        // Room for a flush's worth and the line that passes it, taken once.
        m_buffer.reserve(2 * FLUSH_SIZE);
    }

    int Run()
    {
        // Every input is opened before the output, so that one that cannot be
        // read stops the run before anything is written.
        std::vector<Input> inputs(m_options.inputs.size());
        for (size_t i = 0; i < inputs.size(); ++i) {
            wxString error;
            if (!Open(m_options.inputs[i], inputs[i], error)) {
                Message("cannot read " + m_options.inputs[i].utf8_string() + ": "
                        + error.utf8_string());
                return IMPORT_FAILED;
            }
        }

        wxString error;
        if (!m_file.Create(m_options.output, error)) {
            Message("cannot write " + m_options.output.utf8_string() + ": " + error.utf8_string());
            return IMPORT_FAILED;
        }
        wxString sources;
        for (const wxString& input : m_options.inputs)
            sources += (sources.empty() ? "" : ", ") + wxFileName(input).GetFullName();
        std::u32string comment;
        for (wxUniChar c : "# Made by lexaro-import from " + sources)
            comment += c.GetValue();
        Clean(comment);
        char32_t missing = 0;
        m_encoder.Encode(comment, m_buffer, missing);
        m_buffer += "\r\n";

        for (size_t i = 0; i < inputs.size(); ++i) {
            m_input = m_options.inputs[i].utf8_string();
            m_encoding = inputs[i].encoding;
            ImportRecord record;
            while (inputs[i].reader->Next(record)) {
                Take(record, inputs[i].dictd);
                if (m_buffer.size() >= FLUSH_SIZE && !Flush())
                    return IMPORT_FAILED;
            }
            if (inputs[i].reader->Failed()) {
                Message("cannot read " + m_input + ": "
                        + wxSysErrorMsgStr(wxSysErrorCode()).utf8_string());
                return IMPORT_FAILED;
            }
        }
        if (!Flush())
            return IMPORT_FAILED;
        if (!m_file.Commit(error)) {
            Message("cannot write " + m_options.output.utf8_string() + ": " + error.utf8_string());
            return IMPORT_FAILED;
        }

        std::string summary = "wrote " + std::to_string(m_pairs)
                              + (m_pairs == 1 ? " pair" : " pairs") + " to "
                              + m_options.output.utf8_string();
        if (m_leftOut > 0)
            summary += "; " + std::to_string(m_leftOut) + (m_leftOut == 1 ? " line" : " lines")
                       + " left out";
        if (m_pairs == 0)
            Message("no pair was written: the card would show the comment line");
        Message(summary);
        return m_leftOut > 0 || m_pairs == 0 ? IMPORT_PROBLEMS : IMPORT_OK;
    }

private:
    struct Input
    {
        std::unique_ptr<RecordReader> reader;
        // What the text was read as; a dictd dictionary is UTF-8.
        TextEncoding encoding = TextEncoding::Utf8;
        // A dictd dictionary's records are the term and the translation,
        // whatever columns were asked for.
        bool dictd = false;
    };

    bool Open(const wxString& path, Input& input, wxString& error)
    {
        const Format format = m_options.format == Format::Auto ? FormatOf(path) : m_options.format;
        if (format == Format::Dictd) {
            wxString index, articles;
            input.dictd = true;
            if (FindDictdFiles(path, index, articles, error))
                input.reader = MakeDictdReader(index, articles, error);
            return input.reader != nullptr;
        }
        auto text = std::make_unique<TextInput>();
        if (!text->Open(path, m_options.encoding, error))
            return false;
        input.encoding = text->Encoding();
        if (format == Format::Csv)
            input.reader = MakeCsvReader(std::move(text), m_options.separator);
        else if (format == Format::Anki)
            input.reader = MakeAnkiReader(std::move(text));
        else
            input.reader = MakeTsvReader(std::move(text));
        return true;
    }

    void Take(ImportRecord& record, bool dictd)
    {
        if (!record.problem.empty()) {
            LeftOut(record.line, record.problem);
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
        if (term.empty()) {
            LeftOut(record.line, "the term is empty");
            return;
        }
        if (term[0] == '#') {
            LeftOut(record.line, "the term begins with \"#\", which makes the line a comment");
            return;
        }
        const size_t start = m_buffer.size();
        char32_t missing = 0;
        m_encoder.Encode(term, m_buffer, missing);
        m_buffer += '\t';
        m_encoder.Encode(translation, m_buffer, missing);
        if (missing && !m_options.lossy) {
            m_buffer.resize(start);
            LeftOut(record.line, Unwritable(missing, m_encoding));
            return;
        }
        if (missing)
            Report(record.line, "written with \"?\": " + Unwritable(missing, m_encoding));
        m_buffer += "\r\n";
        ++m_pairs;
    }

    bool Flush()
    {
        wxString error;
        if (!m_file.Write(m_buffer.data(), m_buffer.size(), error)) {
            Message("cannot write " + m_options.output.utf8_string() + ": " + error.utf8_string());
            return false;
        }
        m_buffer.clear();
        return true;
    }

    void LeftOut(size_t line, const std::string& why)
    {
        ++m_leftOut;
        Report(line, "left out: " + why);
    }

    void Report(size_t line, const std::string& text)
    {
        Message(m_input + ":" + std::to_string(line) + ": " + text);
    }

    void Message(const std::string& text) { m_err << PROGRAM << ": " << text << '\n'; }

    const Options& m_options;
    std::ostream& m_err;
    Cp1251Encoder m_encoder;
    ReplacementFile m_file;
    std::string m_buffer;
    std::string m_input;
    TextEncoding m_encoding = TextEncoding::Utf8;
    const std::u32string m_none;
    size_t m_pairs = 0;
    size_t m_leftOut = 0;
};

// The first byte the card's converter has no character for, and its line;
// false when there is none.
bool FindRefusedByte(const wxString& path, size_t& line, unsigned char& byte)
{
    ByteStream bytes;
    wxString error;
    if (!bytes.Open(path, error))
        return false;
    line = 1;
    for (size_t count; (count = bytes.Available(2)) > 0; bytes.Skip(1)) {
        const unsigned char* p = bytes.Bytes();
        if (!IsCp1251Byte(p[0])) {
            byte = p[0];
            return true;
        }
        if (p[0] == '\n' || (p[0] == '\r' && !(count > 1 && p[1] == '\n')))
            ++line;
    }
    return false;
}

int Check(const wxString& path, std::ostream& out, std::ostream& err)
{
    const std::string name = path.utf8_string();
    wxFFile probe;
    wxString error;
    if (!OpenInputFile(probe, path, error)) {
        err << PROGRAM << ": cannot read " << name << ": " << error.utf8_string() << '\n';
        return IMPORT_FAILED;
    }
    probe.Close();

    DictionaryFile dictionary;
    if (!dictionary.Open(path)) {
        size_t line = 0;
        unsigned char byte = 0;
        if (!FindRefusedByte(path, line, byte)) {
            err << PROGRAM << ": cannot read " << name << '\n';
            return IMPORT_FAILED;
        }
        char code[8];
        std::snprintf(code, sizeof code, "0x%02X", byte);
        out << name << ": the card will refuse it: line " << line << " holds byte " << code
            << ", which has no Windows-1251 character\n";
        return IMPORT_PROBLEMS;
    }
    if (dictionary.GetLineCount() == 0) {
        out << name << ": the card will find it empty\n";
        return IMPORT_PROBLEMS;
    }

    size_t pairs = 0, comments = 0, withoutTab = 0, empty = 0, longest = 0, longestLine = 0;
    wxString term, translation;
    for (size_t i = 0; i < dictionary.GetLineCount(); ++i) {
        const wxString line = dictionary.GetLine(i);
        if (line.length() > longest || longestLine == 0) {
            longest = line.length();
            longestLine = i + 1;
        }
        if (IsEntryLine(line)) {
            ++pairs;
            SplitEntry(line, term, translation);
            // Without a tab the whole line is the term, and the translation too.
            if (term.length() == line.length())
                ++withoutTab;
        } else if (line.empty()) {
            ++empty;
        } else {
            ++comments;
        }
    }
    out << name << ": the card will load it\n"
        << "pairs: " << pairs << '\n'
        << "comment lines: " << comments << '\n'
        << "lines without a tab (shown as both term and translation): " << withoutTab << '\n'
        << "empty lines: " << empty << '\n'
        << "longest line: line " << longestLine << ", " << longest << " characters\n";
    if (pairs == 0)
        out << "no line holds a pair: the card will show its last line as it is\n";
    return IMPORT_OK;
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
            << PROGRAM << ": see lexaro-import --help\n";
        return IMPORT_FAILED;
    }
    if (options.help) {
        out << USAGE;
        return IMPORT_OK;
    }
    if (!options.check.empty())
        return Check(options.check, out, err);
    return Converter(options, err).Run();
}
