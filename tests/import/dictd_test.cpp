// lexaro-import on dictd dictionaries, plain, dictzip and gzip.
#include "import_fixture.h"

// Builds small dictd dictionaries in memory, writes the index and the articles as two files in
// HOME and converts them with the tool. MakeDictd lays the articles end to end and lists the
// offset and length of each in the index; Dictzip and Gzip then wrap the article bytes. Where the
// articles can be read, the tests go through Expect or ExpectConversion, which compare the whole
// output, the reports and the exit status. The test of damaged archives calls Import itself,
// because it has to see an existing output survive. The article file must be in place before a
// conversion starts, since Expect writes just the index.
TEST_F(ImportTest, DictdDictionariesPlainAndCompressed)
{
    std::string index, dict;
    MakeDictd(FREEDICT, index, dict);
    // The extension is put on the name the index has, so fd.index is joined by fd.dict or
    // fd.dict.dz. Both compressed forms use the same extension, so they can be told apart by their
    // bytes alone.
    const struct
    {
        const char* what;
        std::string extension;
        std::string bytes;
    } files[] = {
        {".dict", ".dict", dict},
        // Chunks far shorter than an article, so that articles span them.
        {"dictzip", ".dict.dz", Dictzip(dict, 16)},
        {"gzip without a chunk table", ".dict.dz", Gzip(dict)},
    };
    WriteBytes(HomePath("fd.index"), index);
    for (const auto& file : files) {
        SCOPED_TRACE(file.what);
        // Both forms go before the next is written; otherwise the fd.dict of the first round would
        // still lie beside the index and could be read in place of the compressed file.
        wxRemoveFile(HomePath("fd.dict"));
        wxRemoveFile(HomePath("fd.dict.dz"));
        WriteBytes(HomePath("fd" + file.extension), file.bytes);
        // The index, the articles and the name they share all name it.
        ExpectConversion("fd.index", {}, FREEDICT_PAIRS, FREEDICT_REPORTS);
        ExpectConversion("fd" + file.extension, {}, FREEDICT_PAIRS, FREEDICT_REPORTS);
        // A bare name has no extension to go by, so this run states the format.
        ExpectConversion("fd", {"--format", "dictd"}, FREEDICT_PAIRS, FREEDICT_REPORTS);
    }
}

TEST_F(ImportTest, DictdNamesInCapitalsAreFound)
{
    std::string index, dict;
    MakeDictd(FREEDICT, index, dict);
    WriteBytes(HomePath("FD.INDEX"), index);
    WriteBytes(HomePath("FD.DICT.DZ"), Dictzip(dict, 16));
    ExpectConversion("FD.INDEX", {}, FREEDICT_PAIRS, FREEDICT_REPORTS);
    ExpectConversion("FD.DICT.DZ", {}, FREEDICT_PAIRS, FREEDICT_REPORTS);
    // The index's extension is now in mixed case while the articles keep their capitals, so
    // carrying the case of one extension over to the other does not find the partner.
    wxRenameFile(HomePath("FD.INDEX"), HomePath("FD.Index"));
    ExpectConversion("FD.Index", {}, FREEDICT_PAIRS, FREEDICT_REPORTS);
}

TEST_F(ImportTest, DictdIndexLinesThatNameNoArticleAreReported)
{
    std::string index, dict;
    // The articles take 9 and 8 bytes, so "one" is at A (0) with length J (9) and "two" at J with
    // length I (8), in a dictionary file of 17 bytes. The lines added below are numbers 3 to 6.
    MakeDictd({{"one", "one\nodin\n"}, {"two", "two\ndva\n"}}, index, dict);
    // A second headword of the same article comes once.
    index += "uno\tA\tK\n";
    index += "bad\n";
    // An exclamation mark is not among the 64 digits that Base64 writes with.
    index += "worse\t!!\tA\n";
    // BAAA is 1 * 64 * 64 * 64 = 262144, far past the 17 bytes there are.
    index += "far\tBAAA\tK\n";
    WriteBytes(HomePath("d.dict"), dict);
    Expect({"index",
            "d.index",
            index,
            {},
            {"one\todin", "two\tdva"},
            {"4: left out: the index line has no offset and length",
             "5: left out: the index line's offset or length is not in dictd's base64",
             "6: left out: the article is not in the dictionary file"}});
}

// Articles as Debian's FreeDict packages (dict-freedict-*, 2022) hold them,
// each with the entry of the index that names it.
TEST_F(ImportTest, DictdArticleLayoutsOfRealDictionaries)
{
    const struct
    {
        const char* source;
        // The key in the index and the article's text. The term of the pair comes from the
        // article, not from the key: 3d gives "dreidimensional (3D)".
        std::vector<std::pair<std::string, std::string>> articles;
        // The one line the dictionary must give. For numbered senses it is the first sense,
        // without its number or gloss.
        std::string pair;
    } cases[] = {
        {"eng-bul: pronunciations in double slashes, a name's tag",
         {{"aachen", "Aachen //ˈɑkən// //ˈɑxən// //ˈɑːkən// <pn>\nАхен, Аахен\n"
                     "city in North Rhine-Westphalia\n"}},
         "Aachen\tАхен, Аахен"},
        {"eng-bul: a pronunciation that opens with a space",
         {{"syndrome", "syndrome // ˈsin-ˌdrōm// //ˈsɪndɹoʊm// <n>\nсиндром\n"}},
         "syndrome\tсиндром"},
        {"eng-bul: numbered senses, each with an English gloss",
         {{"abaddon", "Abaddon //əˈbæ.dn̩// <pn>\n1. преизподня, пъкъл\nHell\n"
                      "2. Ангелът на мрака\nthe destroyer\n"}},
         "Abaddon\tпреизподня, пъкъл"},
        {"deu-eng: an abbreviation with its own pronunciation, named by two entries",
         {{"3d",
           "dreidimensional /dɾˌaɪdiːmˌɛnzɪoːnˈɑːl/ (3D /dɾˈaɪ dˈeː/) <adj>\n"
           "three-dimensional <adj>, three-D <adj>\n   Synonyms: {räumlich}, {plastisch}\n\n"},
          {"dreidimensional", ""}},
         "dreidimensional (3D)\tthree-dimensional, three-D"},
        {"deu-eng: two headwords joined by a slash",
         {{"abflachung abplattung an den polen",
           "Abflachung / Abplattung an den Polen /ˈapflˌaxʊŋ ˈapplˌatʊŋ an deːn pˈoːlən/\n"
           " [math.] oblateness\n"}},
         "Abflachung / Abplattung an den Polen\t[math.] oblateness"},
        {"deu-eng: a pronunciation and a grammar note within the translation",
         {{"egbe", "Ethylenglycolmonobutylether /ˈeːtyːlˌɛnɡlyːkˌɔlmoːnˌoːbuːtˌyːleːtɜ/ "
                   "(EGBE /ˈɛɡbə/) <masc, n, sg>\nethylene glycol monobutyl ether <n>EGBE,  "
                   "/ˈɛɡbə/ , butyl monoether glycol <n>, butyl cellosolve <n> [tm]\n"}},
         "Ethylenglycolmonobutylether (EGBE)\tethylene glycol monobutyl ether, EGBE, butyl "
         "monoether glycol, butyl cellosolve [tm]"},
        {"deu-eng: notes, examples and references after the first sense",
         {{"aal", "Aal /ˈɑːl/ <masc, n, sg>\n [cook.] Eel <n>\n         Note: on a menu\n"
                  "      \"Aal in Aspik\"  - Jellied Eel\n see: {Aal blau}, {blauer Aal}\n\n"}},
         "Aal\t[cook.] Eel"},
        {"deu-eng: an entry with an empty key",
         {{"", "Akut-Zeichen /ˈɑkuːt tsˈaɪçən/ (´) <neut, n, sg>\n [print] acute accent <n>, "
               "acute <n>´\n   Synonym: {Akut}\n\n"}},
         "Akut-Zeichen (´)\t[print] acute accent, acute, ´"},
        {"jpn-deu: two headwords with pronunciations, a part of speech on a line of its own",
         {{"かふ", "寡夫 /(en)tʃˈaɪniːz(ja)lˈe̞tə (en)tʃˈaɪniːz(ja)lˈe̞tə/, かふ /kˈäɸɯᵝ/\n"
                   "(noun (common) (futsuumeishi))\n(1) (m) Witwer, (2) geschiedener (m) Mann\n"}},
         "寡夫, かふ\t(m) Witwer"},
        {"jpn-deu: the headword's priority tags",
         {{"かふ",
           " [news2]  [nf39]  家父 /(en)tʃˈaɪniːz(ja)lˈe̞tə/,  [news2]  [nf39] かふ /kˈäɸɯᵝ/\n"
           "(noun (common) (futsuumeishi))\nder eigene (m) Vater, mein (m) Vater\n"}},
         "家父, かふ\tder eigene (m) Vater, mein (m) Vater"},
        {"ell-rus: a wiki's links",
         {{"έδρα", "έδρα /ˈe.ðɾa/ <n>\n[[гла́вный]] [[о́фис]]\nκεντρικές υπηρεσίες\n"}},
         "έδρα\tгла́вный о́фис"},
        {"ell-rus: a link that shows another form",
         {{"αβγότσουφλο", "αβγότσουφλο /av.ˈɣo.tsu.flo/ <n>\n[[яичный|яи́чная]] [[скорлупа́]]\n"}},
         "αβγότσουφλο\tяи́чная скорлупа́"},
        {"spa-eng: numbered senses on lines of their own",
         {{"separado",
           "separado /sˌepaɾˈaðo/\n1. apart, particular, separate, special\n2. remote\n"}},
         "separado\tapart, particular, separate, special"},
        {"a slash within a word is no pronunciation",
         {{"km/h", "km/h /kaːʔɛmˈhaː/ <abbr>\nkm/h, kilometres per hour\n"}},
         "km/h\tkm/h, kilometres per hour"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        std::string index, dict;
        MakeDictd(c.articles, index, dict);
        // Entries given no article of their own name the first one.
        std::string named;
        for (const auto& [key, article] : c.articles) {
            if (article.empty())
                named += key + "\tA\t" + Base64(c.articles[0].second.size()) + "\n";
        }
        // MakeDictd has also listed the empty articles, at the end of the file with length 0. Just
        // the first line is kept, and the lines built above replace the rest: dreidimensional then
        // names offset A (0) with the same length as 3d.
        index.erase(index.find('\n') + 1);
        index += named;
        WriteBytes(HomePath("d.dict"), dict);
        // Two entries that name one article must still give one pair. The empty list of reports
        // also means exit status 0.
        Expect({c.source, "d.index", index, {}, {c.pair}, {}});
    }
}

namespace {

// Articles enough for dictzip chunks of 16 bytes to number a few dozen.
std::vector<std::pair<std::string, std::string>> ManyArticles()
{
    std::vector<std::pair<std::string, std::string>> articles;
    // An article takes 24 bytes with a one-digit number and 26 with two digits: 10 * 24 + 30 * 26
    // = 1020 bytes, which make 64 chunks of 16. Each article is longer than a chunk, so none can
    // be read from a single one.
    for (int i = 0; i < 40; ++i) {
        const std::string word = "word" + std::to_string(i);
        articles.push_back({word, word + " <n>\ntranslation " + std::to_string(i) + "\n"});
    }
    return articles;
}

} // namespace

// A damaged or cut-short dictionary is told once, by name; nothing is
// written unless --lossy asks for what can be read of it.
TEST_F(ImportTest, DamagedCompressedArticlesAreToldOnce)
{
    std::string index, dict;
    MakeDictd(ManyArticles(), index, dict);
    const std::string dictzip = Dictzip(dict, 16);
    const std::string gzip = Gzip(dict);
    std::string badCrc = dictzip;
    // Gzip ends in eight bytes, the CRC-32 and then the length, each with its lowest byte first.
    // This changes the lowest byte of the CRC-32 and leaves the compressed data whole.
    badCrc[badCrc.size() - 8] ^= 0x55;
    std::string badLength = gzip;
    // The last byte is the highest of the length, so the trailer now claims 1020 + 16777216 bytes.
    badLength[badLength.size() - 1] ^= 0x01;
    // Eight bytes of the middle of the compressed data overwritten.
    const auto corrupted = [](std::string bytes) {
        for (size_t i = 0; i < 8; ++i)
            bytes[bytes.size() / 2 + i] = static_cast<char>(0xA5 ^ i);
        return bytes;
    };
    // What survives depends on the form. Dictzip chunks can be inflated alone, so damage in the
    // middle costs the chunks it touches and the last article is still reached. Plain gzip is one
    // stream, and what follows the damage is lost.
    const struct
    {
        const char* what;
        std::string bytes;
        const char* damage;
        // Whether --lossy still gets the first article and the last.
        bool first;
        bool last;
    } cases[] = {
        {"dictzip cut short", dictzip.substr(0, dictzip.size() / 2), "it is cut short", true,
         false},
        {"dictzip without its trailer", dictzip.substr(0, dictzip.size() - 5),
         "its gzip trailer is missing", true, true},
        {"dictzip with a wrong CRC-32", badCrc, "does not match its CRC-32", true, true},
        {"dictzip with eight bytes overwritten", corrupted(dictzip), "it is damaged", true, true},
        {"gzip cut short", gzip.substr(0, gzip.size() / 2), "it is cut short", true, false},
        {"gzip with a wrong length", badLength, "does not match its CRC-32 and length", true, true},
        {"gzip with eight bytes overwritten", corrupted(gzip), "it is damaged", true, false},
    };
    WriteBytes(HomePath("d.index"), index);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(HomePath("d.dict.dz"), c.bytes);
        // Written anew in each round, because the --lossy run of the round before has replaced it.
        // ExpectConversion would not do here: it removes out.dat first.
        WriteBytes(HomePath("out.dat"), "a dictionary already there\r\n");
        Result result = Import({HomePath("d.index"), "-o", HomePath("out.dat")});
        EXPECT_EQ(result.status, 2);
        std::vector<std::string> messages = Messages(result.err);
        // One message for the whole file, not one for each of the 40 articles. The assertion also
        // keeps messages[0] from being read out of an empty list.
        ASSERT_EQ(messages.size(), 1u) << result.err;
        // The message names the article file, though the index was given. The words "it is" must
        // follow even where the damage text does not begin with them, as with the missing trailer.
        EXPECT_NE(messages[0].find("d.dict.dz: it is "), std::string::npos) << messages[0];
        EXPECT_NE(messages[0].find(c.damage), std::string::npos) << messages[0];
        EXPECT_EQ(ReadBytes(HomePath("out.dat")), "a dictionary already there\r\n");

        result = Import({"--lossy", HomePath("d.index"), "-o", HomePath("out.dat")});
        // A dictionary is written now, so the status is 1 and not 2, but it stays above 0 even
        // where the first and the last article both survive.
        EXPECT_EQ(result.status, 1) << result.err;
        messages = Messages(result.err);
        ASSERT_EQ(messages.size(), 2u) << result.err;
        EXPECT_NE(messages[0].find(c.damage), std::string::npos) << messages[0];
        EXPECT_EQ(messages[1].rfind("wrote ", 0), 0u) << messages[1];
        const std::string written = ReadBytes(HomePath("out.dat"));
        // The comparison works both ways: a line that is expected to be lost must not turn up in
        // the output.
        EXPECT_EQ(written.find("word0\ttranslation 0\r\n") != std::string::npos, c.first);
        EXPECT_EQ(written.find("word39\ttranslation 39\r\n") != std::string::npos, c.last);
        // What could not be read is counted, not told line by line.
        if (!c.last) {
            EXPECT_NE(messages[1].find("left out"), std::string::npos) << messages[1];
        }
    }
}
