// The dictionary store, the entry split and the pick.
#include "core/dictionary_file.h"
#include "core/entry.h"

#include "common/test_files.h"

#include <gtest/gtest.h>

#include <wx/convauto.h>
#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/strconv.h>
#include <wx/textfile.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#ifdef __UNIX__
#include <unistd.h>
#endif

TEST(SplitEntry, TermIsBeforeTheFirstTabTranslationUpToTheSecond)
{
    struct Case
    {
        wxString line, term, translation;
    };
    const Case cases[] = {
        {L"cat\tкошка", "cat", L"кошка"},
        {"one\ttwo\tthree", "one", "two"},
        {"\tonly translation\tx", "", "only translation"},
        {"only term\t", "only term", ""},
        {"no tab here", "no tab here", "no tab here"},
        {" spaced \t kept ", " spaced ", " kept "},
        {"\t", "", ""},
        {"\t\t", "", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        wxString term = "old", translation = "old";
        SplitEntry(c.line, term, translation);
        EXPECT_EQ(term, c.term) << c.line;
        EXPECT_EQ(translation, c.translation) << c.line;
    }
}

TEST(IsEntryLine, EmptyAndCommentLinesCarryNoPair)
{
    EXPECT_FALSE(IsEntryLine(""));
    EXPECT_FALSE(IsEntryLine("#"));
    EXPECT_FALSE(IsEntryLine("# note\tx"));
    EXPECT_TRUE(IsEntryLine(" # not a comment"));
    EXPECT_TRUE(IsEntryLine("\t"));
}

TEST(RandomLineIndex, EveryIndexIsEquallyLikely)
{
    EXPECT_EQ(RandomLineIndex(1), 0u);
    const size_t count = 100000;
    const int draws = 40000;
    std::vector<int> quarters(4);
    size_t highest = 0;
    for (int i = 0; i < draws; ++i) {
        const size_t index = RandomLineIndex(count);
        ASSERT_LT(index, count);
        ++quarters[index * 4 / count];
        highest = std::max(highest, index);
    }
    EXPECT_GT(highest, count - 100);
    // Six standard deviations around a quarter of the draws.
    for (int quarter : quarters)
        EXPECT_NEAR(quarter, draws / 4, 520);
}

namespace {

// The lines the toolkit's own text-file reader gives for `bytes`: after a
// byte-order mark in its encoding, else in UTF-8 where that converts the
// whole text, else in Windows-1251.
std::vector<wxString> TextFileLines(const wxString& path)
{
    wxTextFile file;
    EXPECT_TRUE(file.Open(path, wxConvAuto(wxFONTENCODING_CP1251)));
    std::vector<wxString> lines;
    for (size_t i = 0; i < file.GetLineCount(); ++i)
        lines.push_back(file.GetLine(i));
    return lines;
}

std::vector<wxString> StoreLines(const wxString& path)
{
    DictionaryFile store;
    EXPECT_TRUE(store.Open(path));
    std::vector<wxString> lines;
    for (size_t i = 0; i < store.GetLineCount(); ++i)
        lines.push_back(store.GetLine(i));
    return lines;
}

} // namespace

TEST(DictionaryFileTest, TheStoreReadsEveryFileAsTheToolkitsTextFileDoes)
{
    std::vector<std::string> files = {
        "",
        "\n",
        "\r",
        "\r\n",
        "\n\n",
        "\r\r",
        "\n\r",
        "a",
        "a\r\n\r\nb\r",
        "a\rb\nc\r\nd\n\re",
        "#c\n\t\n\t\t\nx\ty\tz",
        std::string("\0\0\n\0", 4),
        "\xEF\xBB\xBF"
        "bom\r\n",
        "\xFF\xC0\x80\x81\x99\x97\x9A",
    };
    std::string everyByte;
    for (int byte = 0; byte < 256; ++byte)
        if (byte != 0x98)
            everyByte += static_cast<char>(byte);
    files.push_back(everyByte);

    // Random files over an alphabet rich in line ends and tabs: short ones,
    // and longer ones whose hundreds of lines and line ends fall on every
    // place of the store's eight- and sixty-four-byte steps.
    std::mt19937 random(20261215);
    const std::string alphabet = std::string("\r\n\t#ab \xE0\xFF\x80", 11) + '\0';
    for (int n = 0; n < 300; ++n) {
        std::string bytes(n < 200 ? random() % 64 : random() % 4096, ' ');
        for (char& byte : bytes)
            byte = random() % 4 == 0 ? static_cast<char>(random() % 256)
                                     : alphabet[random() % alphabet.size()];
        for (char& byte : bytes)
            if (static_cast<unsigned char>(byte) == 0x98)
                byte = 'x';
        files.push_back(bytes);
    }
    // The same in UTF-8, whose characters of two, three and four bytes fall
    // on every place of the steps too, with and without a mark.
    const std::vector<std::string> characters = {"\r",
                                                 "\n",
                                                 "\t",
                                                 "#",
                                                 "a",
                                                 " ",
                                                 "\xC3\xA7",
                                                 "\xD0\xB6",
                                                 "\xCC\x81",
                                                 "\xE2\x82\xAC",
                                                 "\xE6\xB0\xB4",
                                                 "\xF0\x9F\x98\x80",
                                                 std::string(1, '\0')};
    for (int n = 0; n < 200; ++n) {
        std::string text = n % 2 == 0 ? "\xEF\xBB\xBF" : "\xC3\xA9";
        for (size_t length = random() % 2048; length > 0; --length)
            text += characters[random() % characters.size()];
        files.push_back(text);
    }

    const wxString path = HomePath("same.dat");
    for (const std::string& bytes : files) {
        WriteBytes(path, bytes);
        EXPECT_EQ(StoreLines(path), TextFileLines(path))
            << "bytes: " << testing::PrintToString(bytes);
    }
}

#ifndef __WXMSW__
TEST(DictionaryFileTest, TheStoreRefusesAFileTheToolkitCannotConvert)
{
    // The toolkit reports such a file as read with no lines; it was not read.
    WriteBytes(HomePath("bad.dat"), "a\tb\n\x98");
    EXPECT_TRUE(TextFileLines(HomePath("bad.dat")).empty());
    DictionaryFile store;
    EXPECT_FALSE(store.Open(HomePath("bad.dat")));
    EXPECT_FALSE(store.IsOpened());
    EXPECT_EQ(store.GetLineCount(), 0u);
    EXPECT_EQ(store.GetName(), HomePath("bad.dat"));
}
#endif

TEST(DictionaryFileTest, TheStoreKeepsWhatItLoadedWhateverHappensToTheFile)
{
    std::string bytes;
    for (int line = 0; line < 1000; ++line)
        bytes += "term" + std::to_string(line) + "\t" + std::to_string(line) + "\r\n";
    const wxString path = HomePath("words.dat");
    const std::vector<std::function<void()>> changes = {
        [&] { WriteBytes(path, "cut"); },
        [&] { WriteBytes(path, std::string(bytes.size(), 'x')); },
        [&] { WriteBytes(path, bytes + bytes); },
        [&] { ASSERT_TRUE(wxRemoveFile(path)); },
    };
    for (size_t n = 0; n < changes.size(); ++n) {
        SCOPED_TRACE(n);
        WriteBytes(path, bytes);
        DictionaryFile store;
        ASSERT_TRUE(store.Open(path));
        changes[n]();
        ASSERT_EQ(store.GetLineCount(), 1000u);
        for (size_t line = 0; line < 1000; ++line)
            EXPECT_EQ(store.GetLine(line),
                      "term" + std::to_string(line) + "\t" + std::to_string(line));
    }
}

#ifndef __WXMSW__
// Offsets past 4 GiB must not wrap. The file is sparse: it takes no disk,
// but the store holds all of it in memory, and Wine would take long for it.
TEST(DictionaryFileTest, AFileLargerThanFourGibibytesLoadsWholeWithItsLastLine)
{
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "reading 4 GiB under the address sanitizer takes minutes; the offsets "
                    "are the same code in the plain build";
#endif
    const wxString path = HomePath("huge.dat");
    WriteBytes(path, "first\tline\n");
    const uint64_t hole = (uint64_t(1) << 32) + 100;
    ASSERT_EQ(truncate(path.fn_str(), static_cast<off_t>(hole)), 0);
    {
        wxFFile file(path, "ab");
        ASSERT_TRUE(file.Write(std::string("\nlast\tline\n")));
    }
    DictionaryFile store;
    ASSERT_TRUE(store.Open(path));
    ASSERT_EQ(store.GetLineCount(), 3u);
    EXPECT_EQ(store.GetLine(0), "first\tline");
    EXPECT_EQ(store.GetLine(2), "last\tline");
}
#endif
