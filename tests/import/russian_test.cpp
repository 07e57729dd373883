// lexaro-import's texts in Russian, from the build's catalogue.
#include "import_fixture.h"

#include "core/catalog.h"

#include <wx/translation.h>

namespace {

// The program's texts in Russian while this lives, as the tool loads them;
// as written again afterwards, for the tests that follow.
class RussianTexts
{
public:
    RussianTexts()
    {
        wxFileTranslationsLoader::AddCatalogLookupPathPrefix(LEXARO_CATALOG_DIR);
        wxTranslations* const translations = new wxTranslations;
        wxTranslations::Set(translations);
        translations->SetLanguage("ru");
        loaded = translations->AddCatalog(CATALOG_DOMAIN);
    }
    ~RussianTexts() { wxTranslations::Set(nullptr); }
    RussianTexts(const RussianTexts&) = delete;
    RussianTexts& operator=(const RussianTexts&) = delete;

    bool loaded = false;
};

// `text` with {in} and {out} replaced by the paths of the input and the
// output in HOME.
std::string WithPaths(std::string text)
{
    const std::pair<std::string, wxString> paths[] = {{"{in}", HomePath("list.txt")},
                                                      {"{out}", HomePath("out.dat")}};
    for (const auto& [name, path] : paths) {
        for (size_t at; (at = text.find(name)) != std::string::npos;)
            text.replace(at, name.size(), path.utf8_string());
    }
    return text;
}

} // namespace

TEST_F(ImportTest, InRussianReportsSummariesRefusalsAndTheHelpReadInRussian)
{
    struct Case
    {
        const char* what;
        // Written to {in}.
        std::string input;
        std::vector<std::string> args;
        // One of the lines the tool writes to either stream.
        std::string line;
    };
    const std::vector<std::string> convert = {"{in}", "-o", "{out}"};
    const Case cases[] = {
        {"a line left out", "a\tb\nc\n", convert,
         "lexaro-import: {in}:2: строка пропущена: перевод пустой"},
        {"one pair", "a\tb\nc\n", convert,
         "lexaro-import: записана 1 пара в {out}; 1 строка пропущена; файл {in} прочитан как "
         "ASCII"},
        {"three pairs", "a\tb\nc\td\ne\tf\n", convert,
         "lexaro-import: записаны 3 пары в {out}; файл {in} прочитан как ASCII"},
        {"five pairs", "a\tb\nc\td\ne\tf\ng\th\ni\tj\n", convert,
         "lexaro-import: записано 5 пар в {out}; файл {in} прочитан как ASCII"},
        {"a PDF", "%PDF-1.7\n", convert,
         "lexaro-import: файл {in} похож на документ PDF, а не на список слов: скопируйте список "
         "в текстовый файл и укажите его"},
        {"--check", UTF8_MARK + "a\tb\r\nc\td\r\n", {"--check", "{in}"}, "пар: 2"},
        {"--help", "", {"--help"}, "Использование: lexaro-import [ПАРАМЕТР]... ВХОД... -o ВЫХОД"},
    };
    const RussianTexts russian;
    ASSERT_TRUE(russian.loaded);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(HomePath("list.txt"), c.input);
        std::vector<wxString> args;
        for (const std::string& arg : c.args)
            args.push_back(wxString::FromUTF8(WithPaths(arg)));
        const Result result = Import(args);
        std::vector<std::string> lines;
        std::istringstream text(result.out + result.err);
        for (std::string line; std::getline(text, line);)
            lines.push_back(line);
        EXPECT_NE(std::find(lines.begin(), lines.end(), WithPaths(c.line)), lines.end())
            << result.out << result.err;
    }
}
