// dictd dictionaries read: the index, the articles (inflated from .dict.dz),
// and each article's headword and first sense.

#include "import/import_dictd.h"

#include "core/catalog.h"

#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/log.h>

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

// Deflate makes at most about 1032 bytes of one: room is set aside for no
// more than that, whatever a damaged chunk table claims.
const uint64_t MOST_INFLATED_PER_BYTE = 1032;

// The articles of a dictd dictionary, held in memory once, read in one pass
// in file order: a plain .dict file as it is; a dictzip file (.dict.dz)
// inflated a chunk at a time from the chunk table in its gzip header; a
// plain gzip file, which has no such table, inflated as one stream. Both
// kinds of gzip are checked against their trailer (CRC-32 and length), as
// the chunks carry no check of their own.
class Articles
{
public:
    // False with `error` set when the file cannot be read, or is damaged and
    // `lossy` does not ask for what can be read of it.
    bool Open(const wxString& path, bool lossy, wxString& error)
    {
        if (!OpenInputFile(m_file, path, error))
            return false;
        const wxFileOffset length = m_file.Length();
        if (length < 0) {
            error = wxSysErrorMsgStr(wxSysErrorCode());
            return false;
        }
        m_fileSize = static_cast<uint64_t>(length);
        unsigned char magic[2] = {0, 0};
        const bool gzip = m_file.Read(magic, 2) == 2 && magic[0] == 0x1F && magic[1] == 0x8B;
        if (!m_file.Seek(0))
            return Failed(error);
        if (!(gzip ? ReadGzip() : ReadPlain()))
            return Failed(error);
        if (!m_damage.empty() && !lossy) {
            error = wxString::Format(
                _("%s; nothing was written (--lossy writes what can be read of it)"), m_damage);
            return false;
        }
        return true;
    }

    enum Place
    {
        FOUND,
        // In the part of a damaged file that could not be read.
        UNREAD,
        // Beyond what the file holds, or says it holds.
        OUTSIDE,
    };

    // Where the article at `offset` and `length` in the dictionary's text
    // lies in memory.
    Place Find(uint64_t offset, uint64_t length, size_t& at) const
    {
        if (offset + length < offset)
            return OUTSIDE;
        if (m_chunkLength == 0) {
            if (offset > m_text.size() || length > m_text.size() - offset)
                return m_damage.empty() ? OUTSIDE : UNREAD;
            at = static_cast<size_t>(offset);
            return FOUND;
        }
        const uint64_t first = offset / m_chunkLength;
        const uint64_t last = length == 0 ? first : (offset + length - 1) / m_chunkLength;
        if (last >= m_chunkAt.size())
            return OUTSIDE;
        // Chunks inflated one after another lie one after another.
        for (uint64_t chunk = first; chunk <= last; ++chunk) {
            if (m_chunkAt[chunk] == NOT_READ)
                return UNREAD;
            if (chunk > first && m_chunkAt[chunk] != m_chunkAt[chunk - 1] + m_chunkLength)
                return OUTSIDE;
        }
        at = m_chunkAt[first] + static_cast<size_t>(offset % m_chunkLength);
        return at + length <= m_text.size() ? FOUND : OUTSIDE;
    }

    const std::string& Text() const { return m_text; }
    // What is wrong with a damaged file read as far as it could be; empty
    // for a sound one.
    const wxString& Damage() const { return m_damage; }

private:
    static constexpr size_t NOT_READ = SIZE_MAX;

    bool Failed(wxString& error)
    {
        error = wxSysErrorMsgStr(wxSysErrorCode());
        return false;
    }

    bool ReadPlain()
    {
        m_text.resize(static_cast<size_t>(m_fileSize));
        const size_t read = m_text.empty() ? 0 : m_file.Read(&m_text[0], m_text.size());
        m_text.resize(read);
        return !m_file.Error();
    }

    // Reads `count` bytes of the file at its current place; false at a read
    // error, with fewer bytes where the file ends before.
    bool ReadBytes(std::vector<unsigned char>& bytes, size_t count)
    {
        bytes.resize(count);
        bytes.resize(count == 0 ? 0 : m_file.Read(bytes.data(), count));
        return !m_file.Error();
    }

    bool ReadGzip()
    {
        std::vector<unsigned char> header;
        if (!ReadBytes(header, 10 + 2 + 65535 + 4096))
            return false;
        size_t at = 0;
        std::vector<uint16_t> chunkSizes;
        if (!ReadGzipHeader(header, at, chunkSizes)) {
            m_damage = _("it is damaged: its gzip header cannot be read");
            return true;
        }
        if (!m_file.Seek(static_cast<wxFileOffset>(at)))
            return false;
        if (m_chunkLength == 0)
            return InflateStream(at);
        return InflateChunks(at, chunkSizes);
    }

    bool ReadGzipHeader(const std::vector<unsigned char>& header, size_t& at,
                        std::vector<uint16_t>& chunkSizes)
    {
        const size_t size = header.size();
        if (size < 10 || header[2] != 8)
            return false;
        const unsigned char flags = header[3];
        at = 10;
        if (flags & 4) {
            if (at + 2 > size)
                return false;
            const size_t extraLength = header[at] | header[at + 1] << 8;
            at += 2;
            if (at + extraLength > size)
                return false;
            if (!ReadChunkTable(header.data() + at, extraLength, chunkSizes))
                return false;
            at += extraLength;
        }
        // The file's name and a comment, each ended by a zero byte.
        for (unsigned char flag : {8, 16}) {
            if (flags & flag) {
                while (at < size && header[at] != 0)
                    ++at;
                if (++at > size)
                    return false;
            }
        }
        if (flags & 2)
            at += 2;
        return at <= size;
    }

    // dictzip's "RA" field: a version, the chunks' uncompressed length, their
    // number and the compressed length of each; false for a field that
    // does not hold what it says.
    bool ReadChunkTable(const unsigned char* extra, size_t size, std::vector<uint16_t>& chunkSizes)
    {
        for (size_t at = 0; at + 4 <= size;) {
            const size_t length = extra[at + 2] | extra[at + 3] << 8;
            const unsigned char* field = extra + at + 4;
            if (at + 4 + length > size)
                return false;
            if (extra[at] == 'R' && extra[at + 1] == 'A') {
                if (length < 6)
                    return false;
                const size_t chunkLength = field[2] | field[3] << 8;
                const size_t count = field[4] | field[5] << 8;
                if (chunkLength == 0 || 6 + 2 * count > length)
                    return false;
                for (size_t i = 0; i < count; ++i)
                    chunkSizes.push_back(
                        static_cast<uint16_t>(field[6 + 2 * i] | field[7 + 2 * i] << 8));
                m_chunkLength = chunkLength;
                return true;
            }
            at += 4 + length;
        }
        return true;
    }

    // Inflates each chunk once, in file order; a chunk that does not inflate
    // to its length is left out, and the rest are still read.
    bool InflateChunks(size_t start, const std::vector<uint16_t>& chunkSizes)
    {
        uint64_t compressed = 0;
        for (uint16_t size : chunkSizes)
            compressed += size;
        const uint64_t claimed = static_cast<uint64_t>(m_chunkLength) * chunkSizes.size();
        m_text.reserve(static_cast<size_t>(
            std::min(claimed, std::min(compressed, m_fileSize) * MOST_INFLATED_PER_BYTE)));
        z_stream stream = {};
        if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
            return false;
        std::vector<unsigned char> in;
        uLong crc = crc32(0, nullptr, 0);
        // The first chunk cut short or that cannot be inflated, from 1.
        size_t missing = 0, bad = 0;
        int result = Z_OK;
        for (size_t chunk = 0; chunk < chunkSizes.size(); ++chunk) {
            if (!ReadBytes(in, chunkSizes[chunk])) {
                inflateEnd(&stream);
                return false;
            }
            if (in.size() < chunkSizes[chunk]) {
                missing = chunk + 1;
                break;
            }
            const size_t from = m_text.size();
            m_text.resize(from + m_chunkLength);
            inflateReset(&stream);
            stream.next_in = in.data();
            stream.avail_in = static_cast<uInt>(in.size());
            stream.next_out = reinterpret_cast<Bytef*>(&m_text[from]);
            stream.avail_out = static_cast<uInt>(m_chunkLength);
            result = inflate(&stream, Z_SYNC_FLUSH);
            const size_t made = m_chunkLength - stream.avail_out;
            // Every chunk but the last fills its length; each is used up whole.
            const bool last = chunk + 1 == chunkSizes.size();
            const bool sound = (result == Z_OK || result == Z_STREAM_END) && stream.avail_in == 0
                               && (last ? made > 0 : made == m_chunkLength);
            m_text.resize(sound ? from + made : from);
            m_chunkAt.push_back(sound ? from : NOT_READ);
            if (sound)
                crc = crc32(crc, reinterpret_cast<const Bytef*>(&m_text[from]),
                            static_cast<uInt>(made));
            else if (bad == 0)
                bad = chunk + 1;
        }
        m_chunkAt.resize(chunkSizes.size(), NOT_READ);
        if (missing > 0) {
            inflateEnd(&stream);
            m_damage = wxString::Format(_("it is cut short in chunk %zu of %zu"), missing,
                                        chunkSizes.size());
            return true;
        }
        if (bad > 0) {
            inflateEnd(&stream);
            m_damage = wxString::Format(_("it is damaged: chunk %zu of %zu cannot be inflated"),
                                        bad, chunkSizes.size());
            return true;
        }
        // dictzip ends the stream after the last chunk, outside the table.
        const uint64_t read = start + compressed;
        bool ended = result == Z_STREAM_END;
        if (!ended && read + 8 > m_fileSize) {
            inflateEnd(&stream);
            m_damage = _("it is cut short: its gzip trailer is missing");
            return true;
        }
        if (!ended && read + 8 <= m_fileSize && m_fileSize - read - 8 <= 64) {
            if (!ReadBytes(in, static_cast<size_t>(m_fileSize - read - 8))) {
                inflateEnd(&stream);
                return false;
            }
            unsigned char none;
            stream.next_in = in.data();
            stream.avail_in = static_cast<uInt>(in.size());
            stream.next_out = &none;
            stream.avail_out = 1;
            ended = inflate(&stream, Z_FINISH) == Z_STREAM_END && stream.avail_in == 0
                    && stream.avail_out == 1;
        }
        inflateEnd(&stream);
        if (!ended) {
            m_damage = _("it is damaged: its chunks and its size do not agree");
            return true;
        }
        return CheckTrailer(crc);
    }

    // Inflates gzip that has no chunk table as one stream.
    bool InflateStream(size_t start)
    {
        // Text inflates to about four times its compressed size; the
        // length in the trailer may be damaged, so it is not trusted.
        const uint64_t compressed = m_fileSize - std::min<uint64_t>(start, m_fileSize);
        m_text.reserve(static_cast<size_t>(compressed * 4));
        z_stream stream = {};
        if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
            return false;
        std::vector<unsigned char> in;
        uLong crc = crc32(0, nullptr, 0);
        int result = Z_OK;
        uint64_t read = start;
        while (result == Z_OK) {
            if (stream.avail_in == 0) {
                if (!ReadBytes(in, 256 * 1024)) {
                    inflateEnd(&stream);
                    return false;
                }
                if (in.empty())
                    break;
                read += in.size();
                stream.next_in = in.data();
                stream.avail_in = static_cast<uInt>(in.size());
            }
            const size_t from = m_text.size();
            m_text.resize(from + std::max<size_t>(4 * in.size(), 64 * 1024));
            stream.next_out = reinterpret_cast<Bytef*>(&m_text[from]);
            stream.avail_out = static_cast<uInt>(m_text.size() - from);
            result = inflate(&stream, Z_NO_FLUSH);
            m_text.resize(m_text.size() - stream.avail_out);
            crc = crc32(crc, reinterpret_cast<const Bytef*>(m_text.data() + from),
                        static_cast<uInt>(m_text.size() - from));
        }
        // The trailer follows the stream's end.
        const uint64_t end = read - stream.avail_in;
        inflateEnd(&stream);
        if (result == Z_DATA_ERROR || result == Z_NEED_DICT || result == Z_MEM_ERROR) {
            m_damage = wxString::Format(
                _("it is damaged: its compressed data cannot be inflated past byte %zu"),
                m_text.size());
            return true;
        }
        if (result != Z_STREAM_END) {
            m_damage = _("it is cut short: its compressed data ends before its end");
            return true;
        }
        return m_file.Seek(static_cast<wxFileOffset>(end)) && CheckTrailer(crc);
    }

    // gzip's trailer: the CRC-32 and the length (modulo 2^32) of the text.
    bool CheckTrailer(uLong crc)
    {
        std::vector<unsigned char> trailer;
        if (!ReadBytes(trailer, 8))
            return false;
        if (trailer.size() < 8) {
            m_damage = _("it is cut short: its gzip trailer is missing");
            return true;
        }
        const auto word = [&](size_t at) {
            return uint32_t(trailer[at]) | uint32_t(trailer[at + 1]) << 8
                   | uint32_t(trailer[at + 2]) << 16 | uint32_t(trailer[at + 3]) << 24;
        };
        if (word(0) != static_cast<uint32_t>(crc)
            || word(4) != static_cast<uint32_t>(m_text.size()))
            m_damage = _("it is damaged: what it holds does not match its CRC-32 and length");
        return true;
    }

    wxFFile m_file;
    uint64_t m_fileSize = 0;
    std::string m_text;
    wxString m_damage;
    size_t m_chunkLength = 0;
    // Where each chunk's text lies in m_text, NOT_READ for one that could not be.
    std::vector<size_t> m_chunkAt;
};

// A number in dictd's base64 digits; false for anything else.
bool Base64Number(const std::u32string& digits, uint64_t& value)
{
    value = 0;
    if (digits.empty() || digits.size() > 10)
        return false;
    for (char32_t c : digits) {
        int digit;
        if (c >= 'A' && c <= 'Z')
            digit = static_cast<int>(c - 'A');
        else if (c >= 'a' && c <= 'z')
            digit = static_cast<int>(c - 'a') + 26;
        else if (c >= '0' && c <= '9')
            digit = static_cast<int>(c - '0') + 52;
        else if (c == '+')
            digit = 62;
        else if (c == '/')
            digit = 63;
        else
            return false;
        value = value * 64 + static_cast<uint64_t>(digit);
    }
    return true;
}

std::u32string DecodeUtf8Text(const char* bytes, size_t size)
{
    std::u32string text;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes);
    for (size_t i = 0; i < size;) {
        char32_t c;
        i += DecodeUtf8OrInvalidByte(p + i, size - i, c);
        text += c;
    }
    return text;
}

bool IsSpace(char32_t c)
{
    return c == ' ' || c == '\t' || c == 0xA0;
}

// Where a pronunciation ("/ˈfɪʃ/", or FreeDict's "//ˈfɪʃ//") that begins at
// `i` ends; npos where none begins there. It begins a word (at the line's
// start, after a space or an opening parenthesis) and ends one, so that the
// slash of "km/h" and the " / " between two headwords begin none.
size_t PronunciationEnd(const std::u32string& line, size_t i)
{
    if (line[i] != '/' || (i > 0 && !IsSpace(line[i - 1]) && line[i - 1] != '('))
        return std::u32string::npos;
    const size_t slashes = i + 1 < line.size() && line[i + 1] == '/' ? 2 : 1;
    const size_t first = i + slashes;
    // A single slash with a space after it joins two headwords; FreeDict's
    // double slashes may open with a space.
    if (first >= line.size() || (slashes == 1 && IsSpace(line[first])) || line[first] == '/')
        return std::u32string::npos;
    for (size_t end = line.find('/', first); end != std::u32string::npos;
         end = line.find('/', end + 1)) {
        if (slashes == 2 && (end + 1 >= line.size() || line[end + 1] != '/'))
            continue;
        const size_t after = end + slashes;
        if (after == line.size() || IsSpace(line[after]) || line[after] == ',' || line[after] == ')'
            || line[after] == ';')
            return after;
    }
    return std::u32string::npos;
}

bool HasPronunciationOrTag(const std::u32string& line)
{
    for (size_t i = 0; i < line.size(); ++i) {
        if ((line[i] == '<' && line.find('>', i) != std::u32string::npos)
            || PronunciationEnd(line, i) != std::u32string::npos)
            return true;
    }
    return false;
}

bool ClosesText(char32_t c)
{
    return c == ',' || c == ';' || c == '.' || c == ')' || c == ']';
}

// A line of an article as plain text: without pronunciation, grammar notes
// ("<n, masc>"), the braces of cross-references and the brackets of a
// wiki's links; a note glued to the next word stood for the comma between
// them. With `headword`, also without the bracketed tags some dictionaries
// give headwords ("[news1]").
std::u32string WithoutMarkup(const std::u32string& line, bool headword)
{
    std::u32string text;
    for (size_t i = 0; i < line.size(); ++i) {
        const char32_t c = line[i];
        const size_t pronunciation = PronunciationEnd(line, i);
        if (pronunciation != std::u32string::npos) {
            i = pronunciation - 1;
            text += ' ';
            continue;
        }
        // A wiki's link, "[[word]]" or "[[word|shown]]", is the text it shows.
        if (c == '[' && line.compare(i, 2, U"[[") == 0) {
            const size_t end = line.find(U"]]", i + 2);
            if (end != std::u32string::npos) {
                const size_t bar = line.rfind('|', end);
                const size_t shown = bar != std::u32string::npos && bar > i ? bar + 1 : i + 2;
                text.append(line, shown, end - shown);
                i = end + 1;
                continue;
            }
        }
        const char32_t close = c == '<' ? '>' : headword && c == '[' ? ']' : 0;
        const size_t end = close ? line.find(close, i + 1) : std::u32string::npos;
        if (end != std::u32string::npos) {
            i = end;
            const bool glued = i + 1 < line.size() && !IsSpace(line[i + 1])
                               && !ClosesText(line[i + 1]) && line[i + 1] != '<';
            text += glued ? U", " : U" ";
            continue;
        }
        if (c != '{' && c != '}')
            text += c;
    }
    return text;
}

// Text with what markup left behind tidied: runs of spaces as one, no
// space before a comma or a closing parenthesis nor after an opening one,
// no empty parentheses, no comma after a comma, none at either end.
std::u32string Tidied(const std::u32string& line)
{
    std::u32string text;
    bool space = false;
    for (char32_t c : line) {
        if (IsSpace(c)) {
            space = !text.empty();
            continue;
        }
        if ((c == ',' || c == ';')
            && (text.empty() || text.back() == ',' || text.back() == ';' || text.back() == '(')) {
            continue;
        }
        if (c == ')' && !text.empty() && text.back() == '(') {
            text.pop_back();
            while (!text.empty() && text.back() == ' ')
                text.pop_back();
            space = !text.empty();
            continue;
        }
        if (space && !ClosesText(c) && !(text.back() == '('))
            text += ' ';
        space = false;
        text += c;
    }
    while (!text.empty() && (text.back() == ',' || text.back() == ';' || text.back() == ' '))
        text.pop_back();
    return text;
}

// A sense's number dropped from the front of a definition ("1. ", "2) ",
// "(1) "), and with "(1)", the senses after the first.
std::u32string FirstSense(const std::u32string& line)
{
    if (line.compare(0, 4, U"(1) ") == 0) {
        const size_t next = line.find(U"(2)", 4);
        return Tidied(line.substr(4, next == std::u32string::npos ? next : next - 4));
    }
    size_t i = 0;
    while (i < line.size() && line[i] >= '0' && line[i] <= '9')
        ++i;
    if (i == 0 || i + 1 >= line.size() || (line[i] != '.' && line[i] != ')') || line[i + 1] != ' ')
        return line;
    return Tidied(line.substr(i + 2));
}

char32_t LowerLetter(char32_t c)
{
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        || (c >= 0x410 && c <= 0x42F))
        return c + 0x20;
    if (c >= 0x400 && c <= 0x40F)
        return c + 0x50;
    return c;
}

// The letters and digits of a headword in lower case, as the index keeps it.
std::u32string HeadwordKey(const std::u32string& text)
{
    std::u32string key;
    for (char32_t c : text) {
        const bool punctuation =
            (c < 0x80
             && !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
            || (c >= 0xA0 && c <= 0xBF) || (c >= 0x2000 && c <= 0x206F);
        if (!punctuation)
            key += LowerLetter(c);
    }
    return key;
}

// Whether the index's key names the headword line `line` (without markup)
// or one of its parts: several headwords joined by " / " or ", ", or an
// abbreviation in parentheses ("dreidimensional (3D)" for "3d").
bool KeyNamesLine(const std::u32string& key, const std::u32string& line)
{
    const std::u32string wanted = HeadwordKey(key);
    if (HeadwordKey(line) == wanted)
        return true;
    std::u32string part;
    for (size_t i = 0; i <= line.size(); ++i) {
        const char32_t c = i < line.size() ? line[i] : ',';
        if (c == ',' || c == '(' || c == ')' || c == '/') {
            if (!part.empty() && HeadwordKey(part) == wanted)
                return true;
            part.clear();
        } else {
            part += c;
        }
    }
    return false;
}

// Whether the text is all one note in parentheses: "(noun (common))".
bool OneNoteInParentheses(const std::u32string& text)
{
    if (text.size() < 2 || text.front() != '(')
        return false;
    size_t depth = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '(')
            ++depth;
        else if (text[i] == ')' && depth > 0 && --depth == 0)
            return i + 1 == text.size();
    }
    return false;
}

// The pair of an article: the headword as the article writes it on its
// first line (as dictd's own formats and FreeDict's do, with pronunciation
// and grammar notes that show it is one) and the first sense of its
// definition. An article whose first line is no headword line gives the
// index's headword and its first line.
void ArticlePair(const std::u32string& key, const std::u32string& headword, const char* bytes,
                 size_t size, std::u32string& term, std::u32string& translation)
{
    const char* const end = bytes + size;
    const auto nextLine = [&bytes, end](std::u32string& line) {
        if (bytes >= end)
            return false;
        const char* const lineEnd =
            static_cast<const char*>(std::memchr(bytes, '\n', static_cast<size_t>(end - bytes)));
        const char* const stop = lineEnd ? lineEnd : end;
        line = DecodeUtf8Text(bytes, static_cast<size_t>(stop - bytes));
        bytes = stop + 1;
        return true;
    };
    std::u32string line;
    translation.clear();
    if (!nextLine(line))
        line.clear();
    const std::u32string first = Tidied(WithoutMarkup(line, true));
    const bool headwordLine =
        !first.empty() && (key.empty() || HasPronunciationOrTag(line) || KeyNamesLine(key, first));
    term = headwordLine ? first : headword;
    std::u32string grammar;
    for (bool given = !headwordLine; given || nextLine(line); given = false) {
        const std::u32string text = FirstSense(Tidied(WithoutMarkup(line, false)));
        if (text.empty())
            continue;
        // A line that is one note in parentheses names the part of speech,
        // and the definition follows.
        if (OneNoteInParentheses(text)) {
            if (grammar.empty())
                grammar = text;
            continue;
        }
        translation = text;
        return;
    }
    translation = grammar;
}

class DictdReader : public RecordReader
{
public:
    bool Open(const wxString& index, const wxString& articles, bool lossy, wxString& error)
    {
        wxString reason;
        if (!m_index.Open(index, TextEncoding::Utf8, reason)) {
            error = wxFileName(index).GetFullName() + ": " + reason;
            return false;
        }
        if (!m_articles.Open(articles, lossy, reason)) {
            error = wxFileName(articles).GetFullName() + ": " + reason;
            return false;
        }
        if (!m_articles.Damage().empty())
            m_damage = wxString::Format(_("%s: %s; what could be read is written"),
                                        wxFileName(articles).GetFullName(), m_articles.Damage())
                           .utf8_string();
        m_seen.assign(m_articles.Text().size() + 1, false);
        return true;
    }

    bool Next(ImportRecord& record) override
    {
        for (;;) {
            if (!m_index.NextLine(m_line))
                return false;
            record.line = m_index.LineNumber();
            record.problem.clear();
            record.fields.resize(2);
            if (Entry(record))
                return true;
        }
    }

    bool Failed() const override { return m_index.Failed(); }
    size_t Unread() const override { return m_unread; }
    std::string Damage() const override { return m_damage; }

private:
    // Fills the record from the index line; false for a line that gives no
    // record at all.
    bool Entry(ImportRecord& record)
    {
        std::vector<std::u32string> columns;
        size_t start = 0;
        for (size_t tab; (tab = m_line.find('\t', start)) != std::u32string::npos; start = tab + 1)
            columns.push_back(m_line.substr(start, tab - start));
        columns.push_back(m_line.substr(start));
        if (columns.size() == 1 && columns[0].empty())
            return false;
        const std::u32string& key = columns[0];
        if (key.compare(0, 10, U"00database") == 0 || key.compare(0, 11, U"00-database") == 0)
            return false;
        uint64_t offset, length;
        if (columns.size() < 3) {
            record.problem = _("the index line has no offset and length").utf8_string();
            return true;
        }
        if (!Base64Number(columns[1], offset) || !Base64Number(columns[2], length)) {
            record.problem =
                _("the index line's offset or length is not in dictd's base64").utf8_string();
            return true;
        }
        size_t at = 0;
        const Articles::Place place = m_articles.Find(offset, length, at);
        // In a damaged file read with --lossy, the damage is told once.
        if (place == Articles::UNREAD) {
            ++m_unread;
            return false;
        }
        if (place == Articles::OUTSIDE) {
            record.problem = _("the article is not in the dictionary file").utf8_string();
            return true;
        }
        // An article that several entries name comes once.
        if (m_seen[at])
            return false;
        m_seen[at] = true;
        // The original headword, where the index keeps it in a fourth column.
        const std::u32string& headword = columns.size() >= 4 ? columns[3] : key;
        ArticlePair(key, headword, m_articles.Text().data() + at, static_cast<size_t>(length),
                    record.fields[0], record.fields[1]);
        if (record.fields[1].empty())
            record.problem = _("the article has no definition").utf8_string();
        return true;
    }

    TextInput m_index;
    Articles m_articles;
    std::u32string m_line;
    // Which places of the text an article already given begins at.
    std::vector<bool> m_seen;
    std::string m_damage;
    size_t m_unread = 0;
};

} // namespace

bool FindDictdFiles(const wxString& path, wxString& index, wxString& articles, wxString& error)
{
    // The endings in either case, as names copied from other systems have them.
    wxString base = path;
    for (const char* extension : {".index", ".dict.dz", ".dict"}) {
        if (path.Lower().EndsWith(extension)) {
            base = path.Left(path.length() - wxStrlen(extension));
            break;
        }
    }
    // The ending as the name given writes it, then in small letters and in capitals.
    const wxString given = path.Mid(base.length());
    const auto findBeside = [&base, &given](std::initializer_list<const char*> extensions,
                                            wxString& found) {
        for (const char* extension : extensions) {
            const wxString spelt = given.IsSameAs(extension, false) ? given : wxString(extension);
            for (const wxString& name :
                 {base + spelt, base + extension, base + wxString(extension).Upper()}) {
                if (wxFileName::FileExists(name)) {
                    found = name;
                    return true;
                }
            }
        }
        return false;
    };
    if (!findBeside({".index"}, index)) {
        error = wxString::Format(_("no index %s.index beside it"), wxFileName(base).GetFullName());
        return false;
    }
    if (!findBeside({".dict.dz", ".dict"}, articles)) {
        error =
            wxString::Format(_("no %s.dict.dz or .dict beside it"), wxFileName(base).GetFullName());
        return false;
    }
    return true;
}

std::unique_ptr<RecordReader> MakeDictdReader(const wxString& index, const wxString& articles,
                                              bool lossy, wxString& error)
{
    auto reader = std::make_unique<DictdReader>();
    if (!reader->Open(index, articles, lossy, error))
        return nullptr;
    return reader;
}
