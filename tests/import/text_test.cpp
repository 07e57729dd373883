// lexaro-import's text inputs: files that are no text, lines without a
// translation, the encoding decided for a whole file.
#include "import_fixture.h"

#include <wx/strconv.h>

// Each case runs under the format chosen automatically and under the three that can be named,
// since naming a format must not get a file past the refusal. A refusal means status 2, exactly
// one message and no output file.
TEST_F(ImportTest, FilesThatAreNoWordListAreRefusedWithNothingWritten)
{
    // The literal is split after \x7F because a hex escape takes every hex digit that follows, and
    // the E of ELF is one.
    const std::string elf = Bytes("\x7F"
                                  "ELF\x02\x01\x01\0\0\0");
    const struct
    {
        const char* what;
        // The name takes part in the choice of message: collection.anki2 and words.db hold the
        // same bytes, yet only the first is called Anki's collection.
        std::string name;
        std::string bytes;
        // The message after the file's name.
        std::string message;
    } cases[] = {
        {"an Anki package", "deck.apkg", Bytes("PK\x03\x04\x14\0\0\0\x08\0"),
         " looks like an Anki package (a zip archive), not a word list: in Anki, export \"Notes "
         "in Plain Text\" and give that file"},
        {"a spreadsheet", "words.xlsx", Bytes("PK\x03\x04\x14\0\x06\0"),
         " looks like a spreadsheet (a zip archive), not a word list: save the sheet as CSV and "
         "give that file"},
        {"an OpenDocument spreadsheet", "words.ods", Bytes("PK\x03\x04\n\0\0\0\0\0"),
         " looks like a spreadsheet (a zip archive), not a word list: save the sheet as CSV and "
         "give that file"},
        {"an empty zip archive", "words.zip", Bytes("PK\x05\x06\0\0\0\0"),
         " looks like a zip archive, not a word list: unpack it and give the word list inside"},
        {"an old Excel sheet", "words.xls", "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1 sheet",
         " looks like an Excel spreadsheet, not a word list: save the sheet as CSV and give that "
         "file"},
        {"Anki's collection", "collection.anki2", Bytes("SQLite format 3\0\x10\0"),
         " looks like Anki's collection (an SQLite database), not a word list: in Anki, export "
         "\"Notes in Plain Text\" and give that file"},
        {"another database", "words.db", Bytes("SQLite format 3\0\x10\0"),
         " looks like an SQLite database, not a word list: export the words from it as text or "
         "CSV and give that file"},
        {"a Linux program", "words", elf,
         " looks like a program, not a word list: give the file that holds the words"},
        {"a Windows program", "words.exe", Bytes("MZ\x90\0\x03\0\0\0"),
         " looks like a program, not a word list: give the file that holds the words"},
        {"a PDF document", "words.pdf", "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n",
         " looks like a PDF document, not a word list: copy the list into a text file and give "
         "that file"},
        {"gzip", "words.txt.gz", Gzip("a\tb\n"),
         " looks like compressed data (gzip), not a word list: decompress it first (gunzip) and "
         "give the file inside"},
        {"UTF-16 without its mark", "words.txt", Bytes("c\0a\0t\0\t\0\x3A\x04\n\0"),
         " holds NUL bytes at line 1, which no text list holds: if it is UTF-16 without a "
         "byte-order mark, save it as UTF-8 and give that file"},
        {"a NUL further on", "late.txt", Bytes("a,b\tc,d\r\ne,f\tg,h\ri,j\tk\0\nl,m\tn,o\n"),
         " holds NUL bytes at line 3, which no text list holds: if it is UTF-16 without a "
         "byte-order mark, save it as UTF-8 and give that file"},
        {"a NUL in Windows-1251 text", "cp.txt", PRIVET + Bytes("\t\0\n"),
         " holds NUL bytes at line 1, which no text list holds: if it is UTF-16 without a "
         "byte-order mark, save it as UTF-8 and give that file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const wxString input = HomePath(wxString::FromUTF8(c.name));
        WriteBytes(input, c.bytes);
        for (const char* format : {"auto", "tsv", "csv", "anki"}) {
            SCOPED_TRACE(format);
            const Result result = Import({"--format", format, input, "-o", HomePath("out.dat")});
            EXPECT_EQ(result.status, 2);
            // Comparing the whole vector also fails the case when a second message follows the
            // refusal.
            EXPECT_EQ(Messages(result.err),
                      std::vector<std::string>{input.utf8_string() + c.message});
            // The input must be the only file in HOME, which rules out out.dat and any other file
            // left behind.
            EXPECT_EQ(HomeFiles(), std::vector<wxString>{wxString::FromUTF8(c.name)});
        }
        // The next case expects to find only its own input, so this one has to go first.
        wxRemoveFile(input);
    }
}

// Short magic numbers are letters a list may begin with.
TEST_F(ImportTest, TextThatBeginsLikeAProgramIsText)
{
    // The two-letter beginnings match those of the program and zip cases above, but here a tab
    // follows at once, where words.exe has \x90 and the zip files have control bytes.
    Expect({"MZ as a word",
            "mz.txt",
            "MZ\tmegazord\nPK\tpack\n",
            {},
            {"MZ\tmegazord", "PK\tpack"},
            {}});
}

// The input has 26 lines, of which 25 lack a translation. Reports stop at 20, while the summary
// must still count all 25.
TEST_F(ImportTest, LinesWithoutATranslationAreReportedTwentyAtMost)
{
    std::string words;
    std::vector<std::string> reports;
    // Counting starts at 1 so that i is also the line number the report gives.
    for (int i = 1; i <= 25; ++i) {
        words += "word" + std::to_string(i) + "\n";
        if (i <= 20)
            reports.push_back(std::to_string(i) + ": left out: the translation is empty");
    }
    // The one complete pair comes last, which shows that lines are still converted after the
    // reports have stopped. Its Cyrillic is also the only text here outside ASCII, so the summary
    // says UTF-8.
    WriteBytes(HomePath("words.txt"), words + "last\tпоследний\n");
    const std::string summary = ExpectConversion("words.txt", {}, {"last\tпоследний"}, reports);
    const std::string name = HomePath("words.txt").utf8_string();
    EXPECT_EQ(summary, "wrote 1 pair to " + HomePath("out.dat").utf8_string()
                           + "; 25 lines left out; " + name + " read as UTF-8");
    // ExpectConversion hands back only the summary, so the tool is run again to look at its
    // messages by position.
    const Result result = Import({HomePath("words.txt"), "-o", HomePath("out.dat")});
    const std::vector<std::string> messages = Messages(result.err);
    // Reports take indexes 0 to 19 and the two notes below 20 and 21, with one message after them.
    // ASSERT ends the test here on a wrong count, before a missing index is read.
    ASSERT_EQ(messages.size(), 23u);
    EXPECT_EQ(messages[20], "further lines of " + name
                                + " without a translation are left out without a message each; "
                                  "the summary counts them");
    EXPECT_EQ(messages[21], "most lines of " + name
                                + " have no translation: the separator looked for between the "
                                  "term and the translation is a tab; give the one the list uses "
                                  "with --separator CHAR");
}

TEST_F(ImportTest, TheSeparatorLookedForIsNamedWhenMostLinesLackATranslation)
{
    const struct
    {
        const char* what;
        std::string name;
        std::string bytes;
        // Placed ahead of the input and output in the arguments; when empty, the tool finds the
        // separator itself, as with the comma that guess.csv's first line suggests.
        std::vector<wxString> options;
        // The separator as the hint names it; empty where no hint is due.
        std::string separator;
    } cases[] = {
        {"a list separated by bars", "bars.txt", "a|b\nc|d\ne\tf\n", {}, "a tab"},
        {"a CSV guess from the first line",
         "guess.csv",
         "a,b,c\nd|e\nf|g\n",
         {},
         "\",\" (guessed from the first line)"},
        {"a separator given", "given.txt", "a b\nc d\n", {"--separator", ";"}, "\";\""},
        {"the name space", "named.txt", "a\tb\nc\td\n", {"--separator", "space"}, "a space"},
        {"half the lines lack one", "half.txt", "a\tb\nc\n", {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const wxString input = HomePath(wxString::FromUTF8(c.name));
        WriteBytes(input, c.bytes);
        std::vector<wxString> args = c.options;
        args.insert(args.end(), {input, "-o", HomePath("out.dat")});
        // Clears away the previous case's output, so that each run starts without it.
        wxRemoveFile(HomePath("out.dat"));
        const Result result = Import(args);
        // Lines left out give status 1 even when other lines were converted, as in bars.txt and
        // half.txt.
        EXPECT_EQ(result.status, 1);
        // The whole sentence is compared, so the wording of the separator counts too: tab and
        // space are named in words, other characters are quoted, and a guess is marked as one.
        const std::string hint = "most lines of " + input.utf8_string()
                                 + " have no translation: the separator looked for between the "
                                   "term and the translation is "
                                 + c.separator
                                 + "; give the one the list uses with --separator CHAR";
        const std::vector<std::string> messages = Messages(result.err);
        const bool hinted = std::find(messages.begin(), messages.end(), hint) != messages.end();
        EXPECT_EQ(hinted, !c.separator.empty()) << result.err;
    }
}

TEST_F(ImportTest, AnyOneCharacterSeparatesColumns)
{
    // Fields are trimmed and columns after the second dropped, so "пес | dog|x" becomes пес and
    // dog. In tab.csv the option wins over the file's extension and the comma stays in the
    // translation; in colon.csv the quotes keep the colon inside the term.
    const ConvertCase cases[] = {
        {"bars",
         "bars.txt",
         "кот|cat\nпес | dog|x\n",
         {"--separator", "|"},
         {"кот\tcat", "пес\tdog"},
         {}},
        // With another separator a tab is only a space in a field.
        {"spaces",
         "spaces.txt",
         "кот cat\tfeline\n",
         {"--separator=space"},
         {"кот\tcat feline"},
         {}},
        {"tab named", "tab.csv", "a\tb,c\n", {"--separator", "tab"}, {"a\tb,c"}, {}},
        {"colons in CSV", "colon.csv", "\"a:b\":c\n", {"--separator", ":"}, {"a:b\tc"}, {}},
        // Anki's own header still decides its separator.
        {"Anki's header over the option",
         "anki.txt",
         "#separator:comma\na,b\n",
         {"--separator", ";"},
         {"a\tb"},
         {}},
    };
    for (const ConvertCase& c : cases)
        Expect(c);
}

// Windows-1251 bytes that happen to be valid UTF-8 ("віє" is E2 B3 BA,
// "⳺" in UTF-8) do not make a list UTF-8 that is not valid UTF-8 throughout.
TEST_F(ImportTest, AShortWindows1251ListIsReadAsWindows1251)
{
    // In Windows-1251 the first three words are each a valid three-byte UTF-8 sequence. The
    // fourth, "олії", is EE EB B3 BF, where EB cannot follow EE, so only a look beyond the first
    // lines settles the encoding.
    const std::vector<std::pair<std::string, std::string>> five = {
        {"віє", "blows"}, {"кії", "cues"},    {"вії", "eyelashes"},
        {"олії", "oils"}, {"змії", "snakes"},
    };
    using List = std::vector<std::pair<std::string, std::string>>;
    // The 15 words added below bring the list to 20, so the decision is checked at two lengths.
    List twenty = five;
    for (const char* word : {"гаї", "краї", "мрії", "надії", "ідея", "їжак", "єнот", "світ", "їсти",
                             "мої", "твої", "свої", "рівні", "лінії", "Київ"})
        twenty.emplace_back(word, "x");
    for (const List* list : std::vector<const List*>{&five, &twenty}) {
        SCOPED_TRACE(list->size());
        std::string bytes;
        std::vector<std::string> lines;
        for (const auto& [word, translation] : *list) {
            // Only the word needs converting: the translations are ASCII, whose bytes are the same
            // in both encodings.
            bytes += wxString::FromUTF8(word).ToStdString(wxCSConv(wxFONTENCODING_CP1251)) + "\t"
                     + translation + "\r\n";
            lines.push_back(word + "\t" + translation);
        }
        WriteBytes(HomePath("uk.txt"), bytes);
        const std::string summary = ExpectConversion("uk.txt", {}, lines, {});
        // The encoding named in the summary shows directly which one was decided on, besides the
        // lines having come out right.
        EXPECT_EQ(summary, "wrote " + std::to_string(list->size()) + " pairs to "
                               + HomePath("out.dat").utf8_string() + "; "
                               + HomePath("uk.txt").utf8_string() + " read as Windows-1251");
    }
}

// Tab-separated UTF-8 written as UTF-8 is copied as bytes; in Windows-1251
// the same lines are decoded and encoded: both take and report alike.
TEST_F(ImportTest, Utf8ListsAreCleanedAndReportedAlikeInEitherOutput)
{
    const std::string list =
        "  кот \t cat  \n\n   \n# коммент\tx\n\tпусто\nслово\n пёс\tdog\textra\r\nёж\t \r";
    const std::vector<std::string> reports = {
        "4: left out: the term begins with \"#\", which makes the line a comment",
        "5: left out: the term is empty", "6: left out: the translation is empty",
        "8: left out: the translation is empty"};
    // The first two cases share input and reports and differ only in the output's encoding: "пёс"
    // is expected as EF B8 F1 in Windows-1251. The swapped cases number columns from 1, taking the
    // term from column 2 and the translation from column 1, and leave out column 3.
    const ConvertCase cases[] = {
        {"UTF-8", "u.txt", list, {}, {"кот\tcat", "пёс\tdog"}, reports},
        {"Windows-1251",
         "u.txt",
         list,
         {CP1251_OUTPUT[0], CP1251_OUTPUT[1]},
         {"\xEA\xEE\xF2\tcat", "\xEF\xB8\xF1\tdog"},
         reports},
        {"UTF-8, columns swapped",
         "u.txt",
         " пёс\tdog\textra\n",
         {"--term-column", "2", "--translation-column", "1"},
         {"dog\tпёс"},
         {}},
        {"Windows-1251, columns swapped",
         "u.txt",
         " пёс\tdog\textra\n",
         {"--term-column", "2", "--translation-column", "1", CP1251_OUTPUT[0], CP1251_OUTPUT[1]},
         {"dog\t\xEF\xB8\xF1"},
         {}},
    };
    for (const ConvertCase& c : cases)
        Expect(c);
}
