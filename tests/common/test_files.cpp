/*
 * Ties the test programs to a throwaway home folder and to the toolkit's assert handler. A
 * GoogleTest listener makes a folder before each test and points HOME at it; the path and listing
 * helpers ask wxWidgets for the home folder at each call, so they follow the running test. Install
 * the listener before RUN_ALL_TESTS, or the helpers work in the home the process inherited.
 */
#include "common/test_files.h"

#include <gtest/gtest.h>

#include <wx/debug.h>
#include <wx/dir.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/utils.h>

#include <cstdlib>

namespace {

// The failure is reported at the asserting line and is not fatal, so the test runs on past it.
void FailOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                  const wxString& msg)
{
    ADD_FAILURE_AT(file.utf8_str(), line) << "toolkit assert in " << func.utf8_str() << ": "
                                          << cond.utf8_str() << " " << msg.utf8_str();
}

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
        // mkdtemp writes the real name over the X's, so this must be a writable array.
        char pattern[] = "/tmp/lexaro-test-XXXXXX";
        m_home = mkdtemp(pattern);
#endif
        wxSetEnv("HOME", m_home);
#ifndef __WXMSW__
        // The user's data files go under HOME too.
        wxUnsetEnv("XDG_DATA_HOME");
#endif
    }

    void OnTestEnd(const testing::TestInfo&) override
    {
        wxFileName::Rmdir(m_home, wxPATH_RMDIR_RECURSIVE);
    }

    wxString m_home;
};

} // namespace

void PrintTo(const wxString& text, std::ostream* out)
{
    *out << '"' << text.utf8_str() << '"';
}

void FailOnToolkitAsserts()
{
    wxSetAssertHandler(FailOnAssert);
}

void GiveEveryTestItsOwnHome()
{
    // The listener list takes ownership of the object.
    testing::UnitTest::GetInstance()->listeners().Append(new FreshHome);
}

wxString HomePath(const wxString& name)
{
    return wxGetHomeDir() + "/" + name;
}

void WriteBytes(const wxString& path, const std::string& bytes)
{
    wxFFile file(path, "wb");
    // A failed ASSERT returns from this helper only; the calling test goes on.
    ASSERT_TRUE(file.IsOpened()) << path;
    ASSERT_EQ(file.Write(bytes.data(), bytes.size()), bytes.size());
}

std::string ReadBytes(const wxString& path)
{
    wxFFile file(path, "rb");
    // A file that cannot be opened and an empty one both give an empty string.
    if (!file.IsOpened())
        return std::string();
    std::string bytes(static_cast<size_t>(file.Length()), '\0');
    file.Read(&bytes[0], bytes.size());
    return bytes;
}

bool FileExists(const wxString& path)
{
    return wxFileName::FileExists(path);
}

std::vector<wxString> HomeFiles()
{
    wxArrayString files;
    wxDir::GetAllFiles(wxGetHomeDir(), &files, "", wxDIR_FILES);
    files.Sort();
    std::vector<wxString> names;
    for (const wxString& file : files)
        names.push_back(wxFileName(file).GetFullName());
    return names;
}
