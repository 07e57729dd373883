#ifndef LEXARO_TEST_UTIL_H
#define LEXARO_TEST_UTIL_H

// What the card's tests share, besides the files of every test program
// (common/test_files.h).

#include "card/settings_dialog.h"
#include "common/test_files.h"

#include <gtest/gtest.h>

#include <wx/dialog.h>
#include <wx/msgdlg.h>
#include <wx/string.h>
#include <wx/testing.h>

#include <functional>
#include <string>
#include <vector>

class lxMainWindow;
class wxColour;
class wxPoint;

// Readable values in failure messages.
void PrintTo(const wxColour& colour, std::ostream* out);
void PrintTo(const wxPoint& point, std::ostream* out);

// The per-user configuration file.
wxString ConfigPath();
// Its text, with the platform's line ends read as "\n".
std::string ReadConfig();

// Runs the toolkit's event loop for a while, timers and idle events included.
void RunEventsFor(int milliseconds);
// Runs the event loop until `done` holds or the time is up; returns `done()`.
bool RunEventsUntil(const std::function<bool()>& done, int milliseconds = 3000);

#ifndef __WXMSW__
// The colour the X server shows at the screen point (x, y).
wxColour ScreenPixel(int x, int y);
#endif

#ifndef __WXMSW__
// A notification area on the test's display, for as long as this lives
// (Windows always has one).
class TrayHost
{
public:
    TrayHost();
    ~TrayHost();
    TrayHost(const TrayHost&) = delete;
    TrayHost& operator=(const TrayHost&) = delete;

private:
    int m_pid = 0;
};
#endif

// Puts the program's globals back as they are at start-up.
void ResetGlobals();

// Destroys every top-level window left and lets the toolkit delete it.
void DestroyAllWindows();

// While one lives, a modal dialog shows for real instead of failing the test.
class RealDialogs
{
public:
    RealDialogs();
    ~RealDialogs();
    static bool Allowed();

private:
    static int ms_count;
};

// Runs `dialog` modally for real; `act` runs inside its modal loop and must
// end it (a button click). Returns what ShowModal returned.
int RunModal(wxDialog& dialog, const std::function<void()>& act);

// A click on the button `id` of `dialog`, as the button reports it.
void ClickButton(wxWindow* dialog, int id);

// A message box with exactly this text and caption, answered with OK;
// `whileOpen` runs while it is up.
class ExpectMessageBox : public wxExpectModalBase<wxMessageDialog, ExpectMessageBox>
{
public:
    ExpectMessageBox(const wxString& message, const wxString& caption,
                     std::function<void(wxMessageDialog&)> whileOpen = {})
        : m_message(message), m_caption(caption), m_whileOpen(std::move(whileOpen))
    {
    }

protected:
    int OnInvoked(wxMessageDialog* dialog) const override;

private:
    wxString m_message;
    wxString m_caption;
    std::function<void(wxMessageDialog&)> m_whileOpen;
};

// The settings dialog, run as showing it would run it: the controls are
// filled, `edit` acts on them, and `result` ends it (OK reads them back).
template <>
class wxExpectModal<SettingsDialogClass> : public wxExpectModalBase<SettingsDialogClass>
{
public:
    explicit wxExpectModal(int result, std::function<void(SettingsDialogClass&)> edit = {})
        : m_result(result), m_edit(std::move(edit))
    {
    }

protected:
    int OnInvoked(SettingsDialogClass* dialog) const override
    {
        dialog->InitDialog();
        if (m_edit)
            m_edit(*dialog);
        if (m_result == wxID_OK && dialog->Validate())
            dialog->TransferDataFromWindow();
        return m_result;
    }

private:
    int m_result;
    std::function<void(SettingsDialogClass&)> m_edit;
};

extern const char* const CANNOT_LOAD_MESSAGE;
extern const char* const EMPTY_MESSAGE;

// The program's texts and the toolkit's in `language` for as long as this
// lives, loaded as the program loads them, from the build's catalogues; as
// written again afterwards.
class TextsIn
{
public:
    explicit TextsIn(const wxString& language);
    ~TextsIn();
    TextsIn(const TextsIn&) = delete;
    TextsIn& operator=(const TextsIn&) = delete;
};

// A dictionary file in HOME made current in g_settings and loaded.
void UseDictionary(const std::string& bytes, const wxString& name = "test.dat");

// A shown card over the dictionary `bytes`, installed as g_mainWindow.
class CardTest : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    void CreateCard(const std::string& dictionary);
    // One tick of the rotation timer, delivered as the timer delivers it.
    void Tick();

    lxMainWindow* m_card = nullptr;
};

#endif
