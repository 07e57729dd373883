// lexaro-import on dictd dictionaries, plain, dictzip and gzip.
#include "import_fixture.h"

TEST_F(ImportTest, DictdDictionariesPlainAndCompressed)
{
    std::string index, dict;
    MakeDictd(FREEDICT, index, dict);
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
        wxRemoveFile(HomePath("fd.dict"));
        wxRemoveFile(HomePath("fd.dict.dz"));
        WriteBytes(HomePath("fd" + file.extension), file.bytes);
        // The index, the articles and the name they share all name it.
        ExpectConversion("fd.index", {}, FREEDICT_PAIRS, FREEDICT_REPORTS);
        ExpectConversion("fd" + file.extension, {}, FREEDICT_PAIRS, FREEDICT_REPORTS);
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
    wxRenameFile(HomePath("FD.INDEX"), HomePath("FD.Index"));
    ExpectConversion("FD.Index", {}, FREEDICT_PAIRS, FREEDICT_REPORTS);
}

TEST_F(ImportTest, DictdIndexLinesThatNameNoArticleAreReported)
{
    std::string index, dict;
    MakeDictd({{"one", "one\nodin\n"}, {"two", "two\ndva\n"}}, index, dict);
    // A second headword of the same article comes once.
    index += "uno\tA\tK\n";
    index += "bad\n";
    index += "worse\t!!\tA\n";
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
