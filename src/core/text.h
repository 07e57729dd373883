#ifndef LEXARO_CORE_TEXT_H
#define LEXARO_CORE_TEXT_H

// Text's encodings one character at a time: UTF-8, UTF-16 and the
// Windows-1251 table, and the one list of encodings the store, the card and
// lexaro-import name. Each rule is written once here; the small functions
// are inline, for the loops over whole dictionaries.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The encodings a dictionary or an input is in. Auto is the import tool's
// choice to go by the file's own evidence (core/encoding.h), which never
// finds Auto.
enum class TextEncoding
{
    Auto,
    Utf8,
    Utf16Le,
    Utf16Be,
    Windows1251,
};

// The encoding's name as messages and --encoding give it: "auto", "UTF-8",
// "UTF-16LE", "UTF-16BE", "Windows-1251".
const char* EncodingName(TextEncoding encoding);

// The halves of a UTF-16 pair, which are no characters of their own.
inline bool IsHighSurrogate(char32_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}
inline bool IsLowSurrogate(char32_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}
inline bool IsSurrogate(char32_t c)
{
    return c >= 0xD800 && c <= 0xDFFF;
}

// Whether `byte` continues a UTF-8 sequence rather than begins one.
inline bool IsUtf8Continuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// The bytes UTF-8 takes for `c` (below 0x110000).
inline size_t Utf8Length(char32_t c)
{
    return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

// Stores the UTF-8 bytes of `c` (below 0x110000) at `out`, Utf8Length(c) of
// them, and returns how many. A surrogate is written as any other code; no
// caller has one to write.
inline size_t EncodeUtf8(char32_t c, unsigned char* out)
{
    if (c < 0x80) {
        out[0] = static_cast<unsigned char>(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = static_cast<unsigned char>(0xC0 | c >> 6);
        out[1] = static_cast<unsigned char>(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = static_cast<unsigned char>(0xE0 | c >> 12);
        out[1] = static_cast<unsigned char>(0x80 | (c >> 6 & 0x3F));
        out[2] = static_cast<unsigned char>(0x80 | (c & 0x3F));
        return 3;
    }
    out[0] = static_cast<unsigned char>(0xF0 | c >> 18);
    out[1] = static_cast<unsigned char>(0x80 | (c >> 12 & 0x3F));
    out[2] = static_cast<unsigned char>(0x80 | (c >> 6 & 0x3F));
    out[3] = static_cast<unsigned char>(0x80 | (c & 0x3F));
    return 4;
}

inline size_t EncodeUtf8(char32_t c, char* out)
{
    return EncodeUtf8(c, reinterpret_cast<unsigned char*>(out));
}

inline void AppendUtf8(std::string& out, char32_t c)
{
    char bytes[4];
    out.append(bytes, EncodeUtf8(c, bytes));
}

// Decodes the UTF-8 sequence that begins `count` bytes at `bytes` (at least
// one) into `c` and returns its length; 0 where no valid sequence begins: a
// byte that begins none (80 to C1, F5 to FF), a sequence that the end or a
// byte that does not continue it cuts off, an overlong form, a surrogate, a
// code past U+10FFFF.
inline size_t DecodeUtf8(const unsigned char* bytes, size_t count, char32_t& c)
{
    const unsigned char first = bytes[0];
    if (first < 0x80) {
        c = first;
        return 1;
    }
    size_t length;
    char32_t value;
    char32_t least;
    if (first >= 0xC2 && first <= 0xDF) {
        length = 2;
        value = first & 0x1F;
        least = 0x80;
    } else if (first >= 0xE0 && first <= 0xEF) {
        length = 3;
        value = first & 0x0F;
        least = 0x800;
    } else if (first >= 0xF0 && first <= 0xF4) {
        length = 4;
        value = first & 0x07;
        least = 0x10000;
    } else {
        return 0;
    }
    for (size_t i = 1; i < length; ++i) {
        if (i >= count || !IsUtf8Continuation(bytes[i]))
            return 0;
        value = value << 6 | (bytes[i] & 0x3F);
    }
    if (value < least || IsSurrogate(value) || value > 0x10FFFF)
        return 0;
    c = value;
    return length;
}

// The UTF-16 code unit of the two bytes at `bytes`.
inline char32_t Utf16Unit(const unsigned char* bytes, bool little)
{
    return little ? char32_t(bytes[0]) | char32_t(bytes[1]) << 8
                  : char32_t(bytes[0]) << 8 | char32_t(bytes[1]);
}

// Decodes the UTF-16 character that begins `count` bytes at `bytes` (at
// least two) into `c` and returns how many bytes it takes: 4 for a high
// surrogate followed by a low one, else 2. A surrogate out of a pair comes
// out as it is, for the caller to refuse as it does.
inline size_t DecodeUtf16(const unsigned char* bytes, size_t count, bool little, char32_t& c)
{
    c = Utf16Unit(bytes, little);
    if (IsHighSurrogate(c) && count >= 4) {
        const char32_t low = Utf16Unit(bytes + 2, little);
        if (IsLowSurrogate(low)) {
            c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
            return 4;
        }
    }
    return 2;
}

// Windows-1251 as the toolkit's converter reads it on this platform: on
// Linux every byte but 0x98, which has no character there (a dictionary
// holding it is refused); Windows' converter reads that one too.
class Cp1251Table
{
public:
    // Whether the converter has a character for `byte`.
    bool Reads(unsigned char byte) const { return m_reads[byte]; }
    // The character of a byte it reads.
    char32_t Char(unsigned char byte) const { return m_chars[byte]; }

private:
    friend const Cp1251Table& Cp1251();
    Cp1251Table();

    std::array<char32_t, 256> m_chars{};
    std::array<bool, 256> m_reads{};
};

// The one table, made at its first use.
const Cp1251Table& Cp1251();

// The same table the other way, characters to bytes: made apart, at its
// own first use (a mark's key, lexaro-import's output), as reading a
// dictionary, the card's start among it, never needs its 64 KiB.
class Cp1251Encoder
{
public:
    // The byte of the character `c`, U+0000's being 0; false where
    // Windows-1251 has none.
    bool ByteOf(char32_t c, unsigned char& byte) const
    {
        if (c >= m_bytes.size())
            return false;
        byte = m_bytes[c];
        return byte != 0 || c == 0;
    }

private:
    friend const Cp1251Encoder& Cp1251Bytes();
    Cp1251Encoder();

    // The byte of each character of the Basic Multilingual Plane, where
    // all of Windows-1251's are; 0 for none.
    std::vector<unsigned char> m_bytes;
};

const Cp1251Encoder& Cp1251Bytes();

inline bool IsCp1251Byte(unsigned char byte)
{
    return Cp1251().Reads(byte);
}

inline char32_t Cp1251Char(unsigned char byte)
{
    return Cp1251().Char(byte);
}

#endif
