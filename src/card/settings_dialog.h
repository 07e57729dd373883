#ifndef LEXARO_CARD_SETTINGS_DIALOG_H
#define LEXARO_CARD_SETTINGS_DIALOG_H

// The settings dialog, SettingsDialogClass: its controls and the exchange
// of their values with a copy of the settings.

#include "card/hotkeys.h"
#include "card/settings.h"

#include <wx/dialog.h>

class wxFontPickerEvent;

enum
{
    ID_SHOWTYPE_BASE = 10000, // + show method 0..6
    ID_SETTINGSDLG = 10007,
    ID_FILEPICKER = 10008,
    ID_LABEL = 10009,
    ID_TIMESLIDER = 10010,
    ID_WIDTHSLIDER = 10011,
    ID_HEIGHTSLIDER = 10012,
    ID_TERMFONT = 10013,
    ID_TRANSLATIONFONT = 10014,
    ID_TERMCOLOR = 10015,
    ID_TRANSLATIONCOLOR = 10016,
    ID_BACKCOLOR = 10017,
    ID_BORDERCOLOR = 10018,
    ID_LEARN = 10019,
    ID_FORGET = 10020,
    // Where the desktop has global keys (card/hotkeys.h): the line under
    // each command's key field (ID_KEY_BASE + GLOBAL_KEY_SHOWHIDE...) that
    // tells when the key cannot be had, + GLOBAL_KEY_SHOWHIDE...
    ID_KEY_TAKEN_BASE = 10025
};

// The modal dialog that edits a copy of g_settings.
class SettingsDialogClass : public wxDialog
{
public:
    SettingsDialogClass(wxWindow* parent, const wxString& title);

    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;
    SettingsData GetSettings() const;

private:
    void CreateControls();
    void CreateKeyControls(wxSizer* row);
    void FitFontNames();
    void OnApply(wxCommandEvent& event);
    void OnForget(wxCommandEvent& event);
    // The Forget button is there for progress that can be forgotten.
    void EnableForget();
    void OnFontChosen(wxFontPickerEvent& event);
    void OnKeyChosen(wxCommandEvent& event);
    // Tells beside a command's key whether the card can have it.
    void ShowKeyTaken(int index);
    void OnSize(wxSizeEvent& event);

    SettingsData m_settings;
    // Whether a font picker shows its field's font: the field gave one, or the
    // user chose one. A picker given no font keeps showing another, which
    // the field does not take unless the user chooses it.
    bool m_termFontSet = false;
    bool m_translationFontSet = false;

    wxDECLARE_CLASS(SettingsDialogClass);
    wxDECLARE_EVENT_TABLE();
};

#endif
