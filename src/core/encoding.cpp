// A dictionary's encoding decided from its bytes, whole or in pieces.

#include "core/encoding.h"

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
    size_t length = 0;
    // Each range is a branch of its own that knows its length: the encoder
    // is cut down to the range's bytes, and the count to an addition.
    for (size_t i = 0; i < size; i += 2) {
        char32_t c = Utf16Unit(data + i, Little);
        if (c < 0x80) {
            if (Write)
                EncodeUtf8(c, out + length);
            length += 1;
        } else if (c < 0x800) {
            if (Write)
                EncodeUtf8(c, out + length);
            length += 2;
        } else if (!IsSurrogate(c)) {
            if (Write)
                EncodeUtf8(c, out + length);
            length += 3;
        } else {
            // A surrogate stands only in a pair, high before low.
            if (DecodeUtf16(data + i, size - i, Little, c) != 4)
                return SIZE_MAX;
            i += 2;
            if (Write)
                EncodeUtf8(c, out + length);
            length += 4;
        }
    }
    return length;
}

} // namespace

bool FindByteOrderMark(const unsigned char* data, size_t size, EncodingFinding& finding)
{
    if (size >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF) {
        finding.encoding = TextEncoding::Utf8;
        finding.markSize = 3;
    } else if (size >= 2 && data[0] == 0xFF && data[1] == 0xFE) {
        finding.encoding = TextEncoding::Utf16Le;
        finding.markSize = 2;
    } else if (size >= 2 && data[0] == 0xFE && data[1] == 0xFF) {
        finding.encoding = TextEncoding::Utf16Be;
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
    if (m_finding.encoding == TextEncoding::Utf16Le || m_finding.encoding == TextEncoding::Utf16Be)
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
    const bool little = m_finding.encoding == TextEncoding::Utf16Le;
    for (size_t i = 0; i < size; ++i) {
        if (m_oddByte < 0) {
            m_oddByte = data[i];
            continue;
        }
        const unsigned char bytes[2] = {static_cast<unsigned char>(m_oddByte), data[i]};
        const char32_t unit = Utf16Unit(bytes, little);
        m_oddByte = -1;
        const bool high = IsHighSurrogate(unit);
        const bool low = IsLowSurrogate(unit);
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
    if (finding.encoding == TextEncoding::Utf16Le || finding.encoding == TextEncoding::Utf16Be) {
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
