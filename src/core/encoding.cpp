#include "core/encoding.h"

#include "core/dictionary_file.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// The bytes without a Windows-1251 character (on Linux only 0x98), looked
// for one by one, the way the C library looks fastest.
const std::vector<unsigned char>& RefusedBytes()
{
    static const std::vector<unsigned char> bytes = [] {
        std::vector<unsigned char> refused;
        for (int byte = 0; byte < 256; ++byte)
            if (!IsCp1251Byte(static_cast<unsigned char>(byte)))
                refused.push_back(static_cast<unsigned char>(byte));
        return refused;
    }();
    return bytes;
}

// Utf16ToUtf8 for one byte order, counting only or writing too: each of the
// four is a loop of its own, without a choice inside it.
template <bool Little, bool Write>
size_t ConvertUtf16(const unsigned char* data, size_t size, unsigned char* out)
{
    if (size % 2 != 0)
        return SIZE_MAX;
    const auto unit = [data](size_t at) {
        return Little ? unsigned(data[at]) | unsigned(data[at + 1]) << 8
                      : unsigned(data[at]) << 8 | data[at + 1];
    };
    size_t length = 0;
    for (size_t i = 0; i < size; i += 2) {
        unsigned c = unit(i);
        if (c < 0x80) {
            if (Write)
                out[length] = static_cast<unsigned char>(c);
            length += 1;
        } else if (c < 0x800) {
            if (Write) {
                out[length] = static_cast<unsigned char>(0xC0 | c >> 6);
                out[length + 1] = static_cast<unsigned char>(0x80 | (c & 0x3F));
            }
            length += 2;
        } else if (c < 0xD800 || c > 0xDFFF) {
            if (Write) {
                out[length] = static_cast<unsigned char>(0xE0 | c >> 12);
                out[length + 1] = static_cast<unsigned char>(0x80 | (c >> 6 & 0x3F));
                out[length + 2] = static_cast<unsigned char>(0x80 | (c & 0x3F));
            }
            length += 3;
        } else {
            // A surrogate stands only in a pair, high before low.
            const unsigned low = c <= 0xDBFF && i + 3 < size ? unit(i + 2) : 0;
            if (low < 0xDC00 || low > 0xDFFF)
                return SIZE_MAX;
            c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
            i += 2;
            if (Write) {
                out[length] = static_cast<unsigned char>(0xF0 | c >> 18);
                out[length + 1] = static_cast<unsigned char>(0x80 | (c >> 12 & 0x3F));
                out[length + 2] = static_cast<unsigned char>(0x80 | (c >> 6 & 0x3F));
                out[length + 3] = static_cast<unsigned char>(0x80 | (c & 0x3F));
            }
            length += 4;
        }
    }
    return length;
}

} // namespace

const char* DictionaryEncodingName(DictionaryEncoding encoding)
{
    switch (encoding) {
    case DictionaryEncoding::Windows1251:
        return "Windows-1251";
    case DictionaryEncoding::Utf8:
        return "UTF-8";
    case DictionaryEncoding::Utf16Le:
        return "UTF-16LE";
    case DictionaryEncoding::Utf16Be:
        return "UTF-16BE";
    }
    return "";
}

bool FindByteOrderMark(const unsigned char* data, size_t size, EncodingFinding& finding)
{
    if (size >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF) {
        finding.encoding = DictionaryEncoding::Utf8;
        finding.markSize = 3;
    } else if (size >= 2 && data[0] == 0xFF && data[1] == 0xFE) {
        finding.encoding = DictionaryEncoding::Utf16Le;
        finding.markSize = 2;
    } else if (size >= 2 && data[0] == 0xFE && data[1] == 0xFF) {
        finding.encoding = DictionaryEncoding::Utf16Be;
        finding.markSize = 2;
    } else {
        return false;
    }
    return true;
}

bool HasRefusedByte(const unsigned char* data, size_t size)
{
    for (unsigned char byte : RefusedBytes())
        if (size > 0 && std::memchr(data, byte, size))
            return true;
    return false;
}

size_t Utf16ToUtf8(const unsigned char* data, size_t size, bool little, unsigned char* out)
{
    if (little)
        return out ? ConvertUtf16<true, true>(data, size, out)
                   : ConvertUtf16<true, false>(data, size, out);
    return out ? ConvertUtf16<false, true>(data, size, out)
               : ConvertUtf16<false, false>(data, size, out);
}

EncodingFinding FindEncoding(const unsigned char* data, size_t size)
{
    EncodingScan scan;
    scan.Add(data, size);
    return scan.Finish();
}

void EncodingScan::Add(const unsigned char* data, size_t size)
{
    if (!m_headDone) {
        // A mark is decided on its first three bytes (or the whole text).
        while (m_headSize < 3 && size > 0) {
            m_head[m_headSize++] = *data++;
            --size;
        }
        if (m_headSize < 3)
            return;
        m_headDone = true;
        FindByteOrderMark(m_head, m_headSize, m_finding);
        const size_t rest = m_headSize - m_finding.markSize;
        Add(m_head + m_finding.markSize, rest);
    }
    if (m_finding.encoding == DictionaryEncoding::Utf16Le
        || m_finding.encoding == DictionaryEncoding::Utf16Be)
        AddUtf16(data, size);
    else
        AddText(data, size);
}

void EncodingScan::AddText(const unsigned char* data, size_t size)
{
    if (size == 0)
        return;
    m_refusedByte = m_refusedByte || HasRefusedByte(data, size);
    if (m_waitingSize > 0) {
        const size_t taken = std::min(size, sizeof m_waiting - m_waitingSize);
        std::memcpy(m_waiting + m_waitingSize, data, taken);
        m_waitingSize += taken;
        data += taken;
        size -= taken;
        if (m_waitingSize < sizeof m_waiting)
            return;
        m_utf8.Add64(m_waiting);
        m_waitingSize = 0;
    }
    for (; size >= 64; data += 64, size -= 64)
        m_utf8.Add64(data);
    std::memcpy(m_waiting, data, size);
    m_waitingSize = size;
}

void EncodingScan::AddUtf16(const unsigned char* data, size_t size)
{
    const bool little = m_finding.encoding == DictionaryEncoding::Utf16Le;
    for (size_t i = 0; i < size; ++i) {
        if (m_oddByte < 0) {
            m_oddByte = data[i];
            continue;
        }
        const unsigned unit = little ? unsigned(m_oddByte) | unsigned(data[i]) << 8
                                     : unsigned(m_oddByte) << 8 | data[i];
        m_oddByte = -1;
        const bool high = unit >= 0xD800 && unit <= 0xDBFF;
        const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
        // A surrogate stands only in a pair, high before low.
        if (low != m_highSurrogate)
            m_utf16Valid = false;
        m_highSurrogate = high;
    }
}

EncodingFinding EncodingScan::Finish()
{
    if (!m_headDone) {
        m_headDone = true;
        FindByteOrderMark(m_head, m_headSize, m_finding);
        // A text shorter than three bytes: its bytes after any mark.
        Add(m_head + m_finding.markSize, m_headSize - m_finding.markSize);
    }
    EncodingFinding finding = m_finding;
    if (finding.encoding == DictionaryEncoding::Utf16Le
        || finding.encoding == DictionaryEncoding::Utf16Be) {
        finding.readable = m_utf16Valid && m_oddByte < 0 && !m_highSurrogate;
        return finding;
    }
    if (m_waitingSize > 0) {
        std::memset(m_waiting + m_waitingSize, 0, sizeof m_waiting - m_waitingSize);
        // A sequence that the end cuts off meets a zero where its next byte
        // is due.
        m_utf8.Add64(m_waiting);
        m_waitingSize = 0;
    }
    m_utf8.End();
    DecideText(finding, m_utf8, [this] { return m_refusedByte; });
    return finding;
}
