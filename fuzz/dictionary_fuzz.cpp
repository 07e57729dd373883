// Any bytes as a dictionary file, read by the store as the card reads it:
// the store must give what the toolkit's own text-file reader gives with the
// Windows-1251 converter, line for line. The one known difference: a file
// holding a byte the converter cannot convert is refused by the store,
// while the text-file reader reports it as read with no lines.
#include "fuzz_util.h"

#include "core/dictionary_file.h"

#include <wx/strconv.h>
#include <wx/textfile.h>

#include <array>

namespace {

wxString g_path;

const wxMBConv& Cp1251()
{
    static const wxCSConv converter(wxFONTENCODING_CP1251);
    return converter;
}

// Whether the converter fails on the byte on its own.
const std::array<bool, 256>& Unconvertible()
{
    static const std::array<bool, 256> table = [] {
        std::array<bool, 256> bytes{};
        for (int byte = 0; byte < 256; ++byte) {
            const char in = static_cast<char>(byte);
            wchar_t out[2] = {0, 0};
            bytes[byte] = Cp1251().ToWChar(out, 2, &in, 1) == wxCONV_FAILED;
        }
        return bytes;
    }();
    return table;
}

bool HoldsUnconvertibleByte(const uint8_t* data, size_t size)
{
    for (size_t i = 0; i < size; ++i)
        if (Unconvertible()[data[i]])
            return true;
    return false;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartToolkitBase();
    g_path = ScratchFolder() + "/words.dat";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    WriteScratchFile(g_path, data, size);

    DictionaryFile store;
    const bool loaded = store.Open(g_path);
    Check(store.GetName() == g_path, "the store did not record the name");
    Check(store.IsOpened() == loaded, "IsOpened disagrees with Open");

    wxTextFile text;
    Check(text.Open(g_path, Cp1251()), "wxTextFile cannot open the file");

    const bool unconvertible = HoldsUnconvertibleByte(data, size);
    if (!loaded) {
        Check(unconvertible, "the store refused a file of convertible bytes");
        Check(text.GetLineCount() == 0, "wxTextFile read lines of an unconvertible file");
        Check(store.GetLineCount() == 0, "a refused file left lines in the store");
        return 0;
    }
    Check(!unconvertible, "the store loaded a file with a byte that has no character");

    if (store.GetLineCount() != text.GetLineCount())
        Fail(wxString::Format("the store has %zu lines, wxTextFile %zu", store.GetLineCount(),
                              text.GetLineCount()));
    for (size_t i = 0; i < store.GetLineCount(); ++i) {
        const wxString line = store.GetLine(i);
        if (line != text.GetLine(i))
            Fail(wxString::Format("line %zu: the store has ", i) + Quoted(line) + ", wxTextFile "
                 + Quoted(text.GetLine(i)));
    }
    return 0;
}
