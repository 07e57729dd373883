// Text inputs read a piece at a time in their encodings, and the readers
// of tab-separated text, CSV and Anki's export.

#include "import/import_input.h"

#include "core/catalog.h"
#include "core/encoding.h"

#include <wx/filename.h>
#include <wx/log.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// ByteStream's buffer holds this many bytes and TextInput's m_chars as many characters. Decode()
// writes at most one character for a byte, so a whole buffer fits in m_chars without a check on
// each write.
const size_t BUFFER_SIZE = 64 * 1024;

} // namespace

// A folder is looked for first because on Linux fopen() opens one for reading without complaint,
// and the error would come up later, at the first read.
bool OpenInputFile(wxFFile& file, const wxString& path, wxString& error)
{
    if (wxFileName::DirExists(path)) {
        error = _("it is a folder");
        return false;
    }
    if (!file.Open(path, "rb")) {
        error = wxSysErrorMsgStr(wxSysErrorCode());
        return false;
    }
    return true;
}

// The counters and flags are reset before the file is opened, so a stream that has read one file
// starts the next with nothing left over.
bool ByteStream::Open(const wxString& path, wxString& error)
{
    m_buffer.resize(BUFFER_SIZE);
    m_begin = m_end = 0;
    m_ended = m_failed = false;
    return OpenInputFile(m_file, path, error);
}

// Makes `count` bytes lie in one piece from Bytes() on, if the file still has them, and returns
// how many do: more than `count` when the buffer held more, fewer only at the end of the file or
// after a read error. `count` must not exceed the buffer's size: a full buffer leaves no room, the
// read returns 0 and passes for the end.
size_t ByteStream::Available(size_t count)
{
    if (m_end - m_begin >= count || m_ended)
        return m_end - m_begin;
    // The unread bytes move to the front to make room, so a pointer taken from Bytes() before this
    // call no longer holds. With 6 bytes left at 65530 and 16 wanted, the 6 go to the start and up
    // to 65530 more are read behind them.
    std::memmove(m_buffer.data(), m_buffer.data() + m_begin, m_end - m_begin);
    m_end -= m_begin;
    m_begin = 0;
    while (m_end < count && !m_ended) {
        const size_t read = m_file.Read(m_buffer.data() + m_end, m_buffer.size() - m_end);
        m_end += read;
        // A short read is not the end, and the loop asks again; a read of nothing is, and Error()
        // then tells a failure from a plain end of file.
        if (read == 0) {
            m_ended = true;
            m_failed = m_file.Error();
        }
    }
    return m_end - m_begin;
}

namespace {

// The encoding of text without a byte-order mark, decided once for the
// whole file as the card decides it (core/encoding.h), looked through a
// buffer at a time, and whether the text is all ASCII, which either reads
// alike; Auto when the file cannot be read.
TextEncoding GuessEncoding(const wxString& path, bool& ascii, wxString& error)
{
    // A stream of its own, so that the caller's, which has already looked at the first bytes,
    // keeps its place.
    ByteStream bytes;
    if (!bytes.Open(path, error))
        return TextEncoding::Auto;
    EncodingScan scan;
    ascii = true;
    // Whole buffers are asked for, so each piece but the last is a full one. An empty file skips
    // the loop and counts as ASCII.
    for (size_t count; (count = bytes.Available(BUFFER_SIZE)) > 0; bytes.Skip(count)) {
        const unsigned char* const p = bytes.Bytes();
        scan.Add(p, count);
        ascii = ascii && std::all_of(p, p + count, [](unsigned char b) { return b < 0x80; });
    }
    // Available() returns 0 at the end and on an error alike, so the two are told apart after the
    // loop, before a finding is made from half a file.
    if (bytes.Failed()) {
        error = wxSysErrorMsgStr(wxSysErrorCode());
        return TextEncoding::Auto;
    }
    return scan.Finish().encoding;
}

// The length is given rather than measured because a magic may hold a NUL, as SQLite's does; the
// size is compared first, so a file shorter than the magic is not read past its end.
bool StartsWith(const unsigned char* head, size_t size, const char* magic, size_t length)
{
    return size >= length && std::memcmp(head, magic, length) == 0;
}

} // namespace

// Returns the sentence to show the user, or an empty string when no known signature matches. The
// bytes alone decide whether a file is refused; its extension only picks the advice, so a text
// file named .xlsx passes and a renamed zip does not.
std::string NotAWordList(const wxString& name, const unsigned char* head, size_t size)
{
    // Extensions are compared in lower case, so LIST.XLSX gets the same advice as list.xlsx.
    const wxString lower = name.Lower();
    const auto named = [&](std::initializer_list<const char*> extensions) {
        return std::any_of(extensions.begin(), extensions.end(),
                           [&](const char* extension) { return lower.EndsWith(extension); });
    };
    const auto is = [&](const char* magic, size_t length) {
        return StartsWith(head, size, magic, length);
    };
    // Each message is one sentence that names the file.
    const auto refusal = [&](const wxString& message) {
        return wxString::Format(message, name).utf8_string();
    };
    // The second signature is that of an archive with no entries, which starts with its end
    // record.
    if (is("PK\x03\x04", 4) || is("PK\x05\x06", 4)) {
        if (named({".apkg", ".colpkg"}))
            return refusal(_("%s looks like an Anki package (a zip archive), not a word list: in "
                             "Anki, export \"Notes in Plain Text\" and give that file"));
        if (named({".xlsx", ".xlsm", ".ods"}))
            return refusal(_("%s looks like a spreadsheet (a zip archive), not a word list: save "
                             "the sheet as CSV and give that file"));
        return refusal(_("%s looks like a zip archive, not a word list: unpack it and give the "
                         "word list inside"));
    }
    if (is("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)) {
        if (named({".xls"}))
            return refusal(_("%s looks like an Excel spreadsheet, not a word list: save the sheet "
                             "as CSV and give that file"));
        return refusal(_("%s looks like a Microsoft Office document, not a word list: save it as "
                         "plain text or CSV and give that file"));
    }
    // The NUL is the sixteenth byte of the signature, the longest one here; TextInput::Open() asks
    // for 16 bytes so that it can match.
    if (is("SQLite format 3\0", 16)) {
        if (named({".anki2", ".anki21"}))
            return refusal(_("%s looks like Anki's collection (an SQLite database), not a word "
                             "list: in Anki, export \"Notes in Plain Text\" and give that file"));
        return refusal(_("%s looks like an SQLite database, not a word list: export the words from "
                         "it as text or CSV and give that file"));
    }
    // "MZ" alone may begin a word: a program's header has a NUL soon after.
    if (is("\x7F"
           "ELF",
           4)
        || (is("MZ", 2) && std::find(head, head + size, 0) != head + size))
        return refusal(
            _("%s looks like a program, not a word list: give the file that holds the words"));
    if (is("%PDF-", 5))
        return refusal(_("%s looks like a PDF document, not a word list: copy the list into a text "
                         "file and give that file"));
    if (is("\x1F\x8B", 2))
        return refusal(_("%s looks like compressed data (gzip), not a word list: decompress it "
                         "first (gunzip) and give the file inside"));
    return "";
}

// The encoding is settled in this order: a byte-order mark wins even over the encoding asked for;
// then a file of a known binary kind is turned down; then the caller's choice counts, or for Auto
// a scan of the whole file. True is also returned for a binary file: m_notText then holds the
// reason, and the line methods give nothing.
bool TextInput::Open(const wxString& path, TextEncoding encoding, wxString& error)
{
    if (!m_bytes.Open(path, error))
        return false;
    const size_t count = m_bytes.Available(16);
    EncodingFinding mark;
    if (FindByteOrderMark(m_bytes.Bytes(), count, mark)) {
        m_encoding = mark.encoding;
        // The mark is passed over so that it does not become the first character of the first
        // line.
        m_bytes.Skip(mark.markSize);
    } else if (m_notText = NotAWordList(path, m_bytes.Bytes(), count); !m_notText.empty()) {
        // m_encoding and m_chars are not set up on this path; NextLine() and NextLineBytes() test
        // m_notText before they would use them.
        return true;
    } else if (encoding == TextEncoding::Auto) {
        m_encoding = GuessEncoding(path, m_ascii, error);
        if (m_encoding == TextEncoding::Auto)
            return false;
        // Only the scan has seen every byte. A mark, or an encoding the caller names, says nothing
        // of whether the rest of the file is valid, so neither sets this.
        m_knownValid = m_encoding == TextEncoding::Utf8;
    } else {
        m_encoding = encoding;
    }
    // One lookup a byte in Decode() then does for all 256 values. A byte that stands for no
    // character becomes INVALID_BYTE plus the byte, from which its value can still be told.
    if (m_encoding == TextEncoding::Windows1251) {
        m_cp1251.resize(256);
        for (int byte = 0; byte < 256; ++byte) {
            const unsigned char b = static_cast<unsigned char>(byte);
            m_cp1251[b] = IsCp1251Byte(b) && b != REFUSED_ON_LINUX ? Cp1251Char(b)
                                                                   : INVALID_BYTE + b;
        }
    }
    m_chars.resize(BUFFER_SIZE);
    return true;
}

// Four bytes are asked for because a surrogate pair takes that many; fewer come only near the end.
// A single byte left over at the end of the file is half a unit and is reported as INVALID_BYTE
// plus its value, so it is not lost in silence.
bool TextInput::NextUtf16Char(char32_t& c)
{
    const size_t count = m_bytes.Available(4);
    if (count == 0)
        return false;
    const unsigned char* p = m_bytes.Bytes();
    if (count == 1) {
        c = INVALID_BYTE + p[0];
        m_bytes.Skip(1);
        return true;
    }
    const size_t length = DecodeUtf16(p, count, m_encoding == TextEncoding::Utf16Le, c);
    // A lone surrogate is no character: its first byte is reported.
    if (IsSurrogate(c))
        c = INVALID_BYTE + p[0];
    m_bytes.Skip(length);
    return true;
}

// Appends to `line`, which NextLine() has emptied, up to a line end that is consumed but not
// stored. False means that no character was left, which tells the end of the input from an empty
// line. A NUL character gets no special treatment here, unlike in Decode().
bool TextInput::NextUtf16Line(std::u32string& line)
{
    char32_t c;
    bool any = false;
    while (NextUtf16Char(c)) {
        any = true;
        if (c == '\n')
            break;
        if (c == '\r') {
            // A CR LF is one line end.
            const size_t count = m_bytes.Available(2);
            const unsigned char* p = m_bytes.Bytes();
            // The two bytes are compared in place rather than decoded: an LF is 0A 00 in
            // little-endian order and 00 0A in big-endian.
            const bool little = m_encoding == TextEncoding::Utf16Le;
            if (count >= 2 && p[little ? 0 : 1] == '\n' && p[little ? 1 : 0] == 0)
                m_bytes.Skip(2);
            break;
        }
        line += c;
    }
    return any;
}

// Appends the characters of `bytes` to `line` up to a line end, a NUL or the last whole character
// at hand. `used` counts the bytes decoded; the line end or NUL itself is not among them, so the
// caller finds it next. `last` says that no more bytes will come, so that a sequence cut off at
// the end is decoded as it stands instead of waited for.
TextInput::Stop TextInput::Decode(const unsigned char* bytes, size_t count, bool last, size_t& used,
                                  std::u32string& line)
{
    char32_t* out = m_chars.data();
    size_t i = 0;
    Stop stop = Stop::Bytes;
    // A line end or a NUL is a byte of its own in both encodings; the one
    // test for bytes up to CR passes over all others.
    if (m_encoding == TextEncoding::Windows1251) {
        for (; i < count; ++i) {
            const unsigned char b = bytes[i];
            if (b <= '\r' && (b == '\n' || b == '\r' || b == 0)) {
                stop = b == 0 ? Stop::Nul : Stop::LineEnd;
                break;
            }
            *out++ = m_cp1251[b];
        }
    } else {
        while (i < count) {
            // Eight bytes of ASCII at once while none of them is an LF, a CR
            // or a NUL.
            while (count - i >= 8) {
                uint64_t word;
                // memcpy reads the word from any address; a cast pointer would need an aligned
                // one.
                std::memcpy(&word, bytes + i, 8);
                const uint64_t ones = 0x0101010101010101, high = 0x8080808080808080;
                // Gives nonzero exactly when a byte of `w` is zero. The XOR with a word of eight
                // LFs or CRs turns such a byte into zero: 0x0A ^ 0x0A = 0, minus 1 borrows and
                // sets the high bit, and ~0 keeps it. For an ASCII byte such as 0x41, 0x40 & ~0x41
                // & 0x80 is 0. A wrong bit can come only from the borrow of a true zero below it,
                // so the test as a whole holds.
                const auto zeroIn = [&](uint64_t w) { return (w - ones) & ~w & high; };
                if ((word & high) != 0
                    || (zeroIn(word) | zeroIn(word ^ ('\n' * ones)) | zeroIn(word ^ ('\r' * ones)))
                           != 0)
                    break;
                for (int k = 0; k < 8; ++k)
                    out[k] = bytes[i + k];
                out += 8;
                i += 8;
            }
            if (i == count)
                break;
            const unsigned char b = bytes[i];
            if (b < 0x80) {
                if (b <= '\r' && (b == '\n' || b == '\r' || b == 0)) {
                    // `i` stays on the line end or NUL, which NextLine() looks at to choose what
                    // to skip.
                    stop = b == 0 ? Stop::Nul : Stop::LineEnd;
                    break;
                }
                *out++ = b;
                ++i;
                continue;
            }
            // A sequence the bytes at hand may cut off waits for the rest.
            if (!last && count - i < 4)
                break;
            // Two bytes, as Cyrillic, Greek and Latin letters take, at once:
            // DecodeUtf8's commonest case without the checks the others need.
            if (b >= 0xC2 && b <= 0xDF && i + 1 < count && IsUtf8Continuation(bytes[i + 1])) {
                *out++ = char32_t(b & 0x1F) << 6 | (bytes[i + 1] & 0x3F);
                // For D0 96 the line above gives 0x10 << 6 | 0x16 = 0x416. Lead bytes start at C2
                // because C0 and C1 could only spell ASCII in two bytes.
                i += 2;
                continue;
            }
            // Three and four byte sequences come here, and so do broken ones and one that the end
            // of the file cuts off.
            i += DecodeUtf8OrInvalidByte(bytes + i, count - i, *out++);
        }
    }
    line.append(m_chars.data(), static_cast<size_t>(out - m_chars.data()));
    used = i;
    return stop;
}

// False at the end of the input, at a NUL, or for a file that Open() found not to be text; the
// caller tells these apart by Failed(), NulLine() and the stored reason. Once a NUL is met every
// later call returns false too. A last line without a line end still counts, and a line end at the
// very end of the file adds no empty line.
bool TextInput::NextLine(std::u32string& line)
{
    line.clear();
    if (m_nulLine != 0 || !m_notText.empty())
        return false;
    bool any = false;
    if (m_encoding == TextEncoding::Utf16Le || m_encoding == TextEncoding::Utf16Be) {
        any = NextUtf16Line(line);
    } else {
        // A line is decoded straight from the buffer; only one that the
        // buffer's end cuts off takes more than one step.
        size_t wanted = 1;
        // Decode() may leave up to three bytes of a character that the buffer cuts off. With 2
        // left, 3 are wanted next, which forces a read; asking for no more than the 2 would return
        // the same bytes again without end. At the end of the file those 2 come back with Ended()
        // true and are decoded as they are.
        for (size_t count; (count = m_bytes.Available(wanted)) > 0;) {
            any = true;
            size_t used = 0;
            const Stop stop = Decode(m_bytes.Bytes(), count, m_bytes.Ended(), used, line);
            m_bytes.Skip(used);
            if (stop == Stop::Nul) {
                // Lines count from 1, so 0 can stand for no NUL. What was decoded of this line is
                // dropped.
                m_nulLine = m_lineNumber + 1;
                line.clear();
                return false;
            }
            if (stop == Stop::LineEnd) {
                // A CR LF is one line end.
                const bool cr = m_bytes.Bytes()[0] == '\r';
                m_bytes.Skip(cr && m_bytes.Available(2) >= 2 && m_bytes.Bytes()[1] == '\n' ? 2 : 1);
                break;
            }
            // The bytes left, a character's first, and at least one more.
            wanted = count - used + 1;
        }
    }
    if (any)
        ++m_lineNumber;
    return any;
}

namespace {

// The first LF, CR or NUL of `count` bytes; `count` when there is none.
// Eight bytes are looked at in one step.
size_t FindLineEnd(const unsigned char* bytes, size_t count)
{
    const uint64_t ones = 0x0101010101010101, high = 0x8080808080808080;
    // The lowest set bit marks the first zero byte of `w` (bits above it may
    // be set wrongly, which the lowest is not); x86 is little-endian, so
    // that the first byte in memory is the lowest.
    const auto zeroIn = [&](uint64_t w) { return (w - ones) & ~w & high; };
    size_t i = 0;
    // `count - i` cannot wrap, as `i` does not pass `count`; `i + 8 <= count` would be the riskier
    // form.
    for (; count - i >= 8; i += 8) {
        uint64_t word;
        std::memcpy(&word, bytes + i, 8);
        const uint64_t found = zeroIn(word) | zeroIn(word ^ ('\n' * ones))
                               | zeroIn(word ^ ('\r' * ones));
        // With the first line end at byte 2 the lowest set bit is 23, and 23 >> 3 = 2. Joining the
        // three results keeps this right, since the lowest bit of each is a true one and the
        // lowest of them all belongs to the nearest byte.
        if (found != 0)
            return i + static_cast<size_t>(__builtin_ctzll(found) >> 3);
    }
    // The last bytes, at most seven, are too few for a word.
    while (i < count && bytes[i] != '\n' && bytes[i] != '\r' && bytes[i] != 0)
        ++i;
    return i;
}

} // namespace

// Splits lines, counts them and stops at a NUL as NextLine() does, but hands over the bytes
// undecoded. It does not look at m_encoding, so it suits UTF-8 and Windows-1251 alone: in UTF-16
// the zero byte of any ASCII letter would pass for a NUL.
bool TextInput::NextLineBytes(std::string& line)
{
    line.clear();
    if (m_nulLine != 0 || !m_notText.empty())
        return false;
    bool any = false;
    for (size_t count; (count = m_bytes.Available(1)) > 0;) {
        any = true;
        const unsigned char* const bytes = m_bytes.Bytes();
        const size_t end = FindLineEnd(bytes, count);
        line.append(reinterpret_cast<const char*>(bytes), end);
        m_bytes.Skip(end);
        // The line goes on past the buffer. All its bytes are copied and skipped by now, so the
        // next Available(1) reads on, and the pieces join in `line`.
        if (end == count)
            continue;
        if (bytes[end] == 0) {
            m_nulLine = m_lineNumber + 1;
            line.clear();
            return false;
        }
        // A CR LF is one line end.
        const bool cr = bytes[end] == '\r';
        m_bytes.Skip(cr && m_bytes.Available(2) >= 2 && m_bytes.Bytes()[1] == '\n' ? 2 : 1);
        break;
    }
    if (any)
        ++m_lineNumber;
    return any;
}

// Stops at the first byte that DecodeUtf8() refuses, which it tells by a length of 0. Empty text
// is valid.
bool IsValidUtf8(const char* bytes, size_t size)
{
    const unsigned char* const p = reinterpret_cast<const unsigned char*>(bytes);
    for (size_t i = 0; i < size;) {
        if (p[i] < 0x80) {
            ++i;
            continue;
        }
        // Two bytes, as Cyrillic, Greek and Latin letters take, at once.
        if (p[i] >= 0xC2 && p[i] <= 0xDF && i + 1 < size && IsUtf8Continuation(p[i + 1])) {
            i += 2;
            continue;
        }
        char32_t c;
        const size_t length = DecodeUtf8(p + i, size - i, c);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

// Replaces `text` and cannot fail: broken bytes go through the same function as in
// TextInput::Decode(), so a line taken as bytes and converted here has the characters NextLine()
// would have given.
void Utf8ToChars(const std::string& bytes, std::u32string& text)
{
    text.clear();
    const unsigned char* const p = reinterpret_cast<const unsigned char*>(bytes.data());
    for (size_t i = 0; i < bytes.size();) {
        char32_t c;
        i += DecodeUtf8OrInvalidByte(p + i, bytes.size() - i, c);
        text += c;
    }
}

namespace {

// Field `index` of the record, emptied; the record's strings are used again
// from one record to the next, so that a long input is read without a new
// allocation a line.
std::u32string& NewField(ImportRecord& record, size_t index)
{
    // Growing the record may move its strings, so a reference from an earlier call must not be
    // used after this one.
    if (index >= record.fields.size())
        record.fields.resize(index + 1);
    record.fields[index].clear();
    return record.fields[index];
}

} // namespace

// There is always one field more than there are separators: "a,,b" split at commas gives "a", ""
// and "b", "a," gives "a" and "", and an empty line gives one empty field.
void SplitFields(const std::u32string& line, char32_t separator, ImportRecord& record)
{
    size_t count = 0;
    const char32_t* const chars = line.data();
    const size_t size = line.size();
    for (size_t start = 0;; ++count) {
        size_t end = start;
        while (end < size && chars[end] != separator)
            ++end;
        NewField(record, count).assign(chars + start, end - start);
        if (end == size)
            break;
        start = end + 1;
    }
    // `count` is the index of the last field here. The cut removes fields left from a longer
    // record before this one, as the caller passes the same record again.
    record.fields.resize(count + 1);
}

namespace {

// One line is one record, split at every separator. Quotes have no meaning here, so a field can
// hold neither the separator nor a line break.
class TsvReader : public RecordReader
{
public:
    TsvReader(std::unique_ptr<TextInput> text, char32_t separator)
        : m_text(std::move(text)), m_separator(separator)
    {
    }

    bool Next(ImportRecord& record) override
    {
        if (!m_text->NextLine(m_line))
            return false;
        record.line = m_text->LineNumber();
        // The record is used again, so a problem noted on an earlier one has to be cleared.
        record.problem.clear();
        SplitFields(m_line, m_separator, record);
        return true;
    }

    bool Failed() const override { return m_text->Failed(); }
    size_t NulLine() const override { return m_text->NulLine(); }
    char32_t Separator() const override { return m_separator; }

private:
    std::unique_ptr<TextInput> m_text;
    char32_t m_separator;
    std::u32string m_line;
};

// Reads records that may span several lines, as a quoted field can hold separators and line
// breaks. A separator of 0 asks for a guess from the first line, kept for the rest. AnkiReader
// builds on this class: it reads header lines through Text(), sets the separator they name and
// puts back the first line that is not a header.
class CsvReader : public RecordReader
{
public:
    CsvReader(std::unique_ptr<TextInput> text, char32_t separator)
        : m_text(std::move(text)), m_separator(separator)
    {
    }

    bool Next(ImportRecord& record) override
    {
        if (!ReadLine())
            return false;
        if (m_separator == 0)
            m_separator = GuessSeparator(m_line);
        // Noted before any further line is read, so a record over several lines carries the number
        // of its first.
        record.line = m_text->LineNumber();
        record.problem.clear();
        size_t count = 0;
        NewField(record, count);
        bool quoted = false;
        // A quote opens a quoted field only as its first character: 5" disk keeps its quote. Text
        // after a closing quote is appended as it is, so "ab"c reads as abc.
        bool fieldStart = true;
        for (;;) {
            for (size_t i = 0; i < m_line.size(); ++i) {
                const char32_t c = m_line[i];
                // Looked up anew for each character because NewField() may have moved the strings.
                std::u32string& field = record.fields[count];
                if (quoted) {
                    // Inside quotes a doubled quote stands for one: "a""b" reads as a"b, where ++i
                    // steps over the second of the pair. A single one ends the quoted part.
                    if (c != '"')
                        field += c;
                    else if (i + 1 < m_line.size() && m_line[i + 1] == '"')
                        field += m_line[++i];
                    else
                        quoted = false;
                } else if (c == m_separator) {
                    NewField(record, ++count);
                    fieldStart = true;
                    // Skips the reset of `fieldStart` below, which would keep a quote right after
                    // the separator from opening a field.
                    continue;
                } else if (c == '"' && fieldStart) {
                    quoted = true;
                } else {
                    field += c;
                }
                fieldStart = false;
            }
            // ReadLine() replaces m_line, and the outer loop goes on with the same field and
            // `quoted` still set.
            if (quoted && ReadLine()) {
                // A line break inside quotes belongs to the field.
                record.fields[count] += '\n';
                continue;
            }
            // The input ended inside the quotes. The record is still returned with all that was
            // read, which may be the rest of the file, and the problem tells the caller.
            if (quoted)
                record.problem = _("a quoted field is not closed").utf8_string();
            record.fields.resize(count + 1);
            return true;
        }
    }

    bool Failed() const override { return m_text->Failed(); }
    size_t NulLine() const override { return m_text->NulLine(); }
    char32_t Separator() const override { return m_separator; }

    // Lets the next Next begin with `line`, already read.
    void PutBack(const std::u32string& line)
    {
        m_line = line;
        m_putBack = true;
    }

    TextInput& Text() { return *m_text; }
    void SetSeparator(char32_t separator) { m_separator = separator; }

private:
    bool ReadLine()
    {
        if (m_putBack) {
            m_putBack = false;
            return true;
        }
        return m_text->NextLine(m_line);
    }

    // Separators inside quotes are not counted: "a,b";c has one semicolon and no comma. A doubled
    // quote flips `quoted` twice and so changes nothing. A tie, or a line with neither, gives a
    // comma.
    static char32_t GuessSeparator(const std::u32string& line)
    {
        size_t commas = 0, semicolons = 0;
        bool quoted = false;
        for (char32_t c : line) {
            if (c == '"')
                quoted = !quoted;
            else if (!quoted && c == ',')
                ++commas;
            else if (!quoted && c == ';')
                ++semicolons;
        }
        return semicolons > commas ? ';' : ',';
    }

    std::unique_ptr<TextInput> m_text;
    char32_t m_separator;
    std::u32string m_line;
    bool m_putBack = false;
};

std::u32string LowerAscii(std::u32string text)
{
    for (char32_t& c : text) {
        if (c >= 'A' && c <= 'Z')
            c += 'a' - 'A';
    }
    return text;
}

// One header line of Anki's export, "#key:value", split; false for a line
// that is none.
bool AnkiHeader(const std::u32string& line, std::u32string& key, std::u32string& value)
{
    const size_t colon = line.find(':');
    if (line.empty() || line[0] != '#' || colon == std::u32string::npos)
        return false;
    // "#tags column:3" gives the key "tags column" and the value "3". Both may have been written
    // to even when the result is false.
    key = LowerAscii(line.substr(1, colon - 1));
    value = line.substr(colon + 1);
    // Only names of letters and spaces: a note "#1: one" is no header.
    return !key.empty() && std::all_of(key.begin(), key.end(), [](char32_t c) {
        return (c >= 'a' && c <= 'z') || c == ' ';
    });
}

// Anki names its separators, or gives the character itself.
char32_t AnkiSeparator(const std::u32string& value)
{
    const std::u32string name = LowerAscii(value);
    if (name == U"tab")
        return '\t';
    if (name == U"comma")
        return ',';
    if (name == U"semicolon")
        return ';';
    if (name == U"space")
        return ' ';
    if (name == U"pipe")
        return '|';
    if (name == U"colon")
        return ':';
    // A single character is taken from `value` itself, not from the lowered name, so a letter
    // keeps its case. An unknown name falls back to a tab.
    return value.size() == 1 ? value[0] : '\t';
}

// Passes on the records of a CsvReader without the columns the header names as Anki's own, and
// with HTML turned to text. The header is read at the first Next(), so until then Separator()
// gives the constructor's choice; a separator line in the header overrides it. A 0 becomes a tab
// here, so the CsvReader does not guess.
class AnkiReader : public RecordReader
{
public:
    AnkiReader(std::unique_ptr<TextInput> text, char32_t separator)
        : m_notes(std::move(text), separator == 0 ? '\t' : separator)
    {
    }

    bool Next(ImportRecord& record) override
    {
        if (!m_headerRead)
            ReadHeader();
        if (!m_notes.Next(record))
            return false;
        // The highest column first, so that the lower ones keep their places.
        for (auto it = m_dropped.rbegin(); it != m_dropped.rend(); ++it) {
            // Columns count from 1, indexes from 0. A record too short to have the column is left
            // as it is.
            if (*it <= record.fields.size())
                record.fields.erase(record.fields.begin() + static_cast<long>(*it - 1));
        }
        if (m_html) {
            for (std::u32string& field : record.fields)
                field = HtmlToText(field);
        }
        return true;
    }

    bool Failed() const override { return m_notes.Failed(); }
    size_t NulLine() const override { return m_notes.NulLine(); }
    char32_t Separator() const override { return m_notes.Separator(); }

private:
    // Takes lines while they look like headers, and ignores those with an unknown key. The first
    // other line belongs to the notes and is put back; if the input ends first, there is nothing
    // to put back and Next() returns false.
    void ReadHeader()
    {
        m_headerRead = true;
        std::u32string line, key, value;
        while (m_notes.Text().NextLine(line)) {
            if (!AnkiHeader(line, key, value)) {
                m_notes.PutBack(line);
                break;
            }
            // The last 7 characters are compared with " column", so "tags column" and "deck
            // column" both drop the column they number, while "columns" does not match.
            if (key == U"separator")
                m_notes.SetSeparator(AnkiSeparator(value));
            else if (key == U"html")
                m_html = LowerAscii(value) == U"true";
            else if (key.size() > 7 && key.compare(key.size() - 7, 7, U" column") == 0)
                DropColumn(value);
        }
        // Next() walks the list backwards and needs it sorted. A column named twice must be there
        // once, or the second erase would take the field that moved into its place.
        std::sort(m_dropped.begin(), m_dropped.end());
        m_dropped.erase(std::unique(m_dropped.begin(), m_dropped.end()), m_dropped.end());
    }

    // A value with anything but digits is ignored whole, and so is an empty one or 0. The limit is
    // tested before a digit is added, so `column` cannot pass 1000 * 10 + 9 and cannot overflow.
    void DropColumn(const std::u32string& value)
    {
        size_t column = 0;
        for (char32_t c : value) {
            if (c < '0' || c > '9' || column > 1000)
                return;
            column = column * 10 + (c - '0');
        }
        if (column > 0)
            m_dropped.push_back(column);
    }

    CsvReader m_notes;
    bool m_headerRead = false;
    // Fields are taken as HTML unless a header line says otherwise.
    bool m_html = true;
    std::vector<size_t> m_dropped;
};

struct Entity
{
    // Without the "&" and the ";". It is compared as it stands, case included.
    const char32_t* name;
    char32_t c;
};

// The named entities an editor writes for text; others stay as they are.
const Entity ENTITIES[] = {
    {U"amp", '&'},      {U"lt", '<'},       {U"gt", '>'},        {U"quot", '"'},
    {U"apos", '\''},    {U"nbsp", ' '},     {U"ndash", 0x2013},  {U"mdash", 0x2014},
    {U"laquo", 0xAB},   {U"raquo", 0xBB},   {U"hellip", 0x2026}, {U"copy", 0xA9},
    {U"reg", 0xAE},     {U"deg", 0xB0},     {U"shy", 0xAD},      {U"bull", 0x2022},
    {U"lsquo", 0x2018}, {U"rsquo", 0x2019}, {U"ldquo", 0x201C},  {U"rdquo", 0x201D},
    {U"bdquo", 0x201E}, {U"euro", 0x20AC},  {U"middot", 0xB7},   {U"sect", 0xA7},
    {U"plusmn", 0xB1},  {U"times", 0xD7},   {U"para", 0xB6},     {U"trade", 0x2122},
};

// The character of the entity whose name (after "&", up to ";") is `name`;
// 0 when there is none.
char32_t EntityChar(const std::u32string& name)
{
    // Both "#8211" and "#x2013" give U+2013. A name with no digits, as "#x", leaves the value at
    // 0, which the caller takes as no entity.
    if (name.size() > 1 && name[0] == '#') {
        const bool hex = name[1] == 'x' || name[1] == 'X';
        char32_t value = 0;
        for (size_t i = hex ? 2 : 1; i < name.size(); ++i) {
            const char32_t c = name[i];
            char32_t digit;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (hex && (c | 0x20) >= 'a' && (c | 0x20) <= 'f')
                digit = (c | 0x20) - 'a' + 10;
            else
                return 0;
            value = value * (hex ? 16 : 10) + digit;
            // Tested after every digit, so the value stays far below what 32 bits hold, however
            // many digits follow.
            if (value > 0x10FFFF)
                return 0;
        }
        return IsSurrogate(value) ? 0 : value;
    }
    for (const Entity& entity : ENTITIES) {
        if (name == entity.name)
            return entity.c;
    }
    return 0;
}

// Tags that begin or end a line of their own, which in one field is a space.
bool BreaksLine(const std::u32string& name)
{
    static const char32_t* const NAMES[] = {U"br", U"div", U"p",  U"li", U"tr", U"td",   U"hr",
                                            U"h1", U"h2",  U"h3", U"ul", U"ol", U"table"};
    return std::any_of(std::begin(NAMES), std::end(NAMES),
                       [&](const char32_t* n) { return name == n; });
}

bool IsAsciiLetter(char32_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsHtmlSpace(char32_t c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == 0xA0;
}

// Appends `c` to `text`, a run of white space as one space.
void AppendCollapsed(std::u32string& text, char32_t c)
{
    // Looks only at the last character of `text`, so white space runs together even across a tag:
    // "a <br> b" becomes "a b". White space at the start is kept as one space.
    if (!IsHtmlSpace(c))
        text += c;
    else if (text.empty() || text.back() != ' ')
        text += ' ';
}

} // namespace

// One pass from left to right, in which what an entity yields is not read again: "&amp;lt;"
// becomes "&lt;", not "<". For example "one<br>two&nbsp; three" becomes "one two three". A tag,
// entity or sound mark that is not closed stays as text.
std::u32string HtmlToText(const std::u32string& html)
{
    std::u32string text;
    for (size_t i = 0; i < html.size(); ++i) {
        const char32_t c = html[i];
        // A "<" counts as a tag only before a letter, "/" or "!", so "x < 5" keeps its sign.
        if (c == '<' && i + 1 < html.size()
            && (IsAsciiLetter(html[i + 1]) || html[i + 1] == '/' || html[i + 1] == '!')) {
            const bool comment = html.compare(i, 4, U"<!--") == 0;
            // A comment may hold ">" and so is searched for its own end mark.
            const size_t end = comment ? html.find(U"-->", i + 4) : html.find('>', i);
            if (end != std::u32string::npos) {
                // The name is read after the "/", so that "</p>" breaks the line as "<p>" does.
                // Digits after the letters belong to it for the sake of h1 to h3.
                size_t start = i + 1 + (html[i + 1] == '/' ? 1 : 0);
                size_t stop = start;
                while (stop < end && IsAsciiLetter(html[stop]))
                    ++stop;
                while (stop < end && html[stop] >= '0' && html[stop] <= '9')
                    ++stop;
                if (!comment && BreaksLine(LowerAscii(html.substr(start, stop - start))))
                    AppendCollapsed(text, ' ');
                // `end` is the ">" of a tag but the first "-" of "-->", two before its ">". The
                // loop's ++i then steps past the ">".
                i = end + (comment ? 2 : 0);
                continue;
            }
        }
        if (c == '&') {
            const size_t end = html.find(';', i + 1);
            // At most 9 characters may stand between "&" and ";", so that a plain "&" does not
            // reach for a semicolon further on in the sentence.
            if (end != std::u32string::npos && end - i <= 10) {
                if (const char32_t entity = EntityChar(html.substr(i + 1, end - i - 1))) {
                    AppendCollapsed(text, entity);
                    i = end;
                    continue;
                }
            }
        }
        // A sound reference is dropped whole, file name included, and leaves no space.
        if (c == '[' && html.compare(i, 7, U"[sound:") == 0) {
            const size_t end = html.find(']', i);
            if (end != std::u32string::npos) {
                i = end;
                continue;
            }
        }
        AppendCollapsed(text, c);
    }
    return text;
}

std::unique_ptr<RecordReader> MakeTsvReader(std::unique_ptr<TextInput> text, char32_t separator)
{
    return std::make_unique<TsvReader>(std::move(text), separator);
}

// A `separator` of 0 lets the reader guess between comma and semicolon from the first line.
std::unique_ptr<RecordReader> MakeCsvReader(std::unique_ptr<TextInput> text, char32_t separator)
{
    return std::make_unique<CsvReader>(std::move(text), separator);
}

std::unique_ptr<RecordReader> MakeAnkiReader(std::unique_ptr<TextInput> text, char32_t separator)
{
    return std::make_unique<AnkiReader>(std::move(text), separator);
}

// Decides by the first line alone; a file that cannot be opened, is empty or is binary gives
// false, and the error is dropped.
bool LooksLikeAnkiExport(const wxString& path)
{
    TextInput text;
    wxString error;
    std::u32string line, key, value;
    // Naming UTF-8 instead of Auto spares a scan of the whole file for one line. The keys are
    // ASCII, and a byte-order mark still overrides the choice.
    if (!text.Open(path, TextEncoding::Utf8, error) || !text.NextLine(line))
        return false;
    static const char32_t* const KEYS[] = {U"separator",       U"html",        U"tags column",
                                           U"notetype column", U"deck column", U"guid column",
                                           U"columns",         U"notetype",    U"deck"};
    // The form of a header is not enough: a word list may begin with "#word:translation", whose
    // key is not in the list.
    return AnkiHeader(line, key, value)
           && std::any_of(std::begin(KEYS), std::end(KEYS),
                          [&](const char32_t* k) { return key == k; });
}
