// --check: the dictionary opened as the card opens it, its lines counted
// from its bytes, and what may make the card refuse or misread it.

#include "import/import_check.h"

#include "core/catalog.h"
#include "core/dictionary_file.h"
#include "core/line_ends.h"
#include "core/text.h"
#include "import/import.h"
#include "import/import_input.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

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
    if (mark.encoding == TextEncoding::Utf8) {
        for (size_t count; (count = bytes.Available(4)) > 0;) {
            char32_t c;
            bytes.Skip(DecodeUtf8OrInvalidByte(bytes.Bytes(), count, c));
            if (c >= INVALID_BYTE)
                return wxString::Format(_("line %zu holds byte %s, which is not valid UTF-8, "
                                          "as the file's byte-order mark says it is"),
                                        lines.Line(),
                                        Hex(static_cast<unsigned>(c - INVALID_BYTE), 2));
            lines.Add(c);
        }
        return "";
    }
    const bool little = mark.encoding == TextEncoding::Utf16Le;
    const char* const encoding = EncodingName(mark.encoding);
    for (size_t count; (count = bytes.Available(4)) > 0;) {
        const unsigned char* p = bytes.Bytes();
        if (count == 1)
            return wxString::Format(_("line %zu ends the file in half a character: %s text "
                                      "has an even number of bytes"),
                                    lines.Line(), encoding);
        char32_t c;
        const size_t length = DecodeUtf16(p, count, little, c);
        if (IsSurrogate(c))
            return wxString::Format(_("line %zu holds %s, half of a surrogate pair without "
                                      "the other half, which is not valid %s"),
                                    lines.Line(), Hex(static_cast<unsigned>(c), 4), encoding);
        bytes.Skip(length);
        lines.Add(c);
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
wxString EncodingLine(TextEncoding encoding, const EncodingFinding& mark)
{
    const char* const name = EncodingName(encoding);
    if (encoding != TextEncoding::Utf8)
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
                utf8 ? static_cast<size_t>(std::count_if(
                    text + start, text + end,
                    [](char c) { return !IsUtf8Continuation(static_cast<unsigned char>(c)); }))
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

} // namespace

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
    const TextEncoding encoding = dictionary.GetEncoding();
    if (dictionary.GetLineCount() == 0) {
        tell(wxString::Format(_("%s: the card will find it empty"), path));
        tell(EncodingLine(encoding, mark));
        return IMPORT_PROBLEMS;
    }

    size_t size = 0;
    const char* const text = dictionary.GetText(size);
    const LineCounts counts = CountLines(text, size, encoding != TextEncoding::Windows1251);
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
    const size_t unlikelyLine =
        encoding == TextEncoding::Utf8 && mark.markSize == 0 ? UnlikelyLine(path, unlikely) : 0;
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
