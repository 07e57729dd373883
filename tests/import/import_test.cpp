// lexaro-import, run in the test's process on small files in the test's HOME.
#include "import_fixture.h"

#include "core/dictionary_file.h"
#include "import/console.h"

#include <wx/strconv.h>

#ifdef __UNIX__
#include <unistd.h>
#endif

// Every input encoding, and the guess of it for text without a mark.
TEST_F(ImportTest, TextInItsEncodingsIsWrittenAsItIs)
{
    // Expected lines are UTF-8 whatever the input was, since no case here asks for another output
    // encoding. Inputs with zero bytes go through Bytes, because a std::string made from a plain
    // literal would end at the first zero. The units D83D DE00 show how two halves make one
    // character: 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600, which is F0 9F 98 80 in UTF-8.
    const ConvertCase cases[] = {
        {"UTF-8",
         "u.txt",
         "hello\t\xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82\n",
         {},
         {"hello\tпривет"},
         {}},
        // The capital И is D0 98 in UTF-8, and 0x98 is the byte the card
        // refuses in Windows-1251.
        {"capital I in UTF-8", "i.txt", "Игра\tgame\n", {}, {"Игра\tgame"}, {}},
        {"UTF-8 with a byte-order mark",
         "bom.txt",
         UTF8_MARK + "peace\tмир",
         {},
         {"peace\tмир"},
         {}},
        {"UTF-16LE",
         "le.txt",
         Bytes("\xFF\xFEw\0\t\0\x3C\x04\x38\x04\x40\x04\r\0\n\0"),
         {},
         {"w\tмир"},
         {}},
        {"UTF-16BE",
         "be.txt",
         Bytes("\xFE\xFF\0w\0\t\x04\x3C\x04\x38\x04\x40"),
         {},
         {"w\tмир"},
         {}},
        {"UTF-16 outside the first plane",
         "smile.txt",
         Bytes("\xFF\xFEo\0k\0\t\0y\0\n\0x\0\t\0\x3D\xD8\x00\xDE"),
         {},
         {"ok\ty", "x\t\xF0\x9F\x98\x80"},
         {}},
        {"UTF-16 with a lone surrogate",
         "lone.txt",
         Bytes("\xFF\xFEx\0\t\0\x00\xDC"),
         {},
         {},
         {"1: left out: byte 0x00 is not valid UTF-16LE"}},
        {"Windows-1251",
         "cp.txt",
         PRIVET + "\t" + IGRA + " \x96 \xB9\r\n",
         {},
         {"привет\tИгра – №"},
         {}},
        {"Windows-1251 with the byte the card refuses",
         "cp98.txt",
         PRIVET + "\tx\n" + MIR + "\x98\ty\n",
         {},
         {"привет\tx"},
         {"2: left out: byte 0x98 has no Windows-1251 character"}},
        // "Рђ" is D0 90, valid UTF-8 for "А": the card reads such a file as
        // UTF-8, and so does the tool.
        {"Windows-1251 that is valid UTF-8", "rdj.txt", "\xD0\x90\tx\n", {}, {"А\tx"}, {}},
        // One valid UTF-8 sequence among Windows-1251 letters.
        {"Windows-1251 with a valid UTF-8 sequence",
         "mixed.txt",
         "\xD0\x90 " + PRIVET + "\tx\n",
         {},
         {"Рђ привет\tx"},
         {}},
        // As the card decides it: one byte that is not valid UTF-8 makes the
        // whole file Windows-1251.
        {"UTF-8 with one invalid byte is Windows-1251",
         "broken.txt",
         "\xD0\xBC\xD0\xB8\xD1\x80\tpeace\nbad\t\xFF\n\xD0\xBC\tm\n",
         {},
         {"РјРёСЂ\tpeace", "bad\tя", "Рј\tm"},
         {}},
        {"UTF-8 given, with an invalid byte",
         "given.txt",
         "\xD0\xBC\xD0\xB8\xD1\x80\tpeace\nbad\t\xFF\n\xD0\xBC\tm\n",
         {"--encoding", "utf-8"},
         {"мир\tpeace", "м\tm"},
         {"2: left out: byte 0xFF is not valid UTF-8"}},
        {"UTF-8 read as Windows-1251 when asked",
         "forced.txt",
         "\xD0\xBC\tx\n",
         {"--encoding", "windows-1251"},
         {"Рј\tx"},
         {}},
        {"a NUL character in UTF-16 is no text",
         "nul16.txt",
         Bytes("\xFF\xFE"
               "a\0\t\0b\0\0\0\n\0d\0\t\0e\0"),
         {},
         {"d\te"},
         {"1: left out: U+0000 (NUL) is not text"}},
        {"line ends LF, CR LF and a lone CR",
         "ends.txt",
         "a\tb\r\nc\td\re\tf\ng\th",
         {},
         {"a\tb", "c\td", "e\tf", "g\th"},
         {}},
    };
    // Expect starts each case without an old output and derives the exit status from the case: 0
    // if lines are expected and none is left out, otherwise 1.
    for (const ConvertCase& c : cases)
        Expect(c);
}

// Checks how a line of tab-separated text becomes a term and a translation, and which lines are
// reported as unusable. Fields are trimmed before they are judged, so " # hash" counts as
// beginning with #.
TEST_F(ImportTest, FieldsAreCleanedAndLinesTheCardCannotTakeAreLeftOut)
{
    const ConvertCase cases[] = {
        {"spaces trimmed, empty lines skipped",
         "t.txt",
         "  one \t two  \n\n   \nthree\t\t4\n",
         {},
         {"one\ttwo"},
         {"4: left out: the translation is empty"}},
        {"a line without a tab has no translation",
         "w.txt",
         "word\n",
         {},
         {},
         {"1: left out: the translation is empty"}},
        {"empty terms and comment-like terms",
         "e.txt",
         "\tnothing\n # hash\tx\n#c\n",
         {},
         {},
         {"1: left out: the term is empty",
          "2: left out: the term begins with \"#\", which makes the line a comment",
          "3: left out: the term begins with \"#\", which makes the line a comment"}},
        {"columns picked",
         "c.txt",
         "1\tone\tраз\n",
         {"--term-column", "3", "--translation-column=2"},
         {"раз\tone"},
         {}},
        {"a term column past the line",
         "p.txt",
         "a\tb\n",
         {"--term-column", "4"},
         {},
         {"1: left out: the term is empty"}},
        {"a translation column past the line",
         "p.txt",
         "a\tb\n",
         {"--translation-column", "3"},
         {},
         {"1: left out: the translation is empty"}},
    };
    for (const ConvertCase& c : cases)
        Expect(c);
}

// Runs one list through both output encodings, with and without --lossy. A character the output
// cannot hold costs the line its place or, with --lossy, becomes a question mark. Input that is
// not valid text is treated differently: with --lossy it becomes question marks in Windows-1251
// output, but in UTF-8 output the line is still left out.
TEST_F(ImportTest, UnwritableCharactersLeaveTheLineOutOrBecomeQuestionMarks)
{
    // "Addis Ababa" with a typographic hyphen (U+2010), as FreeDict writes
    // it; a Greek word; a control character Windows-1251 has; the one
    // character the card refuses in Windows-1251.
    const std::string input = "Addis Ababa\tАддис‐Абеба\nλόγος\tслово\nok\t\x01\na\t\xC2\x98\n";
    // The reason is worded the same whether the line is left out or written with question marks,
    // so the cases put either prefix before these strings.
    const std::string hyphen = "\"‐\" (U+2010) has no Windows-1251 character";
    const std::string lambda = "\"λ\" (U+03BB) has no Windows-1251 character";
    // A control character is given by its number alone, without the quoted form the other two
    // have.
    const std::string c98 = "U+0098 has no Windows-1251 character";
    // The word слово in Windows-1251. Output is compared byte by byte, so expected lines in that
    // encoding are spelled as bytes.
    const std::string slovo = "\xF1\xEB\xEE\xE2\xEE";
    // ExpectConversion knows the spellings windows-1251 and cp1251 and then expects no byte-order
    // mark. With another spelling of this encoding it would wait for the UTF-8 mark and fail.
    const std::vector<wxString> lossy1251 = {"--output-encoding", "cp1251", "--lossy"};
    // A line gets one report, which names the first character that does not fit: λόγος becomes
    // five question marks but is reported for λ alone. Invalid bytes are replaced one by one, so
    // FF FF gives two question marks. Lines written with question marks do not raise the exit
    // status, since ExpectConversion looks for "left out".
    const ConvertCase cases[] = {
        {"UTF-8 holds them all",
         "h.txt",
         input,
         {},
         {"Addis Ababa\tАддис‐Абеба", "λόγος\tслово", "ok\t\x01", "a\t\xC2\x98"},
         {}},
        {"--lossy changes nothing in UTF-8",
         "h.txt",
         input,
         {"--lossy", "--output-encoding", "UTF8"},
         {"Addis Ababa\tАддис‐Абеба", "λόγος\tслово", "ok\t\x01", "a\t\xC2\x98"},
         {}},
        {"Windows-1251 leaves them out",
         "h.txt",
         input,
         {CP1251_OUTPUT[0], CP1251_OUTPUT[1]},
         {"ok\t\x01"},
         {"1: left out: " + hyphen, "2: left out: " + lambda, "4: left out: " + c98}},
        {"Windows-1251 with --lossy",
         "h.txt",
         input,
         {CP1251_OUTPUT[0], CP1251_OUTPUT[1], "--lossy"},
         {"Addis Ababa\t\xC0\xE4\xE4\xE8\xF1?\xC0\xE1\xE5\xE1\xE0", "?????\t" + slovo, "ok\t\x01",
          "a\t?"},
         {"1: written with \"?\": " + hyphen, "2: written with \"?\": " + lambda,
          "4: written with \"?\": " + c98}},
        // A NUL and an invalid byte are left out with --lossy too.
        {"a NUL in UTF-16 with --lossy",
         "n.txt",
         Bytes("\xFF\xFE"
               "a\0\t\0\0\0"),
         {"--lossy"},
         {},
         {"1: left out: U+0000 (NUL) is not text"}},
        {"invalid bytes in UTF-8 with --lossy",
         "n.txt",
         "b\t\xFF\xFF\xD0\xB1\xD0\xB2\xD0\xB3\n",
         {"--lossy", "--encoding", "utf-8"},
         {},
         {"1: left out: byte 0xFF is not valid UTF-8"}},
        {"a NUL in UTF-16 in Windows-1251 with --lossy",
         "n.txt",
         Bytes("\xFF\xFE"
               "a\0\t\0\0\0"),
         lossy1251,
         {"a\t?"},
         {"1: written with \"?\": U+0000 (NUL) is not text"}},
        {"invalid bytes in Windows-1251 with --lossy",
         "n.txt",
         "b\t\xFF\xFF\xD0\xB1\xD0\xB2\xD0\xB3\n",
         {"--encoding", "utf-8", CP1251_OUTPUT[0], CP1251_OUTPUT[1], "--lossy"},
         {"b\t??\xE1\xE2\xE3"},
         {"1: written with \"?\": byte 0xFF is not valid UTF-8"}},
    };
    for (const ConvertCase& c : cases)
        Expect(c);
}

// What the card reads back from the default output is what the list held.
TEST_F(ImportTest, Utf8OutputKeepsEveryScriptAsTheCardReadsIt)
{
    const struct
    {
        const char* what;
        // Serves both as the line of the input and as the line expected back, so composed and
        // decomposed letters have to come through unchanged.
        std::string line;
    } cases[] = {
        {"Latin with diacritics", "crème brûlée\tcrème brûlée, Ærøskøbing, Łódź, ğ"},
        {"Greek", "λόγος\tслово"},
        {"Cyrillic with stress marks, precomposed and not",
         "молоко\xCC\x81\tmilk, \xD0\xB8\xCC\x86 \xD1\x90 ӣ ґ ў"},
        {"CJK and beyond the first plane", "猫\tкошка 😀"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(HomePath("in.txt"), c.line + "\n");
        const Result result = Import({HomePath("in.txt"), "-o", HomePath("out.dat")});
        EXPECT_EQ(result.status, 0) << result.err;
        // The output is read back with DictionaryFile instead of being compared as bytes, so the
        // writer and the reader are tested against each other.
        DictionaryFile dictionary;
        ASSERT_TRUE(dictionary.Open(HomePath("out.dat")));
        EXPECT_EQ(dictionary.GetEncoding(), TextEncoding::Utf8);
        // The comment line and the pair; the line end after the pair does not open a third line.
        // The assertion also guards the two GetLine calls below.
        ASSERT_EQ(dictionary.GetLineCount(), 2u);
        // The byte-order mark serves to find the encoding and must not show up in the text of the
        // first line.
        EXPECT_EQ(dictionary.GetLine(0), "# Made by lexaro-import from in.txt");
        EXPECT_EQ(dictionary.GetLine(1), wxString::FromUTF8(c.line));
        const Result check = Import({"--check", HomePath("out.dat")});
        EXPECT_EQ(check.status, 0);
        // Two report lines are matched as one string with the line breaks around them, so they
        // have to be complete and follow each other. The count of 1 shows that the comment line is
        // not taken for a pair.
        EXPECT_NE(check.out.find("\nencoding: UTF-8 (with a byte-order mark)\npairs: 1\n"),
                  std::string::npos)
            << check.out;
    }
}

// In Windows-1251 text is composed, and letters lose the accents
// Windows-1251 has no room for; the summary counts the words.
TEST_F(ImportTest, Windows1251OutputComposesLettersAndDropsAccents)
{
    const struct
    {
        const char* what;
        std::string input;
        std::vector<wxString> options;
        // The expected line in Windows-1251 bytes, or empty when the input line is to be left out.
        std::string line;
        std::vector<std::string> reports;
        // How many words lose an accent, in term and translation together: two stressed words in
        // the term and one in the translation make 3. Zero means that the summary has no such
        // clause. A mark that composes into a letter Windows-1251 has, such as и with U+0306 into
        // й, does not count.
        size_t accentWords;
    } cases[] = {
        {"letters Windows-1251 has",
         "йёїўґ\tЙЁЇЎҐ ѓќ",
         {},
         "\xE9\xB8\xBF\xA2\xB4\t\xC9\xA8\xAF\xA1\xA5 \x83\x9D",
         {},
         0},
        {"the same letters decomposed",
         "и\xCC\x86"
         "е\xCC\x88"
         "і\xCC\x88"
         "у\xCC\x86\tИ\xCC\x86 г\xCC\x81к\xCC\x81",
         {},
         "\xE9\xB8\xBF\xA2\t\xC9 \x83\x9D",
         {},
         0},
        {"a stress mark", "молоко\xCC\x81\tmilk", {}, "\xEC\xEE\xEB\xEE\xEA\xEE\tmilk", {}, 1},
        {"stress marks counted by words",
         "за\xCC\x81мок замо\xCC\x81к\tа\xCC\x81 castle",
         {},
         "\xE7\xE0\xEC\xEE\xEA \xE7\xE0\xEC\xEE\xEA\t\xE0 castle",
         {},
         3},
        {"Latin accents, precomposed and not",
         "café cafe\xCC\x81 Å\tx",
         {},
         "cafe cafe A\tx",
         {},
         3},
        {"a precomposed Cyrillic letter Windows-1251 lacks", "ѐ ӣ\tx", {}, "\xE5 \xE8\tx", {}, 2},
        // ѐ is е with U+0300: the accent after it may not make ё of it, nor
        // may a U+0306 that a stress mark blocks make й of и; a mark of a
        // lower class blocks nothing.
        {"accents that block composition",
         "ѐ\xCC\x88 и\xCC\x81\xCC\x86 и\xCC\xA3\xCC\x86\tx",
         {},
         "\xE5 \xE8 \xE9\tx",
         {},
         3},
        {"a canonical equivalent", "\xE2\x84\xAA\tx", {}, "K\tx", {}, 0},
        // A combining mark on no letter is named with the word it is in.
        {"a lone combining mark",
         "мо'\xCC\x81ре\tsea",
         {},
         "",
         {"1: left out: U+0301 (a combining mark) in \"мо'\xCC\x81ре\" has no Windows-1251 "
          "character"},
         0},
        {"a lone combining mark in the translation with --lossy",
         "sea\tа \xCC\x81мо're",
         {"--lossy"},
         "sea\t\xE0 ?\xEC\xEE're",
         {"1: written with \"?\": U+0301 (a combining mark) in \"\xCC\x81мо're\" has no "
          "Windows-1251 character"},
         0},
        {"Greek",
         "λόγος\tслово",
         {},
         "",
         {"1: left out: \"λ\" (U+03BB) has no Windows-1251 character"},
         0},
        {"Greek with --lossy, one '?' for a letter and its accent",
         "λο\xCC\x81γος ά\tслово",
         {"--lossy"},
         "????? ?\t\xF1\xEB\xEE\xE2\xEE",
         {"1: written with \"?\": \"λ\" (U+03BB) has no Windows-1251 character"},
         0},
        // An accent on a sign is no accent of a letter: ≠ is = with U+0338.
        {"a sign keeps its mark",
         "a\xE2\x89\xA0 b\tx",
         {},
         "",
         {"1: left out: \"≠\" (U+2260) has no Windows-1251 character"},
         0},
        {"accents only in lines written",
         "сло\xCC\x81во\t\xE2\x80\x90",
         {},
         "",
         {"1: left out: \"‐\" (U+2010) has no Windows-1251 character"},
         0},
    };
    const std::string out = HomePath("out.dat").utf8_string();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(HomePath("w.txt"), c.input + "\n");
        std::vector<wxString> options = {CP1251_OUTPUT[0], CP1251_OUTPUT[1]};
        options.insert(options.end(), c.options.begin(), c.options.end());
        // An empty line has to become an empty list: a list with one empty string would make
        // Dictionary expect a blank line in the file. What comes back is the last message, which
        // is the summary.
        const std::string summary = ExpectConversion(
            "w.txt", options,
            c.line.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.line},
            c.reports);
        // The summary is put together in the order the tool uses: pairs written, accents dropped,
        // encoding read. A case has one input line, so either one pair is written or one line is
        // left out.
        std::string expected = c.line.empty() ? "wrote 0 pairs to " + out + "; 1 line left out"
                                              : "wrote 1 pair to " + out;
        // Lines left out add nothing to the count: the last case has a stress mark in its term,
        // but its translation cannot be written, so no accent clause is expected.
        if (c.accentWords > 0)
            expected += "; " + std::to_string(c.accentWords)
                        + (c.accentWords == 1 ? " word" : " words")
                        + " written without accents, which Windows-1251 lacks";
        // Each input here holds a character outside ASCII, so the encoding named is UTF-8; a file
        // of plain ASCII is reported as ASCII.
        expected += "; " + HomePath("w.txt").utf8_string() + " read as UTF-8";
        EXPECT_EQ(summary, expected);
    }
}

// Windows-1251 bytes may happen to be valid UTF-8 ("Рђ" is D0 90, "А" in
// UTF-8), which the card then reads as UTF-8.
TEST_F(ImportTest, Windows1251OutputThatTheCardWouldReadAsUtf8IsReported)
{
    // The input is UTF-8 in both rounds; what differs is the output. Рђ is written as D0 90, which
    // is also UTF-8 for another letter. Ра is written as D0 E0, and E0 cannot continue a UTF-8
    // sequence, so those bytes can be nothing but Windows-1251 to the card.
    for (const bool utf8 : {false, true}) {
        SCOPED_TRACE(utf8 ? "valid UTF-8" : "not valid UTF-8");
        WriteBytes(HomePath("in.txt"), utf8 ? "Рђ\tx\n" : "Ра\tx\n");
        const Result result = Import(
            {CP1251_OUTPUT[0], CP1251_OUTPUT[1], HomePath("in.txt"), "-o", HomePath("out.dat")});
        const std::string out = HomePath("out.dat").utf8_string();
        // The warning alone raises the status to 1, though the pair has been written.
        EXPECT_EQ(result.status, utf8 ? 1 : 0);
        std::vector<std::string> expected;
        // The warning comes before the summary, and the comparison below covers the order as well
        // as the texts.
        if (utf8)
            expected.push_back("the card will read " + out
                               + " as UTF-8, which its bytes happen to be: write it in UTF-8, "
                                 "the default");
        expected.push_back("wrote 1 pair to " + out + "; " + HomePath("in.txt").utf8_string()
                           + " read as UTF-8");
        EXPECT_EQ(Messages(result.err), expected);
        // The tool warns but does as it was told: the file is in Windows-1251 without a mark in
        // both rounds.
        EXPECT_EQ(ReadBytes(HomePath("out.dat")),
                  Dictionary("in.txt", {utf8 ? "\xD0\x90\tx" : "\xD0\xE0\tx"}, true));
    }
}

// Checks how CSV is read: the choice of separator, quoting, rows that run over several lines and
// rows that give nothing. The .csv extension is enough to select the format; the last case has a
// .txt file and selects it with an option.
TEST_F(ImportTest, CsvAsSpreadsheetsWriteIt)
{
    const ConvertCase cases[] = {
        {"commas",
         "a.csv",
         "cat,\xD0\xBA\xD0\xBE\xD1\x82\r\ndog,pes\r\n",
         {},
         {"cat\tкот", "dog\tpes"},
         {}},
        {"semicolons, found from the first line",
         "b.csv",
         "a;b,c;x\nd;\"e;f\"\n",
         {},
         {"a\tb,c", "d\te;f"},
         {}},
        {"quotes, doubled quotes and separators in fields",
         "q.csv",
         "\"a, b\",\"say \"\"hi\"\"\"\nx\"y,z\n",
         {},
         {"a, b\tsay \"hi\"", "x\"y\tz"},
         {}},
        {"line breaks inside quotes",
         "n.csv",
         "\"two\nlines\",\"cr\r\nlf\"\nnext,1\n",
         {},
         {"two lines\tcr lf", "next\t1"},
         {}},
        {"empty rows pass silently",
         "r.csv",
         "a,b\n,,\n\"\",\"\"\nc,d\n",
         {},
         {"a\tb", "c\td"},
         {}},
        {"a quote never closed",
         "u.csv",
         "a,b\n\"c,d\ne,f\n",
         {},
         {"a\tb"},
         {"2: left out: a quoted field is not closed"}},
        {"UTF-8 with a byte-order mark, as Excel saves it",
         "x.csv",
         "\xEF\xBB\xBF"
         "\xD0\xB8\xD0\xB3\xD1\x80\xD0\xB0;game\r\n",
         {},
         {"игра\tgame"},
         {}},
        {"the separator given", "s.csv", "a;b,c\n", {"--separator", ","}, {"a;b\tc"}, {}},
        {"CSV asked for in a .txt file",
         "c.txt",
         "one,two\n",
         {"--format", "csv"},
         {"one\ttwo"},
         {}},
    };
    for (const ConvertCase& c : cases)
        Expect(c);
}

// Checks text with Anki's header lines, which set the separator, say whether fields are HTML and
// name the columns that hold no note text. The header is enough for a .txt file to be read this
// way; the case without one asks for the format with an option.
TEST_F(ImportTest, AnkiPlainTextExportsWithTheirHeaders)
{
    // The header of deck.txt claims columns 1, 2, 3 and 6, so the term is column 4 and the
    // translation column 5, and with html:false their tags stay. In HTML, tags that break a line
    // become spaces, and the character numbers 1103 and hexadecimal 44F are one value, 4 * 256 + 4
    // * 16 + 15, so both give я. After the header a line beginning with # is a note again; it is
    // reported under its own line number, which counts the header lines.
    const ConvertCase cases[] = {
        {"tab-separated HTML",
         "notes.txt",
         "#separator:tab\n#html:true\n<b>cat</b>\t\xD0\xBA\xD0\xBE\xD1\x82<br>\xD0\xB6"
         "&amp;c &lt;3&gt; &quot;x&quot;&nbsp;&#1103;&#x44F;\n",
         {},
         {"cat\tкот ж&c <3> \"x\" яя"},
         {}},
        {"semicolons, id, type, deck and tags columns",
         "deck.txt",
         "#separator:Semicolon\n#html:false\n#guid column:1\n#notetype column:2\n"
         "#deck column:3\n#tags column:6\nq1;Basic;Words;<i>dog</i>;pes;tag1\n",
         {},
         {"<i>dog</i>\tpes"},
         {}},
        {"quoted fields across lines, sound and comments dropped",
         "q.txt",
         "#separator:tab\n#html:true\n#columns:Front\tBack\n\"one\ttwo\"\t\"a<div>b</div>\n"
         "c\"\nsay[sound:say.mp3]\t<!-- note -->x\n",
         {},
         {"one two\ta b c", "say\tx"},
         {}},
        {"no header: tab-separated HTML",
         "plain.txt",
         "a<br/>b\tc\n",
         {"--format", "anki"},
         {"a b\tc"},
         {}},
        {"a note beginning with # after the header",
         "h.txt",
         "#separator:comma\n#tag,x\ny,z\n",
         {},
         {"y\tz"},
         {"2: left out: the term begins with \"#\", which makes the line a comment"}},
    };
    for (const ConvertCase& c : cases)
        Expect(c);
}

// Puts two inputs of different formats into one run. It calls Import directly because
// ExpectConversion takes a single input.
TEST_F(ImportTest, SeveralInputsMakeOneDictionary)
{
    WriteBytes(HomePath("a.txt"), "one\t1\n");
    WriteBytes(HomePath("b.csv"), "two,2\n");
    const Result result = Import({HomePath("a.txt"), HomePath("b.csv"), "-o", HomePath("out.dat")});
    EXPECT_EQ(result.status, 0) << result.err;
    // One comment line names both files, and the pairs follow in the order of the command line.
    EXPECT_EQ(ReadBytes(HomePath("out.dat")),
              UTF8_MARK + "# Made by lexaro-import from a.txt, b.csv\r\none\t1\r\ntwo\t2\r\n");
    // The encoding is told for each input, in the same order, after the number of pairs they gave
    // together.
    EXPECT_EQ(Messages(result.err),
              std::vector<std::string>{"wrote 2 pairs to " + HomePath("out.dat").utf8_string()
                                       + "; " + HomePath("a.txt").utf8_string() + " read as ASCII; "
                                       + HomePath("b.csv").utf8_string() + " read as ASCII"});
}

// Goes through command lines and files that must stop the run with status 2 before the output is
// touched. An old out.dat is there in each case, so that even a partial write would show.
TEST_F(ImportTest, NothingIsWrittenWhenTheCommandLineOrAFileFails)
{
    WriteBytes(HomePath("in.txt"), "a\tb\n");
    WriteBytes(HomePath("out.dat"), "old");
    const wxString in = HomePath("in.txt"), out = HomePath("out.dat");
    // Each row has one thing wrong. A readable input does not make up for a missing one beside it:
    // the run must fail as a whole and not write a dictionary from the half it could read.
    const struct
    {
        std::vector<wxString> args;
        // The start of the first message. Where it ends in a colon and a space, the reason that
        // follows is left open; the message about "--separator" with a quote is likewise cut after
        // its first words.
        std::string message;
    } cases[] = {
        {{in}, "no output given (-o OUTPUT)"},
        {{"-o", out}, "no input given"},
        {{"--bogus", in, "-o", out}, "unknown option --bogus"},
        {{"--format", "xml", in, "-o", out}, "unknown format xml (auto, tsv, csv, anki or dictd)"},
        {{"--term-column", "0", in, "-o", out},
         "--term-column takes a column number from 1, not 0"},
        {{"--translation-column", "x", in, "-o", out},
         "--translation-column takes a column number from 1, not x"},
        {{"--encoding", "koi8-r", in, "-o", out},
         "unknown encoding koi8-r (auto, utf-8 or windows-1251)"},
        {{"--output-encoding", "utf-16", in, "-o", out},
         "unknown output encoding utf-16 (utf-8 or windows-1251)"},
        {{"--separator", "ab", in, "-o", out},
         "--separator takes one character other than a double quote or a line break, or the "
         "name tab or space, not ab"},
        {{"--separator", "\"", in, "-o", out}, "--separator takes one character other than"},
        {{"--lossy=yes", in, "-o", out}, "--lossy takes no value"},
        {{in, "-o"}, "-o needs a value"},
        {{"--check", out, in}, "--check takes one dictionary and nothing else"},
        {{in, HomePath("missing.txt"), "-o", out},
         "cannot read " + HomePath("missing.txt").utf8_string() + ": "},
        {{wxGetHomeDir(), "-o", out},
         "cannot read " + wxGetHomeDir().utf8_string() + ": it is a folder"},
        {{HomePath("none.index"), "-o", out},
         "cannot read " + HomePath("none.index").utf8_string() + ": no index none.index beside it"},
        {{in, "-o", wxGetHomeDir()}, "cannot write " + wxGetHomeDir().utf8_string() + ": "},
        {{in, "-o", HomePath("no/such/folder.dat")},
         "cannot write " + HomePath("no/such/folder.dat").utf8_string() + ": "},
    };
    for (const auto& c : cases) {
        const Result result = Import(c.args);
        // Set after the run and not before it, so that a failing check shows what the tool
        // printed; the rows have no label of their own.
        SCOPED_TRACE(result.err);
        EXPECT_EQ(result.status, 2);
        const std::vector<std::string> messages = Messages(result.err);
        ASSERT_FALSE(messages.empty());
        EXPECT_EQ(messages[0].substr(0, c.message.size()), c.message);
        EXPECT_EQ(ReadBytes(out), "old");
        // The list has to match exactly, so a working file left behind by a failed run would show
        // up here.
        EXPECT_EQ(HomeFiles(), (std::vector<wxString>{"in.txt", "out.dat"}));
    }
}

// Checks that a finished run leaves the new dictionary and its input in HOME, and nothing else.
TEST_F(ImportTest, TheOutputReplacesAnOldFileInOneStep)
{
    WriteBytes(HomePath("in.txt"), "a\tb\n");
    WriteBytes(HomePath("out.dat"), "old");
    // A leftover of a run that was cut short goes with the next one.
    WriteBytes(HomePath("out.dat.saving-Ab12Cd"), "half");
    // The long form --output has to do the same as -o, which the other tests use.
    EXPECT_EQ(Import({HomePath("in.txt"), "--output", HomePath("out.dat")}).status, 0);
    EXPECT_EQ(ReadBytes(HomePath("out.dat")), Dictionary("in.txt", {"a\tb"}));
    EXPECT_EQ(HomeFiles(), (std::vector<wxString>{"in.txt", "out.dat"}));
}

TEST_F(ImportTest, AnInputWithNoPairGivesOnlyTheComment)
{
    // There is no line to complain about, so no report is expected, but the status is still 1
    // because ExpectConversion gets no lines. The output is written all the same, with the
    // byte-order mark and the comment.
    Expect({"empty", "e.txt", "", {}, {}, {}});
    // ExpectConversion removes the out.dat of the call above before this run. Without that the
    // tool would find a dictionary in place and keep it, and end with another status.
    Expect({"only blank lines", "b.txt", "\n  \n", {}, {}, {}});
}

// The counterpart of the test above: here the output exists already, so a run that finds nothing
// must not replace it. The status is 2 because nothing was written, where the same input without a
// file in the way gives 1 and a dictionary that holds just the comment.
TEST_F(ImportTest, ARunWithNoPairLeavesADictionaryAlreadyThereAsItIs)
{
    WriteBytes(HomePath("blank.txt"), "\n  \n");
    WriteBytes(HomePath("words.dat"), "old\tpair\r\n");
    const Result result = Import({HomePath("blank.txt"), "-o", HomePath("words.dat")});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(Messages(result.err),
              (std::vector<std::string>{"no pair was found: " + HomePath("words.dat").utf8_string()
                                        + " is left as it was"}));
    EXPECT_EQ(ReadBytes(HomePath("words.dat")), "old\tpair\r\n");
    EXPECT_EQ(HomeFiles(), (std::vector<wxString>{"blank.txt", "words.dat"}));
}

// Writing to a file that is also being read would destroy the source. The tool has to recognise
// such a file under another spelling or through a link, and has to count the second file of a
// dictd dictionary as an input although the command line does not name it.
TEST_F(ImportTest, TheOutputIsNeverAnInputNorAFileAnInputBrings)
{
    const wxString list = HomePath("list.txt");
    WriteBytes(list, "a\tb\n");
    std::string index, dict;
    MakeDictd(FREEDICT, index, dict);
    WriteBytes(HomePath("fd.index"), index);
    WriteBytes(HomePath("fd.dict"), dict);
    const struct
    {
        const char* what;
        // The input given, which need not be the file in the message: with fd.index as input and
        // fd.dict as output, the message names fd.dict.
        wxString input;
        wxString output;
        wxString file; // the file the message names
    } cases[] = {
        {"the same name", list, list, list},
        {"another spelling of the name", list, wxGetHomeDir() + "/./list.txt", list},
        {"the articles beside a dictd index", HomePath("fd.index"), HomePath("fd.dict"),
         HomePath("fd.dict")},
        {"the index beside dictd articles", HomePath("fd.dict"), HomePath("fd.index"),
         HomePath("fd.index")},
        {"one input of several", HomePath("fd.index"), list, list},
#ifdef __UNIX__
        {"a symbolic link to it", list, HomePath("symbolic.txt"), list},
        {"a hard link to it", list, HomePath("hard.txt"), list},
#endif
    };
#ifdef __UNIX__
    // The hard link needs list.txt to exist, and both links have to be made before the list of
    // files is taken below.
    ASSERT_EQ(symlink(list.fn_str(), HomePath("symbolic.txt").fn_str()), 0);
    ASSERT_EQ(link(list.fn_str(), HomePath("hard.txt").fn_str()), 0);
#endif
    // Taken once the links exist, so that it can be compared unchanged at the end of each case.
    const std::vector<wxString> files = HomeFiles();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<wxString> args = {c.input, "-o", c.output};
        // A row has room for one input, so the second is put in front here and the arguments
        // become list.txt, fd.index, -o, list.txt. The label is made a std::string because two
        // char pointers would be compared by address and not by text.
        if (std::string(c.what) == "one input of several")
            args.insert(args.begin(), list);
        const Result result = Import(args);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(
            Messages(result.err),
            (std::vector<std::string>{"the output " + c.output.utf8_string() + " is the input "
                                      + c.file.utf8_string() + ": nothing was written"}));
        // The contents are compared besides the names, since a file could be emptied or
        // overwritten without changing the list of files.
        EXPECT_EQ(ReadBytes(list), "a\tb\n");
        EXPECT_EQ(ReadBytes(HomePath("fd.index")), index);
        EXPECT_EQ(ReadBytes(HomePath("fd.dict")), dict);
        EXPECT_EQ(HomeFiles(), files);
    }
}

// Help that was asked for is a result, not an error: the status is 0 and the error stream stays
// empty, though neither an input nor an output is named.
TEST_F(ImportTest, HelpGoesToStandardOutput)
{
    const Result result = Import({"--help"});
    EXPECT_EQ(result.status, 0);
    // A search limited to position 0 matches at the very start, so the usage line has to come
    // first while the text after it may change freely.
    EXPECT_EQ(result.out.rfind("Usage: lexaro-import [OPTION]... INPUT... -o OUTPUT\n", 0), 0u);
    EXPECT_EQ(result.err, "");
}

// A dictionary for --check and the answer due for it. The report is compared whole, so a line
// added to the tool's report has to be added to these cases too.
struct CheckCase
{
    const char* what;
    std::string bytes;
    // 0 if the file loads, holds a pair and draws no warning; 1 if it is empty, has no pair, is
    // refused or draws a warning.
    int status;
    // What follows the file's path on standard output, beginning with the colon.
    std::string report;
};

// Runs --check on files the card loads, finds empty or refuses, and compares the counts in the
// report. What is wrong with a readable file is a result and goes to standard output; a file that
// cannot be read is an error with status 2 and a message on the error stream.
TEST_F(ImportTest, CheckTellsWhatTheCardMakesOfADictionary)
{
    const CheckCase cases[] = {
        {"loaded", "# words\r\none\t" + PRIVET + "\r\n\r\nalone\n" + std::string(30, 'x') + "\tz\n",
         0,
         ": the card will load it\nencoding: Windows-1251\npairs: 3\ncomment lines: 1\n"
         "lines without a tab (shown as both term and translation): 1\nempty lines: 1\n"
         "longest line: line 5, 32 characters\n"},
        {"only a comment", "# nothing\n", 1,
         ": the card will load it\nencoding: Windows-1251\npairs: 0\ncomment lines: 1\n"
         "lines without a tab (shown as both term and translation): 0\nempty lines: 0\n"
         "longest line: line 1, 9 characters\n"
         "no line holds a pair: the card will show its last line as it is\n"},
        {"empty", "", 1, ": the card will find it empty\nencoding: Windows-1251\n"},
        {"NUL bytes", Bytes("a\tb\r\nc\0\td\re\t\0\n"), 1,
         ": the card will load it\nencoding: Windows-1251\npairs: 3\ncomment lines: 0\n"
         "lines without a tab (shown as both term and translation): 0\nempty lines: 0\n"
         "longest line: line 2, 4 characters\n"
         "warning: line 2 holds a NUL byte, which no text holds: the card shows such lines "
         "broken\n"},
        {"UTF-8 counted by characters", UTF8_MARK + "abcd\n\xD0\xB1\xD0\xB2\xD0\xB3\tx\rmm", 0,
         ": the card will load it\nencoding: UTF-8 (with a byte-order mark)\npairs: 3\n"
         "comment lines: 0\nlines without a tab (shown as both term and translation): 2\n"
         "empty lines: 0\nlongest line: line 2, 5 characters\n"},
        {"only a byte-order mark", UTF8_MARK, 1,
         ": the card will find it empty\nencoding: UTF-8 (with a byte-order mark)\n"},
#ifndef __WXMSW__
        // Only Linux' converter refuses 0x98; Windows' reads it as U+0098.
        {"refused", "a\tb\r\nc\rd\n\x98\n", 1,
         ": the card will refuse it: line 4 holds byte 0x98, which has no Windows-1251 "
         "character\nencoding: Windows-1251\n"},
#endif
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(HomePath("d.dat"), c.bytes);
        const Result result = Import({"--check", HomePath("d.dat")});
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.out, HomePath("d.dat").utf8_string() + c.report);
        EXPECT_EQ(result.err, "");
    }
    // The message has to name the file, while the reason after it is left open. Standard output
    // stays empty, so that it carries nothing but reports.
    const Result missing = Import({"--check", HomePath("missing.dat")});
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.out, "");
    EXPECT_EQ(
        missing.err.rfind("lexaro-import: cannot read " + HomePath("missing.dat").utf8_string(), 0),
        0u);
}

// Looks at the verdict, the encoding and the warning, and leaves the counts to the test above. The
// cases are files that load, files refused with the line and the value at fault, and files that
// are valid UTF-8 but may have been meant as Windows-1251.
TEST_F(ImportTest, CheckNamesTheEncodingAndWhyTheCardRefusesAFile)
{
    const std::string name = HomePath("d.dat").utf8_string();
    // The ending the warnings share; the cases put the line number and the character before it.
    // The command it suggests holds the path of the checked file, which is why it is built from
    // name.
    const std::string warning =
        ", which word lists hardly hold: the file may be meant as Windows-1251\n"
        "if it is, \"lexaro-import --encoding windows-1251 "
        + name
        + " -o NEW\" writes it anew with a byte-order mark, by which the card reads it "
          "right\n";
    const struct
    {
        const char* what;
        std::string bytes;
        // A warning gives 1 even though the card will load the file.
        int status;
        // The first lines of the report, and its warning, if any.
        std::string verdict;
        // Empty means that no warning may appear at all.
        std::string warning;
    } cases[] = {
        {"UTF-8 with a mark", UTF8_MARK + "a\tб\n", 0,
         "will load it\nencoding: UTF-8 (with a byte-order mark)\n", ""},
        {"UTF-8 without a mark", "a\tб\n", 0,
         "will load it\nencoding: UTF-8 (without a byte-order mark)\n", ""},
        {"UTF-16LE",
         Bytes("\xFF\xFE"
               "a\0\t\0\x31\x04"),
         0, "will load it\nencoding: UTF-16LE\n", ""},
        {"UTF-16BE", Bytes("\xFE\xFF\0a\0\t\x04\x31"), 0, "will load it\nencoding: UTF-16BE\n", ""},
        {"Windows-1251", "a\t" + PRIVET + "\n", 0, "will load it\nencoding: Windows-1251\n", ""},
        {"an invalid byte after a UTF-8 mark", UTF8_MARK + "a\tb\r\nc\t\xD0\xB1\xFF\n", 1,
         "will refuse it: line 2 holds byte 0xFF, which is not valid UTF-8, as the file's "
         "byte-order mark says it is\nencoding: UTF-8 (with a byte-order mark)\n",
         ""},
        {"a UTF-8 sequence cut off by the end", UTF8_MARK + "a\rb\xD0", 1,
         "will refuse it: line 2 holds byte 0xD0, which is not valid UTF-8, as the file's "
         "byte-order mark says it is\nencoding: UTF-8 (with a byte-order mark)\n",
         ""},
        {"UTF-16 of an odd length",
         Bytes("\xFF\xFE"
               "a\0\n\0b"),
         1,
         "will refuse it: line 2 ends the file in half a character: UTF-16LE text has an even "
         "number of bytes\nencoding: UTF-16LE\n",
         ""},
        {"a lone low surrogate", Bytes("\xFE\xFF\0a\0\n\xDC\x00\0b"), 1,
         "will refuse it: line 2 holds 0xDC00, half of a surrogate pair without the other "
         "half, which is not valid UTF-16BE\nencoding: UTF-16BE\n",
         ""},
        {"a high surrogate at the end", Bytes("\xFF\xFE\x3D\xD8"), 1,
         "will refuse it: line 1 holds 0xD83D, half of a surrogate pair without the other "
         "half, which is not valid UTF-16LE\nencoding: UTF-16LE\n",
         ""},
        // Windows-1251 whose bytes are valid UTF-8: "В…", "пЂЂ" and "в°ђ"
        // read as a C1 control code, a private use character and a
        // Glagolitic letter.
        {"a C1 control code", "a\tb\nc\t\xC2\x85\n", 1,
         "will load it\nencoding: UTF-8 (without a byte-order mark)\n",
         "warning: line 2 reads as UTF-8 into U+0085" + warning},
        {"a private use character", "a\t\xEF\x80\x80\n", 1,
         "will load it\nencoding: UTF-8 (without a byte-order mark)\n",
         "warning: line 1 reads as UTF-8 into U+F000" + warning},
        {"a Glagolitic letter", "x\r\ny\r\n\xE2\xB0\x90\tz\r\n", 1,
         "will load it\nencoding: UTF-8 (without a byte-order mark)\n",
         "warning: line 3 reads as UTF-8 into U+2C10" + warning},
        // "Рђ" reads as the Cyrillic "А", which a word list may well hold.
        {"a Cyrillic letter", "\xD0\x90\tx\n", 0,
         "will load it\nencoding: UTF-8 (without a byte-order mark)\n", ""},
        // A mark says the text is meant as UTF-8.
        {"a C1 control code after a mark", UTF8_MARK + "c\t\xC2\x85\n", 0,
         "will load it\nencoding: UTF-8 (with a byte-order mark)\n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(HomePath("d.dat"), c.bytes);
        const Result result = Import({"--check", HomePath("d.dat")});
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.err, "");
        const std::string verdict = name + ": the card " + c.verdict;
        // Just the beginning is compared, so the counts that follow are not looked at here.
        EXPECT_EQ(result.out.substr(0, verdict.size()), verdict);
        // Takes everything from the warning to the end of the output, so nothing may come after
        // it. If there is none, an empty string is compared, and a case that does expect one
        // fails.
        const size_t warningAt = result.out.find("warning:");
        EXPECT_EQ(warningAt == std::string::npos ? "" : result.out.substr(warningAt), c.warning);
    }
}

TEST_F(ImportTest, TheCardLoadsWhatTheToolWritesInWindows1251)
{
    // Every character Windows-1251 has, in UTF-8, one a line: the checked
    // output holds them all, and the card reads each back.
    std::string input;
    // Filled in step with the input, so that the lines read back can be compared in order as well
    // as in content.
    std::vector<wxString> expected;
    // Starts after the space. The characters below include the tab and the line ends, which would
    // split the line, and a term that is just a space would be trimmed to nothing.
    for (int byte = 0x21; byte < 0x100; ++byte) {
        const char in = static_cast<char>(byte);
        // Converts the single byte; the string stays empty if the converter has no character for
        // it.
        const wxString c(&in, wxCSConv(wxFONTENCODING_CP1251), 1);
        // Skips a byte without a character, the # that would make its line a comment, and 0x98
        // where the converter reads it as U+0098. Of 223 bytes 221 remain. The no-break space,
        // 0xA0, is one of them, so trimming must not take it away.
        if (c.empty() || byte == '#' || c[0].GetValue() == 0x98)
            continue;
        input += c.utf8_string() + "\tx\n";
        expected.push_back(c + "\tx");
    }
    WriteBytes(HomePath("all.txt"), input);
    // Status 0 means that no line was left out and also that no warning about UTF-8 came: each
    // byte from 0x80 up is followed by a tab here, which valid UTF-8 does not allow.
    ASSERT_EQ(
        Import({CP1251_OUTPUT[0], CP1251_OUTPUT[1], HomePath("all.txt"), "-o", HomePath("all.dat")})
            .status,
        0);
    const Result check = Import({"--check", HomePath("all.dat")});
    EXPECT_EQ(check.status, 0);
    // The line break is part of the match, so the number cannot pass as the beginning of a longer
    // one.
    EXPECT_NE(check.out.find("pairs: " + std::to_string(expected.size()) + "\n"),
              std::string::npos);
    DictionaryFile dictionary;
    ASSERT_TRUE(dictionary.Open(HomePath("all.dat")));
    std::vector<wxString> lines;
    for (size_t i = 1; i < dictionary.GetLineCount(); ++i)
        lines.push_back(dictionary.GetLine(i));
    EXPECT_EQ(lines, expected);
}

// WholeCharacters gives the number of bytes up to the last complete UTF-8 character, so that a
// character whose end has not come yet can be held back.
TEST(ImportConsoleTest, TextForTheConsoleEndsOnAWholeCharacter)
{
    const struct
    {
        std::string text;
        // Counted in bytes: the letter a and the euro sign make 1 + 3 = 4, and with the last byte
        // of the sign missing the count falls back to 1.
        size_t whole;
    } cases[] = {
        {"", 0},
        {"ascii", 5},
        {"\xD0\xBC", 2},          // м
        {"a\xD0", 1},             // the first byte of м
        {"a\xE2\x82", 1},         // two bytes of €
        {"a\xE2\x82\xAC", 4},     // €
        {"a\xF0\x9F\x98", 1},     // three bytes of 😀
        {"a\xF0\x9F\x98\x80", 5}, // 😀
        {"\x80\x80\x80\x80", 4},  // no start at all: nothing to wait for
    };
    for (const auto& c : cases)
        EXPECT_EQ(WholeCharacters(c.text.data(), c.text.size()), c.whole) << c.text;
}
