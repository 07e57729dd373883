// The main of the card's tests: it owns the toolkit with its GUI, turns its
// asserts into test failures, answers any modal dialog no test expected,
// and gives every test a fresh temporary HOME (on Windows the configuration
// folder is pointed there too).
#include "card/test_util.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/modalhook.h>
#ifdef __WXMSW__
#include <wx/apptrait.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>
#endif

#include <cstdio>

namespace {

// Registered first, so it is asked last: whatever reaches it was expected by
// no test. It fails the test and ends the dialog instead of blocking.
class UnexpectedDialogHook : public wxModalDialogHook
{
protected:
    int Enter(wxDialog* dialog) override
    {
        if (RealDialogs::Allowed())
            return wxID_NONE;
        ADD_FAILURE() << "unexpected modal dialog \"" << dialog->GetTitle().utf8_str() << "\"";
        return wxID_CANCEL;
    }
};

#ifdef __WXMSW__
// The toolkit keeps the configuration file in the user's application-data
// folder, which Windows (and Wine) take from the user's profile, not from
// the environment: the tests point that folder at the test's own HOME.
class TestPaths : public wxStandardPaths
{
public:
    wxString GetUserConfigDir() const override { return wxGetHomeDir(); }
};

class TestTraits : public wxGUIAppTraits
{
public:
    wxStandardPaths& GetStandardPaths() override
    {
        static TestPaths paths;
        return paths;
    }
};
#endif

class TestApp : public wxApp
{
public:
    bool OnInit() override { return true; }
#ifdef __WXMSW__
    wxAppTraits* CreateTraits() override
    {
        return new TestTraits;
    }
#endif
};

} // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    // Listing the tests needs no display.
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();

    wxApp::SetInstance(new TestApp);
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
        fprintf(stderr, "cannot start the toolkit (no display?)\n");
        return 2;
    }
    FailOnToolkitAsserts();
    // Errors the toolkit logs go to stderr instead of message boxes.
    delete wxLog::SetActiveTarget(new wxLogStderr);

    UnexpectedDialogHook unexpected;
    unexpected.Register();
    GiveEveryTestItsOwnHome();

    const int result = RUN_ALL_TESTS();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}
