// The one main of the unit tests: it owns the toolkit, turns its asserts
// into test failures, answers any modal dialog no test expected, and gives
// every test a fresh temporary HOME (the configuration file and the
// instance lock live there; on Windows the configuration folder is pointed
// there too).
#include "test_util.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/filename.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/modalhook.h>
#include <wx/utils.h>
#ifdef __WXMSW__
#include <wx/apptrait.h>
#include <wx/stdpaths.h>
#endif

#include <cstdlib>
#include <string>

namespace {

void FailOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                  const wxString& msg)
{
    ADD_FAILURE_AT(file.utf8_str(), line) << "toolkit assert in " << func.utf8_str() << ": "
                                          << cond.utf8_str() << " " << msg.utf8_str();
}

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

class FreshHome : public testing::EmptyTestEventListener
{
    void OnTestStart(const testing::TestInfo&) override
    {
#ifdef __WXMSW__
        // Windows has no mkdtemp: a fresh temporary file's name becomes the folder.
        m_home = wxFileName::CreateTempFileName(wxFileName::GetTempDir() + "/lexaro-test-");
        wxRemoveFile(m_home);
        wxFileName::Mkdir(m_home);
#else
        char pattern[] = "/tmp/lexaro-test-XXXXXX";
        m_home = mkdtemp(pattern);
#endif
        wxSetEnv("HOME", m_home);
    }

    void OnTestEnd(const testing::TestInfo&) override
    {
        wxFileName::Rmdir(m_home, wxPATH_RMDIR_RECURSIVE);
    }

    wxString m_home;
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
    wxSetAssertHandler(FailOnAssert);
    // Errors the toolkit logs go to stderr instead of message boxes.
    delete wxLog::SetActiveTarget(new wxLogStderr);

    UnexpectedDialogHook unexpected;
    unexpected.Register();
    testing::UnitTest::GetInstance()->listeners().Append(new FreshHome);

    const int result = RUN_ALL_TESTS();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}
