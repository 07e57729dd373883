// A field's cleaning, and the words a report gives a character that cannot
// be written.

#include "import/import_text.h"

#include "core/catalog.h"
#include "core/text.h"
#include "import/import_output.h"
#include "import/unicode_tables.h"

#include <algorithm>

namespace {

// Cleans fields in place and words the message about a character that cannot be written. WordAt
// ends a word at spaces alone, which matches what Clean leaves of tabs and line breaks, and
// Unwritable quotes such a word only for a combining mark.
bool IsCombiningMark(char32_t c)
{
    return c >= FIRST_ACCENT && c < FIRST_ACCENT + ACCENT_COUNT;
}

} // namespace

void Clean(std::u32string& field)
{
    // Most fields hold nothing to clean.
    const auto special = [](char32_t c) { return c == '\t' || c == '\r' || c == '\n'; };
    // empty() comes first because front() and back() need a character.
    if ((field.empty() || (field.front() != ' ' && field.back() != ' '))
        && std::none_of(field.begin(), field.end(), special))
        return;
    size_t out = 0;
    for (size_t i = 0; i < field.size(); ++i) {
        char32_t c = field[i];
        // The CR is dropped and its LF becomes the space: "a\r\nb" gives "a b".
        if (c == '\r' && i + 1 < field.size() && field[i + 1] == '\n')
            continue;
        if (c == '\t' || c == '\r' || c == '\n')
            c = ' ';
        // `out` never passes `i`, so no unread character is overwritten.
        field[out++] = c;
    }
    field.resize(out);
    size_t end = field.size();
    while (end > 0 && field[end - 1] == ' ')
        --end;
    size_t begin = 0;
    while (begin < end && field[begin] == ' ')
        ++begin;
    // The end is cut first, while `end` still counts from the old beginning.
    field.erase(end);
    field.erase(0, begin);
}

std::u32string WordAt(const std::u32string& text, size_t at)
{
    // `at` must stand on a character other than a space. In "ab cde f", 4 finds the spaces at 2
    // and 6 and gives "cde".
    const size_t space = text.rfind(' ', at);
    const size_t begin = space == std::u32string::npos ? 0 : space + 1;
    return text.substr(begin, std::min(text.find(' ', at), text.size()) - begin);
}

wxString Unwritable(char32_t c, TextEncoding encoding, const std::u32string& word)
{
    // An invalid byte is carried as INVALID_BYTE plus its value, so subtracting gives the byte
    // back.
    if (c >= INVALID_BYTE) {
        const wxString code = wxString::Format("0x%02X", static_cast<unsigned>(c - INVALID_BYTE));
        if (encoding == TextEncoding::Windows1251)
            return wxString::Format(_("byte %s has no Windows-1251 character"), code);
        return wxString::Format(_("byte %s is not valid %s"), code, EncodingName(encoding));
    }
    if (c == 0)
        return _("U+0000 (NUL) is not text");
    const wxString code = wxString::Format("U+%04X", static_cast<unsigned>(c));
    // Control characters are named by their number only.
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F))
        return wxString::Format(_("%s has no Windows-1251 character"), code);
    std::string text;
    // Quoted alone, the mark would be drawn on the quotation mark before it.
    if (IsCombiningMark(c)) {
        for (char32_t w : word)
            AppendUtf8(text, w);
        return wxString::Format(_("%s (a combining mark) in \"%s\" has no Windows-1251 character"),
                                code, wxString::FromUTF8(text));
    }
    AppendUtf8(text, c);
    return wxString::Format(_("\"%s\" (%s) has no Windows-1251 character"),
                            wxString::FromUTF8(text), code);
}
