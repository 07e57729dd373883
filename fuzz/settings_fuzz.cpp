// Any text as the configuration file, read as the program reads it at
// start-up (LoadSettings, then NormaliseFonts). Afterwards every setting
// lies inside the range the load accepts, the fonts are empty or a
// description the toolkit takes as it stands, the colours are valid, and
// the settings saved as the card saves them when it closes and loaded again
// are the same.
#include "fuzz_util.h"

#include "card/settings.h"

#include <wx/display.h>
#include <wx/font.h>

#include <stdlib.h>

namespace {

SettingsData Load()
{
    g_settings = SettingsData();
    LoadSettings();
    NormaliseFonts(g_settings);
    return g_settings;
}

void CheckRange(int value, long low, long high, const char* name)
{
    if (value < low || value > high)
        Fail(wxString::Format("%s is %d, outside %ld..%ld", name, value, low, high));
}

void CheckFont(const wxString& description, const char* name)
{
    if (description.empty())
        return;
    wxFont font;
    if (!font.SetNativeFontInfoUserDesc(description))
        Fail(wxString(name) + " is no font description: " + Quoted(description));
    if (FontDescription(font) != description)
        Fail(wxString(name) + " " + Quoted(description) + " is not in the toolkit's words, "
             + Quoted(FontDescription(font)));
}

void CheckColour(const wxColour& colour, const char* name)
{
    if (!colour.IsOk())
        Fail(wxString(name) + " is no valid colour");
}

// A setting that a save and a load changed.
void Changed(const char* name, const wxString& saved, const wxString& loaded)
{
    Fail(wxString(name) + " was " + saved + " and is " + loaded + " after a save and a load");
}

void CheckSame(const wxString& saved, const wxString& loaded, const char* name)
{
    if (saved != loaded)
        Changed(name, Quoted(saved), Quoted(loaded));
}

void CheckSame(const wxColour& saved, const wxColour& loaded, const char* name)
{
    if (saved != loaded)
        Changed(name, saved.GetAsString(wxC2S_CSS_SYNTAX), loaded.GetAsString(wxC2S_CSS_SYNTAX));
}

void CheckSame(int saved, int loaded, const char* name)
{
    if (saved != loaded)
        Changed(name, wxString::Format("%d", saved), wxString::Format("%d", loaded));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The configuration file lives in HOME.
    setenv("HOME", ScratchFolder().fn_str(), 1);
    StartToolkitGui();
    // The toolkit asserts on a line with no key name ("=value") and keeps it
    // as an entry with an empty name, which no setting reads and a save
    // writes back as it was.
    TolerateToolkitAssert("wxFileConfigEntry", "!strName.empty()", "");
    // It asserts on a group that comes twice, as hand-edited files have
    // them, and reads the entries of both, the later value of a key winning.
    TolerateToolkitAssert("SetLine", "!m_pParent || !m_pLine || !pLine",
                          "changing line for a non-root group?");
    TolerateUndefinedCharacters();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    WriteScratchFile(ConfigFilePath(), data, size);
    const SettingsData read = Load();

    const wxSize display = wxDisplay(0u).GetGeometry().GetSize();
    CheckRange(read.ShowType, 0, SHOW_METHOD_COUNT - 1, "ShowType");
    CheckRange(read.TimerInterval, 1000, 30000, "TimerInterval");
    CheckRange(read.Width, 50, display.x, "Width");
    CheckRange(read.Height, 25, display.y, "Height");
    CheckRange(read.PosX, 0, display.x - read.Width, "PosX");
    CheckRange(read.PosY, 0, display.y - read.Height, "PosY");
    CheckFont(read.TermFont, "TermFont");
    CheckFont(read.TranslationFont, "TranslationFont");
    CheckColour(read.TermColor, "TermColor");
    CheckColour(read.TranslationColor, "TranslationColor");
    CheckColour(read.BackColor, "BackColor");
    CheckColour(read.BorderColor, "BorderColor");

    wxString error;
    if (!SaveSettings(error))
        Fail("the save failed: " + error);
    const SettingsData loaded = Load();
    CheckSame(read.FileName, loaded.FileName, "FileName");
    CheckSame(read.TermFont, loaded.TermFont, "TermFont");
    CheckSame(read.TranslationFont, loaded.TranslationFont, "TranslationFont");
    CheckSame(read.TermColor, loaded.TermColor, "TermColor");
    CheckSame(read.TranslationColor, loaded.TranslationColor, "TranslationColor");
    CheckSame(read.BackColor, loaded.BackColor, "BackColor");
    CheckSame(read.BorderColor, loaded.BorderColor, "BorderColor");
    CheckSame(read.ShowType, loaded.ShowType, "ShowType");
    CheckSame(read.TimerInterval, loaded.TimerInterval, "TimerInterval");
    CheckSame(read.PosX, loaded.PosX, "PosX");
    CheckSame(read.PosY, loaded.PosY, "PosY");
    CheckSame(read.Width, loaded.Width, "Width");
    CheckSame(read.Height, loaded.Height, "Height");
    return 0;
}
