#ifndef LEXARO_IMPORT_UNICODE_TABLES_H
#define LEXARO_IMPORT_UNICODE_TABLES_H

// What lexaro-import knows of Unicode's canonical equivalence: enough to
// write text in Windows-1251 as its composed form (NFC) has it, and to drop
// the accents of a letter Windows-1251 has without them. The tables are
// generated from the Unicode data by scripts/make_unicode_tables.py into
// unicode_tables.cpp.

#include <cstddef>

// A letter and an accent that NFC composes into a character Windows-1251
// has (и and U+0306 into й), sorted by letter and accent.
struct CanonicalComposition
{
    char32_t base;
    char32_t mark;
    char32_t composite;
};
extern const CanonicalComposition CANONICAL_COMPOSITIONS[];
extern const size_t CANONICAL_COMPOSITION_COUNT;

// A character Windows-1251 lacks that is canonically one it has (the
// Kelvin sign K), or a letter it has with accents (é, ѐ): that character,
// and whether accents are dropped for it. Sorted by code.
struct CanonicalBase
{
    char32_t code;
    char32_t base;
    bool accents;
};
extern const CanonicalBase CANONICAL_BASES[];
extern const size_t CANONICAL_BASE_COUNT;

// The accents dropped after a letter: the combining diacritical marks
// U+0300 to U+036F, and their canonical combining classes.
const char32_t FIRST_ACCENT = 0x300;
const size_t ACCENT_COUNT = 0x70;
extern const unsigned char ACCENT_CLASSES[ACCENT_COUNT];

// The letters Windows-1251 has, as ranges of code points.
struct LetterRange
{
    char32_t first;
    char32_t last;
};
extern const LetterRange CP1251_LETTERS[];
extern const size_t CP1251_LETTER_RANGE_COUNT;

#endif
