// The conversion in its steps: the inputs opened before the output, each
// one's records taken into a buffer written a piece at a time, the output
// committed only at the end, and the summary.

#include "import/import_convert.h"

#include "core/catalog.h"
#include "core/encoding.h"
#include "core/system.h"
#include "core/text.h"
#include "import/import.h"
#include "import/import_dictd.h"
#include "import/import_input.h"
#include "import/import_output.h"
#include "import/import_text.h"

#include <wx/filename.h>
#include <wx/log.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// The format of the input `path` where none is given: dictd's and CSV's by
// the name, Anki's export by its header, tab-separated text otherwise.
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

    // Opens every input, then writes the dictionary from their records;
    // returns an ImportStatus.
    int Run()
    {
        std::vector<Input> inputs(m_options.inputs.size());
        if (!OpenInputs(inputs) || WritesOverAnInput(inputs))
            return IMPORT_FAILED;
        // A run that finds no pair leaves a dictionary already there as it is.
        const bool replacing = wxFileName::Exists(m_options.output);
        if (!StartOutput())
            return IMPORT_FAILED;
        for (size_t i = 0; i < inputs.size(); ++i) {
            if (!TakeInput(m_options.inputs[i], inputs[i]))
                return IMPORT_FAILED;
        }
        if (!FinishOutput(replacing))
            return IMPORT_FAILED;
        return Summarize(inputs);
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

    // Opens every input before the output, so that one that cannot be read
    // stops the run before anything is written; false, told, when one cannot.
    bool OpenInputs(std::vector<Input>& inputs)
    {
        for (size_t i = 0; i < inputs.size(); ++i) {
            wxString refusal;
            if (!Open(m_options.inputs[i], inputs[i], refusal)) {
                Message(refusal);
                return false;
            }
        }
        return true;
    }

    // Whether the output is an input, or a file an input brings with it,
    // whatever name it is given by, which writing would lose; it is told.
    bool WritesOverAnInput(const std::vector<Input>& inputs)
    {
        for (const Input& input : inputs) {
            for (const wxString& file : input.files) {
                if (IsSameFile(m_options.output, file)) {
                    Message(wxString::Format(_("the output %s is the input %s: nothing was "
                                               "written"),
                                             m_options.output, file));
                    return true;
                }
            }
        }
        return false;
    }

    // Creates the output and begins it with what comes before the pairs: a
    // byte-order mark in UTF-8, and a comment line that names the inputs;
    // false, told, when it cannot be created.
    bool StartOutput()
    {
        wxString error;
        if (!m_file.Create(m_options.output, error)) {
            CannotWrite(error);
            return false;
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
        return true;
    }

    // Takes the records of the input `path`, its lines left out told and
    // counted; false, told, when it cannot be read to its end, holds NUL
    // bytes, or the output cannot be written.
    bool TakeInput(const wxString& path, Input& input)
    {
        m_input = path;
        m_encoding = input.encoding;
        m_lines = m_withoutTranslation = 0;
        if (input.reader) {
            const std::string damage = input.reader->Damage();
            if (!damage.empty()) {
                Message(wxString::FromUTF8(damage));
                m_damaged = true;
            }
        }
        if (input.utf8Tsv ? !TakeUtf8Lines(*input.utf8Tsv) : !TakeRecords(input))
            return false;
        const bool failed = input.utf8Tsv ? input.utf8Tsv->Failed() : input.reader->Failed();
        if (failed) {
            Message(wxString::Format(_("cannot read %s: %s"), m_input,
                                     wxSysErrorMsgStr(wxSysErrorCode())));
            return false;
        }
        if (input.reader)
            m_leftOut += input.reader->Unread();
        // Text with NUL bytes is no list: UTF-16 without its mark, mostly.
        const size_t nulLine = input.utf8Tsv ? input.utf8Tsv->NulLine() : input.reader->NulLine();
        if (nulLine > 0) {
            Message(wxString::Format(_("%s holds NUL bytes at line %zu, which no text list "
                                       "holds: if it is UTF-16 without a byte-order mark, "
                                       "save it as UTF-8 and give that file"),
                                     m_input, nulLine));
            return false;
        }
        const char32_t separator = input.utf8Tsv ? '\t' : input.reader->Separator();
        if (separator != 0 && m_withoutTranslation * 2 > m_lines)
            Message(wxString::Format(_("most lines of %s have no translation: the separator "
                                       "looked for between the term and the translation is "
                                       "%s; give the one the list uses with --separator "
                                       "CHAR"),
                                     m_input, SeparatorName(separator)));
        return true;
    }

    // Writes the rest of the output and commits it; false, told, when it
    // cannot be written, or when it holds no pair and would replace a
    // dictionary already there.
    bool FinishOutput(bool replacing)
    {
        if (!Flush())
            return false;
        if (m_pairs == 0 && replacing) {
            Message(
                wxString::Format(_("no pair was found: %s is left as it was"), m_options.output));
            return false;
        }
        wxString error;
        if (!m_file.Commit(error)) {
            CannotWrite(error);
            return false;
        }
        return true;
    }

    // Tells what was written; returns the status, which says whether every
    // line went in as it was.
    int Summarize(const std::vector<Input>& inputs)
    {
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
        summary += ReadAs(inputs);
        if (m_pairs == 0)
            Message(_("no pair was written: the card would show the comment line"));
        // The card takes text without a mark that is valid UTF-8 for UTF-8.
        const bool misread = m_options.outputEncoding == TextEncoding::Windows1251
                             && m_written.Finish().encoding == TextEncoding::Utf8;
        if (misread)
            Message(wxString::Format(_("the card will read %s as UTF-8, which its bytes happen "
                                       "to be: write it in UTF-8, the default"),
                                     m_options.output));
        Message(summary);
        return m_leftOut > 0 || m_pairs == 0 || misread || m_damaged ? IMPORT_PROBLEMS : IMPORT_OK;
    }

    // The summary's clauses that name the encoding each input of text was
    // read in.
    wxString ReadAs(const std::vector<Input>& inputs) const
    {
        wxString encodings;
        for (size_t i = 0; i < inputs.size(); ++i) {
            if (!inputs[i].dictd) {
                // TRANSLATORS: an input and the encoding it was read in.
                const wxString readAs = _("%s read as %s");
                encodings += "; "
                             + wxString::Format(readAs, m_options.inputs[i],
                                                inputs[i].ascii ? "ASCII"
                                                                : EncodingName(inputs[i].encoding));
            }
        }
        return encodings;
    }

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
            && m_options.outputEncoding == TextEncoding::Utf8 && separator == '\t')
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
        const bool lossy = m_options.lossy && m_options.outputEncoding == TextEncoding::Windows1251;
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
        if (m_options.outputEncoding == TextEncoding::Windows1251)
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

} // namespace

int Convert(const Options& options, std::ostream& err)
{
    return Converter(options, err).Run();
}
