#ifndef LEXARO_CARD_SETTINGS_H
#define LEXARO_CARD_SETTINGS_H

#include <wx/colour.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

class wxConfigBase;
class wxFont;

// The show methods are numbered from 0; ShowType holds one of them.
const int SHOW_METHOD_COUNT = 7;

// Every user setting; one global instance lives for the whole run.
struct SettingsData
{
    SettingsData();

    wxString FileName;
    wxString TermFont;
    wxString TranslationFont;
    wxColour TermColor;
    wxColour TranslationColor;
    wxColour BackColor;
    wxColour BorderColor;
    int PosX;
    int PosY;
    int Width;
    int Height;
    int TimerInterval;
    int ShowType;
    // Whether the pick follows the user's marks, and the menus offer them.
    bool LearnFromMarks;
};

extern SettingsData g_settings;

// Reads the configuration file into g_settings, once, at start-up. The font
// descriptions stay as the file gives them until NormaliseFonts.
void LoadSettings();
// Writes all of g_settings to the configuration file, when the card closes.
// On failure the file is as it was and `error` tells the system's reason.
bool SaveSettings(wxString& error);
// The per-user configuration file.
wxString ConfigFilePath();

// The acceptance rules of the load: every value that is missing or out of
// range keeps the field's current value; `display` is the primary display's size.
void ReadSettings(const wxConfigBase& config, const wxSize& display, SettingsData& settings);
// Puts the font descriptions in the toolkit's own words, whatever the file
// held: it waits for the system's font configuration, which the start-up
// lets load until the card is on its way to the screen.
void NormaliseFonts(SettingsData& settings);
void WriteSettings(wxConfigBase& config, const SettingsData& settings);

// The toolkit's description of a font; empty for a font that is not valid.
wxString FontDescription(const wxFont& font);

// wxColour::Set, except that a "#" form with anything but hexadecimal digits
// is rejected (the toolkit would take its leading digits for a colour), and
// that the colour taken is opaque with 8-bit channels, as the file keeps it.
bool SetColourFromText(wxColour& colour, const wxString& text);

#endif
