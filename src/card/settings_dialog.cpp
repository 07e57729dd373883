// The settings dialog's layout, its values, Apply and the progress's Forget.

#include "card/settings_dialog.h"

#include "card/card_api.h"
#include "card/hotkeys.h"
#include "card/language.h"
#include "card/learning.h"
#include "core/names.h"

#include <wx/accel.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/clrpicker.h>
#include <wx/dcclient.h>
#include <wx/display.h>
#include <wx/filepicker.h>
#include <wx/fontpicker.h>
#include <wx/msgdlg.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

wxIMPLEMENT_CLASS(SettingsDialogClass, wxDialog);

// clang-format off
wxBEGIN_EVENT_TABLE(SettingsDialogClass, wxDialog)
    EVT_SIZE(SettingsDialogClass::OnSize)
    EVT_BUTTON(wxID_APPLY, SettingsDialogClass::OnApply)
    EVT_BUTTON(ID_FORGET, SettingsDialogClass::OnForget)
    EVT_FONTPICKER_CHANGED(ID_TERMFONT, SettingsDialogClass::OnFontChosen)
    EVT_FONTPICKER_CHANGED(ID_TRANSLATIONFONT, SettingsDialogClass::OnFontChosen)
    EVT_COMMAND_RANGE(ID_KEY_BASE, ID_KEY_BASE + GLOBAL_KEY_COUNT - 1, wxEVT_TEXT,
                      SettingsDialogClass::OnKeyChosen)
wxEND_EVENT_TABLE()
// clang-format on

namespace {

// Translated when the dialog is made.
const char* const SHOW_METHOD_LABELS[SHOW_METHOD_COUNT] = {
    wxTRANSLATE("Term + Translation"),
    wxTRANSLATE("Only Term"),
    wxTRANSLATE("Only Translation"),
    wxTRANSLATE("Term / Translation"),
    wxTRANSLATE("Term / Term + Translation"),
    wxTRANSLATE("Translation / Term"),
    wxTRANSLATE("Translation / Term + Translation"),
};

// The commands that can have a global key, as the menus name them.
const char* const GLOBAL_KEY_LABELS[GLOBAL_KEY_COUNT] = {
    wxTRANSLATE("S&how or hide"),
    wxTRANSLATE("&Next pair"),
    wxTRANSLATE("&I know it"),
    wxTRANSLATE("Show it a&gain"),
};

// Under a key's field where another program holds the key.
const char* const KEY_TAKEN = wxTRANSLATE("Another program uses this key");

// The order in which the dialog lists the show methods.
const int SHOW_METHOD_ORDER[SHOW_METHOD_COUNT] = {4, 6, 3, 5, 0, 1, 2};

// Items that fill their place carry no alignment flags: a vertical box
// sizer rejects them next to wxEXPAND, and in a grid cell a horizontal
// alignment would win over wxEXPAND and keep the item from widening.
const int BOX_ITEM = wxEXPAND | wxALL;
const int GRID_GROUP = wxEXPAND;

template <class T>
T* FindControl(wxWindow* dialog, int id)
{
    return dynamic_cast<T*>(dialog->FindWindow(id));
}

// A font picker keeps its size whatever the font: a name too long for its
// button is cut with an ellipsis, and the whole name is its tooltip. The
// toolkit writes the name itself on every change of font, so this follows
// each one.
void FitFontName(wxWindow* dialog, int id)
{
    wxFontPickerCtrl* picker = FindControl<wxFontPickerCtrl>(dialog, id);
    if (!picker)
        return;
    wxWindow* button = picker->GetPickerCtrl();
    const wxString name = FontDescription(picker->GetSelectedFont());
    // A label takes "&" for a mnemonic; a font's name means it as written.
    button->SetLabel(wxControl::EscapeMnemonics(name));
    button->InvalidateBestSize();
    const int room = button->GetClientSize().x;
    const int needed = button->GetBestSize().x;
    if (needed > room) {
        // The button's border and padding stay; the text gets what is left.
        wxClientDC dc(button);
        const int padding = needed - dc.GetTextExtent(name).x;
        const wxString shown =
            wxControl::Ellipsize(name, dc, wxELLIPSIZE_END, room - padding, wxELLIPSIZE_FLAGS_NONE);
        button->SetLabel(wxControl::EscapeMnemonics(shown));
    }
    // The picker gives it to its button, which covers it.
    picker->SetToolTip(name);
}

void ShowFont(wxWindow* dialog, int id, const wxString& description, bool& set)
{
    wxFontPickerCtrl* picker = FindControl<wxFontPickerCtrl>(dialog, id);
    if (!picker)
        return;
    wxFont font;
    set = font.SetNativeFontInfoUserDesc(description);
    if (set) {
        picker->SetSelectedFont(font);
        FitFontName(dialog, id);
    }
}

void ReadFont(wxWindow* dialog, int id, bool set, wxString& description)
{
    if (wxFontPickerCtrl* picker = FindControl<wxFontPickerCtrl>(dialog, id))
        description = set ? FontDescription(picker->GetSelectedFont()) : wxString();
}

void ShowColour(wxWindow* dialog, int id, const wxColour& colour)
{
    if (wxColourPickerCtrl* picker = FindControl<wxColourPickerCtrl>(dialog, id))
        picker->SetColour(colour);
}

void ReadColour(wxWindow* dialog, int id, wxColour& colour)
{
    if (wxColourPickerCtrl* picker = FindControl<wxColourPickerCtrl>(dialog, id))
        colour = picker->GetColour();
}

void ShowInSlider(wxWindow* dialog, int id, int low, int high, int value)
{
    if (wxSlider* slider = FindControl<wxSlider>(dialog, id)) {
        slider->SetRange(low, high);
        slider->SetValue(value);
    }
}

void ReadSlider(wxWindow* dialog, int id, int factor, int& value)
{
    if (wxSlider* slider = FindControl<wxSlider>(dialog, id))
        value = slider->GetValue() * factor;
}

wxStaticBoxSizer* AddGroup(wxWindow* dialog, const wxString& label)
{
    wxStaticBox* box = new wxStaticBox(dialog, wxID_ANY, label);
    return new wxStaticBoxSizer(box, wxVERTICAL);
}

// A button with a text is as large as its label needs, and never smaller
// than the toolkit's default button: on Windows the toolkit's own least size
// for a button is smaller than that.
void FitButton(wxWindow* button)
{
    wxSize size = wxButton::GetDefaultSize();
    size.IncTo(button->GetBestSize());
    button->SetMinSize(size);
    // A picker holding the button measures it again.
    button->InvalidateBestSize();
}

wxButton* MakeButton(wxWindow* dialog, int id, const wxString& label = wxString())
{
    wxButton* button = new wxButton(dialog, id, label);
    FitButton(button);
    return button;
}

wxSlider* MakeSlider(wxWindow* dialog, int id)
{
    return new wxSlider(dialog, id, 0, 0, 100, wxDefaultPosition, wxDefaultSize,
                        wxSL_HORIZONTAL | wxSL_LABELS);
}

// A field that takes the key combination pressed in it (the toolkit has no
// such control): it shows the key in the user's words, and Backspace or
// Delete clears it. Keys that can be no command's (Tab, Escape, Enter, a
// letter alone) do what they do in any dialog.
class KeyField : public wxTextCtrl
{
public:
    KeyField(wxWindow* parent, int id)
        : wxTextCtrl(parent, id, wxString(), wxDefaultPosition, wxDefaultSize, wxTE_READONLY)
    {
    }

    // The toolkit keeps the Tab key away from a text the user cannot edit;
    // this one takes keys.
    bool AcceptsFocusFromKeyboard() const override { return AcceptsFocus(); }

    // The key in raw accelerator text, empty for none.
    const wxString& GetKey() const { return m_key; }
    void SetKey(const wxString& key);

private:
    // The key pressed, before the dialog's keys (its mnemonics among them)
    // are looked for.
    void OnCharHook(wxKeyEvent& event);

    wxString m_key;

    wxDECLARE_EVENT_TABLE();
};

// clang-format off
wxBEGIN_EVENT_TABLE(KeyField, wxTextCtrl)
    EVT_CHAR_HOOK(KeyField::OnCharHook)
wxEND_EVENT_TABLE()
// clang-format on

void KeyField::SetKey(const wxString& key)
{
    m_key = key;
    wxAcceleratorEntry entry;
    ChangeValue(!key.empty() && entry.FromString(key) ? entry.ToString() : wxString());
}

void KeyField::OnCharHook(wxKeyEvent& event)
{
    wxString key;
    const int code = event.GetKeyCode();
    if (code != WXK_BACK && code != WXK_DELETE) {
        int flags = 0;
        if (event.AltDown())
            flags |= wxACCEL_ALT;
        if (event.ControlDown())
            flags |= wxACCEL_CTRL;
        if (event.ShiftDown())
            flags |= wxACCEL_SHIFT;
        // The toolkit's accelerators have no Windows key.
        const wxAcceleratorEntry entry(flags, code);
        if (event.MetaDown() || !IsGlobalKey(entry)) {
            event.Skip();
            return;
        }
        key = entry.ToRawString();
    }
    SetKey(key);
    // The dialog hears of the user's choice as of a text's change.
    wxCommandEvent chosen(wxEVT_TEXT, GetId());
    chosen.SetEventObject(this);
    chosen.SetString(key);
    ProcessWindowEvent(chosen);
}

KeyField* FindKeyField(wxWindow* dialog, int index)
{
    return FindControl<KeyField>(dialog, ID_KEY_BASE + index);
}

} // namespace

SettingsDialogClass::SettingsDialogClass(wxWindow* parent, const wxString& title)
{
    m_settings = g_settings;
    Create(parent, ID_SETTINGSDLG, title, wxDefaultPosition, wxDefaultSize,
           wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    CreateControls();
    SetFocus();
    GetSizer()->Fit(this);
    GetSizer()->SetSizeHints(this);
    // Wider is allowed, narrower than fitted or another height is not.
    SetMaxSize(wxSize(wxDefaultCoord, GetMinSize().GetHeight()));
    FitFontNames();
    Centre(wxBOTH);
}

void SettingsDialogClass::CreateControls()
{
    // The font and colour pickers keep a button's size whatever they show
    // (a font's name is cut to fit: FitFontName); buttons with a text, the
    // file picker's too, grow with their label (FitButton).
    const wxSize buttonSize = wxButton::GetDefaultSize();

    wxBoxSizer* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);

    wxStaticBoxSizer* dictionary = AddGroup(this, _("&Selected dictionary"));
    wxFilePickerCtrl* file = new wxFilePickerCtrl(
        this, ID_FILEPICKER, wxEmptyString, _("Choose file"), "*.dat", wxDefaultPosition,
        wxDefaultSize, wxFLP_USE_TEXTCTRL | wxFLP_FILE_MUST_EXIST);
    FitButton(file->GetPickerCtrl());
    dictionary->Add(file, 0, BOX_ITEM, 5);
    top->Add(dictionary, 0, BOX_ITEM, 5);

    // The global keys make a third column.
    wxFlexGridSizer* middle = new wxFlexGridSizer(HasGlobalKeys() ? 3 : 2, 0, 10);

    wxStaticBoxSizer* methods = AddGroup(this, _("Show &method"));
    for (int i = 0; i < SHOW_METHOD_COUNT; ++i) {
        const int showType = SHOW_METHOD_ORDER[i];
        methods->Add(new wxRadioButton(this, ID_SHOWTYPE_BASE + showType,
                                       _(SHOW_METHOD_LABELS[showType]), wxDefaultPosition,
                                       wxDefaultSize, i == 0 ? wxRB_GROUP : 0),
                     0, BOX_ITEM, 5);
    }
    middle->Add(methods, 0, GRID_GROUP, 5);

    wxStaticBoxSizer* looks = AddGroup(this, _("&Fonts and Colors"));
    wxFlexGridSizer* looksGrid = new wxFlexGridSizer(2, 7, 5);
    const auto addLabel = [&](const wxString& text) {
        looksGrid->Add(new wxStaticText(this, ID_LABEL, text), 0, wxALIGN_CENTER, 5);
    };
    const auto addFontPicker = [&](int id) {
        looksGrid->Add(new wxFontPickerCtrl(this, id, wxNullFont, wxDefaultPosition, buttonSize,
                                            wxFNTP_FONTDESC_AS_LABEL),
                       0, wxEXPAND | wxALL, 5);
    };
    const auto addColourPicker = [&](int id) {
        looksGrid->Add(new wxColourPickerCtrl(this, id, *wxBLACK, wxDefaultPosition, buttonSize, 0),
                       0, wxEXPAND | wxALL, 5);
    };
    addLabel(_("Term Font:"));
    addLabel(_("Translation Font:"));
    addFontPicker(ID_TERMFONT);
    addFontPicker(ID_TRANSLATIONFONT);
    addLabel(_("Term Color:"));
    addLabel(_("Translation Color:"));
    addColourPicker(ID_TERMCOLOR);
    addColourPicker(ID_TRANSLATIONCOLOR);
    addLabel(_("Background Color:"));
    addLabel(_("Border Color:"));
    addColourPicker(ID_BACKCOLOR);
    addColourPicker(ID_BORDERCOLOR);
    looksGrid->AddGrowableCol(0);
    looksGrid->AddGrowableCol(1);
    looks->Add(looksGrid, 0, BOX_ITEM, 5);
    middle->Add(looks, 0, GRID_GROUP, 5);
    middle->AddGrowableCol(1);
    top->Add(middle, 0, BOX_ITEM, 5);

    wxStaticBoxSizer* interval = AddGroup(this, _("Show &time"));
    interval->Add(MakeSlider(this, ID_TIMESLIDER), 0, BOX_ITEM, 5);
    top->Add(interval, 0, BOX_ITEM, 5);

    wxStaticBoxSizer* size = AddGroup(this, _("&Window size"));
    wxFlexGridSizer* sizeGrid = new wxFlexGridSizer(2, 0, 15);
    sizeGrid->Add(new wxStaticText(this, ID_LABEL, _("Horizontal")), 0, GRID_GROUP, 5);
    sizeGrid->Add(new wxStaticText(this, ID_LABEL, _("Vertical")), 0, GRID_GROUP, 5);
    sizeGrid->Add(MakeSlider(this, ID_WIDTHSLIDER), 0, GRID_GROUP, 5);
    sizeGrid->Add(MakeSlider(this, ID_HEIGHTSLIDER), 0, GRID_GROUP, 5);
    sizeGrid->AddGrowableCol(0);
    sizeGrid->AddGrowableCol(1);
    size->Add(sizeGrid, 0, BOX_ITEM, 5);
    top->Add(size, 0, BOX_ITEM, 5);

    // One row, so that the dialog grows neither much taller nor wider.
    wxStaticBoxSizer* learning =
        new wxStaticBoxSizer(new wxStaticBox(this, wxID_ANY, _("Lea&rning")), wxHORIZONTAL);
    learning->Add(new wxCheckBox(this, ID_LEARN, _("&Learn from my marks")), 0,
                  wxALIGN_CENTER_VERTICAL | wxALL, 5);
    learning->AddStretchSpacer();
    learning->Add(MakeButton(this, ID_FORGET, _("Forget the progress of this &dictionary")), 0,
                  wxALL, 5);
    top->Add(learning, 0, BOX_ITEM, 5);

    // Made after the others, so that they come after them in the tab order.
    if (HasGlobalKeys())
        CreateKeyControls(middle);

    wxStdDialogButtonSizer* buttons = new wxStdDialogButtonSizer;
    wxButton* ok = MakeButton(this, wxID_OK);
    ok->SetDefault();
    buttons->AddButton(ok);
    buttons->AddButton(MakeButton(this, wxID_APPLY));
    buttons->AddButton(MakeButton(this, wxID_CANCEL));
    buttons->Realize();
    top->Add(buttons, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 10);
}

void SettingsDialogClass::CreateKeyControls(wxSizer* row)
{
    // A column beside the fonts and colours, where the dialog has room:
    // below them it would outgrow a screen 768 pixels high. Each key's
    // field has a line under it that tells when the key is taken.
    const wxString taken = _(KEY_TAKEN);
    wxStaticBoxSizer* keys = AddGroup(this, _("&Keyboard shortcuts"));
    for (int index = 0; index < GLOBAL_KEY_COUNT; ++index) {
        keys->Add(new wxStaticText(this, ID_LABEL, _(GLOBAL_KEY_LABELS[index])), 0,
                  wxLEFT | wxRIGHT | wxTOP, 5);
        KeyField* field = new KeyField(this, ID_KEY_BASE + index);
        field->SetToolTip(_("Press the keys for this command here; Backspace or Delete "
                            "clears them."));
        // Room for the line that can come under it, and for the longest key.
        wxSize least = field->GetTextExtent(taken);
        least.IncTo(field->GetTextExtent(
            wxAcceleratorEntry(wxACCEL_ALT | wxACCEL_CTRL | wxACCEL_SHIFT, WXK_PAGEDOWN)
                .ToString()));
        field->SetMinSize(wxSize(least.x + field->GetCharWidth(), -1));
        keys->Add(field, 0, wxEXPAND | wxLEFT | wxRIGHT, 5);
        wxStaticText* line = new wxStaticText(this, ID_KEY_TAKEN_BASE + index, wxString());
        line->SetForegroundColour(wxColour(192, 0, 0));
        keys->Add(line, 0, wxEXPAND | wxLEFT | wxRIGHT, 5);
    }
    row->Add(keys, 0, GRID_GROUP, 5);
}

bool SettingsDialogClass::TransferDataToWindow()
{
    if (wxFilePickerCtrl* picker = FindControl<wxFilePickerCtrl>(this, ID_FILEPICKER))
        picker->SetPath(m_settings.FileName);
    if (wxRadioButton* radio =
            FindControl<wxRadioButton>(this, ID_SHOWTYPE_BASE + m_settings.ShowType))
        radio->SetValue(true);
    ShowInSlider(this, ID_TIMESLIDER, 1, 30, m_settings.TimerInterval / 1000);
    // The size limits follow the primary display, read anew each time.
    const wxRect display = wxDisplay(0u).GetGeometry();
    ShowInSlider(this, ID_WIDTHSLIDER, 50, display.width, m_settings.Width);
    ShowInSlider(this, ID_HEIGHTSLIDER, 25, display.height, m_settings.Height);
    ShowFont(this, ID_TERMFONT, m_settings.TermFont, m_termFontSet);
    ShowFont(this, ID_TRANSLATIONFONT, m_settings.TranslationFont, m_translationFontSet);
    ShowColour(this, ID_TERMCOLOR, m_settings.TermColor);
    ShowColour(this, ID_TRANSLATIONCOLOR, m_settings.TranslationColor);
    ShowColour(this, ID_BACKCOLOR, m_settings.BackColor);
    ShowColour(this, ID_BORDERCOLOR, m_settings.BorderColor);
    if (wxCheckBox* learn = FindControl<wxCheckBox>(this, ID_LEARN))
        learn->SetValue(m_settings.LearnFromMarks);
    EnableForget();
    for (int index = 0; index < GLOBAL_KEY_COUNT; ++index) {
        if (KeyField* field = FindKeyField(this, index)) {
            field->SetKey(m_settings.*GLOBAL_KEY_SETTINGS[index].field);
            ShowKeyTaken(index);
        }
    }
    return true;
}

void SettingsDialogClass::ShowKeyTaken(int index)
{
    KeyField* field = FindKeyField(this, index);
    wxWindow* line = FindWindow(ID_KEY_TAKEN_BASE + index);
    if (field && line)
        line->SetLabel(IsGlobalKeyTaken(index, field->GetKey()) ? _(KEY_TAKEN) : wxString());
}

// A key one command takes from another leaves that one without a key.
void SettingsDialogClass::OnKeyChosen(wxCommandEvent& event)
{
    const int chosen = event.GetId() - ID_KEY_BASE;
    for (int index = 0; index < GLOBAL_KEY_COUNT; ++index) {
        KeyField* field = FindKeyField(this, index);
        if (index != chosen && field && !event.GetString().empty()
            && field->GetKey() == event.GetString()) {
            field->SetKey(wxString());
            ShowKeyTaken(index);
        }
    }
    ShowKeyTaken(chosen);
}

void SettingsDialogClass::EnableForget()
{
    if (wxWindow* forget = FindWindow(ID_FORGET)) {
        // The progress as it is, also where it is still being read.
        const Progress* const progress = GetProgress(true);
        forget->Enable(progress && progress->IsWritable()
                       && progress->GetSchedule().Count(0).Marked() > 0);
    }
}

bool SettingsDialogClass::TransferDataFromWindow()
{
    if (wxFilePickerCtrl* picker = FindControl<wxFilePickerCtrl>(this, ID_FILEPICKER))
        m_settings.FileName = picker->GetPath();
    for (int showType = 0; showType < SHOW_METHOD_COUNT; ++showType) {
        wxRadioButton* radio = FindControl<wxRadioButton>(this, ID_SHOWTYPE_BASE + showType);
        if (radio && radio->GetValue())
            m_settings.ShowType = showType;
    }
    ReadSlider(this, ID_TIMESLIDER, 1000, m_settings.TimerInterval);
    ReadSlider(this, ID_WIDTHSLIDER, 1, m_settings.Width);
    ReadSlider(this, ID_HEIGHTSLIDER, 1, m_settings.Height);
    ReadFont(this, ID_TERMFONT, m_termFontSet, m_settings.TermFont);
    ReadFont(this, ID_TRANSLATIONFONT, m_translationFontSet, m_settings.TranslationFont);
    ReadColour(this, ID_TERMCOLOR, m_settings.TermColor);
    ReadColour(this, ID_TRANSLATIONCOLOR, m_settings.TranslationColor);
    ReadColour(this, ID_BACKCOLOR, m_settings.BackColor);
    ReadColour(this, ID_BORDERCOLOR, m_settings.BorderColor);
    if (wxCheckBox* learn = FindControl<wxCheckBox>(this, ID_LEARN))
        m_settings.LearnFromMarks = learn->GetValue();
    for (int index = 0; index < GLOBAL_KEY_COUNT; ++index) {
        if (KeyField* field = FindKeyField(this, index))
            m_settings.*GLOBAL_KEY_SETTINGS[index].field = field->GetKey();
    }
    return true;
}

SettingsData SettingsDialogClass::GetSettings() const
{
    return m_settings;
}

// Only the user's choice sends this: a choice of the very font the picker
// kept showing counts too.
void SettingsDialogClass::OnFontChosen(wxFontPickerEvent& event)
{
    (event.GetId() == ID_TERMFONT ? m_termFontSet : m_translationFontSet) = true;
    FitFontName(this, event.GetId());
}

void SettingsDialogClass::FitFontNames()
{
    FitFontName(this, ID_TERMFONT);
    FitFontName(this, ID_TRANSLATIONFONT);
}

// The font pickers widen with the dialog, and their names take the room.
void SettingsDialogClass::OnSize(wxSizeEvent& event)
{
    Layout();
    FitFontNames();
    event.Skip();
}

// The progress goes at once, not with OK: the user has confirmed it.
void SettingsDialogClass::OnForget(wxCommandEvent&)
{
    const int answer =
        wxMessageBox(_("Forget which pairs of this dictionary you marked? This cannot be undone."),
                     g_appTitle, wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION, this);
    if (answer != wxYES)
        return;
    wxString message;
    if (!ForgetProgress(message))
        wxMessageBox(message, g_appTitle, wxOK | wxICON_ERROR, this);
    EnableForget();
    CardProgressChanged();
}

void SettingsDialogClass::OnApply(wxCommandEvent&)
{
    TransferDataFromWindow();
    CommitSettings(m_settings);
    // The card has registered the keys anew.
    for (int index = 0; index < GLOBAL_KEY_COUNT; ++index)
        ShowKeyTaken(index);
}
