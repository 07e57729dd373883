#ifndef LEXARO_IMPORT_IMPORT_OUTPUT_H
#define LEXARO_IMPORT_IMPORT_OUTPUT_H

// The text of the dictionary lexaro-import writes: UTF-8 with a byte-order
// mark, or the card's classic Windows-1251.

#include "core/text.h"

#include <string>

// The bytes a dictionary in `encoding` (UTF-8 or Windows-1251, the two the
// tool writes) begins with: UTF-8's byte-order mark, by which the card reads
// it as UTF-8 whatever it holds.
const char* OutputStart(TextEncoding encoding);

// The most bytes a character takes in the output: UTF-8's four.
const size_t ROOM_PER_CHAR = 4;

// Above every character and every invalid byte's stand-in.
const char32_t NOTHING_MISSING = 0xFFFFFFFF;

// Characters as the card reads them back. In UTF-8 every character is
// written as it is. In Windows-1251 text is composed first (и followed by
// U+0306 is й), and a character Windows-1251 lacks is decomposed: where that
// gives a letter it has followed by accents (U+0300 to U+036F), as é and а́
// do, the letter is written without them.
class OutputEncoder
{
public:
    explicit OutputEncoder(TextEncoding encoding);

    // Stores `text` at `out`, which has room for ROOM_PER_CHAR bytes a
    // character, and returns where it ends. A character that cannot be
    // written (a NUL, a byte that was invalid in the input, in Windows-1251
    // also a character it lacks, together with the accents on it) becomes
    // '?', and the first such one is left in `missing`, and its place in
    // `text` in `missingAt`, where `missing` is still NOTHING_MISSING. The
    // words written without their accents are added to `accentWords`.
    char* Append(const std::u32string& text, char* out, char32_t& missing, size_t& missingAt,
                 size_t& accentWords) const;

private:
    char* AppendWindows1251(const std::u32string& text, char* out, char32_t& missing,
                            size_t& missingAt, size_t& accentWords) const;
    // The Windows-1251 byte of `c`; false when there is none, and for NUL
    // and the character of the byte the card refuses on Linux.
    bool Cp1251Byte(char32_t c, unsigned char& byte) const;

    TextEncoding m_encoding;
    // The table, for Windows-1251 only.
    const Cp1251Encoder* m_cp1251 = nullptr;
};

#endif
