// The encodings one character at a time, the Windows-1251 table and the
// Fenwick tree the schedule counts with.
#include "core/fenwick_tree.h"
#include "core/text.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

#ifdef __WXMSW__
// What IsCp1251Byte must answer for 0x98, the single byte whose treatment depends on the platform:
// where this is true all 256 bytes convert, elsewhere 255.
const bool READS_0X98 = true;
#else
const bool READS_0X98 = false;
#endif

// The pointer borrows the string's storage, so the string must outlive the call it is passed to.
// Callers pass the length separately, since the bytes may hold a NUL.
const unsigned char* Bytes(const std::string& bytes)
{
    return reinterpret_cast<const unsigned char*>(bytes.data());
}

} // namespace

TEST(TextTest, Utf8DecodesValidSequencesAndRefusesEveryOtherForm)
{
    struct Case
    {
        const char* name;
        // A std::string made from a plain literal stops at the first NUL, so the NUL case is built
        // from a count and a character.
        std::string bytes;
        // 0 for no valid sequence.
        size_t length;
        char32_t code;
    };
    // The cases sit on both sides of each limit. E0 9F BF would come out as 0x7FF, which fits in
    // two bytes and is therefore overlong; F4 90 80 80 would come out as 0x110000, one past the
    // last code point.
    const Case cases[] = {
        {"NUL", std::string(1, '\0'), 1, 0},
        {"last of one byte", "\x7F", 1, 0x7F},
        {"first of two bytes", "\xC2\x80", 2, 0x80},
        {"last of two bytes", "\xDF\xBF", 2, 0x7FF},
        {"first of three bytes", "\xE0\xA0\x80", 3, 0x800},
        {"last before the surrogates", "\xED\x9F\xBF", 3, 0xD7FF},
        {"first after the surrogates", "\xEE\x80\x80", 3, 0xE000},
        {"last of three bytes", "\xEF\xBF\xBF", 3, 0xFFFF},
        {"first of four bytes", "\xF0\x90\x80\x80", 4, 0x10000},
        {"last of Unicode", "\xF4\x8F\xBF\xBF", 4, 0x10FFFF},
        {"a sequence before more text", "\xC3\xA9z", 2, 0xE9},
        {"a stray continuation", "\x80", 0, 0},
        {"a stray last continuation", "\xBF", 0, 0},
        {"overlong of two bytes (C0)", "\xC0\x80", 0, 0},
        {"overlong of two bytes (C1)", "\xC1\xBF", 0, 0},
        {"overlong of three bytes", "\xE0\x9F\xBF", 0, 0},
        {"overlong of four bytes", "\xF0\x8F\xBF\xBF", 0, 0},
        {"first surrogate", "\xED\xA0\x80", 0, 0},
        {"last surrogate", "\xED\xBF\xBF", 0, 0},
        {"past U+10FFFF", "\xF4\x90\x80\x80", 0, 0},
        {"F5", "\xF5\x80\x80\x80", 0, 0},
        {"FF", "\xFF", 0, 0},
        {"two bytes cut off", "\xC3", 0, 0},
        {"three bytes cut off", "\xE6\xB0", 0, 0},
        {"four bytes cut off", "\xF0\x9F\x98", 0, 0},
        {"two bytes broken", "\xC3z", 0, 0},
        {"three bytes broken", "\xE6z\xB4", 0, 0},
        {"four bytes broken at the end", "\xF0\x9F\x98z", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No character has this value, so a decoder that reports a length but forgets to set the
        // code fails even for NUL, whose code is 0.
        char32_t code = 0xFFFFFFFF;
        EXPECT_EQ(DecodeUtf8(Bytes(c.bytes), c.bytes.size(), code), c.length);
        // A refused sequence has no character to compare or to encode again.
        if (c.length == 0)
            continue;
        EXPECT_EQ(code, c.code);
        // And back to the same bytes.
        unsigned char out[4] = {};
        // The lengths must match before the comparison below, which takes c.length bytes from a
        // buffer of four.
        ASSERT_EQ(Utf8Length(c.code), c.length);
        ASSERT_EQ(EncodeUtf8(c.code, out), c.length);
        // Only the decoded part is compared: for C3 A9 followed by "z" the length is 2 and the "z"
        // stays out.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(out), c.length),
                  c.bytes.substr(0, c.length));
    }
}

TEST(TextTest, EveryCharacterMakesTheRoundTripThroughUtf8)
{
    std::string text;
    // The loop passes a million characters, so the checks inside are ASSERTs: the first failure
    // ends the test instead of flooding the log.
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        if (IsSurrogate(c))
            continue;
        // AppendUtf8 adds to the end, so the previous character has to go first.
        text.clear();
        AppendUtf8(text, c);
        ASSERT_EQ(text.size(), Utf8Length(c)) << c;
        char32_t back = 0;
        ASSERT_EQ(DecodeUtf8(Bytes(text), text.size(), back), text.size()) << c;
        ASSERT_EQ(back, c);
        // Every shorter piece is cut off.
        for (size_t cut = 1; cut < text.size(); ++cut)
            ASSERT_EQ(DecodeUtf8(Bytes(text), cut, back), 0u) << c << " cut to " << cut;
    }
}

TEST(TextTest, Utf16DecodesPairsAndLeavesALoneSurrogateAsItIs)
{
    struct Case
    {
        const char* name;
        std::u16string units;
        // Counted in bytes, not units: 2 for one unit, 4 for a pair.
        size_t length;
        char32_t code;
    };
    const Case cases[] = {
        {"ASCII", u"A", 2, 'A'},
        {"Cyrillic", u"\u0416", 2, 0x416},
        {"last of the plane", u"\uFFFF", 2, 0xFFFF},
        {"first pair", {0xD800, 0xDC00}, 4, 0x10000},
        {"a pair", {0xD83D, 0xDE00}, 4, 0x1F600},
        {"last pair", {0xDBFF, 0xDFFF}, 4, 0x10FFFF},
        {"a high surrogate at the end", {0xD83D}, 2, 0xD83D},
        {"a high surrogate before a letter", {0xD83D, 'A'}, 2, 0xD83D},
        {"two high surrogates", {0xD83D, 0xD83D}, 2, 0xD83D},
        {"a low surrogate first", {0xDE00, 0xD83D}, 2, 0xDE00},
    };
    for (const Case& c : cases) {
        // Each case runs in both byte orders: 0x0416 is laid out as 16 04 for little-endian and 04
        // 16 for big-endian.
        for (const bool little : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (little ? " LE" : " BE"));
            std::string bytes;
            for (const char16_t unit : c.units) {
                const char high = static_cast<char>(unit >> 8);
                const char low = static_cast<char>(unit & 0xFF);
                bytes += little ? std::string{low, high} : std::string{high, low};
            }
            // Utf16Unit reads one unit and joins nothing, so for the first pair it gives 0xD800
            // where DecodeUtf16 gives 0x10000.
            EXPECT_EQ(Utf16Unit(Bytes(bytes), little), char32_t(c.units[0]));
            char32_t code = 0;
            EXPECT_EQ(DecodeUtf16(Bytes(bytes), bytes.size(), little, code), c.length);
            EXPECT_EQ(code, c.code);
        }
    }
}

TEST(TextTest, EveryWindows1251ByteMakesTheRoundTripBut0x98WhereItHasNoCharacter)
{
    const Cp1251Table& table = Cp1251();
    const Cp1251Encoder& bytes = Cp1251Bytes();
    for (int value = 0; value < 256; ++value) {
        const unsigned char byte = static_cast<unsigned char>(value);
        SCOPED_TRACE(value);
        ASSERT_EQ(IsCp1251Byte(byte), byte != 0x98 || READS_0X98);
        if (!IsCp1251Byte(byte))
            continue;
        EXPECT_EQ(table.Char(byte), Cp1251Char(byte));
        // The start value can't equal the byte, as their sum is the odd number 255 (0x41 starts
        // from 0xBE). A ByteOf that returns true without writing is caught.
        unsigned char back = 0xFF - byte;
        ASSERT_TRUE(bytes.ByteOf(Cp1251Char(byte), back));
        EXPECT_EQ(back, byte);
    }
    // The round trip alone would also pass with two entries swapped in both directions; these
    // fixed pairs tie the table to the real encoding.
    const std::pair<unsigned char, char32_t> known[] = {
        {0x00, 0x0000}, {0x41, 'A'},    {0x80, 0x0402}, {0x88, 0x20AC}, {0xA8, 0x0401},
        {0xB8, 0x0451}, {0xB9, 0x2116}, {0xC0, 0x0410}, {0xFF, 0x044F},
    };
    for (const auto& [byte, c] : known)
        EXPECT_EQ(Cp1251Char(byte), c) << int(byte);
    // Characters it lacks, in and out of the Basic Multilingual Plane.
    for (const char32_t c : {char32_t(0xE9), char32_t(0x4E00), char32_t(0xD800), char32_t(0x1F600),
                             char32_t(0x10FFFF)}) {
        unsigned char byte;
        EXPECT_FALSE(bytes.ByteOf(c, byte)) << c;
    }
}

TEST(TextTest, EachEncodingHasTheNameTheMessagesGiveIt)
{
    const std::pair<TextEncoding, std::string> names[] = {
        {TextEncoding::Auto, "auto"},
        {TextEncoding::Utf8, "UTF-8"},
        {TextEncoding::Utf16Le, "UTF-16LE"},
        {TextEncoding::Utf16Be, "UTF-16BE"},
        {TextEncoding::Windows1251, "Windows-1251"},
    };
    for (const auto& [encoding, name] : names)
        EXPECT_EQ(EncodingName(encoding), name);
}

TEST(FenwickTreeTest, EverySumBeforeAPlaceIsTheSumOfTheCountsThere)
{
    std::mt19937 random(7);
    // Sizes with and without a power of two, and the empty tree, where the one valid question is
    // the sum before place 0.
    for (const size_t size : {0u, 1u, 2u, 7u, 64u, 100u}) {
        SCOPED_TRACE(size);
        std::vector<uint32_t> counts(size);
        for (uint32_t& count : counts)
            count = random() % 3;
        FenwickTree tree;
        tree.Assign(counts);
        // Compares with a plain running sum. Place equal to size is included and gives the total:
        // counts 2, 0, 1 must give 0, 2, 2, 3. A failed ASSERT leaves only this lambda, not the
        // test.
        const auto check = [&] {
            size_t sum = 0;
            for (size_t place = 0; place <= size; ++place) {
                ASSERT_EQ(tree.SumBefore(place), sum) << place;
                if (place < size)
                    sum += counts[place];
            }
        };
        check();
        // Changes up and down, as lines leave the pick and join it again.
        for (int step = 0; step < 200 && size > 0; ++step) {
            const size_t place = random() % size;
            // A count goes down only when it is above zero, so the unsigned counts never pass
            // below it.
            const int change = counts[place] > 0 && random() % 2 ? -1 : 1;
            // The cast turns -1 into 0xFFFFFFFF, and unsigned addition wraps: 2 + 0xFFFFFFFF is 1.
            // The tree gets the same change in signed form, which keeps both in step.
            counts[place] += static_cast<uint32_t>(change);
            tree.Add(place, change);
        }
        check();
    }
}
