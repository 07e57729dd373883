#include "import/import_dictd.h"

#include <wx/ffile.h>
#include <wx/filename.h>

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

// The articles of a dictd dictionary: a plain .dict file read where an
// article lies; a dictzip file (.dict.dz) inflated a chunk at a time from
// the chunk table in its gzip header; a plain gzip file, which has no such
// table, inflated whole into memory.
class Articles
{
public:
    bool Open(const wxString& path, wxString& error)
    {
        if (!OpenInputFile(m_file, path, error))
            return false;
        unsigned char magic[2] = {0, 0};
        if (m_file.Read(magic, 2) == 2 && magic[0] == 0x1F && magic[1] == 0x8B)
            return OpenGzip(error);
        return true;
    }

    // The article's bytes; false when they are not all in the file.
    bool Read(uint64_t offset, uint64_t length, std::string& bytes)
    {
        bytes.clear();
        if (m_gzip && m_chunkLength == 0) {
            if (offset > m_whole.size() || length > m_whole.size() - offset)
                return false;
            bytes.assign(m_whole, static_cast<size_t>(offset), static_cast<size_t>(length));
            return true;
        }
        if (!m_gzip) {
            // A damaged index may name any place: only what the file holds is read.
            const uint64_t size = static_cast<uint64_t>(std::max<wxFileOffset>(m_file.Length(), 0));
            if (offset > size || length > size - offset || length > (1u << 30)
                || !m_file.Seek(static_cast<wxFileOffset>(offset)))
                return false;
            bytes.resize(static_cast<size_t>(length));
            return m_file.Read(&bytes[0], bytes.size()) == bytes.size();
        }
        while (length > 0) {
            const uint64_t chunk = offset / m_chunkLength;
            if (chunk >= m_chunkStarts.size() - 1 || !LoadChunk(static_cast<size_t>(chunk)))
                return false;
            const size_t from = static_cast<size_t>(offset % m_chunkLength);
            if (from >= m_chunk.size())
                return false;
            const size_t take =
                static_cast<size_t>(std::min<uint64_t>(length, m_chunk.size() - from));
            bytes.append(m_chunk, from, take);
            offset += take;
            length -= take;
        }
        return true;
    }

    bool Failed() const { return m_failed; }

private:
    bool OpenGzip(wxString& error)
    {
        m_gzip = true;
        error = "its gzip header cannot be read";
        std::vector<unsigned char> header(10 + 2 + 65535 + 4096);
        if (!m_file.Seek(0))
            return false;
        const size_t size = m_file.Read(header.data(), header.size());
        if (size < 10 || header[2] != 8)
            return false;
        const unsigned char flags = header[3];
        size_t at = 10;
        if (flags & 4) {
            if (at + 2 > size)
                return false;
            const size_t extraLength = header[at] | header[at + 1] << 8;
            at += 2;
            if (at + extraLength > size)
                return false;
            ReadChunkTable(header.data() + at, extraLength);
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
        if (m_chunkLength == 0)
            return InflateWhole(at, error);
        for (uint64_t& start : m_chunkStarts)
            start += at;
        error.clear();
        return true;
    }

    // dictzip's "RA" field: a version, the chunks' uncompressed length, their
    // number and the compressed length of each.
    void ReadChunkTable(const unsigned char* extra, size_t size)
    {
        for (size_t at = 0; at + 4 <= size;) {
            const size_t length = extra[at + 2] | extra[at + 3] << 8;
            const unsigned char* field = extra + at + 4;
            if (at + 4 + length > size)
                return;
            if (extra[at] == 'R' && extra[at + 1] == 'A' && length >= 6) {
                const size_t chunkLength = field[2] | field[3] << 8;
                const size_t count = field[4] | field[5] << 8;
                if (chunkLength == 0 || 6 + 2 * count > length)
                    return;
                m_chunkStarts.assign(1, 0);
                for (size_t i = 0; i < count; ++i)
                    m_chunkStarts.push_back(m_chunkStarts.back()
                                            + (field[6 + 2 * i] | field[7 + 2 * i] << 8));
                m_chunkLength = chunkLength;
                return;
            }
            at += 4 + length;
        }
    }

    bool LoadChunk(size_t chunk)
    {
        if (chunk == m_loaded)
            return true;
        m_loaded = SIZE_MAX;
        std::vector<unsigned char> in(
            static_cast<size_t>(m_chunkStarts[chunk + 1] - m_chunkStarts[chunk]));
        if (!m_file.Seek(static_cast<wxFileOffset>(m_chunkStarts[chunk]))
            || m_file.Read(in.data(), in.size()) != in.size()) {
            m_failed = m_file.Error();
            return false;
        }
        m_chunk.resize(m_chunkLength);
        z_stream stream = {};
        // Each chunk is raw deflate data that ends on a full flush.
        if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
            return false;
        stream.next_in = in.data();
        stream.avail_in = static_cast<uInt>(in.size());
        stream.next_out = reinterpret_cast<Bytef*>(&m_chunk[0]);
        stream.avail_out = static_cast<uInt>(m_chunk.size());
        const int result = inflate(&stream, Z_SYNC_FLUSH);
        m_chunk.resize(m_chunk.size() - stream.avail_out);
        inflateEnd(&stream);
        if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR)
            return false;
        m_loaded = chunk;
        return true;
    }

    bool InflateWhole(size_t start, wxString& error)
    {
        error = "it cannot be inflated";
        if (!m_file.Seek(static_cast<wxFileOffset>(start)))
            return false;
        z_stream stream = {};
        if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
            return false;
        std::vector<unsigned char> in(64 * 1024);
        std::vector<char> out(256 * 1024);
        int result = Z_OK;
        while (result == Z_OK) {
            if (stream.avail_in == 0) {
                stream.avail_in = static_cast<uInt>(m_file.Read(in.data(), in.size()));
                stream.next_in = in.data();
                if (stream.avail_in == 0)
                    break;
            }
            stream.next_out = reinterpret_cast<Bytef*>(out.data());
            stream.avail_out = static_cast<uInt>(out.size());
            result = inflate(&stream, Z_NO_FLUSH);
            m_whole.append(out.data(), out.size() - stream.avail_out);
        }
        inflateEnd(&stream);
        if (result != Z_STREAM_END)
            return false;
        error.clear();
        return true;
    }

    wxFFile m_file;
    bool m_gzip = false;
    bool m_failed = false;
    std::string m_whole;
    size_t m_chunkLength = 0;
    // Where each chunk begins in the file, and where the last one ends.
    std::vector<uint64_t> m_chunkStarts;
    size_t m_loaded = SIZE_MAX;
    std::string m_chunk;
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

bool IsSpace(char32_t c)
{
    return c == ' ' || c == '\t' || c == 0xA0;
}

std::u32string Trimmed(const std::u32string& text)
{
    size_t begin = 0, end = text.size();
    while (begin < end && IsSpace(text[begin]))
        ++begin;
    while (end > begin && IsSpace(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

// A line of an article without pronunciation ("/ˈfɪʃ/" after a space),
// grammar notes ("<n, masc>"), the braces of cross-references and runs of
// spaces.
std::u32string WithoutMarkup(const std::u32string& line)
{
    std::u32string text;
    for (size_t i = 0; i < line.size(); ++i) {
        const char32_t c = line[i];
        if (c == '/' && (i == 0 || IsSpace(line[i - 1]))) {
            const size_t end = line.find('/', i + 1);
            if (end != std::u32string::npos && end > i + 1) {
                i = end;
                continue;
            }
        }
        if (c == '<') {
            const size_t end = line.find('>', i + 1);
            if (end != std::u32string::npos) {
                i = end;
                continue;
            }
        }
        if (c == '{' || c == '}')
            continue;
        if (!IsSpace(c))
            text += c;
        else if (!text.empty() && text.back() != ' ')
            text += ' ';
    }
    return Trimmed(text);
}

// A sense's number, "1." or "2)", dropped from the front of a definition.
std::u32string WithoutSenseNumber(const std::u32string& line)
{
    size_t i = 0;
    while (i < line.size() && line[i] >= '0' && line[i] <= '9')
        ++i;
    if (i == 0 || i + 1 >= line.size() || (line[i] != '.' && line[i] != ')') || line[i + 1] != ' ')
        return line;
    return Trimmed(line.substr(i + 2));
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

std::u32string DecodeUtf8Text(const std::string& bytes)
{
    std::u32string text;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes.data());
    for (size_t i = 0; i < bytes.size();) {
        char32_t c;
        i += DecodeUtf8(p + i, bytes.size() - i, c);
        text += c;
    }
    return text;
}

class DictdReader : public RecordReader
{
public:
    bool Open(const wxString& index, const wxString& articles, wxString& error)
    {
        wxString reason;
        if (!m_index.Open(index, TextEncoding::Utf8, reason)) {
            error = wxFileName(index).GetFullName() + ": " + reason;
            return false;
        }
        if (!m_articles.Open(articles, reason)) {
            error = wxFileName(articles).GetFullName() + ": " + reason;
            return false;
        }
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

    bool Failed() const override { return m_index.Failed() || m_articles.Failed(); }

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
        const std::u32string& headword = columns[0];
        if (headword.compare(0, 10, U"00database") == 0
            || headword.compare(0, 11, U"00-database") == 0)
            return false;
        uint64_t offset, length;
        if (columns.size() < 3) {
            record.problem = "the index line has no offset and length";
            return true;
        }
        if (!Base64Number(columns[1], offset) || !Base64Number(columns[2], length)) {
            record.problem = "the index line's offset or length is not in dictd's base64";
            return true;
        }
        if (!m_seen.insert(offset).second)
            return false;
        if (!m_articles.Read(offset, length, m_bytes)) {
            record.problem = "the article is not in the dictionary file";
            return true;
        }

        std::vector<std::u32string> lines;
        const std::u32string article = DecodeUtf8Text(m_bytes);
        start = 0;
        for (size_t end; (end = article.find('\n', start)) != std::u32string::npos; start = end + 1)
            lines.push_back(article.substr(start, end - start));
        lines.push_back(article.substr(start));

        // The original headword, where the index keeps it in a fourth column.
        std::u32string term = columns.size() >= 4 ? columns[3] : headword;
        size_t definition = 0;
        const std::u32string first = WithoutMarkup(lines[0]);
        if (!first.empty() && HeadwordKey(first) == HeadwordKey(term)) {
            term = first;
            definition = 1;
        }
        record.fields[0] = term;
        record.fields[1].clear();
        for (; definition < lines.size() && record.fields[1].empty(); ++definition)
            record.fields[1] = WithoutSenseNumber(WithoutMarkup(lines[definition]));
        if (record.fields[1].empty())
            record.problem = "the article has no definition";
        return true;
    }

    TextInput m_index;
    Articles m_articles;
    std::u32string m_line;
    std::string m_bytes;
    std::unordered_set<uint64_t> m_seen;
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
        error = "no index " + wxFileName(base).GetFullName() + ".index beside it";
        return false;
    }
    if (!findBeside({".dict.dz", ".dict"}, articles)) {
        error = "no " + wxFileName(base).GetFullName() + ".dict.dz or .dict beside it";
        return false;
    }
    return true;
}

std::unique_ptr<RecordReader> MakeDictdReader(const wxString& index, const wxString& articles,
                                              wxString& error)
{
    auto reader = std::make_unique<DictdReader>();
    if (!reader->Open(index, articles, error))
        return nullptr;
    return reader;
}
