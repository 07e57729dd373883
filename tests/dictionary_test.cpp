/*
 * Checks how a dictionary file becomes lines in memory and how a line becomes a term and its
 * translation. The loading tests write a file, put its path into g_settings, call LoadDictionary
 * and then look at g_dictionary or at the message box shown. Because those globals outlive a test,
 * the fixture resets them on both sides of it. The store tests use a DictionaryFile of their own
 * and compare it with wxTextFile as the reference, or change the file after it was opened. The
 * remaining tests cover the entry split, the comment rule and the random pick, which need no file.
 */
#include "test_util.h"

#include "dictionary.h"
#include "settings.h"

#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/textfile.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <string>

#ifdef __UNIX__
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <vector>

namespace {

// Load and LoadFails go through the global settings and dictionary, so a test may call them
// several times, and each call must replace what the one before it left.
class DictionaryTest : public testing::Test
{
protected:
    // The reset before a test protects it from tests outside this fixture, the one after it
    // protects those that follow.
    void SetUp() override { ResetGlobals(); }
    void TearDown() override { ResetGlobals(); }

    // Loads `bytes` from a file and expects success.
    std::vector<wxString> Load(const std::string& bytes)
    {
        WriteBytes(HomePath("d.dat"), bytes);
        g_settings.FileName = HomePath("d.dat");
        // An EXPECT, since the ASSERT macros return without a value and can't be used in a
        // function that returns one.
        EXPECT_TRUE(LoadDictionary());
        std::vector<wxString> lines;
        for (size_t i = 0; i < g_dictionary.GetLineCount(); ++i)
            lines.push_back(g_dictionary.GetLine(i));
        return lines;
    }

    // Loads the file at `path` and expects the message box `message`.
    void LoadFails(const wxString& path, const wxString& message)
    {
        g_settings.FileName = path;
        // Starts as true so that the check below fails if the call never gets to assign its
        // result.
        bool loaded = true;
        // The macro runs the call with a hook in place of real dialogs, so the message box doesn't
        // wait for a user, and a box that fails to appear is an error too.
        wxTEST_DIALOG(loaded = LoadDictionary(), ExpectMessageBox(message, "Lexaro v2.0"));
        EXPECT_FALSE(loaded);
        // A failed load leaves no lines but keeps the path that was tried.
        EXPECT_EQ(g_dictionary.GetLineCount(), 0u);
        EXPECT_EQ(g_dictionary.GetName(), path);
    }
};

// Windows-1251 "привет" and "мир".
const std::string PRIVET = "\xEF\xF0\xE8\xE2\xE5\xF2";
const std::string MIR = "\xEC\xE8\xF0";

// The raw content of a file and the lines expected from it, without their line ends.
struct LinesCase
{
    std::string bytes;
    std::vector<wxString> lines;
};

} // namespace

TEST_F(DictionaryTest, FilesSplitIntoLinesAsTheToolkitReadsThem)
{
    // LF, CR LF and a lone CR each end a line, and an end at the very end of the file opens no
    // further line. In "a\r\r\nb" the first CR ends "a" and the CR LF ends an empty line, which
    // gives three lines. The case with a NUL passes its length, or the literal would be cut at
    // "a".
    const LinesCase cases[] = {
        {"\n", {""}},
        {"\r\n", {""}},
        {"a\tb", {"a\tb"}},
        {"a\tb\n", {"a\tb"}},
        {"a\nb\r\nc\rd", {"a", "b", "c", "d"}},
        {"a\n\nb\n", {"a", "", "b"}},
        {"a\r\r\nb", {"a", "", "b"}},
        {"# only\n# comments\n", {"# only", "# comments"}},
        {"\t\t\t\n\t", {"\t\t\t", "\t"}},
        {"hello\t" + PRIVET + "\n", {L"hello\tпривет"}},
        // No byte-order mark is recognised: its bytes are Windows-1251 characters.
        {"\xEF\xBB\xBFword", {L"п»їword"}},
        {"\x80\x81\xFF", {L"ЂЃя"}},
        {std::string("a\0b\tc\n", 6), {wxString("a\0b\tc", 5)}},
#ifdef __WXMSW__
        // The one byte with no Windows-1251 character: Windows' own
        // converter reads it as the control character of the same number.
        {"bad\x98line", {L"bad\u0098line"}},
#endif
    };
    for (const LinesCase& c : cases)
        EXPECT_EQ(Load(c.bytes), c.lines) << "bytes: " << c.bytes;
    // Looks at the state after the last case of the loop.
    EXPECT_TRUE(g_dictionary.IsOpened());
    EXPECT_EQ(g_dictionary.GetName(), HomePath("d.dat"));
}

TEST_F(DictionaryTest, AnEightMegabyteLineWithoutATabIsOneLine)
{
    // The second line shows that reading goes on correctly after the long one.
    const std::vector<wxString> lines = Load(std::string(8 * 1024 * 1024, 'x') + "\nnext");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].length(), 8u * 1024 * 1024);
    EXPECT_EQ(lines[1], "next");
}

TEST_F(DictionaryTest, AFileThatCannotBeReadGetsTheFirstMessage)
{
    // A missing file leaves the dictionary not opened, unlike an empty file, which is opened and
    // has no lines.
    LoadFails(HomePath("missing.dat"), CANNOT_LOAD_MESSAGE);
    EXPECT_FALSE(g_dictionary.IsOpened());
    // A directory exists under its path but can't be read as a file.
    LoadFails(wxGetHomeDir(), CANNOT_LOAD_MESSAGE);
#ifndef __WXMSW__
    // 0x98 is the one byte with no Windows-1251 character.
    WriteBytes(HomePath("bad.dat"), "good\tline\nbad\x98line\n");
    LoadFails(HomePath("bad.dat"), CANNOT_LOAD_MESSAGE);
    EXPECT_FALSE(g_dictionary.IsOpened());
#endif
    // A name of 5000 characters is far beyond what file systems accept.
    LoadFails("/" + wxString('x', 5000) + ".dat", CANNOT_LOAD_MESSAGE);
#ifdef __UNIX__
    // Not plain files: one never ends, the other would wait for a writer.
    LoadFails("/dev/zero", CANNOT_LOAD_MESSAGE);
    // The pipe must really exist: otherwise the load below would fail just because the file is
    // missing, and the test would prove nothing.
    ASSERT_EQ(mkfifo(HomePath("pipe.dat").fn_str(), 0600), 0);
    LoadFails(HomePath("pipe.dat"), CANNOT_LOAD_MESSAGE);
#endif
}

TEST_F(DictionaryTest, RandomBinaryLoadsUnlessItHoldsTheUnconvertibleByte)
{
    std::mt19937 random(7);
    for (int n = 0; n < 20; ++n) {
        // At least one byte, because an empty file gets the other message.
        std::string bytes(1 + random() % 4096, '\0');
        for (char& byte : bytes)
            byte = static_cast<char>(random());
        WriteBytes(HomePath("binary.dat"), bytes);
        g_settings.FileName = HomePath("binary.dat");
#ifdef __WXMSW__
        // Windows' own converter takes 0x98 for a control character.
        const bool convertible = true;
#else
        // The expected outcome follows from the bytes. Among 2000 random bytes a given value turns
        // up about eight times on average, so the longer files nearly always take the refusing
        // branch.
        const bool convertible = bytes.find('\x98') == std::string::npos;
#endif
        if (convertible) {
            EXPECT_TRUE(LoadDictionary());
            // Any file with at least one byte has a line, even if that byte is a line end.
            EXPECT_GE(g_dictionary.GetLineCount(), 1u);
        } else {
            LoadFails(HomePath("binary.dat"), CANNOT_LOAD_MESSAGE);
        }
    }
}

TEST_F(DictionaryTest, AnEmptyFileGetsTheSecondMessage)
{
    WriteBytes(HomePath("empty.dat"), "");
    LoadFails(HomePath("empty.dat"), EMPTY_MESSAGE);
    // The file was read without trouble and only lacks lines, so it counts as opened although
    // LoadDictionary fails.
    EXPECT_TRUE(g_dictionary.IsOpened());
}

TEST_F(DictionaryTest, AFailedReloadDropsThePreviousDictionary)
{
    Load("a\tb\nc\td\n");
    // Makes sure there is something to drop before the failing load.
    ASSERT_EQ(g_dictionary.GetLineCount(), 2u);
    LoadFails(HomePath("missing.dat"), CANNOT_LOAD_MESSAGE);
    EXPECT_EQ(g_dictionary.GetLineCount(), 0u);
}

TEST_F(DictionaryTest, InRussianBothMessagesReadInRussian)
{
    // A named object that lives to the end of the test, so both loads run while it exists.
    const TextsIn russian("ru");
    // The text is spelled out here because the check is on the translation itself.
    LoadFails(HomePath("missing.dat"),
              L"Не удаётся загрузить файл словаря, указанный в файле настроек.\n"
              L"Укажите существующий непустой файл словаря");
    WriteBytes(HomePath("empty.dat"), "");
    LoadFails(HomePath("empty.dat"), L"Файл словаря, указанный в файле настроек, пуст.\n"
                                     L"Укажите существующий непустой файл словаря");
}

TEST(SplitEntry, TermIsBeforeTheFirstTabTranslationUpToTheSecond)
{
    struct Case
    {
        wxString line, term, translation;
    };
    // Without a tab the whole line serves as both term and translation. With two tabs everything
    // from the second on is dropped, and spaces around the parts are kept.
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
        // Filled beforehand to show that SplitEntry overwrites both results, also with an empty
        // string.
        wxString term = "old", translation = "old";
        SplitEntry(c.line, term, translation);
        EXPECT_EQ(term, c.term) << c.line;
        EXPECT_EQ(translation, c.translation) << c.line;
    }
}

TEST(IsEntryLine, EmptyAndCommentLinesCarryNoPair)
{
    // Only a "#" in the very first place makes a comment; after a space it belongs to the term. A
    // lone tab still counts as an entry, with both parts empty.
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
    // A quarter expects 10000 of these draws with a standard deviation of sqrt(40000 * 0.25 *
    // 0.75), about 86.6; six times that gives the 520 allowed below.
    const int draws = 40000;
    std::vector<int> quarters(4);
    size_t highest = 0;
    for (int i = 0; i < draws; ++i) {
        const size_t index = RandomLineIndex(count);
        // Must hold before the next line: an index equal to count would give quarter 4, past the
        // end of the vector.
        ASSERT_LT(index, count);
        // Multiplying first keeps the integer division useful: 24999 * 4 / 100000 is 0, 25000
        // gives 1 and 99999 gives 3.
        ++quarters[index * 4 / count];
        highest = std::max(highest, index);
    }
    // About 40 draws should land in the last 99 places. A random source of only 15 bits would stop
    // at 32767 and fail here.
    EXPECT_GT(highest, count - 100);
    // Six standard deviations around a quarter of the draws.
    for (int quarter : quarters)
        EXPECT_NEAR(quarter, draws / 4, 520);
}

namespace {

// The lines the toolkit's own text-file reader gives for `bytes`.
std::vector<wxString> TextFileLines(const wxString& path)
{
    wxTextFile file;
    // The fixed converter leaves a byte-order mark as ordinary characters. Open also returns true
    // for text it can't convert, and then gives no lines.
    EXPECT_TRUE(file.Open(path, wxCSConv(wxFONTENCODING_CP1251)));
    std::vector<wxString> lines;
    for (size_t i = 0; i < file.GetLineCount(); ++i)
        lines.push_back(file.GetLine(i));
    return lines;
}

std::vector<wxString> StoreLines(const wxString& path)
{
    // A local store takes the path directly, so neither the settings nor a message box is
    // involved.
    DictionaryFile store;
    EXPECT_TRUE(store.Open(path));
    std::vector<wxString> lines;
    for (size_t i = 0; i < store.GetLineCount(); ++i)
        lines.push_back(store.GetLine(i));
    return lines;
}

} // namespace

TEST_F(DictionaryTest, TheStoreReadsEveryFileAsTheToolkitsTextFileDoes)
{
    // The mark and "bom" are separate literals because the "b" would otherwise be read as one more
    // hex digit of \xBF. The case with NULs gives its length for the same reason as above: a plain
    // literal would end at the first one.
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
        // The first 200 files have 0 to 63 bytes, the other 100 up to 4095.
        std::string bytes(n < 200 ? random() % 64 : random() % 4096, ' ');
        for (char& byte : bytes)
            byte = random() % 4 == 0 ? static_cast<char>(random() % 256)
                                     : alphabet[random() % alphabet.size()];
        // A quarter of the bytes are drawn from all 256 values, so 0x98 can appear; it is replaced
        // because outside Windows it would make the whole file unreadable.
        for (char& byte : bytes)
            if (static_cast<unsigned char>(byte) == 0x98)
                byte = 'x';
        files.push_back(bytes);
    }

    const wxString path = HomePath("same.dat");
    for (const std::string& bytes : files) {
        WriteBytes(path, bytes);
        EXPECT_EQ(StoreLines(path), TextFileLines(path))
            << "bytes: " << testing::PrintToString(bytes);
    }
}

#ifndef __WXMSW__
TEST_F(DictionaryTest, TheStoreRefusesAFileTheToolkitCannotConvert)
{
    // The toolkit reports such a file as read with no lines; it was not read.
    WriteBytes(HomePath("bad.dat"), "a\tb\n\x98");
    // Confirms the toolkit's side first: the "a\tb" line before the bad byte is lost as well.
    EXPECT_TRUE(TextFileLines(HomePath("bad.dat")).empty());
    DictionaryFile store;
    EXPECT_FALSE(store.Open(HomePath("bad.dat")));
    EXPECT_FALSE(store.IsOpened());
    EXPECT_EQ(store.GetLineCount(), 0u);
    EXPECT_EQ(store.GetName(), HomePath("bad.dat"));
}
#endif

TEST_F(DictionaryTest, TheStoreKeepsWhatItLoadedWhateverHappensToTheFile)
{
    std::string bytes;
    for (int line = 0; line < 1000; ++line)
        bytes += "term" + std::to_string(line) + "\t" + std::to_string(line) + "\r\n";
    const wxString path = HomePath("words.dat");
    // The file becomes shorter, keeps its length with other content, doubles, or disappears. A
    // store that went back to the file for its lines would fail on one of these.
    const std::vector<std::function<void()>> changes = {
        [&] { WriteBytes(path, "cut"); },
        [&] { WriteBytes(path, std::string(bytes.size(), 'x')); },
        [&] { WriteBytes(path, bytes + bytes); },
        [&] { ASSERT_TRUE(wxRemoveFile(path)); },
    };
    for (size_t n = 0; n < changes.size(); ++n) {
        SCOPED_TRACE(n);
        // Restores the full file, which the previous round has changed.
        WriteBytes(path, bytes);
        DictionaryFile store;
        ASSERT_TRUE(store.Open(path));
        // The change has to come after Open and before the first line is read.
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
TEST_F(DictionaryTest, AFileLargerThanFourGibibytesLoadsWholeWithItsLastLine)
{
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "reading 4 GiB under the address sanitizer takes minutes; the offsets "
                    "are the same code in the plain build";
#endif
    const wxString path = HomePath("huge.dat");
    WriteBytes(path, "first\tline\n");
    // This is 4294967396; an offset kept in 32 bits would wrap to 100.
    const uint64_t hole = (uint64_t(1) << 32) + 100;
    // Lengthening a file this way fills the new part with zero bytes.
    ASSERT_EQ(truncate(path.fn_str(), static_cast<off_t>(hole)), 0);
    {
        // The block closes the file, which writes out its buffer, before the store opens it.
        // Append mode puts the text after the hole.
        wxFFile file(path, "ab");
        ASSERT_TRUE(file.Write(std::string("\nlast\tline\n")));
    }
    DictionaryFile store;
    ASSERT_TRUE(store.Open(path));
    // The zeros form the middle line, ended by the "\n" that opens the appended text. That line is
    // counted but not fetched, as it holds over four billion characters.
    ASSERT_EQ(store.GetLineCount(), 3u);
    EXPECT_EQ(store.GetLine(0), "first\tline");
    EXPECT_EQ(store.GetLine(2), "last\tline");
}
#endif
