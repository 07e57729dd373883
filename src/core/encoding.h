#ifndef LEXARO_CORE_ENCODING_H
#define LEXARO_CORE_ENCODING_H

// Which encoding a dictionary is in, decided by the file's own evidence, the
// same way for the card, the import tool's guess and its --check.

#include "core/text.h"
#include "core/utf8_check.h"

#include <cstddef>
#include <cstdint>

// What a file's bytes say of their encoding:
// - a byte-order mark (EF BB BF, FF FE, FE FF) tells UTF-8 or UTF-16;
// - without one, text that is valid UTF-8 as a whole and holds at least one
//   multi-byte sequence is UTF-8;
// - anything else is Windows-1251 (plain ASCII reads the same either way).
struct EncodingFinding
{
    TextEncoding encoding = TextEncoding::Windows1251;
    // The mark's length in bytes; 0 without one.
    size_t markSize = 0;
    // Whether the card reads the text after the mark: false for an invalid
    // sequence after a mark, a UTF-16 text of an odd length, or a byte that
    // has no Windows-1251 character.
    bool readable = true;
};

// The encoding of a byte-order mark at the start of `data`; false without one.
bool FindByteOrderMark(const unsigned char* data, size_t size, EncodingFinding& finding);

// The finding for the whole text of `size` bytes.
EncodingFinding FindEncoding(const unsigned char* data, size_t size);

// Whether `data` holds a byte without a Windows-1251 character.
bool HasRefusedByte(const unsigned char* data, size_t size);

// The finding for text without a UTF-16 mark (`finding` holds any UTF-8
// mark) once `utf8` has checked all of it; `refused` tells, when asked,
// whether the text holds a byte without a Windows-1251 character.
template <class Refused>
void DecideText(EncodingFinding& finding, const Utf8Check& utf8, Refused refused)
{
    if (finding.markSize > 0) {
        finding.readable = utf8.Valid();
    } else if (utf8.Valid() && utf8.AnyMultiByte()) {
        finding.encoding = TextEncoding::Utf8;
    } else {
        finding.encoding = TextEncoding::Windows1251;
        finding.readable = !refused();
    }
}

// UTF-16 after its mark (`size` bytes, little-endian or not) as UTF-8 in
// `out`, which `out == nullptr` leaves out; returns the UTF-8 length, or
// SIZE_MAX when the text is not valid UTF-16 (an odd length, a surrogate
// out of a pair).
size_t Utf16ToUtf8(const unsigned char* data, size_t size, bool little, unsigned char* out);

// The same for a text that comes a piece at a time, for a file too large to
// keep whole.
class EncodingScan
{
public:
    // The text's next bytes.
    void Add(const unsigned char* data, size_t size);
    // The finding once every byte has been added.
    EncodingFinding Finish();

private:
    void AddText(const unsigned char* data, size_t size);
    void AddUtf16(const unsigned char* data, size_t size);

    // The first bytes, until they tell whether a mark begins the text.
    unsigned char m_head[3] = {};
    size_t m_headSize = 0;
    bool m_headDone = false;
    EncodingFinding m_finding;
    // Text without a UTF-16 mark: its UTF-8 check, the bytes short of
    // sixty-four that wait for it, and whether a byte has no Windows-1251
    // character.
    Utf8Check m_utf8;
    unsigned char m_waiting[64] = {};
    size_t m_waitingSize = 0;
    bool m_refusedByte = false;
    // UTF-16: a code unit's first byte when its second has not come yet,
    // and whether the last unit began a surrogate pair.
    int m_oddByte = -1;
    bool m_highSurrogate = false;
    bool m_utf16Valid = true;
};

#endif
