// Which encoding the card reads a dictionary in, and what it reads.
#include "core/dictionary_file.h"
#include "core/encoding.h"

#include "common/test_files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Puts the byte order mark first, then each 16-bit unit in the chosen order: U+6C34 becomes 34 6C
// in little-endian and 6C 34 in big-endian. A character beyond 16 bits is already two units in the
// u16string, so it needs no step of its own.
std::string Utf16(const std::u16string& text, bool little)
{
    std::string bytes = little ? "\xFF\xFE" : "\xFE\xFF";
    for (char16_t unit : text) {
        const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
        bytes += little ? std::string{low, high} : std::string{high, low};
    }
    return bytes;
}

#ifdef __WXMSW__
const bool READS_0X98 = true;
#else
const bool READS_0X98 = false;
#endif

// Points into the string's own buffer without a copy, so the string must outlive the pointer.
const unsigned char* Bytes(const std::string& bytes)
{
    return reinterpret_cast<const unsigned char*>(bytes.data());
}

} // namespace

// Checks two layers with the same bytes: FindEncoding on the text in memory and DictionaryFile on
// the text from disk. Six pairs, three line ends and four encodings make 72 texts, each written
// over the same path.
TEST(Encoding, EveryScriptReadsInEveryEncodingWithEachLineEnd)
{
    // Latin with diacritics, Greek, Cyrillic with a combining stress mark,
    // CJK, right-to-left Hebrew and a character beyond the 16-bit range.
    const std::vector<std::pair<std::string, std::u16string>> pairs = {
        {"gar\xC3\xA7on\t\xD0\xBC\xD0\xB0\xD0\xBB\xD1\x8C\xD1\x87\xD0\xB8\xD0\xBA",
         u"gar\u00E7on\t\u043C\u0430\u043B\u044C\u0447\u0438\u043A"},
        {"\xCE\xB8\xCE\xAC\xCE\xBB\xCE\xB1\xCF\x83\xCF\x83\xCE\xB1\t\xD0\xBC\xD0\xBE\xD1\x80\xD0"
         "\xB5",
         u"\u03B8\u03AC\u03BB\u03B1\u03C3\u03C3\u03B1\t\u043C\u043E\u0440\u0435"},
        {"\xD1\x81\xD0\xBB\xD0\xBE\xCC\x81\xD0\xB2\xD0\xBE\tword",
         u"\u0441\u043B\u043E\u0301\u0432\u043E\tword"},
        {"\xE6\xB0\xB4\twater", u"\u6C34\twater"},
        {"\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D\thello", u"\u05E9\u05DC\u05D5\u05DD\thello"},
        {"\xF0\x9F\x98\x80\tsmile", u"\U0001F600\tsmile"},
    };
    const char* const lineEnds[] = {"\n", "\r\n", "\r"};
    const wxString path = HomePath("script.dat");
    for (const auto& [utf8, utf16] : pairs) {
        const wxString line = wxString::FromUTF8(utf8);
        // FromUTF8 gives an empty string for invalid input, so a mistyped row stops here instead
        // of failing later as a wrong line.
        ASSERT_FALSE(line.empty());
        for (const char* end : lineEnds) {
            // Widening char by char is enough, since the line ends are ASCII.
            const std::u16string end16(end, end + std::char_traits<char>::length(end));
            // No line end follows "last", so the line count below also covers a last line that is
            // not terminated.
            const std::u16string text16 = u"# comment" + end16 + utf16 + end16 + u"last";
            const std::string text = "# comment" + std::string(end) + utf8 + end + "last";
            struct Case
            {
                const char* name;
                std::string bytes;
                TextEncoding encoding;
            };
            const Case cases[] = {
                {"UTF-8", text, TextEncoding::Utf8},
                {"UTF-8 with a mark", "\xEF\xBB\xBF" + text, TextEncoding::Utf8},
                {"UTF-16LE", Utf16(text16, true), TextEncoding::Utf16Le},
                {"UTF-16BE", Utf16(text16, false), TextEncoding::Utf16Be},
            };
            for (const Case& c : cases) {
                SCOPED_TRACE(std::string(c.name) + ", line " + utf8 + ", end "
                             + testing::PrintToString(std::string(end)));
                EXPECT_EQ(FindEncoding(Bytes(c.bytes), c.bytes.size()).encoding, c.encoding);
                WriteBytes(path, c.bytes);
                DictionaryFile store;
                ASSERT_TRUE(store.Open(path));
                EXPECT_EQ(store.GetEncoding(), c.encoding);
                // Counting \r\n as two line ends would give five lines here instead of three.
                ASSERT_EQ(store.GetLineCount(), 3u);
                // The mark is no part of the first line.
                EXPECT_EQ(store.GetLine(0), "# comment");
                EXPECT_EQ(store.GetLine(1), line);
                EXPECT_EQ(store.GetLine(2), "last");
            }
        }
    }
}

// Each row names an encoding even where the bytes cannot be read. A mark settles the encoding, so
// a bad byte after it makes the text unreadable; without a mark, the cut-off UTF-8 row falls back
// to Windows-1251 and reads.
TEST(Encoding, WhatTheBytesSayDecidesAndWhatIsInvalidIsRefused)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        TextEncoding encoding;
        bool readable;
    };
    // The surrogate rows in UTF-16 pass an explicit length, because a literal converted without
    // one ends at its first zero byte. The last row holds the units D83D and DE00, a proper pair;
    // the two rows before it hold one half each.
    const Case cases[] = {
        {"empty", "", TextEncoding::Windows1251, true},
        {"ASCII only", "cat\tdog\r\n", TextEncoding::Windows1251, true},
        {"Windows-1251 Cyrillic", "\xEA\xEE\xF8\xEA\xE0\tcat\r\n", TextEncoding::Windows1251, true},
        // Windows' own converter reads 0x98 as a control character.
        {"Windows-1251 with 0x98", "a\tb\r\n\x98", TextEncoding::Windows1251, READS_0X98},
        {"UTF-8 whose last sequence is cut off", "caf\xC3\xA9\t\xC3", TextEncoding::Windows1251,
         true},
        // The pair "Рђ" in Windows-1251 is the valid UTF-8 of "А": such a
        // text reads as UTF-8.
        {"Windows-1251 bytes that form valid UTF-8", "\xD0\x90", TextEncoding::Utf8, true},
        {"a mark alone", "\xEF\xBB\xBF", TextEncoding::Utf8, true},
        {"a mark and ASCII",
         "\xEF\xBB\xBF"
         "a\tb",
         TextEncoding::Utf8, true},
        {"a mark and an invalid byte",
         "\xEF\xBB\xBF"
         "a\t\xFF",
         TextEncoding::Utf8, false},
        {"a mark and a Greek letter holding 0x98", "\xEF\xBB\xBF\xCE\x98", TextEncoding::Utf8,
         true},
        {"a mark and a cut-off sequence",
         "\xEF\xBB\xBF"
         "a\xE6\xB0",
         TextEncoding::Utf8, false},
        {"a mark and an overlong form", "\xEF\xBB\xBF\xC0\xAF", TextEncoding::Utf8, false},
        {"a mark and an overlong three-byte form", "\xEF\xBB\xBF\xE0\x9F\xBF", TextEncoding::Utf8,
         false},
        {"a mark and a surrogate", "\xEF\xBB\xBF\xED\xA0\x80", TextEncoding::Utf8, false},
        {"a mark and U+110000", "\xEF\xBB\xBF\xF4\x90\x80\x80", TextEncoding::Utf8, false},
        {"a mark and a stray continuation", "\xEF\xBB\xBF\x80", TextEncoding::Utf8, false},
        {"UTF-16LE mark alone", "\xFF\xFE", TextEncoding::Utf16Le, true},
        {"UTF-16LE of an odd length",
         "\xFF\xFE"
         "a\0b",
         TextEncoding::Utf16Le, false},
        {"UTF-16BE with a lone high surrogate", std::string("\xFE\xFF\xD8\x00\0a", 6),
         TextEncoding::Utf16Be, false},
        {"UTF-16LE with a lone low surrogate", std::string("\xFF\xFE\x00\xDC", 4),
         TextEncoding::Utf16Le, false},
        {"UTF-16LE with a pair", std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6), TextEncoding::Utf16Le,
         true},
    };
    const wxString path = HomePath("decide.dat");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const EncodingFinding finding = FindEncoding(Bytes(c.bytes), c.bytes.size());
        EXPECT_EQ(finding.encoding, c.encoding);
        EXPECT_EQ(finding.readable, c.readable);
        // The same finding from the text in pieces of every size.
        for (size_t piece = 1; piece <= 17; ++piece) {
            // A new scan for each piece size, so that marks and sequences break across Add calls:
            // with pieces of one byte, the UTF-8 mark arrives in three calls. The empty text makes
            // no Add call, so Finish must answer without any input.
            EncodingScan scan;
            for (size_t at = 0; at < c.bytes.size(); at += piece)
                scan.Add(Bytes(c.bytes) + at, std::min(piece, c.bytes.size() - at));
            const EncodingFinding pieces = scan.Finish();
            EXPECT_EQ(pieces.encoding, c.encoding) << piece;
            EXPECT_EQ(pieces.readable, c.readable) << piece;
            // The table has no mark size, so the pieces are held to what the whole text gave.
            EXPECT_EQ(pieces.markSize, finding.markSize) << piece;
        }
        WriteBytes(path, c.bytes);
        DictionaryFile store;
        // Open must succeed exactly when the scan calls the bytes readable; the encoding is asked
        // for only after a successful Open.
        EXPECT_EQ(store.Open(path), c.readable);
        if (c.readable) {
            EXPECT_EQ(store.GetEncoding(), c.encoding);
        }
    }
}

// Plants FF, a byte that valid UTF-8 never holds, at one place at a time in an otherwise valid
// text, so a refusal can come only from that byte.
TEST(Encoding, AnInvalidSequenceAnywhereInALongTextIsFound)
{
    // Every place of the sixteen- and sixty-four-byte steps, in a text whose
    // other letters are Cyrillic, for the scan and for the store.
    std::string text = "\xEF\xBB\xBF";
    // Each round adds 12 bytes, so the text grows from 3 to 303. As 12 is no multiple of 16, the
    // letters fall differently in successive sixteen-byte steps.
    while (text.size() < 300)
        text += "\xD0\xBA\xD0\xBE\xD1\x82\tcat\r\n";
    const wxString path = HomePath("long.dat");
    // Starts behind the three-byte mark. Damage to the mark itself would leave a text without one,
    // which may be judged as Windows-1251 instead of refused.
    for (size_t at = 3; at < text.size(); ++at) {
        std::string bytes = text;
        bytes[at] = '\xFF';
        SCOPED_TRACE(at);
        EXPECT_FALSE(FindEncoding(Bytes(bytes), bytes.size()).readable);
        WriteBytes(path, bytes);
        DictionaryFile store;
        EXPECT_FALSE(store.Open(path));
    }
    // The undamaged text comes last as the counterpart: it must open and read.
    WriteBytes(path, text);
    DictionaryFile store;
    ASSERT_TRUE(store.Open(path));
    EXPECT_EQ(store.GetLine(0), L"\u043A\u043E\u0442\tcat");
}

// The mark in front of each text rules out the fallback to Windows-1251, so readable answers for
// the tested sequence alone.
TEST(Encoding, EveryEdgeOfUtf8IsJudgedAtEveryPlaceOfTheSteps)
{
    struct Sequence
    {
        const char* bytes;
        bool valid;
    };
    // The valid rows lie on the bounds of the allowed ranges and several invalid ones just
    // outside. E0 A0 80 is U+0800, the first character that needs three bytes; E0 9F BF would be
    // U+07FF, which has a two-byte form. The last row is a whole letter followed by a continuation
    // byte too many.
    const Sequence sequences[] = {
        {"\xC2\x80", true},
        {"\xDF\xBF", true},
        {"\xE0\xA0\x80", true},
        {"\xED\x9F\xBF", true},
        {"\xEF\xBF\xBF", true},
        {"\xF0\x90\x80\x80", true},
        {"\xF4\x8F\xBF\xBF", true},
        {"\xC0\x80", false},
        {"\xC1\xBF", false},
        {"\xE0\x9F\xBF", false},
        {"\xED\xA0\x80", false},
        {"\xF0\x8F\xBF\xBF", false},
        {"\xF4\x90\x80\x80", false},
        {"\xF5\x80\x80\x80", false},
        {"\xFF", false},
        {"\x80", false},
        {"\xC3", false},
        {"\xE6\xB0", false},
        {"\xF0\x9F\x98", false},
        {"\xC3\xA9\xA9", false},
    };
    // Backgrounds of ASCII, of two-byte letters, and of three-byte ones.
    const char* const backgrounds[] = {"a", "\xD0\xB6", "\xE6\xB0\xB4"};
    // No background begins with a continuation byte, so the letters that follow cannot complete a
    // cut-off sequence by accident.
    for (const char* background : backgrounds) {
        for (const Sequence& sequence : sequences) {
            for (size_t place = 0; place < 80; ++place) {
                std::string text = "\xEF\xBB\xBF";
                // Padding grows by whole letters, so place is a lower bound: with the three-byte
                // letter, places 1, 2 and 3 all give three bytes of padding.
                while (text.size() < 3 + place)
                    text += background;
                text += sequence.bytes;
                // Forty letters behind the sequence keep it away from the end of the text; the
                // second check takes them off again.
                for (int n = 0; n < 40; ++n)
                    text += background;
                SCOPED_TRACE(testing::PrintToString(std::string(sequence.bytes)) + " after "
                             + std::to_string(text.size()));
                EXPECT_EQ(FindEncoding(Bytes(text), text.size()).readable, sequence.valid);
                // At the very end too, where the end cuts a sequence off.
                const std::string last = text.substr(0, text.size() - 40 * std::strlen(background));
                EXPECT_EQ(FindEncoding(Bytes(last), last.size()).readable, sequence.valid);
            }
        }
    }
}
