// Any bytes as an input of lexaro-import: text read as tab-separated
// columns, CSV or Anki's export, a dictd index with its articles plain or
// compressed, a dictionary for --check, or HTML for the Anki reader's
// conversion to text. The first byte picks which, the second the options.
// Whatever the input, the tool ends with a status it documents, writes
// nothing when it says so, and what it writes the card loads as pairs.
#include "fuzz_util.h"

#include "core/dictionary_file.h"
#include "core/entry.h"
#include "import/import.h"
#include "import/import_input.h"

#include <wx/filefn.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace {

wxString g_folder;

enum Format
{
    TSV,
    CSV,
    ANKI,
    DICTD,
    DICTD_COMPRESSED,
    CHECK,
    HTML,
    FORMATS
};

int Run(const std::vector<wxString>& args)
{
    std::ostringstream out, err;
    const int status = RunImport(args, out, err);
    Check(status == IMPORT_OK || status == IMPORT_PROBLEMS || status == IMPORT_FAILED,
          "an exit status the tool does not document");
    return status;
}

// The output as the card loads it: the comment line that names the inputs,
// then pairs only.
void CheckOutput(const wxString& output)
{
    DictionaryFile store;
    Check(store.Open(output), "the card refuses what the tool wrote");
    Check(store.GetLineCount() >= 1, "the output has no comment line");
    Check(store.GetLine(0).StartsWith("# Made by lexaro-import from "),
          "the comment line is wrong");
    for (size_t i = 1; i < store.GetLineCount(); ++i) {
        const wxString line = store.GetLine(i);
        if (!IsEntryLine(line) || line.Find('\t') == wxNOT_FOUND)
            Fail("line " + std::to_string(i + 1) + " is no pair: " + Quoted(line));
        if (line.Find(wxUniChar(0)) != wxNOT_FOUND)
            Fail("line " + std::to_string(i + 1) + " holds a NUL");
    }
    Check(Run({"--check", output}) != IMPORT_FAILED, "--check cannot read what the tool wrote");
}

void CheckHtml(const uint8_t* data, size_t size)
{
    std::u32string html;
    for (size_t i = 0; i < size;) {
        char32_t c;
        i += DecodeUtf8OrInvalidByte(data + i, size - i, c);
        html += c;
    }
    // Tags and entities only ever shrink into their text.
    Check(HtmlToText(html).size() <= html.size(), "the text is longer than its HTML");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartToolkitBase();
    g_folder = ScratchFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const int format = data[0] % FORMATS;
    const uint8_t flags = data[1];
    data += 2;
    size -= 2;
    if (format == HTML) {
        CheckHtml(data, size);
        return 0;
    }

    // The files of the input before, which the toolkit's remover would
    // report when they are not there.
    const wxString output = g_folder + "/out.dat";
    for (const char* name : {"/out.dat", "/in.txt", "/d.index", "/d.dict", "/d.dict.dz"})
        std::remove((g_folder + name).utf8_str());

    if (format == CHECK) {
        WriteScratchFile(g_folder + "/in.txt", data, size);
        Run({"--check", g_folder + "/in.txt"});
        return 0;
    }

    std::vector<wxString> args;
    if (format == DICTD || format == DICTD_COMPRESSED) {
        // Two bytes give the index's length; the articles follow it.
        if (size < 2)
            return 0;
        const size_t indexSize = std::min<size_t>(data[0] | data[1] << 8, size - 2);
        WriteScratchFile(g_folder + "/d.index", data + 2, indexSize);
        WriteScratchFile(g_folder + (format == DICTD ? "/d.dict" : "/d.dict.dz"),
                         data + 2 + indexSize, size - 2 - indexSize);
        args = {g_folder + "/d.index"};
    } else {
        WriteScratchFile(g_folder + "/in.txt", data, size);
        static const char* const FORMAT_NAMES[] = {"tsv", "csv", "anki"};
        args = {g_folder + "/in.txt", "--format", FORMAT_NAMES[format]};
    }
    if (flags & 1)
        args.insert(args.end(), {"--output-encoding", "windows-1251"});
    if (flags & 2)
        args.push_back("--lossy");
    if (flags & 4)
        args.insert(args.end(), {"--encoding", "windows-1251"});
    args.insert(args.end(), {"-o", output});

    const int status = Run(args);
    if (status == IMPORT_FAILED)
        Check(!wxFileExists(output), "a run that failed wrote its output");
    else
        CheckOutput(output);
    return 0;
}
