#ifndef LEXARO_TEST_FILES_H
#define LEXARO_TEST_FILES_H

// What every test program shares: a fresh HOME for each test, the toolkit's
// asserts as test failures, and files in that HOME.

#include <wx/string.h>

#include <ostream>
#include <string>
#include <vector>

// Readable texts in failure messages.
void PrintTo(const wxString& text, std::ostream* out);

// Makes the toolkit's asserts fail the test that hits them.
void FailOnToolkitAsserts();
// Gives every test from now on a fresh temporary HOME, removed after it
// (the configuration file and the instance lock live there).
void GiveEveryTestItsOwnHome();

// A path in the test's own HOME.
wxString HomePath(const wxString& name);

void WriteBytes(const wxString& path, const std::string& bytes);
std::string ReadBytes(const wxString& path);
bool FileExists(const wxString& path);
// The names of the files in HOME, sorted: what a test left there.
std::vector<wxString> HomeFiles();

#endif
