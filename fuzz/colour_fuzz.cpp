// Any text as a colour of the configuration file, through SetColourFromText:
// a text it rejects leaves the colour as it was, a "#" form is taken only
// with hexadecimal digits alone, and a colour it takes is valid and comes
// back the same from the text the save writes for it.
#include "fuzz_util.h"

#include "card/settings.h"

#include <wx/convauto.h>

namespace {

const wxColour BEFORE(0, 0, 255);

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Colour names come from the toolkit's colour database, a GUI part.
    StartToolkitGui();
    // The colour text is decoded as the configuration file is.
    TolerateUndefinedCharacters();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Decoded as the configuration file's text is.
    const wxString text(reinterpret_cast<const char*>(data), wxConvAuto(), size);

    wxColour colour = BEFORE;
    if (!SetColourFromText(colour, text)) {
        if (colour != BEFORE)
            Fail("the rejected text " + Quoted(text) + " changed the colour to "
                 + colour.GetAsString(wxC2S_CSS_SYNTAX));
        return 0;
    }
    if (!colour.IsOk())
        Fail("the text " + Quoted(text) + " gave no valid colour");
    if (text.StartsWith("#")
        && (text.length() == 1
            || text.find_first_not_of("0123456789abcdefABCDEF", 1) != wxString::npos))
        Fail("the text " + Quoted(text) + " was taken with a non-hexadecimal character");

    const wxString written = colour.GetAsString(wxC2S_HTML_SYNTAX);
    wxColour back(1, 2, 3);
    if (!SetColourFromText(back, written) || back != colour)
        Fail("the text " + Quoted(text) + " gave " + colour.GetAsString(wxC2S_CSS_SYNTAX)
             + ", written as " + Quoted(written) + ", read back as "
             + back.GetAsString(wxC2S_CSS_SYNTAX));
    return 0;
}
