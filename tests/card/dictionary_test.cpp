// The card's loading of its dictionary, with its messages.
#include "card/dictionary.h"
#include "card/settings.h"
#include "card/test_util.h"

#include <wx/utils.h>

#include <random>
#include <string>
#include <vector>

#ifdef __UNIX__
#include <sys/stat.h>
#endif

namespace {

class DictionaryTest : public testing::Test
{
protected:
    void SetUp() override { ResetGlobals(); }
    void TearDown() override { ResetGlobals(); }

    // Loads `bytes` from a file and expects success.
    std::vector<wxString> Load(const std::string& bytes)
    {
        WriteBytes(HomePath("d.dat"), bytes);
        g_settings.FileName = HomePath("d.dat");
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
        bool loaded = true;
        wxTEST_DIALOG(loaded = LoadDictionary(), ExpectMessageBox(message, "Lexaro v2.0"));
        EXPECT_FALSE(loaded);
        EXPECT_EQ(g_dictionary.GetLineCount(), 0u);
        EXPECT_EQ(g_dictionary.GetName(), path);
    }
};

// Windows-1251 "привет".
const std::string PRIVET = "\xEF\xF0\xE8\xE2\xE5\xF2";

struct LinesCase
{
    std::string bytes;
    std::vector<wxString> lines;
};

} // namespace

TEST_F(DictionaryTest, FilesSplitIntoLinesAsTheToolkitReadsThem)
{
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
        // A byte-order mark tells the encoding and is no part of the first term.
        {"\xEF\xBB\xBFword", {"word"}},
        // Greek "Θ" holds byte 0x98, which Windows-1251 refuses.
        {"\xEF\xBB\xBF\xCE\x98\xCE\xAC\t\xD0\xBC\xD0\xBE\xCC\x81\r\n#",
         {L"\u0398\u03AC\t\u043C\u043E\u0301", "#"}},
        {"gar\xC3\xA7on\t\xD0\xBC\xD0\xB0\xD0\xBB\xD1\x8C\xD1\x87\xD0\xB8\xD0\xBA",
         {L"gar\u00E7on\t\u043C\u0430\u043B\u044C\u0447\u0438\u043A"}},
        {std::string("\xFF\xFE"
                     "S\0t\0r\0a\0\xDF\0"
                     "e\0\t\0\x43\x04\r\0",
                     20),
         {L"Stra\u00DFe\t\u0443"}},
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
    EXPECT_TRUE(g_dictionary.IsOpened());
    EXPECT_EQ(g_dictionary.GetName(), HomePath("d.dat"));
}

TEST_F(DictionaryTest, AnEightMegabyteLineWithoutATabIsOneLine)
{
    const std::vector<wxString> lines = Load(std::string(8 * 1024 * 1024, 'x') + "\nnext");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].length(), 8u * 1024 * 1024);
    EXPECT_EQ(lines[1], "next");
}

TEST_F(DictionaryTest, AFileThatCannotBeReadGetsTheFirstMessage)
{
    LoadFails(HomePath("missing.dat"), CANNOT_LOAD_MESSAGE);
    EXPECT_FALSE(g_dictionary.IsOpened());
    LoadFails(wxGetHomeDir(), CANNOT_LOAD_MESSAGE);
#ifndef __WXMSW__
    // 0x98 is the one byte with no Windows-1251 character.
    WriteBytes(HomePath("bad.dat"), "good\tline\nbad\x98line\n");
    LoadFails(HomePath("bad.dat"), CANNOT_LOAD_MESSAGE);
    EXPECT_FALSE(g_dictionary.IsOpened());
#endif
    // Text that is not valid in the encoding its byte-order mark names.
    const std::string invalid[] = {"\xEF\xBB\xBFgood\tline\n\xFF", "\xEF\xBB\xBF\xC3",
                                   "\xFF\xFEodd", std::string("\xFE\xFF\xD8\x00\x00\x61", 6)};
    for (const std::string& bytes : invalid) {
        WriteBytes(HomePath("invalid.dat"), bytes);
        LoadFails(HomePath("invalid.dat"), CANNOT_LOAD_MESSAGE);
    }
    LoadFails("/" + wxString('x', 5000) + ".dat", CANNOT_LOAD_MESSAGE);
#ifdef __UNIX__
    // Not plain files: one never ends, the other would wait for a writer.
    LoadFails("/dev/zero", CANNOT_LOAD_MESSAGE);
    ASSERT_EQ(mkfifo(HomePath("pipe.dat").fn_str(), 0600), 0);
    LoadFails(HomePath("pipe.dat"), CANNOT_LOAD_MESSAGE);
#endif
}

TEST_F(DictionaryTest, RandomBinaryLoadsUnlessItHoldsTheUnconvertibleByte)
{
    std::mt19937 random(7);
    for (int n = 0; n < 20; ++n) {
        std::string bytes(1 + random() % 4096, '\0');
        for (char& byte : bytes)
            byte = static_cast<char>(random());
        WriteBytes(HomePath("binary.dat"), bytes);
        g_settings.FileName = HomePath("binary.dat");
#ifdef __WXMSW__
        // Windows' own converter takes 0x98 for a control character.
        const bool convertible = true;
#else
        const bool convertible = bytes.find('\x98') == std::string::npos;
#endif
        if (convertible) {
            EXPECT_TRUE(LoadDictionary());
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
    EXPECT_TRUE(g_dictionary.IsOpened());
}

TEST_F(DictionaryTest, AFailedReloadDropsThePreviousDictionary)
{
    Load("a\tb\nc\td\n");
    ASSERT_EQ(g_dictionary.GetLineCount(), 2u);
    LoadFails(HomePath("missing.dat"), CANNOT_LOAD_MESSAGE);
    EXPECT_EQ(g_dictionary.GetLineCount(), 0u);
}

TEST_F(DictionaryTest, InRussianBothMessagesReadInRussian)
{
    const TextsIn russian("ru");
    LoadFails(HomePath("missing.dat"),
              L"Не удаётся загрузить файл словаря, указанный в файле настроек.\n"
              L"Укажите существующий непустой файл словаря");
    WriteBytes(HomePath("empty.dat"), "");
    LoadFails(HomePath("empty.dat"), L"Файл словаря, указанный в файле настроек, пуст.\n"
                                     L"Укажите существующий непустой файл словаря");
}
