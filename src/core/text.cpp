// The encodings' names and the Windows-1251 table as the platform reads it.
#include "core/text.h"

#include <wx/strconv.h>

const char* EncodingName(TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Auto:
        return "auto";
    case TextEncoding::Utf8:
        return "UTF-8";
    case TextEncoding::Utf16Le:
        return "UTF-16LE";
    case TextEncoding::Utf16Be:
        return "UTF-16BE";
    case TextEncoding::Windows1251:
        return "Windows-1251";
    }
    return "";
}

Cp1251Table::Cp1251Table()
{
    // The platform's converter decides, so that the card reads a dictionary
    // as the toolkit would; 0 is a byte it cannot convert (only byte 0
    // itself converts to 0).
    wxCSConv converter(wxFONTENCODING_CP1251);
    for (int byte = 0; byte < 256; ++byte) {
        const char in = static_cast<char>(byte);
        wchar_t out[2] = {0, 0};
        m_reads[byte] = converter.ToWChar(out, 2, &in, 1) == 1;
        m_chars[byte] = static_cast<char32_t>(out[0]);
    }
}

const Cp1251Table& Cp1251()
{
    static const Cp1251Table table;
    return table;
}

Cp1251Encoder::Cp1251Encoder() : m_bytes(0x10000, 0)
{
    const Cp1251Table& table = Cp1251();
    for (int byte = 0; byte < 256; ++byte) {
        const unsigned char b = static_cast<unsigned char>(byte);
        if (table.Reads(b) && table.Char(b) < m_bytes.size())
            m_bytes[table.Char(b)] = b;
    }
}

const Cp1251Encoder& Cp1251Bytes()
{
    static const Cp1251Encoder encoder;
    return encoder;
}
