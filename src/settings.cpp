#include "settings.h"

#include "names.h"
#include "platform.h"

#include <wx/display.h>
#include <wx/file.h>
#include <wx/fileconf.h>
#include <wx/font.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include <memory>
#include <string>

SettingsData g_settings;

SettingsData::SettingsData()
    : FileName("default.dat"),
      TermFont("Arial bold italic 14"),
      TranslationFont("Arial bold 12"),
      PosX(-1),
      PosY(-1),
      Width(250),
      Height(75),
      TimerInterval(2000),
      ShowType(0)
{
    TermColor.Set("#0000FF");
    TranslationColor.Set("#FF0000");
    BackColor.Set("#FFFF00");
    BorderColor.Set("#000000");
}

namespace {

std::unique_ptr<wxFileConfig> OpenConfig()
{
    return std::make_unique<wxFileConfig>(g_appTitle, g_vendorName, wxString(), wxString(),
                                          wxCONFIG_USE_LOCAL_FILE | wxCONFIG_USE_GLOBAL_FILE,
                                          wxConvAuto());
}

bool InRange(long value, long low, long high)
{
    return low <= value && value <= high;
}

// Accepts an integer key only inside [low, high].
void ReadInt(const wxConfigBase& config, const wxString& key, long low, long high, int& field)
{
    long value;
    config.Read(key, &value, static_cast<long>(field));
    if (InRange(value, low, high))
        field = static_cast<int>(value);
}

// A position outside [0, extent - size] is centred on the display instead.
void ReadPosition(const wxConfigBase& config, const wxString& key, int extent, int size, int& field)
{
    long value;
    config.Read(key, &value, static_cast<long>(field));
    const long room = static_cast<long>(extent) - size;
    if (value < 0 || value > room)
        value = room / 2;
    field = static_cast<int>(value);
}

// An empty text leaves the field as it is.
void ReadFont(const wxConfigBase& config, const wxString& key, wxString& field)
{
    wxString text;
    config.Read(key, &text, field);
    if (!text.empty())
        field = text;
}

void ReadColour(const wxConfigBase& config, const wxString& key, wxColour& colour)
{
    wxString text;
    config.Read(key, &text, colour.GetAsString(wxC2S_HTML_SYNTAX));
    if (!text.empty())
        SetColourFromText(colour, text);
}

} // namespace

wxString FontDescription(const wxFont& font)
{
    return font.IsOk() ? font.GetNativeFontInfoUserDesc() : wxString();
}

bool SetColourFromText(wxColour& colour, const wxString& text)
{
    if (text.StartsWith("#")) {
        const wxString digits = text.Mid(1);
        if (digits.empty() || digits.find_first_not_of("0123456789abcdefABCDEF") != wxString::npos)
            return false;
    }
    return colour.Set(text);
}

void ReadSettings(const wxConfigBase& config, const wxSize& display, SettingsData& settings)
{
    wxString fileName;
    config.Read("General/FileName", &fileName, settings.FileName);
    if (wxFile::Exists(fileName))
        settings.FileName = fileName;

    ReadInt(config, "General/ShowType", 0, SHOW_METHOD_COUNT - 1, settings.ShowType);
    ReadInt(config, "General/TimerInterval", 1000, 30000, settings.TimerInterval);

    ReadFont(config, "Fonts/TermFont", settings.TermFont);
    ReadFont(config, "Fonts/TranslationFont", settings.TranslationFont);

    ReadColour(config, "Colors/TermColor", settings.TermColor);
    ReadColour(config, "Colors/TranslationColor", settings.TranslationColor);
    ReadColour(config, "Colors/BackColor", settings.BackColor);
    ReadColour(config, "Colors/BorderColor", settings.BorderColor);

    // The position checks use the size accepted just before them.
    ReadInt(config, "Window/Width", 50, display.GetWidth(), settings.Width);
    ReadInt(config, "Window/Height", 25, display.GetHeight(), settings.Height);
    ReadPosition(config, "Window/PosX", display.GetWidth(), settings.Width, settings.PosX);
    ReadPosition(config, "Window/PosY", display.GetHeight(), settings.Height, settings.PosY);
}

void NormaliseFonts(SettingsData& settings)
{
    // One font serves both fields, so that a text the toolkit cannot parse
    // leaves the font as it was and the field takes its description: empty
    // for the term's, the term's for the translation's.
    wxFont font;
    for (wxString* field : {&settings.TermFont, &settings.TranslationFont}) {
        font.SetNativeFontInfoUserDesc(*field);
        *field = FontDescription(font);
    }
}

void WriteSettings(wxConfigBase& config, const SettingsData& settings)
{
    config.Write("General/FileName", settings.FileName);
    config.Write("General/ShowType", static_cast<long>(settings.ShowType));
    config.Write("General/TimerInterval", static_cast<long>(settings.TimerInterval));
    config.Write("Fonts/TermFont", settings.TermFont);
    config.Write("Fonts/TranslationFont", settings.TranslationFont);
    config.Write("Colors/TermColor", settings.TermColor.GetAsString(wxC2S_HTML_SYNTAX));
    config.Write("Colors/TranslationColor",
                 settings.TranslationColor.GetAsString(wxC2S_HTML_SYNTAX));
    config.Write("Colors/BackColor", settings.BackColor.GetAsString(wxC2S_HTML_SYNTAX));
    config.Write("Colors/BorderColor", settings.BorderColor.GetAsString(wxC2S_HTML_SYNTAX));
    config.Write("Window/PosX", static_cast<long>(settings.PosX));
    config.Write("Window/PosY", static_cast<long>(settings.PosY));
    config.Write("Window/Width", static_cast<long>(settings.Width));
    config.Write("Window/Height", static_cast<long>(settings.Height));
}

void LoadSettings()
{
    std::unique_ptr<wxFileConfig> config;
    {
        // A damaged file falls back to the defaults; the toolkit's own
        // complaints about its lines would only add error windows.
        wxLogNull noLog;
        config = OpenConfig();
    }
    ReadSettings(*config, wxDisplay(0u).GetGeometry().GetSize(), g_settings);
}

bool SaveSettings(wxString& error)
{
    // The card is closing: a failure is told by the caller, once, and the
    // toolkit's own complaints would only add windows that hold up the end.
    wxLogNull noLog;

    // The same store as the load's, so that the lines of the file and of the
    // system-wide file stay where they are; its text is written out here,
    // in one step, instead of by the toolkit.
    std::unique_ptr<wxFileConfig> config = OpenConfig();
    config->DisableAutoSave();
    WriteSettings(*config, g_settings);
    wxMemoryOutputStream text;
    config->Save(text);
    std::string bytes(text.GetLength(), '\0');
    text.CopyTo(&bytes[0], bytes.size());
    return ReplaceFileContents(ConfigFilePath(), bytes, error);
}

wxString ConfigFilePath()
{
    return wxFileConfig::GetLocalFileName(g_appTitle);
}
