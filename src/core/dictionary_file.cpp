// The dictionary store: the file read whole, its lines counted and checked
// in one pass, a line converted only when asked for.

#include "core/dictionary_file.h"

#include "core/line_ends.h"
#include "core/system.h"
#include "core/text.h"

#include <wx/crt.h>
#include <wx/filefn.h>

#include <cstdio>
#include <cstring>
#include <utility>

namespace {

const size_t LINES_PER_BLOCK = 64;
const size_t STEP = LINE_STEP;

bool IsLineEnd(unsigned char byte)
{
    return byte == '\n' || byte == '\r';
}

// Where the line that begins at `start` ends, before its line end.
size_t LineEnd(const unsigned char* data, size_t size, size_t start)
{
    while (start < size && !IsLineEnd(data[start]))
        ++start;
    return start;
}

// Where the line after the one that begins at `start` begins.
size_t NextLineStart(const unsigned char* data, size_t size, size_t start)
{
    const size_t end = LineEnd(data, size, start);
    return end + (data[end] == '\r' && end + 1 < size && data[end + 1] == '\n' ? 2 : 1);
}

} // namespace

uint64_t LineEndBits(const unsigned char* bytes)
{
#ifdef LEXARO_SSE2
    const __m128i lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r');
    uint64_t bits = 0;
    for (size_t at = 0; at < STEP; at += 16) {
        const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at + 1));
        const __m128i ends =
            _mm_or_si128(_mm_cmpeq_epi8(in, lf),
                         _mm_andnot_si128(_mm_cmpeq_epi8(next, lf), _mm_cmpeq_epi8(in, cr)));
        bits |= uint64_t(static_cast<uint16_t>(_mm_movemask_epi8(ends))) << at;
    }
    return bits;
#else
    uint64_t bits = 0;
    for (size_t at = 0; at < STEP; ++at)
        bits |= uint64_t(bytes[at] == '\n' || (bytes[at] == '\r' && bytes[at + 1] != '\n')) << at;
    return bits;
#endif
}

uint64_t ByteBits(const unsigned char* bytes, unsigned char value)
{
#ifdef LEXARO_SSE2
    const __m128i wanted = _mm_set1_epi8(static_cast<char>(value));
    uint64_t bits = 0;
    for (size_t at = 0; at < STEP; at += 16) {
        const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
        bits |= uint64_t(static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(in, wanted))))
                << at;
    }
    return bits;
#else
    uint64_t bits = 0;
    for (size_t at = 0; at < STEP; ++at)
        bits |= uint64_t(bytes[at] == value) << at;
    return bits;
#endif
}

size_t CountBits(uint64_t bits)
{
    bits -= (bits >> 1) & 0x5555555555555555;
    bits = (bits & 0x3333333333333333) + ((bits >> 2) & 0x3333333333333333);
    bits = (bits + (bits >> 4)) & 0x0F0F0F0F0F0F0F0F;
    return static_cast<size_t>((bits * 0x0101010101010101) >> 56);
}

FileBytes::~FileBytes()
{
    Clear();
}

void FileBytes::Clear()
{
    if (m_data)
        FreeBuffer(m_data, m_capacity);
    m_data = nullptr;
    m_size = m_capacity = 0;
}

bool FileBytes::Reserve(size_t capacity)
{
    char* const data = AllocateBuffer(capacity);
    if (!data)
        return false;
    if (m_size > 0)
        std::memcpy(data, m_data, m_size);
    if (m_data)
        FreeBuffer(m_data, m_capacity);
    m_data = data;
    m_capacity = capacity;
    return true;
}

char* FileBytes::Allocate(size_t size)
{
    Clear();
    if (size > 0 && !Reserve(size))
        return nullptr;
    m_size = size;
    return m_data;
}

void FileBytes::Swap(FileBytes& other)
{
    std::swap(m_data, other.m_data);
    std::swap(m_size, other.m_size);
    std::swap(m_capacity, other.m_capacity);
}

bool FileBytes::Read(const wxString& name)
{
    Clear();
    // Only a plain file: a folder cannot be read, a device such as /dev/zero
    // never ends and a pipe would block the card.
    wxStructStat info;
    if (wxStat(name, &info) != 0 || (info.st_mode & S_IFMT) != S_IFREG)
        return false;
    FILE* file = wxFopen(name, "rb");
    if (!file)
        return false;
    // The size the file has now, read straight into its place; a file that
    // grows meanwhile is read to its end all the same.
    bool ok = info.st_size == 0 || Reserve(static_cast<size_t>(info.st_size));
    while (ok) {
        if (m_size == m_capacity) {
            char more;
            if (std::fread(&more, 1, 1, file) != 1)
                break;
            ok = Reserve(2 * m_capacity + 1);
            if (ok)
                m_data[m_size++] = more;
            continue;
        }
        const size_t count = std::fread(m_data + m_size, 1, m_capacity - m_size, file);
        m_size += count;
        if (count == 0)
            break;
    }
    ok = ok && !std::ferror(file);
    std::fclose(file);
    if (!ok)
        Clear();
    return ok;
}

bool DictionaryFile::Open(const wxString& name)
{
    Close();
    m_name = name;
    if (!m_bytes.Read(name)) {
        Close();
        return false;
    }

    EncodingFinding finding;
    FindByteOrderMark(reinterpret_cast<const unsigned char*>(m_bytes.data()), m_bytes.size(),
                      finding);
    if (finding.encoding == TextEncoding::Utf16Le || finding.encoding == TextEncoding::Utf16Be) {
        // UTF-16 is kept as UTF-8, which lines of any script take no more
        // room in than in UTF-16 and Latin and Cyrillic ones less.
        const unsigned char* const text =
            reinterpret_cast<const unsigned char*>(m_bytes.data()) + finding.markSize;
        const size_t size = m_bytes.size() - finding.markSize;
        const bool little = finding.encoding == TextEncoding::Utf16Le;
        const size_t length = Utf16ToUtf8(text, size, little, nullptr);
        FileBytes converted;
        char* const out = length == SIZE_MAX ? nullptr : converted.Allocate(length);
        if (!out && length != 0) {
            Close();
            return false;
        }
        Utf16ToUtf8(text, size, little, reinterpret_cast<unsigned char*>(out));
        m_bytes.Swap(converted);
        m_textStart = 0;
        CountLines(0, nullptr);
        m_encoding = finding.encoding;
        m_opened = true;
        return true;
    }

    Utf8Check utf8;
    m_textStart = finding.markSize;
    CountLines(finding.markSize, &utf8);
    DecideText(finding, utf8, [this] {
        return HasRefusedByte(reinterpret_cast<const unsigned char*>(m_bytes.data()),
                              m_bytes.size());
    });
    if (!finding.readable) {
        Close();
        return false;
    }
    m_encoding = finding.encoding;
    m_opened = true;
    return true;
}

void DictionaryFile::CountLines(size_t begin, Utf8Check* utf8)
{
    const unsigned char* const data = reinterpret_cast<const unsigned char*>(m_bytes.data());
    const size_t size = m_bytes.size();

    // Line ends as a text file has them: "\r\n", "\n" or a lone "\r"; a line
    // end at the very end of the file starts no further line. Sixty-four
    // bytes are looked at in one step, sixteen at a time, without a branch
    // that depends on them; only a step that ends a block of lines looks at
    // its line ends one by one. The same step checks them as UTF-8 until
    // they are found not to be.
    size_t ends = 0;
    Utf8Check* checking = utf8;
    m_blockStarts.assign(1, begin);
    // The file's last step, filled up with zeros, which end no line.
    unsigned char last[STEP + 1] = {};
    for (size_t i = begin; i < size; i += STEP) {
        // The step's bytes and the byte after them.
        const unsigned char* bytes = data + i;
        if (size - i <= STEP) {
            std::memcpy(last, bytes, size - i);
            bytes = last;
        }
        if (checking) {
            checking->Add64(bytes);
            // A Windows-1251 text is found out at its first letters.
            if (!checking->Valid())
                checking = nullptr;
        }
        const uint64_t lineEnds = LineEndBits(bytes);
        const size_t count = CountBits(lineEnds);
        if (ends + count < m_blockStarts.size() * LINES_PER_BLOCK) {
            ends += count;
            continue;
        }
        for (uint64_t bits = lineEnds; bits; bits &= bits - 1) {
            if (++ends % LINES_PER_BLOCK == 0)
                m_blockStarts.push_back(i + static_cast<size_t>(__builtin_ctzll(bits)) + 1);
        }
    }
    if (checking)
        checking->End();
    m_lineCount = ends + (size > begin && !IsLineEnd(data[size - 1]) ? 1 : 0);
    // A block is kept only for lines there are.
    m_blockStarts.resize((m_lineCount + LINES_PER_BLOCK - 1) / LINES_PER_BLOCK);
    m_blockStarts.shrink_to_fit();
}

void DictionaryFile::Close()
{
    m_opened = false;
    m_encoding = TextEncoding::Windows1251;
    m_bytes.Clear();
    m_textStart = 0;
    m_lineCount = 0;
    std::vector<uint64_t>().swap(m_blockStarts);
}

size_t DictionaryFile::LineStart(size_t index) const
{
    const unsigned char* const data = reinterpret_cast<const unsigned char*>(m_bytes.data());
    size_t start = static_cast<size_t>(m_blockStarts[index / LINES_PER_BLOCK]);
    for (size_t skip = index % LINES_PER_BLOCK; skip > 0; --skip)
        start = NextLineStart(data, m_bytes.size(), start);
    return start;
}

wxString DictionaryFile::GetLine(size_t index) const
{
    const unsigned char* const data = reinterpret_cast<const unsigned char*>(m_bytes.data());
    const size_t start = LineStart(index);
    const size_t end = LineEnd(data, m_bytes.size(), start);
    if (start == end)
        return wxString();
    if (m_encoding != TextEncoding::Windows1251)
        return wxString::FromUTF8Unchecked(m_bytes.data() + start, end - start);
    const Cp1251Table& cp1251 = Cp1251();
    std::wstring line(end - start, L'\0');
    for (size_t i = start; i < end; ++i)
        line[i - start] = static_cast<wchar_t>(cp1251.Char(data[i]));
    return wxString(line);
}

const char* DictionaryFile::GetText(size_t& size) const
{
    size = m_bytes.size() - m_textStart;
    return m_bytes.data() + m_textStart;
}

const char* DictionaryFile::GetLineBytes(size_t index, size_t& length) const
{
    const unsigned char* const data = reinterpret_cast<const unsigned char*>(m_bytes.data());
    const size_t start = LineStart(index);
    length = LineEnd(data, m_bytes.size(), start) - start;
    return m_bytes.data() + start;
}

void DictionaryFile::ForEachLine(
    const std::function<void(size_t, const char*, size_t)>& visit) const
{
    const unsigned char* const data = reinterpret_cast<const unsigned char*>(m_bytes.data());
    const size_t size = m_bytes.size();
    size_t start = m_textStart;
    for (size_t index = 0; index < m_lineCount; ++index) {
        const size_t end = LineEnd(data, size, start);
        visit(index, m_bytes.data() + start, end - start);
        start = end + (end + 1 < size && data[end] == '\r' && data[end + 1] == '\n' ? 2 : 1);
    }
}

bool DictionaryFile::IsEntryLine(size_t index) const
{
    size_t length;
    const char* const line = GetLineBytes(index, length);
    // "#" is one byte in every encoding the lines are kept in.
    return length > 0 && line[0] != '#';
}
