// The dictionary's text composed and encoded as the card reads it.

#include "import/import_output.h"

#include "import/import_input.h"
#include "import/unicode_tables.h"

#include <algorithm>
#include <bitset>

namespace {

bool IsAccent(char32_t c)
{
    return c >= FIRST_ACCENT && c < FIRST_ACCENT + ACCENT_COUNT;
}

bool IsCp1251Letter(char32_t c)
{
    return std::any_of(CP1251_LETTERS, CP1251_LETTERS + CP1251_LETTER_RANGE_COUNT,
                       [c](const LetterRange& r) { return c >= r.first && c <= r.last; });
}

const CanonicalBase* FindCanonicalBase(char32_t c)
{
    const CanonicalBase* const end = CANONICAL_BASES + CANONICAL_BASE_COUNT;
    const CanonicalBase* const found =
        std::lower_bound(CANONICAL_BASES, end, c,
                         [](const CanonicalBase& b, char32_t code) { return b.code < code; });
    return found != end && found->code == c ? found : nullptr;
}

// The letter `c` composed as NFC composes it with the accents text[begin,
// end) that follow it: with the first accent that composes with it and that
// no accent before it of the same combining class blocks (an accent of class
// 0 blocks all after it). `composed` is where that accent stands, or `end`.
char32_t Compose(char32_t c, const std::u32string& text, size_t begin, size_t end, size_t& composed)
{
    composed = end;
    std::bitset<256> classes;
    for (size_t i = begin; i < end; ++i) {
        const unsigned char cls = ACCENT_CLASSES[text[i] - FIRST_ACCENT];
        if (cls == 0)
            break;
        if (!classes[cls]) {
            for (size_t k = 0; k < CANONICAL_COMPOSITION_COUNT; ++k) {
                const CanonicalComposition& pair = CANONICAL_COMPOSITIONS[k];
                if (pair.base == c && pair.mark == text[i]) {
                    composed = i;
                    return pair.composite;
                }
            }
        }
        classes.set(cls);
    }
    return c;
}

} // namespace

const char* OutputStart(TextEncoding encoding)
{
    return encoding == TextEncoding::Utf8 ? "\xEF\xBB\xBF" : "";
}

OutputEncoder::OutputEncoder(TextEncoding encoding) : m_encoding(encoding)
{
    if (encoding == TextEncoding::Windows1251)
        m_cp1251 = &Cp1251Bytes();
}

char* OutputEncoder::Append(const std::u32string& text, char* out, char32_t& missing,
                            size_t& missingAt, size_t& accentWords) const
{
    if (m_encoding == TextEncoding::Windows1251)
        return AppendWindows1251(text, out, missing, missingAt, accentWords);
    for (size_t i = 0; i < text.size(); ++i) {
        const char32_t c = text[i];
        if (c == 0 || c >= INVALID_BYTE) {
            *out++ = '?';
            if (missing == NOTHING_MISSING) {
                missing = c;
                missingAt = i;
            }
        } else {
            out += EncodeUtf8(c, out);
        }
    }
    return out;
}

bool OutputEncoder::Cp1251Byte(char32_t c, unsigned char& byte) const
{
    return c != 0 && m_cp1251->ByteOf(c, byte) && byte != REFUSED_ON_LINUX;
}

char* OutputEncoder::AppendWindows1251(const std::u32string& text, char* out, char32_t& missing,
                                       size_t& missingAt, size_t& accentWords) const
{
    size_t words = 0;
    // Whether the word being written has lost accents.
    bool lost = false;
    for (size_t i = 0; i < text.size();) {
        const size_t start = i;
        const char32_t given = text[i++];
        if (given == ' ') {
            words += lost;
            lost = false;
            *out++ = ' ';
            continue;
        }
        char32_t c = given;
        unsigned char byte = 0;
        bool dropped = false;
        if (!Cp1251Byte(c, byte)) {
            if (const CanonicalBase* base = FindCanonicalBase(c)) {
                c = base->base;
                dropped = base->accents;
            }
        }
        size_t accentsEnd = i;
        while (accentsEnd < text.size() && IsAccent(text[accentsEnd]))
            ++accentsEnd;
        if (accentsEnd > i && IsCp1251Letter(c)) {
            size_t composed = accentsEnd;
            // A letter whose own accents were dropped composes no further:
            // they block every accent that composes (the generator checks).
            if (!dropped)
                c = Compose(c, text, i, accentsEnd, composed);
            dropped = dropped || accentsEnd - i > (composed < accentsEnd ? 1u : 0u);
            i = accentsEnd;
        }
        if (!Cp1251Byte(c, byte)) {
            // Accents on a character that cannot be written go with it.
            i = accentsEnd;
            *out++ = '?';
            if (missing == NOTHING_MISSING) {
                missing = given;
                missingAt = start;
            }
            continue;
        }
        *out++ = static_cast<char>(byte);
        lost = lost || dropped;
    }
    accentWords += words + lost;
    return out;
}
