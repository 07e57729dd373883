/*
 * Checks the settings dialog's controls, layout, languages and the way values pass through it. A
 * value starts in g_settings, InitDialog puts it into the controls, and TransferDataFromWindow
 * collects the controls into the dialog's own record, which GetSettings returns. OK leaves
 * g_settings as it was, while Apply changes it at once with the dialog still open. A language has
 * to be set before the dialog is built, because the labels are made with it. The fields for global
 * keys exist on Windows alone, and their tests are compiled only there.
 */
#include "card/test_util.h"

#include "card/card.h"
#include "card/dictionary.h"
#include "card/learning.h"
#include "card/settings.h"
#include "card/settings_dialog.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/clrpicker.h>
#include <wx/display.h>
#include <wx/filepicker.h>
#include <wx/fontpicker.h>
#include <wx/radiobut.h>
#include <wx/slider.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <algorithm>
#include <clocale>
#include <string>
#include <vector>

namespace {

// Finds a control by its id and checks its type in one step: the cast gives null both for a
// missing window and for one of another class. The failure is recorded without ending the test,
// and the null goes back to the caller.
template <class T>
T* Control(wxWindow* dialog, int id)
{
    T* control = dynamic_cast<T*>(dialog->FindWindow(id));
    EXPECT_TRUE(control) << "no control " << id;
    return control;
}

wxSlider* Slider(wxWindow* dialog, int id)
{
    return Control<wxSlider>(dialog, id);
}

// The texts of the dialog's groups, and of its labels (ID_LABEL).
void GroupsAndLabels(wxWindow* dialog, std::vector<wxString>& boxes, std::vector<wxString>& labels)
{
    // The direct children come in the order they were created, so the two lists can be compared
    // with the expected texts in order. A static text with another id than ID_LABEL must be one of
    // the lines under the key fields, whose ids start at ID_KEY_TAKEN_BASE.
    for (wxWindow* child : dialog->GetChildren()) {
        if (wxStaticBox* box = dynamic_cast<wxStaticBox*>(child))
            boxes.push_back(box->GetLabel());
        else if (wxStaticText* text = dynamic_cast<wxStaticText*>(child)) {
            if (text->GetId() == ID_LABEL)
                labels.push_back(text->GetLabel());
            else
                EXPECT_GE(text->GetId(), ID_KEY_TAKEN_BASE) << text->GetLabel();
        }
    }
}

wxSize Display()
{
    // The unsigned literal is needed: a plain 0 would fit both the constructor that takes an index
    // and the one that takes a window pointer. The geometry is the whole screen, with any taskbar
    // included.
    return wxDisplay(0u).GetGeometry().GetSize();
}

wxFont FontFrom(const wxString& description)
{
    // The toolkit parses the description and returns false when it cannot. Tests pass the font on
    // to FontDescription to get the wording the dialog itself stores, which may differ from the
    // text given here.
    wxFont font;
    EXPECT_TRUE(font.SetNativeFontInfoUserDesc(description));
    return font;
}

// Adds to the card's fixture a fully changed record and a comparison of two records. A new field
// in SettingsData belongs in both, or the round trip below will pass without looking at it.
class SettingsDialogTest : public CardTest
{
protected:
    // A record in which every field differs from the defaults.
    SettingsData Edited()
    {
        WriteBytes(HomePath("edited.dat"), "x\ty\n");
        SettingsData settings;
        settings.FileName = HomePath("edited.dat");
        settings.ShowType = 5;
        // The numbers have to survive the sliders unchanged. 9000 is a whole number of seconds, so
        // it goes to 9 and back to 9000, and 333 by 111 lies above the smallest size of 50 by 25.
        // Both sizes also exceed 100, the sliders' maximum at creation, so they fit only once
        // InitDialog has set the real limits.
        settings.TimerInterval = 9000;
        settings.Width = 333;
        settings.Height = 111;
        settings.PosX = 12;
        settings.PosY = 34;
        // Stored as FontDescription writes it, not as typed here: the dialog returns that wording,
        // and the texts are compared exactly.
        settings.TermFont = FontDescription(FontFrom("serif italic 17"));
        settings.TranslationFont = FontDescription(FontFrom("monospace 9"));
        settings.TermColor = wxColour(1, 2, 3);
        settings.TranslationColor = wxColour(4, 5, 6);
        settings.BackColor = wxColour(7, 8, 9);
        settings.BorderColor = wxColour(10, 11, 12);
        settings.LearnFromMarks = false;
        // Where the desktop has no global keys there is no field for these four, nor is there one
        // for the position anywhere. The dialog must hand such values back as it got them.
        settings.KeyShowHide = "Alt+Ctrl+H";
        settings.KeyNext = "F9";
        settings.KeyKnown = "Ctrl+Shift+Page Down";
        settings.KeyAgain = "Alt+Num +";
        return settings;
    }

    // Compares field by field, so that a failure names the field that differs.
    static void ExpectSame(const SettingsData& a, const SettingsData& b)
    {
        EXPECT_EQ(a.FileName, b.FileName);
        EXPECT_EQ(a.ShowType, b.ShowType);
        EXPECT_EQ(a.TimerInterval, b.TimerInterval);
        EXPECT_EQ(a.Width, b.Width);
        EXPECT_EQ(a.Height, b.Height);
        EXPECT_EQ(a.PosX, b.PosX);
        EXPECT_EQ(a.PosY, b.PosY);
        EXPECT_EQ(a.TermFont, b.TermFont);
        EXPECT_EQ(a.TranslationFont, b.TranslationFont);
        EXPECT_EQ(a.TermColor, b.TermColor);
        EXPECT_EQ(a.TranslationColor, b.TranslationColor);
        EXPECT_EQ(a.BackColor, b.BackColor);
        EXPECT_EQ(a.BorderColor, b.BorderColor);
        EXPECT_EQ(a.LearnFromMarks, b.LearnFromMarks);
        EXPECT_EQ(a.KeyShowHide, b.KeyShowHide);
        EXPECT_EQ(a.KeyNext, b.KeyNext);
        EXPECT_EQ(a.KeyKnown, b.KeyKnown);
        EXPECT_EQ(a.KeyAgain, b.KeyAgain);
    }
};

} // namespace

// InitDialog is not called here, so the controls still hold what they were created with: no path,
// black colours, sliders at 0 in a range from 0 to 100. The settings and the real limits arrive
// only with InitDialog.
TEST_F(SettingsDialogTest, ControlsHaveTheirIdentifiersLabelsAndCreationValues)
{
    SettingsDialogClass dialog(nullptr, "Lexaro v2.0 - Settings");
    EXPECT_EQ(dialog.GetId(), ID_SETTINGSDLG);
    EXPECT_EQ(dialog.GetTitle(), "Lexaro v2.0 - Settings");
    EXPECT_TRUE(dialog.HasFlag(wxRESIZE_BORDER));
    EXPECT_TRUE(dialog.HasFlag(wxCLOSE_BOX));
    EXPECT_FALSE(dialog.HasFlag(wxMINIMIZE_BOX));
    EXPECT_FALSE(dialog.HasFlag(wxMAXIMIZE_BOX));
    EXPECT_STREQ(dialog.GetClassInfo()->GetClassName(), L"SettingsDialogClass");

    EXPECT_EQ(Control<wxFilePickerCtrl>(&dialog, ID_FILEPICKER)->GetPath(), "");
    const char* const labels[] = {"Term + Translation",
                                  "Only Term",
                                  "Only Translation",
                                  "Term / Translation",
                                  "Term / Term + Translation",
                                  "Translation / Term",
                                  "Translation / Term + Translation"};
    // The ids run on from ID_SHOWTYPE_BASE in the order of ShowType, so the offset of a button is
    // the value it stands for. Before the settings arrive, the fifth button, offset 4, is the
    // selected one.
    for (int k = 0; k < 7; ++k) {
        wxRadioButton* radio = Control<wxRadioButton>(&dialog, ID_SHOWTYPE_BASE + k);
        EXPECT_EQ(radio->GetLabel(), labels[k]);
        EXPECT_EQ(radio->GetValue(), k == 4) << k;
    }
    for (int id : {ID_TIMESLIDER, ID_WIDTHSLIDER, ID_HEIGHTSLIDER}) {
        EXPECT_EQ(Slider(&dialog, id)->GetValue(), 0);
        EXPECT_EQ(Slider(&dialog, id)->GetMin(), 0);
        EXPECT_EQ(Slider(&dialog, id)->GetMax(), 100);
        EXPECT_TRUE(Slider(&dialog, id)->HasFlag(wxSL_MIN_MAX_LABELS | wxSL_VALUE_LABEL));
    }
    for (int id : {ID_TERMCOLOR, ID_TRANSLATIONCOLOR, ID_BACKCOLOR, ID_BORDERCOLOR})
        EXPECT_EQ(Control<wxColourPickerCtrl>(&dialog, id)->GetColour(), *wxBLACK);
    for (int id : {ID_TERMFONT, ID_TRANSLATIONFONT})
        EXPECT_TRUE(Control<wxFontPickerCtrl>(&dialog, id)->HasFlag(wxFNTP_FONTDESC_AS_LABEL));

    // Collected in creation order and compared as whole lists further down, so a group or label
    // that is added, lost or moved fails the test.
    std::vector<wxString> boxes, texts;
    GroupsAndLabels(&dialog, boxes, texts);
    std::vector<wxString> expectedBoxes = {"&Selected dictionary", "Show &method",
                                           "&Fonts and Colors",    "Show &time",
                                           "&Window size",         "Lea&rning"};
    std::vector<wxString> expectedTexts = {
        "Term Font:",        "Translation Font:", "Term Color:", "Translation Color:",
        "Background Color:", "Border Color:",     "Horizontal",  "Vertical"};
#ifdef __WXMSW__
    // The global keys, made last: a label and a field each, and an empty
    // line under the field.
    expectedBoxes.push_back("&Keyboard shortcuts");
    for (const char* label : {"S&how or hide", "&Next pair", "&I know it", "Show it a&gain"})
        expectedTexts.push_back(label);
    // The fields are read-only for typing: their text changes when the dialog handles a key press,
    // not by entering characters.
    for (int index = 0; index < GLOBAL_KEY_COUNT; ++index) {
        wxTextCtrl* field = Control<wxTextCtrl>(&dialog, ID_KEY_BASE + index);
        EXPECT_FALSE(field->IsEditable());
        EXPECT_EQ(field->GetValue(), "");
        EXPECT_EQ(field->GetToolTipText(),
                  "Press the keys for this command here; Backspace or Delete clears them.");
        EXPECT_EQ(Control<wxStaticText>(&dialog, ID_KEY_TAKEN_BASE + index)->GetLabel(), "");
    }
#else
    // The desktop has no global keys.
    for (int index = 0; index < GLOBAL_KEY_COUNT; ++index) {
        EXPECT_FALSE(dialog.FindWindow(ID_KEY_BASE + index));
        EXPECT_FALSE(dialog.FindWindow(ID_KEY_TAKEN_BASE + index));
    }
#endif
    EXPECT_EQ(boxes, expectedBoxes);
    EXPECT_EQ(texts, expectedTexts);
    EXPECT_TRUE(Control<wxButton>(&dialog, wxID_OK)->IsThisEnabled());
    EXPECT_EQ(dialog.GetDefaultItem(), dialog.FindWindow(wxID_OK));
    // The result is not needed: Control records a failure itself if the button is missing or is
    // not a wxButton.
    Control<wxButton>(&dialog, wxID_APPLY);
    Control<wxButton>(&dialog, wxID_CANCEL);
    EXPECT_EQ(Control<wxCheckBox>(&dialog, ID_LEARN)->GetLabel(), "&Learn from my marks");
    EXPECT_EQ(Control<wxButton>(&dialog, ID_FORGET)->GetLabel(),
              "Forget the progress of this &dictionary");
}

TEST_F(SettingsDialogTest, InRussianTheLabelsAndTheToolkitsButtonsReadInRussian)
{
    // Declared before the dialog, so the labels are made in Russian and the language is put back
    // only after the dialog is destroyed.
    const TextsIn russian("ru");
    SettingsDialogClass dialog(nullptr, "t");
    const wchar_t* const labels[] = {L"Слово + перевод",          L"Только слово",
                                     L"Только перевод",           L"Слово / перевод",
                                     L"Слово / слово + перевод",  L"Перевод / слово",
                                     L"Перевод / слово + перевод"};
    for (int k = 0; k < 7; ++k)
        EXPECT_EQ(Control<wxRadioButton>(&dialog, ID_SHOWTYPE_BASE + k)->GetLabel(), labels[k]);

    std::vector<wxString> boxes, texts;
    GroupsAndLabels(&dialog, boxes, texts);
    std::vector<wxString> expectedBoxes = {L"Выбранный с&ловарь", L"&Способ показа",
                                           L"&Шрифты и цвета",    L"&Время показа",
                                           L"&Размер окна",       L"О&бучение"};
    std::vector<wxString> expectedTexts = {L"Шрифт слова:",   L"Шрифт перевода:", L"Цвет слова:",
                                           L"Цвет перевода:", L"Цвет фона:",      L"Цвет рамки:",
                                           L"По горизонтали", L"По вертикали"};
#ifdef __WXMSW__
    expectedBoxes.push_back(L"Сочетания &клавиш");
    for (const wchar_t* label :
         {L"П&оказать или скрыть", L"Сле&дующая пара", L"&Я это знаю", L"Показать &ещё раз"})
        expectedTexts.push_back(label);
#endif
    EXPECT_EQ(boxes, expectedBoxes);
    EXPECT_EQ(texts, expectedTexts);
    // The toolkit's own texts come from its catalogue.
    EXPECT_EQ(wxStripMenuCodes(Control<wxButton>(&dialog, wxID_CANCEL)->GetLabel()), L"Отмена");
    // The access-key mark is stripped from the toolkit's labels, since its place is the toolkit's
    // choice and only the word matters here. The program's own labels are compared with their
    // marks.
    EXPECT_EQ(wxStripMenuCodes(Control<wxButton>(&dialog, wxID_APPLY)->GetLabel()), L"Применить");
    EXPECT_EQ(Control<wxCheckBox>(&dialog, ID_LEARN)->GetLabel(), L"&Учиться по моим отметкам");
    EXPECT_EQ(Control<wxButton>(&dialog, ID_FORGET)->GetLabel(), L"&Забыть успехи с этим словарём");
}

TEST_F(SettingsDialogTest, ForgettingTheProgressAsksFirstAndThenEmptiesItsFile)
{
    CreateCard("a\tb\nc\td\n");
    // The test marks pairs directly in the schedule that the dialog's button is to empty. The
    // assertion ends the test on null, because the pointer is used on the next lines.
    Progress* const progress = GetProgress(true);
    ASSERT_NE(progress, nullptr);
    // One pair is marked known and the other to be shown again. Both kinds count as marked, which
    // makes the 2 expected after the question is answered with No.
    progress->GetSchedule().MarkKnown(g_dictionary, 0, ProgressNow());
    progress->GetSchedule().MarkAgain(g_dictionary, 1, ProgressNow());
    SettingsDialogClass dialog(m_card, "t");
    dialog.InitDialog();
    ASSERT_TRUE(Control<wxButton>(&dialog, ID_FORGET)->IsEnabled());

    const wxString question =
        "Forget which pairs of this dictionary you marked? This cannot be undone.";
    // The macro answers the question that the click opens and fails if none appears. After No both
    // marks are still there, and there is no file, as the marks have so far been kept in memory.
    wxTEST_DIALOG(ClickButton(&dialog, ID_FORGET), wxExpectModal<wxMessageDialog>(wxID_NO));
    EXPECT_EQ(progress->GetSchedule().Count(0).Marked(), 2u);
    EXPECT_FALSE(FileExists(progress->GetFile()));

    wxTEST_DIALOG(ClickButton(&dialog, ID_FORGET),
                  wxExpectModal<wxMessageDialog>(wxID_YES).Describe(question));
    // After Yes the marks are gone, the button is disabled because nothing is left to forget, and
    // the file has been written at once. Its single line break is that of the header, so no pair
    // is left in it.
    EXPECT_EQ(progress->GetSchedule().Count(0).Marked(), 0u);
    EXPECT_FALSE(Control<wxButton>(&dialog, ID_FORGET)->IsEnabled());
    const std::string text = ReadBytes(progress->GetFile());
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << "the header alone: " << text;
}

TEST_F(SettingsDialogTest, TabOrderFollowsCreationOrder)
{
    SettingsDialogClass dialog(nullptr, "t");
    // Static boxes and texts are left out because they never take the focus. What remains, in
    // creation order, is the path that Tab follows.
    std::vector<int> order;
    for (wxWindow* child : dialog.GetChildren())
        if (!dynamic_cast<wxStaticBox*>(child) && !dynamic_cast<wxStaticText*>(child))
            order.push_back(child->GetId());
    // The bare numbers stand in the order the controls are created, which here is not their
    // numeric order. Sorting them would break the check.
    std::vector<int> expected = {ID_FILEPICKER,   10004,
                                 10006,           10003,
                                 10005,           10000,
                                 10001,           10002,
                                 ID_TERMFONT,     ID_TRANSLATIONFONT,
                                 ID_TERMCOLOR,    ID_TRANSLATIONCOLOR,
                                 ID_BACKCOLOR,    ID_BORDERCOLOR,
                                 ID_TIMESLIDER,   ID_WIDTHSLIDER,
                                 ID_HEIGHTSLIDER, ID_LEARN,
                                 ID_FORGET};
#ifdef __WXMSW__
    // The global keys' fields come after the Learning group, wherever they stand.
    for (int index = 0; index < GLOBAL_KEY_COUNT; ++index)
        expected.push_back(ID_KEY_BASE + index);
#endif
    // Ends the test on a wrong count, since the iterators below go expected.size() places into the
    // list. The list above has 19 controls, so 22 are due without the key fields.
    ASSERT_EQ(order.size(), expected.size() + 3);
    EXPECT_EQ(std::vector<int>(order.begin(), order.begin() + expected.size()), expected);
    // The three buttons come last, in the platform's order.
    std::vector<int> buttons(order.begin() + expected.size(), order.end());
    // Sorting makes the check independent of the platform's button order. The expected ids are
    // therefore written in ascending order.
    std::sort(buttons.begin(), buttons.end());
    EXPECT_EQ(buttons, (std::vector<int>{wxID_OK, wxID_CANCEL, wxID_APPLY}));
}

TEST_F(SettingsDialogTest, EveryFieldRoundTripsThroughTheControls)
{
    // Set before the dialog is built and left alone afterwards, so that it can serve as the
    // expected record at the end.
    g_settings = Edited();
    SettingsDialogClass dialog(nullptr, "t");
    dialog.InitDialog();
    EXPECT_EQ(Control<wxFilePickerCtrl>(&dialog, ID_FILEPICKER)->GetPath(), HomePath("edited.dat"));
    EXPECT_TRUE(Control<wxRadioButton>(&dialog, ID_SHOWTYPE_BASE + 5)->GetValue());
    // 9000 milliseconds are shown as 9 seconds. The sizes are shown in pixels, without conversion.
    EXPECT_EQ(Slider(&dialog, ID_TIMESLIDER)->GetValue(), 9);
    EXPECT_EQ(Slider(&dialog, ID_WIDTHSLIDER)->GetValue(), 333);
    EXPECT_EQ(Slider(&dialog, ID_HEIGHTSLIDER)->GetValue(), 111);
    EXPECT_EQ(FontDescription(Control<wxFontPickerCtrl>(&dialog, ID_TERMFONT)->GetSelectedFont()),
              g_settings.TermFont);
    EXPECT_EQ(Control<wxColourPickerCtrl>(&dialog, ID_BORDERCOLOR)->GetColour(),
              wxColour(10, 11, 12));
    EXPECT_FALSE(Control<wxCheckBox>(&dialog, ID_LEARN)->GetValue());
#ifdef __WXMSW__
    // Each key in the user's words.
    EXPECT_EQ(Control<wxTextCtrl>(&dialog, ID_KEY_BASE + GLOBAL_KEY_KNOWN)->GetValue(),
              "Ctrl+Shift+Page Down");
    EXPECT_EQ(Control<wxTextCtrl>(&dialog, ID_KEY_BASE + GLOBAL_KEY_AGAIN)->GetValue(),
              "Alt+Num +");
#endif
    // No control was touched, so collecting them must give back the same record. The comparison
    // also covers the fields that have no control.
    ASSERT_TRUE(dialog.TransferDataFromWindow());
    ExpectSame(dialog.GetSettings(), g_settings);
}

TEST_F(SettingsDialogTest, EachShowMethodSelectsItsRadioButtonAndComesBack)
{
    // A new dialog for each value, so a selection left from the round before cannot hide a
    // mistake. All seven buttons are read each time, which shows that exactly one is selected.
    for (int showType = 0; showType < 7; ++showType) {
        g_settings.ShowType = showType;
        SettingsDialogClass dialog(nullptr, "t");
        dialog.InitDialog();
        for (int k = 0; k < 7; ++k)
            EXPECT_EQ(Control<wxRadioButton>(&dialog, ID_SHOWTYPE_BASE + k)->GetValue(),
                      k == showType)
                << showType << " " << k;
        dialog.TransferDataFromWindow();
        EXPECT_EQ(dialog.GetSettings().ShowType, showType);
    }
}

TEST_F(SettingsDialogTest, TheIntervalIsShownAndStoredInWholeSeconds)
{
    // The slider counts whole seconds: 2500 / 1000 gives 2, and 2 * 1000 is stored as 2000. The
    // half second is lost even if the user never touches the slider.
    g_settings.TimerInterval = 2500;
    SettingsDialogClass dialog(nullptr, "t");
    dialog.InitDialog();
    EXPECT_EQ(Slider(&dialog, ID_TIMESLIDER)->GetValue(), 2);
    EXPECT_EQ(Slider(&dialog, ID_TIMESLIDER)->GetMin(), 1);
    EXPECT_EQ(Slider(&dialog, ID_TIMESLIDER)->GetMax(), 30);
    dialog.TransferDataFromWindow();
    EXPECT_EQ(dialog.GetSettings().TimerInterval, 2000);
}

TEST_F(SettingsDialogTest, SizeSlidersAreLimitedByThePrimaryDisplay)
{
    const wxSize display = Display();
    struct Case
    {
        int width, height, storedWidth, storedHeight;
    };
    // Each row holds a size from the settings and the size that comes back. One pixel too large
    // falls to the display's size, and 49 by 24 rises to 50 by 25. The two rows that stand exactly
    // on the limits must come back unchanged.
    const Case cases[] = {
        {display.x + 1, display.y + 1, display.x, display.y},
        {49, 24, 50, 25},
        {50, 25, 50, 25},
        {display.x, display.y, display.x, display.y},
    };
    for (const Case& c : cases) {
        g_settings.Width = c.width;
        g_settings.Height = c.height;
        SettingsDialogClass dialog(nullptr, "t");
        dialog.InitDialog();
        EXPECT_EQ(Slider(&dialog, ID_WIDTHSLIDER)->GetMin(), 50);
        EXPECT_EQ(Slider(&dialog, ID_WIDTHSLIDER)->GetMax(), display.x);
        EXPECT_EQ(Slider(&dialog, ID_HEIGHTSLIDER)->GetMin(), 25);
        EXPECT_EQ(Slider(&dialog, ID_HEIGHTSLIDER)->GetMax(), display.y);
        dialog.TransferDataFromWindow();
        EXPECT_EQ(dialog.GetSettings().Width, c.storedWidth) << c.width;
        EXPECT_EQ(dialog.GetSettings().Height, c.storedHeight) << c.height;
    }
}

// A font chosen in a picker, as the picker reports the user's choice.
void ChooseFont(wxFontPickerCtrl* picker, const wxFont& font)
{
    // Setting the font from code sends no event, so the test sends the one a user's choice would
    // cause. The dialog needs it to tell a chosen font from one that the picker merely shows.
    picker->SetSelectedFont(font);
    wxFontPickerEvent chosen(picker, picker->GetId(), font);
    picker->GetEventHandler()->ProcessEvent(chosen);
}

TEST_F(SettingsDialogTest, AFontTextThatGivesNoFontLeavesThePickerAndTheFieldEmpty)
{
    // Only the empty text gives no font on GTK; Windows also rejects a
    // family word it does not know.
    std::vector<wxString> texts = {""};
#ifdef __WXMSW__
    texts.push_back("Foo family 12");
#endif
    for (const wxString& text : texts) {
        SCOPED_TRACE(text);
        // Starts each text from the defaults, so that nothing is carried over from the round
        // before.
        g_settings = SettingsData();
        g_settings.TermFont = text;
        SettingsDialogClass dialog(nullptr, "t");
        wxFontPickerCtrl* picker = Control<wxFontPickerCtrl>(&dialog, ID_TERMFONT);
        // The picker always shows some font, even when the setting names none. It is remembered
        // before InitDialog to show that a useless text leaves it in place.
        const wxFont shown = picker->GetSelectedFont();
        dialog.InitDialog();
        EXPECT_EQ(FontDescription(picker->GetSelectedFont()), FontDescription(shown));
        dialog.TransferDataFromWindow();
        // The font on show must not slip into the record: an empty text stays empty, and on
        // Windows an unreadable one becomes empty. The other font was readable and comes back in
        // the usual wording.
        EXPECT_EQ(dialog.GetSettings().TermFont, "");
        EXPECT_EQ(dialog.GetSettings().TranslationFont,
                  FontDescription(FontFrom(g_settings.TranslationFont)));

        // Choosing the very font the picker kept showing is a choice too.
        ChooseFont(picker, shown);
        // The same font as before, yet now it is stored: what counts is the event, not a
        // difference from the font on show.
        dialog.TransferDataFromWindow();
        EXPECT_EQ(dialog.GetSettings().TermFont, FontDescription(shown));

        // Any font the user chooses is stored as its description.
        ChooseFont(picker, FontFrom("serif bold 21"));
        dialog.TransferDataFromWindow();
        EXPECT_EQ(dialog.GetSettings().TermFont, FontDescription(FontFrom("serif bold 21")));
    }
}

TEST_F(SettingsDialogTest, TheFittedSizeIsTheMinimumAndOnlyTheWidthCanGrow)
{
    SettingsDialogClass dialog(nullptr, "t");
    const wxSize fitted = dialog.GetSize();
    EXPECT_EQ(dialog.GetMinSize(), fitted);
    // wxDefaultCoord sets no limit on the width, while the height can neither shrink nor grow.
    EXPECT_EQ(dialog.GetMaxSize(), wxSize(wxDefaultCoord, fitted.y));

    const auto width = [&dialog](int id) { return dialog.FindWindow(id)->GetSize().x; };
    // The widths are taken before the dialog grows, as the starting point for the differences
    // below.
    const int picker = width(ID_FILEPICKER), method = width(ID_SHOWTYPE_BASE + 4),
              termFont = width(ID_TERMFONT), translationFont = width(ID_TRANSLATIONFONT),
              backColour = width(ID_BACKCOLOR), interval = width(ID_TIMESLIDER),
              sizeSliders = width(ID_WIDTHSLIDER) + width(ID_HEIGHTSLIDER);

    dialog.SetSize(fitted.x + 200, fitted.y);
    // The dialog is never shown in this test, so the layout is asked for explicitly after the new
    // size is set.
    dialog.Layout();
    // The file picker and the time slider each have a full row and take all 200 pixels.
    EXPECT_EQ(width(ID_FILEPICKER), picker + 200);
    EXPECT_EQ(width(ID_TIMESLIDER), interval + 200);
    EXPECT_EQ(width(ID_SHOWTYPE_BASE + 4), method) << "the show-method column keeps its width";
    // Both columns of the fonts-and-colours grid share the extra width.
    EXPECT_EQ(width(ID_TERMFONT) - termFont, width(ID_TRANSLATIONFONT) - translationFont);
    EXPECT_EQ(width(ID_TERMFONT) - termFont, width(ID_BACKCOLOR) - backColour);
    // Two columns share the 200 extra pixels, about 100 each. One pixel of tolerance allows for
    // rounding.
    EXPECT_NEAR(width(ID_TERMFONT) - termFont, 100, 1);
    EXPECT_NEAR(width(ID_WIDTHSLIDER) - width(ID_HEIGHTSLIDER), 0, 1);
    // The two size sliders stand side by side, so it is their widths together that grow by 200.
    EXPECT_NEAR(width(ID_WIDTHSLIDER) + width(ID_HEIGHTSLIDER), sizeSliders + 200, 1);

    // The buttons stay centred.
    const wxRect ok = dialog.FindWindow(wxID_OK)->GetRect();
    const wxRect apply = dialog.FindWindow(wxID_APPLY)->GetRect();
    const wxRect cancel = dialog.FindWindow(wxID_CANCEL)->GetRect();
    // The smallest rectangle around all three buttons, so their order on the platform does not
    // matter. Halving whole numbers loses up to a pixel on each side, hence the tolerance of 2.
    const wxRect buttons = ok.Union(apply).Union(cancel);
    EXPECT_NEAR(buttons.x + buttons.width / 2, dialog.GetClientSize().x / 2, 2);
}

// The languages the dialog is tried in: as written, and the translation
// with the longest texts.
const char* const LANGUAGES[] = {"en", "ru"};

// Every text of the dialog in `language` for as long as this lives: the
// program's, the toolkit's, and on GTK the labels of the stock buttons (OK,
// Apply, Cancel), which GTK translates itself in the C library's language.
// The program takes that from the environment; the tests keep the C locale,
// where gettext ignores LANGUAGE, so C.UTF-8 stands in for it here.
class DialogTextsIn
{
public:
    explicit DialogTextsIn(const char* language) : m_texts(language)
    {
#ifdef __WXGTK__
        // With a null name setlocale only reports the current locale. The text it returns may be
        // overwritten by the next call, so it is copied into a string before the locale is
        // changed.
        m_locale = std::setlocale(LC_MESSAGES, nullptr);
        // The result tells an unset variable from an empty one, and the destructor needs that
        // difference.
        m_hadLanguage = wxGetEnv("LANGUAGE", &m_language);
        std::setlocale(LC_MESSAGES, "C.UTF-8");
        wxSetEnv("LANGUAGE", language);
#endif
    }

    // Undoes the constructor's changes, so later tests find the locale and the environment as they
    // were. The toolkit's texts go back after this body, when m_texts is destroyed.
    ~DialogTextsIn()
    {
#ifdef __WXGTK__
        std::setlocale(LC_MESSAGES, m_locale.c_str());
        // Writing an empty LANGUAGE where there was none would leave the environment changed, so
        // the variable is removed instead.
        if (m_hadLanguage)
            wxSetEnv("LANGUAGE", m_language);
        else
            wxUnsetEnv("LANGUAGE");
#endif
    }

    // A copy would put the saved state back a second time, perhaps while the original still has to
    // keep its language in force.
    DialogTextsIn(const DialogTextsIn&) = delete;
    DialogTextsIn& operator=(const DialogTextsIn&) = delete;

private:
    const TextsIn m_texts;
#ifdef __WXGTK__
    std::string m_locale;
    bool m_hadLanguage = false;
    wxString m_language;
#endif
};

TEST_F(SettingsDialogTest, TextButtonsFitTheirLabelsAndAreNeverSmallerThanTheDefault)
{
    struct Case
    {
        int id; // a button's, or the file picker's for its button
        const wchar_t* english;
        const wchar_t* russian; // none where the catalogues differ
    };
    // A null in the Russian column skips the comparison of the text, but the size is still checked
    // for that button.
    const Case cases[] = {
        // Windows labels it "OK", with no mnemonic, which the catalogue keeps
        // in Latin letters; elsewhere "&OK" becomes "&ОК" in Cyrillic.
        {wxID_OK, L"OK", nullptr},
        {wxID_APPLY, L"Apply", L"Применить"},
        {wxID_CANCEL, L"Cancel", L"Отмена"},
        {ID_FILEPICKER, L"Browse", L"Обзор"},
    };
    const wxSize standard = wxButton::GetDefaultSize();
    for (const char* language : LANGUAGES) {
        // A dialog keeps the labels it was built with, so each language gets a new one, built
        // after the language is set and destroyed before it is put back.
        const DialogTextsIn texts(language);
        SettingsDialogClass dialog(nullptr, "t");
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << language << " " << c.english);
            wxWindow* window = dialog.FindWindow(c.id);
            // The file picker is a control around a button, and the button is what carries the
            // label to measure.
            if (wxFilePickerCtrl* picker = dynamic_cast<wxFilePickerCtrl*>(window))
                window = picker->GetPickerCtrl();
            wxButton* button = dynamic_cast<wxButton*>(window);
            ASSERT_TRUE(button);
            const wxString label = button->GetLabelText();
            // The language is made a string because == on two character pointers compares
            // addresses, not texts.
            const wchar_t* expected = std::string(language) == "ru" ? c.russian : c.english;
            if (expected) {
                EXPECT_EQ(label, expected);
            }

            const wxSize size = button->GetSize();
            EXPECT_GE(size.x, standard.x);
            EXPECT_GE(size.y, standard.y);
            // What the toolkit needs for the label it shows (on GTK a stock
            // button shows GTK's own translation)...
            button->InvalidateBestSize();
            // The best size is cached. It was dropped above, so this asks for the size the present
            // label needs and not for an earlier answer.
            EXPECT_GE(size.x, button->GetBestSize().x);
            EXPECT_GE(size.y, button->GetBestSize().y);
            // ...and, whatever it says, the text with a character's room.
            EXPECT_GE(size.x, button->GetTextExtent(label).x + button->GetCharWidth());
        }
    }
}

// A font whose name is far too long for a picker, on GTK and on Windows,
// which read descriptions differently and name other families. It has no
// weight: in Russian, Windows writes bold as a word it does not read back.
const char* const LONG_FONT = "underlined strikethrough serif italic 36";

// The dialog made wider by `by` pixels, as the user makes it: the toolkit
// sends the size event itself once the dialog is shown.
void Widen(wxDialog& dialog, int by)
{
    dialog.SetSize(dialog.GetSize().x + by, dialog.GetSize().y);
    // The event carries the size read back from the dialog, which is the one it really has after
    // any limits.
    wxSizeEvent resized(dialog.GetSize(), dialog.GetId());
    resized.SetEventObject(&dialog);
    dialog.GetEventHandler()->ProcessEvent(resized);
}

// A font picker's name as the user reads it: on its button and in its
// tooltip. `cut` tells whether the name is too long for the button.
void ExpectFontName(wxFontPickerCtrl* picker, const wxString& name, bool cut)
{
    // The picker passes its tooltip to its button, which covers it.
    wxControl* button = picker->GetPickerCtrl();
    // The tooltip holds the whole name whether or not the button had to cut it.
    EXPECT_EQ(button->GetToolTipText(), name);
    // Checks the test's own setup first: the name must really be wider than the button, or really
    // fit, as the caller says. Otherwise the checks below would prove nothing.
    EXPECT_EQ(button->GetTextExtent(name).x > button->GetClientSize().x, cut) << name;

    const wxString shown = button->GetLabelText();
    button->InvalidateBestSize();
    // Whatever the button shows has to fit, measured afresh for the label it has now.
    EXPECT_LE(button->GetBestSize().x, button->GetClientSize().x) << "\"" << shown << "\" fits";
    if (!cut) {
        EXPECT_EQ(shown, name);
        return;
    }
    // wxControl::Ellipsize puts three full stops in place of the cut text.
    wxString kept;
    // EndsWith also stores what stands before the full stops in kept. The assertion returns from
    // this helper alone, and the calling test goes on.
    ASSERT_TRUE(shown.EndsWith("...", &kept)) << shown;
    // What is left must be the beginning of the name and shorter than the whole: the cut is made
    // at the end, and a full name followed by full stops does not pass.
    EXPECT_TRUE(name.StartsWith(kept)) << shown;
    EXPECT_NE(kept, name);
    // A label cut down to a letter or two would pass the checks above. This one asks it to fill
    // more than half of the button.
    EXPECT_GT(button->GetTextExtent(shown).x, button->GetClientSize().x / 2)
        << "\"" << shown << "\" uses the room it has";
}

TEST_F(SettingsDialogTest, AFontPickerKeepsItsSizeAndCutsANameTooLongForIt)
{
    struct Case
    {
        int id;
        // A pointer to a member, so one loop can set and read either font field of a record.
        wxString SettingsData::*field;
    };
    const Case cases[] = {
        {ID_TERMFONT, &SettingsData::TermFont},
        {ID_TRANSLATIONFONT, &SettingsData::TranslationFont},
    };
    for (const char* language : LANGUAGES) {
        const DialogTextsIn texts(language);
        // Windows writes the words of a description in the user's language.
        const wxString shortName = FontDescription(FontFrom("sans 8"));
        // Both names are made inside the language loop, after the language is set, and are
        // compared with what the dialog shows in that same language.
        const wxString longName = FontDescription(FontFrom(LONG_FONT));
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << language << " " << c.id);
            g_settings = SettingsData();
            // Reads as the member of g_settings that c.field points to, since the plain dot binds
            // before the .* operator. The other font keeps its default.
            g_settings.*c.field = longName;
            SettingsDialogClass dialog(nullptr, "t");
            wxFontPickerCtrl* picker = Control<wxFontPickerCtrl>(&dialog, c.id);
            EXPECT_EQ(picker->GetSize().y, wxButton::GetDefaultSize().y);
            // Windows gives a family it does not find the default face
            // ('ms shell dlg' under Wine), whose name alone fills a picker:
            // both columns get room for the short name.
            Widen(dialog, 2 * picker->GetPickerCtrl()->GetTextExtent(shortName).x);
            // Taken after the dialog is widened and before any name arrives, so the comparison
            // below shows the effect of the names alone.
            const wxSize size = picker->GetSize();

            dialog.InitDialog();
            // The long name comes from the settings first, then a short and the long one are
            // chosen by event. So both ways to the button are tried, and a name is cut again after
            // a short one was shown whole.
            ExpectFontName(picker, longName, true);
            ChooseFont(picker, FontFrom(shortName));
            ExpectFontName(picker, shortName, false);
            ChooseFont(picker, FontFrom(longName));
            ExpectFontName(picker, longName, true);
            // A picker that asked for more room for the long name would get its new size here,
            // just before the sizes are compared.
            dialog.Layout();
            EXPECT_EQ(picker->GetSize(), size) << "the picker keeps its size";
            dialog.TransferDataFromWindow();
            EXPECT_EQ(dialog.GetSettings().*c.field, longName) << "the field keeps the whole name";
        }
    }
}

TEST_F(SettingsDialogTest, AWiderDialogShowsMoreOfAFontName)
{
    const wxString longName = FontDescription(FontFrom(LONG_FONT));
    g_settings.TermFont = longName;
    SettingsDialogClass dialog(nullptr, "t");
    dialog.InitDialog();
    wxFontPickerCtrl* picker = Control<wxFontPickerCtrl>(&dialog, ID_TERMFONT);
    wxControl* button = picker->GetPickerCtrl();
    // Cut at the fitted size. Without this the whole name seen after widening would not show that
    // the room made the difference.
    ExpectFontName(picker, longName, true);

    // Both columns of the grid share what the dialog gains: each gets room
    // for the whole name besides what it had.
    Widen(dialog, 2 * button->GetTextExtent(longName).x);
    // No font is chosen in between, so the dialog must fit the name again on the size event,
    // starting from the whole name and not from the cut label.
    ExpectFontName(picker, longName, false);
}

TEST_F(SettingsDialogTest, TheDialogOpensCentredOnTheCard)
{
    CreateCard("a\tb\n");
    // The card is moved before the dialog is built. The dialog is never shown here, so its place
    // is already settled by its constructor.
    m_card->Move(300, 300);
    SettingsDialogClass dialog(m_card, "t");
    const wxRect card = m_card->GetScreenRect();
    const wxRect rect = dialog.GetRect();
    const wxPoint cardCentre(card.x + card.width / 2, card.y + card.height / 2);
    // Both rectangles are in screen coordinates, so their centres can be compared directly. The
    // tolerance covers the halves lost in whole-number division.
    EXPECT_NEAR(rect.x + rect.width / 2, cardCentre.x, 2);
    EXPECT_NEAR(rect.y + rect.height / 2, cardCentre.y, 2);
}

TEST_F(SettingsDialogTest, OkReturnsTheEditedCopyAndCancelDropsIt)
{
    CreateCard("a\tb\n");
    // A copy of the settings as they were, to show after each dialog that neither way of closing
    // it changed them.
    const SettingsData before = g_settings;
    SettingsDialogClass ok(m_card, "t");
    // RunModal shows the dialog, carries out the given steps while it is open, and returns the id
    // it was closed with. The steps must end with a button that closes it.
    EXPECT_EQ(RunModal(ok,
                       [&ok] {
                           Slider(&ok, ID_TIMESLIDER)->SetValue(7);
                           Control<wxRadioButton>(&ok, ID_SHOWTYPE_BASE + 1)->SetValue(true);
                           ClickButton(&ok, wxID_OK);
                       }),
              wxID_OK);
    // The 7 seconds on the slider are stored as 7000 milliseconds, in the dialog's own record.
    // Putting that record to use is left to whoever opened the dialog.
    EXPECT_EQ(ok.GetSettings().TimerInterval, 7000);
    EXPECT_EQ(ok.GetSettings().ShowType, 1);
    ExpectSame(g_settings, before);

    SettingsDialogClass cancel(m_card, "t");
    EXPECT_EQ(RunModal(cancel,
                       [&cancel] {
                           // The slider is moved before Cancel so that there is an edit to drop.
                           Slider(&cancel, ID_TIMESLIDER)->SetValue(9);
                           ClickButton(&cancel, wxID_CANCEL);
                       }),
              wxID_CANCEL);
    ExpectSame(g_settings, before);
    EXPECT_FALSE(FileExists(ConfigPath())) << "neither OK nor Cancel writes the file";
}

TEST_F(SettingsDialogTest, ApplyPutsTheValuesOnTheRunningCardAtOnceAndCancelKeepsThem)
{
    CreateCard("old\tpair\n");
    WriteBytes(HomePath("new.dat"), "new\tpair\n");
    SettingsDialogClass dialog(m_card, "t");
    // The checks stand inside the steps because Apply must take effect while the dialog is open:
    // after Cancel it could no longer be told when the card changed.
    const int result = RunModal(dialog, [&] {
        Control<wxFilePickerCtrl>(&dialog, ID_FILEPICKER)->SetPath(HomePath("new.dat"));
        Slider(&dialog, ID_WIDTHSLIDER)->SetValue(320);
        Slider(&dialog, ID_TIMESLIDER)->SetValue(4);
        Control<wxColourPickerCtrl>(&dialog, ID_BACKCOLOR)->SetColour(wxColour(0, 200, 0));
        ClickButton(&dialog, wxID_APPLY);

        EXPECT_TRUE(dialog.IsModal()) << "Apply keeps the dialog open";
        EXPECT_EQ(m_card->GetTerm(), "new");
        // Only the width was edited. The height of 75 is the one the card already had.
        EXPECT_EQ(m_card->GetSize(), wxSize(320, 75));
        EXPECT_EQ(m_card->GetRotationInterval(), 4000);
        EXPECT_EQ(g_settings.BackColor, wxColour(0, 200, 0));
        ClickButton(&dialog, wxID_CANCEL);
    });
    // Cancel drops what was edited since Apply but does not undo it, so the applied values are
    // still in g_settings below.
    EXPECT_EQ(result, wxID_CANCEL);
    EXPECT_EQ(g_settings.FileName, HomePath("new.dat"));
    EXPECT_EQ(g_settings.Width, 320);
    EXPECT_EQ(g_settings.TimerInterval, 4000);
    EXPECT_EQ(g_settings.BackColor, wxColour(0, 200, 0));
    EXPECT_EQ(g_settings.PosX, -1) << "the position passes through unchanged";
    // Apply changes the running program alone and writes no configuration file.
    EXPECT_FALSE(FileExists(ConfigPath()));
}

#ifdef __WXMSW__
TEST_F(SettingsDialogTest, WithTheKeysBesideTheFontsTheDialogFitsAScreenOf1024By768)
{
    // The sizes depend on the texts, so the limit is checked in each language.
    for (const char* language : LANGUAGES) {
        SCOPED_TRACE(language);
        const DialogTextsIn texts(language);
        SettingsDialogClass dialog(nullptr, "t");
        // The taskbar takes 40 pixels of the screen's height.
        EXPECT_LE(dialog.GetSize().x, 1024);
        // 768 - 40 leaves 728 pixels for the dialog.
        EXPECT_LE(dialog.GetSize().y, 768 - 40);
        // Below the other groups the keys would make it taller by half again
        // as much as they do where they stand.
        const wxRect keys = dialog.FindWindow(ID_KEY_BASE + GLOBAL_KEY_AGAIN)->GetRect();
        // The last key field must end above the time slider and begin to the right of the font
        // picker. The three rectangles can be compared as they are all relative to the dialog.
        EXPECT_LT(keys.GetBottom(), dialog.FindWindow(ID_TIMESLIDER)->GetRect().GetTop());
        EXPECT_GT(keys.GetLeft(), dialog.FindWindow(ID_TERMFONT)->GetRect().GetRight());
    }
}

namespace {

wxTextCtrl* KeyField(wxWindow* dialog, int index)
{
    return Control<wxTextCtrl>(dialog, ID_KEY_BASE + index);
}

// A key pressed in a field, as the toolkit reports it before the dialog
// sees it; whether the field let the dialog have it.
bool PressIn(wxWindow* field, int modifiers, int code)
{
    // The event is filled in by hand, modifiers included, since no real key is down. It goes
    // straight to the field's handlers, so neither focus nor a shown window is needed.
    wxKeyEvent pressed(wxEVT_CHAR_HOOK);
    pressed.m_keyCode = code;
    pressed.SetControlDown((modifiers & wxMOD_CONTROL) != 0);
    pressed.SetAltDown((modifiers & wxMOD_ALT) != 0);
    pressed.SetShiftDown((modifiers & wxMOD_SHIFT) != 0);
    field->GetEventHandler()->ProcessEvent(pressed);
    // A handler that keeps the key leaves this flag unset, and one that passes the key on calls
    // Skip. So true means the dialog may still use the key.
    return pressed.GetSkipped();
}

} // namespace

TEST_F(SettingsDialogTest, AKeyFieldTakesTheCombinationPressedAndBackspaceOrDeleteClearsIt)
{
    // Gives the next-pair command a combination that another field takes from it near the end of
    // the test.
    g_settings.KeyNext = "Alt+Ctrl+N";
    SettingsDialogClass dialog(nullptr, "t");
    dialog.InitDialog();
    wxTextCtrl* field = KeyField(&dialog, GLOBAL_KEY_KNOWN);

    // The rows are pressed one after another in the same field, so each starts from the text the
    // row before left. The eight rows with nullptr must all leave Alt+Ctrl+K standing, until F7
    // replaces it.
    const struct
    {
        int modifiers;
        int code;
        const char* shown; // nullptr: the field lets the dialog have the key
    } cases[] = {
        {wxMOD_CONTROL | wxMOD_ALT, 'K', "Alt+Ctrl+K"},
        // No command's: a letter alone or with Shift alone, a modifier on
        // its way to a combination, the dialog's own keys, punctuation.
        {0, 'K', nullptr},
        {wxMOD_SHIFT, 'K', nullptr},
        {wxMOD_CONTROL, WXK_CONTROL, nullptr},
        {0, WXK_TAB, nullptr},
        {wxMOD_SHIFT, WXK_TAB, nullptr},
        {0, WXK_RETURN, nullptr},
        {wxMOD_CONTROL, ';', nullptr},
        {wxMOD_CONTROL, WXK_NUMPAD_HOME, nullptr},
        // A function key needs no modifier.
        {0, WXK_F7, "F7"},
        {wxMOD_CONTROL | wxMOD_SHIFT, WXK_PAGEDOWN, "Ctrl+Shift+Page Down"},
        {wxMOD_CONTROL, WXK_NUMPAD_ADD, "Ctrl+Num +"},
        {wxMOD_ALT, '5', "Alt+5"},
        {0, WXK_BACK, ""},
        {wxMOD_ALT, WXK_F2, "Alt+F2"},
        {0, WXK_DELETE, ""},
    };
    wxString shown = field->GetValue();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.modifiers << " " << c.code);
        // A key the field takes must not reach the dialog, and a key it has no use for must.
        EXPECT_EQ(PressIn(field, c.modifiers, c.code), c.shown == nullptr);
        if (c.shown)
            shown = c.shown;
        EXPECT_EQ(field->GetValue(), shown);
    }

    // The file keeps the toolkit's raw words, whatever the language shows.
    {
        // The inner block limits Russian to this one key press. The name shown for the space bar
        // is translated, yet the record read at the end holds Alt+Ctrl+Space.
        const TextsIn russian("ru");
        PressIn(field, wxMOD_CONTROL | wxMOD_ALT, WXK_SPACE);
        EXPECT_EQ(field->GetValue(), L"Alt+Ctrl+ПРОБЕЛ");
    }
    // A key one command takes from another leaves that one without.
    EXPECT_EQ(KeyField(&dialog, GLOBAL_KEY_NEXT)->GetValue(), "Alt+Ctrl+N");
    // Pressed in the last field while the next-pair field still shows the same combination. The
    // other field must empty itself, because one combination cannot serve two commands.
    PressIn(KeyField(&dialog, GLOBAL_KEY_AGAIN), wxMOD_CONTROL | wxMOD_ALT, 'N');
    EXPECT_EQ(KeyField(&dialog, GLOBAL_KEY_NEXT)->GetValue(), "");
    dialog.TransferDataFromWindow();
    // Never set and never pressed, so it stays empty. The next-pair key is empty for another
    // reason: it was taken away above.
    EXPECT_EQ(dialog.GetSettings().KeyShowHide, "");
    EXPECT_EQ(dialog.GetSettings().KeyNext, "");
    EXPECT_EQ(dialog.GetSettings().KeyKnown, "Alt+Ctrl+Space");
    EXPECT_EQ(dialog.GetSettings().KeyAgain, "Alt+Ctrl+N");
}

TEST_F(SettingsDialogTest, KeysPressedInAFieldGoThereBeforeTheDialogsOwnKeys)
{
    SettingsDialogClass dialog(nullptr, "t");
    const int result = RunModal(dialog, [&dialog] {
        wxTextCtrl* known = KeyField(&dialog, GLOBAL_KEY_KNOWN);
        // The simulator's keys go to the window with the focus, unlike those of PressIn, which are
        // handed to a field directly.
        known->SetFocus();
        wxUIActionSimulator keys;
        // Alt+N is also the access key of "&Next pair".
        keys.Char('N', wxMOD_ALT);
        // The keys arrive through the event loop, so the test waits until the field has a text.
        EXPECT_TRUE(RunEventsUntil([known] { return !known->GetValue().empty(); }));
        EXPECT_EQ(known->GetValue(), "Alt+N");
        // Had the dialog used Alt+N as an access key, the focus would have moved to the next-pair
        // field.
        EXPECT_EQ(wxWindow::FindFocus(), known);
        // Tab moves on, Backspace clears.
        keys.Char(WXK_TAB);
        RunEventsFor(200);
        // Tab is not taken as a shortcut: it moves to the field that follows, and Shift+Tab below
        // comes back, so Backspace clears the field the test began with.
        EXPECT_EQ(wxWindow::FindFocus(), KeyField(&dialog, GLOBAL_KEY_AGAIN));
        keys.Char(WXK_TAB, wxMOD_SHIFT);
        RunEventsFor(200);
        keys.Char(WXK_BACK);
        RunEventsFor(200);
        EXPECT_EQ(known->GetValue(), "");
        // Sets a combination once more after clearing, so the record read after OK has something
        // to show.
        keys.Char('K', wxMOD_CONTROL | wxMOD_ALT);
        EXPECT_TRUE(RunEventsUntil([known] { return !known->GetValue().empty(); }));
        ClickButton(&dialog, wxID_OK);
    });
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(dialog.GetSettings().KeyKnown, "Alt+Ctrl+K");
}
#endif
