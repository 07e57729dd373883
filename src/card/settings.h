#ifndef LEXARO_CARD_SETTINGS_H
#define LEXARO_CARD_SETTINGS_H

// The user's settings, g_settings: what the configuration file holds, the
// rules its reading accepts values by, and its save.

#include "card/commands.h"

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
    // The keys that run a command wherever the focus is (card/hotkeys.h),
    // in the toolkit's raw accelerator text ("Alt+Ctrl+N"); empty for none.
    wxString KeyShowHide;
    wxString KeyNext;
    wxString KeyKnown;
    wxString KeyAgain;
};

// Each command's entry in the configuration file's group [Keys], and its field.
struct GlobalKeySetting
{
    const char* entry;
    wxString SettingsData::*field;
};
extern const GlobalKeySetting GLOBAL_KEY_SETTINGS[GLOBAL_KEY_COUNT];

// The global keys `settings` give, in the order of GLOBAL_KEY_SHOWHIDE...
GlobalKeyTexts GlobalKeysOf(const SettingsData& settings);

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

// The key a text of the configuration file names, in the toolkit's raw
// words ("Alt+Ctrl+N"), into `key`; false, leaving `key` as it is, for a
// text that names no key the card can take (IsGlobalKey).
bool ParseGlobalKey(const wxString& text, wxString& key);

// The toolkit's description of a font; empty for a font that is not valid.
wxString FontDescription(const wxFont& font);

// wxColour::Set, except that a "#" form with anything but hexadecimal digits
// is rejected (the toolkit would take its leading digits for a colour), and
// that the colour taken is opaque with 8-bit channels, as the file keeps it.
bool SetColourFromText(wxColour& colour, const wxString& text);

#endif
