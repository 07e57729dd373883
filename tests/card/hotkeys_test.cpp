// The card's global keys on Windows: registered at start and on every apply,
// told in the settings dialog when another program holds them, and run
// wherever the focus is. Under Wine a key reaches the program that
// registered it only while a window of Wine's has the focus: the tests press
// the keys (SendInput) while a window of their own has it.
#include "card/test_util.h"

#include "card/card.h"
#include "card/commands.h"
#include "card/learning.h"
#include "card/settings.h"
#include "card/settings_dialog.h"

#include <wx/frame.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

// The toolkit's way in to windows.h, which takes back the macros that
// would rename its methods (FindWindow).
#include <wx/msw/wrapwin.h>

#include <memory>

namespace {

const wxString TAKEN = "Another program uses this key";

// Another program's registration of Ctrl+Alt with `key` (a letter), for as
// long as this lives: Windows refuses a key to a second registration,
// whoever made the first, so one of the test's own stands in for it.
class OtherProgram
{
public:
    explicit OtherProgram(char key)
        : m_held(::RegisterHotKey(nullptr, HELD_ID, MOD_CONTROL | MOD_ALT, key))
    {
    }
    ~OtherProgram() { Release(); }
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;

    bool Held() const { return m_held; }
    void Release()
    {
        if (m_held)
            ::UnregisterHotKey(nullptr, HELD_ID);
        m_held = false;
    }

    // Whether the key can be registered now: it is let go at once. (A
    // registration of the same identifier would replace the one held.)
    static bool IsFree(char key)
    {
        if (!::RegisterHotKey(nullptr, TRY_ID, MOD_CONTROL | MOD_ALT, key))
            return false;
        ::UnregisterHotKey(nullptr, TRY_ID);
        return true;
    }

private:
    static const int HELD_ID = 0x2222;
    static const int TRY_ID = 0x2223;
    bool m_held;
};

class GlobalKeysTest : public CardTest
{
protected:
    // A window of the program's own with the focus, away from the card,
    // for Wine to let the pressed keys through.
    void FocusElsewhere()
    {
        wxFrame* elsewhere = new wxFrame(nullptr, wxID_ANY, "elsewhere");
        elsewhere->Show();
        elsewhere->Raise();
        elsewhere->SetFocus();
        RunEventsFor(300);
    }

    // Ctrl+Alt with `key`, pressed and released as the user does.
    static void Press(char key)
    {
        wxUIActionSimulator().Char(key, wxMOD_CONTROL | wxMOD_ALT);
        RunEventsFor(300);
    }

    static wxString TakenLine(wxWindow* dialog, int index)
    {
        wxStaticText* line =
            dynamic_cast<wxStaticText*>(dialog->FindWindow(ID_KEY_TAKEN_BASE + index));
        EXPECT_TRUE(line) << index;
        return line ? line->GetLabel() : wxString();
    }

    static wxTextCtrl* Field(wxWindow* dialog, int index)
    {
        wxTextCtrl* field = dynamic_cast<wxTextCtrl*>(dialog->FindWindow(ID_KEY_BASE + index));
        EXPECT_TRUE(field) << index;
        return field;
    }

    // Ctrl+Alt with `key` as pressed in a key field of the dialog.
    static void Choose(wxWindow* dialog, int index, char key)
    {
        wxKeyEvent pressed(wxEVT_CHAR_HOOK);
        pressed.m_keyCode = key;
        pressed.SetControlDown(true);
        pressed.SetAltDown(true);
        Field(dialog, index)->GetEventHandler()->ProcessEvent(pressed);
    }
};

} // namespace

TEST_F(GlobalKeysTest, EachKeyRunsItsCommandWhereverTheFocusIsAndGoesWithTheCard)
{
    g_settings.ShowType = 3; // the term, then the translation
    g_settings.KeyShowHide = "Alt+Ctrl+H";
    g_settings.KeyNext = "Alt+Ctrl+J";
    g_settings.KeyKnown = "Alt+Ctrl+K";
    g_settings.KeyAgain = "Alt+Ctrl+G";
    CreateCard("one\tодин\n");
    ASSERT_NE(GetProgress(true), nullptr);
    for (char key : {'H', 'J', 'K', 'G'})
        EXPECT_FALSE(OtherProgram::IsFree(key)) << "the card holds " << key;
    FocusElsewhere();

    Tick();
    ASSERT_EQ(m_card->GetShown(), SHOWN_TRANSLATION);
    Press('J');
    EXPECT_EQ(m_card->GetShown(), SHOWN_TERM) << "a new pair, from its first step";

    Mark mark;
    Press('K');
    ASSERT_TRUE(GetProgress(false)->GetSchedule().GetMark(0, mark));
    EXPECT_EQ(mark.box, 2);
    Press('G');
    ASSERT_TRUE(GetProgress(false)->GetSchedule().GetMark(0, mark));
    EXPECT_EQ(mark.box, 1);

    Press('H');
    EXPECT_FALSE(m_card->IsShown());
    Press('H');
    EXPECT_TRUE(m_card->IsShown());

    m_card->Destroy();
    m_card = nullptr;
    EXPECT_TRUE(RunEventsUntil([] { return g_mainWindow == nullptr; }));
    for (char key : {'H', 'J', 'K', 'G'})
        EXPECT_TRUE(OtherProgram::IsFree(key)) << "the card let go of " << key;
}

TEST_F(GlobalKeysTest, WhileTheSettingsAreOpenOnlyShowHideRunsAndAKeyFieldTakesTheKeys)
{
    g_settings.ShowType = 3;
    g_settings.KeyShowHide = "Alt+Ctrl+H";
    g_settings.KeyNext = "Alt+Ctrl+J";
    CreateCard("one\tодин\ntwo\tдва\n");
    FocusElsewhere();
    Tick();
    ASSERT_EQ(m_card->GetShown(), SHOWN_TRANSLATION);

    const auto openSettings = [this] {
        wxCommandEvent settings(wxEVT_MENU, ID_SETTINGS);
        m_card->GetEventHandler()->ProcessEvent(settings);
    };
    wxTEST_DIALOG(openSettings(),
                  wxExpectModal<SettingsDialogClass>(wxID_CANCEL, [this](SettingsDialogClass&) {
                      // Not kept for later either.
                      Press('J');
                      EXPECT_EQ(m_card->GetShown(), SHOWN_TRANSLATION);
                      Press('H');
                      EXPECT_FALSE(m_card->IsShown()) << "as the menu's Show/Hide runs";
                      Press('H');
                      EXPECT_TRUE(m_card->IsShown());
                  }));
    EXPECT_EQ(m_card->GetShown(), SHOWN_TRANSLATION);

    // Windows takes the card's keys before the dialog sees them: in a key
    // field they are the user's choice for that command.
    SettingsDialogClass dialog(m_card, "t");
    RunModal(dialog, [&dialog] {
        Field(&dialog, GLOBAL_KEY_KNOWN)->SetFocus();
        RunEventsFor(300);
        Press('J');
        EXPECT_EQ(Field(&dialog, GLOBAL_KEY_KNOWN)->GetValue(), "Alt+Ctrl+J");
        EXPECT_EQ(Field(&dialog, GLOBAL_KEY_NEXT)->GetValue(), "");
        EXPECT_EQ(TakenLine(&dialog, GLOBAL_KEY_KNOWN), "") << "the card's own key";
        ClickButton(&dialog, wxID_OK);
    });
    EXPECT_EQ(dialog.GetSettings().KeyKnown, "Alt+Ctrl+J");
    EXPECT_EQ(dialog.GetSettings().KeyNext, "");
    EXPECT_EQ(m_card->GetShown(), SHOWN_TRANSLATION) << "the key ran no command";
}

TEST_F(GlobalKeysTest, AKeyAnotherProgramHoldsIsToldBesideItAndStaysChosen)
{
    OtherProgram other('T');
    ASSERT_TRUE(other.Held());
    for (const char* language : {"en", "ru"}) {
        SCOPED_TRACE(language);
        const TextsIn texts(language);
        const wxString taken = std::string(language) == "ru" ? L"Занято другой программой" : TAKEN;
        SettingsDialogClass dialog(nullptr, "t");
        dialog.InitDialog();
        for (int index = 0; index < GLOBAL_KEY_COUNT; ++index)
            EXPECT_EQ(TakenLine(&dialog, index), "");

        Choose(&dialog, GLOBAL_KEY_KNOWN, 'T');
        EXPECT_EQ(TakenLine(&dialog, GLOBAL_KEY_KNOWN), taken);
        EXPECT_EQ(TakenLine(&dialog, GLOBAL_KEY_NEXT), "");
        Choose(&dialog, GLOBAL_KEY_KNOWN, 'Y');
        EXPECT_EQ(TakenLine(&dialog, GLOBAL_KEY_KNOWN), "");
        EXPECT_TRUE(OtherProgram::IsFree('Y')) << "the dialog's try let go of it";
        Choose(&dialog, GLOBAL_KEY_KNOWN, 'T');
        EXPECT_EQ(TakenLine(&dialog, GLOBAL_KEY_KNOWN), taken);

        // The other program may end later: the key stays chosen.
        dialog.TransferDataFromWindow();
        EXPECT_EQ(dialog.GetSettings().KeyKnown, "Alt+Ctrl+T");
    }
}

TEST_F(GlobalKeysTest, AKeyTakenAtStartIsToldWhenTheDialogOpensAndApplyTriesItAgain)
{
    auto other = std::make_unique<OtherProgram>('H');
    ASSERT_TRUE(other->Held());
    g_settings.KeyShowHide = "Alt+Ctrl+H";
    g_settings.KeyNext = "Alt+Ctrl+J";
    CreateCard("one\tодин\n");

    SettingsDialogClass dialog(m_card, "t");
    dialog.InitDialog();
    EXPECT_EQ(TakenLine(&dialog, GLOBAL_KEY_SHOWHIDE), TAKEN);
    EXPECT_EQ(TakenLine(&dialog, GLOBAL_KEY_NEXT), "");
    EXPECT_EQ(Field(&dialog, GLOBAL_KEY_SHOWHIDE)->GetValue(), "Alt+Ctrl+H");

    // Once the other program has let go, Apply registers it.
    other.reset();
    ClickButton(&dialog, wxID_APPLY);
    EXPECT_EQ(TakenLine(&dialog, GLOBAL_KEY_SHOWHIDE), "");
    EXPECT_EQ(g_settings.KeyShowHide, "Alt+Ctrl+H");
    EXPECT_FALSE(OtherProgram::IsFree('H'));

    // Two commands swap their keys: both are let go before either is
    // registered again, and a key the card holds is not another program's.
    Choose(&dialog, GLOBAL_KEY_SHOWHIDE, 'J');
    EXPECT_EQ(Field(&dialog, GLOBAL_KEY_NEXT)->GetValue(), "");
    Choose(&dialog, GLOBAL_KEY_NEXT, 'H');
    EXPECT_EQ(TakenLine(&dialog, GLOBAL_KEY_SHOWHIDE), "");
    EXPECT_EQ(TakenLine(&dialog, GLOBAL_KEY_NEXT), "");
    ClickButton(&dialog, wxID_APPLY);
    EXPECT_EQ(g_settings.KeyShowHide, "Alt+Ctrl+J");
    EXPECT_EQ(g_settings.KeyNext, "Alt+Ctrl+H");
    EXPECT_EQ(TakenLine(&dialog, GLOBAL_KEY_SHOWHIDE), "");
    EXPECT_EQ(TakenLine(&dialog, GLOBAL_KEY_NEXT), "");
    EXPECT_FALSE(OtherProgram::IsFree('H'));
    EXPECT_FALSE(OtherProgram::IsFree('J'));

    // A key cleared is let go.
    g_settings.KeyNext.clear();
    m_card->ApplySettings();
    EXPECT_TRUE(OtherProgram::IsFree('H'));
}
