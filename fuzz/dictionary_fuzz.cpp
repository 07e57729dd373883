// Any bytes as a dictionary file, read by the store as the card reads it.
// The store must give, line for line, what independent decoders give for
// the encoding the file's own evidence names: the C library's iconv for
// UTF-8 and UTF-16, the toolkit's text-file reader with its Windows-1251
// converter for the rest. A file the decoder fails on must be refused, and
// the encoding found a piece at a time must be the store's.
#include "fuzz_util.h"

#include "core/dictionary_file.h"
#include "core/encoding.h"

#include <wx/strconv.h>
#include <wx/textfile.h>

#include <array>
#include <iconv.h>
#include <vector>

namespace {

wxString g_path;

const wxMBConv& Cp1251Converter()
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
            bytes[byte] = Cp1251Converter().ToWChar(out, 2, &in, 1) == wxCONV_FAILED;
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

// The text in `encoding` as characters, by iconv; false where it is not
// valid there.
bool Decode(const char* encoding, const uint8_t* data, size_t size, std::u32string& text)
{
    const iconv_t converter = iconv_open("UTF-32LE", encoding);
    Check(converter != iconv_t(-1), "iconv cannot convert");
    std::vector<char> out(4 * size + 4);
    char* in = const_cast<char*>(reinterpret_cast<const char*>(data));
    size_t inLeft = size, outLeft = out.size();
    char* at = out.data();
    const bool done = iconv(converter, &in, &inLeft, &at, &outLeft) != size_t(-1) && inLeft == 0;
    iconv_close(converter);
    text.clear();
    for (const char* c = out.data(); c < at; c += 4)
        text += char32_t(uint8_t(c[0]) | uint8_t(c[1]) << 8 | uint8_t(c[2]) << 16
                         | uint32_t(uint8_t(c[3])) << 24);
    return done;
}

// Lines as the card splits them: at "\r\n", "\n" or a lone "\r"; a line
// end at the very end starts no further line.
std::vector<wxString> Lines(const std::u32string& text)
{
    std::vector<wxString> lines;
    std::u32string line;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') {
            line += text[i];
            continue;
        }
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        lines.push_back(wxString(std::wstring(line.begin(), line.end())));
        line.clear();
    }
    if (!line.empty())
        lines.push_back(wxString(std::wstring(line.begin(), line.end())));
    return lines;
}

void CheckLines(const DictionaryFile& store, const std::vector<wxString>& lines)
{
    if (store.GetLineCount() != lines.size())
        Fail(wxString::Format("the store has %zu lines, the decoder %zu", store.GetLineCount(),
                              lines.size()));
    for (size_t i = 0; i < lines.size(); ++i) {
        const wxString line = store.GetLine(i);
        if (line != lines[i])
            Fail(wxString::Format("line %zu: the store has ", i) + Quoted(line) + ", the decoder "
                 + Quoted(lines[i]));
    }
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
    if (!loaded)
        Check(store.GetLineCount() == 0, "a refused file left lines in the store");

    const EncodingFinding whole = FindEncoding(data, size);
    EncodingScan scan;
    const size_t piece = 1 + size % 37;
    for (size_t at = 0; at < size; at += piece)
        scan.Add(data + at, std::min(piece, size - at));
    const EncodingFinding pieces = scan.Finish();
    Check(pieces.encoding == whole.encoding && pieces.readable == whole.readable
              && pieces.markSize == whole.markSize,
          "the scan in pieces disagrees with the whole");
    Check(whole.readable == loaded, "the finding and the store disagree on the file");
    if (loaded)
        Check(store.GetEncoding() == whole.encoding, "the finding and the store disagree");

    const bool utf8Mark = size >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF;
    const bool utf16Mark =
        size >= 2 && ((data[0] == 0xFF && data[1] == 0xFE) || (data[0] == 0xFE && data[1] == 0xFF));
    std::u32string text;
    if (utf8Mark || utf16Mark) {
        const char* const encoding = utf8Mark ? "UTF-8" : data[0] == 0xFF ? "UTF-16LE" : "UTF-16BE";
        const size_t mark = utf8Mark ? 3 : 2;
        const bool valid = Decode(encoding, data + mark, size - mark, text);
        Check(valid == loaded, valid ? "the store refused a valid file with a mark"
                                     : "the store loaded an invalid file with a mark");
        if (loaded)
            CheckLines(store, Lines(text));
        return 0;
    }

    bool multiByte = false;
    for (size_t i = 0; i < size && !multiByte; ++i)
        multiByte = data[i] >= 0x80;
    if (multiByte && Decode("UTF-8", data, size, text)) {
        Check(loaded && store.GetEncoding() == TextEncoding::Utf8,
              "valid UTF-8 was not read as UTF-8");
        CheckLines(store, Lines(text));
        return 0;
    }

    wxTextFile reference;
    Check(reference.Open(g_path, Cp1251Converter()), "wxTextFile cannot open the file");
    const bool unconvertible = HoldsUnconvertibleByte(data, size);
    if (!loaded) {
        Check(unconvertible, "the store refused a file of convertible bytes");
        Check(reference.GetLineCount() == 0, "wxTextFile read lines of an unconvertible file");
        return 0;
    }
    Check(!unconvertible, "the store loaded a file with a byte that has no character");
    Check(store.GetEncoding() == TextEncoding::Windows1251,
          "a file that is not UTF-8 was not read as Windows-1251");
    std::vector<wxString> lines;
    for (size_t i = 0; i < reference.GetLineCount(); ++i)
        lines.push_back(reference.GetLine(i));
    CheckLines(store, lines);
    return 0;
}
