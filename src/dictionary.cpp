#include "dictionary.h"

#include "app.h"
#include "settings.h"

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/strconv.h>

wxTextFile g_dictionary;

bool LoadDictionary()
{
    wxCSConv converter(wxFONTENCODING_CP1251);
    if (g_dictionary.IsOpened())
        g_dictionary.Close();

    bool read;
    {
        // The user gets the one message box below, not the toolkit's log too.
        wxLogNull noLog;
        read = g_dictionary.Open(g_settings.FileName, converter);
        // A byte with no Windows-1251 character makes the toolkit report
        // success with no lines at all: that file was not read.
        if (read && g_dictionary.GetLineCount() == 0
            && wxFileName::GetSize(g_settings.FileName) != 0) {
            g_dictionary.Close();
            read = false;
        }
    }

    if (!read) {
        wxMessageBox("Cannot load dictionary file specified in configuration file.\n"
                     "Please specify existing non-empty dictionary file",
                     g_appTitle, wxOK);
        return false;
    }
    if (g_dictionary.GetLineCount() == 0) {
        wxMessageBox("Dictionary file specified in configuration file is empty.\n"
                     "Please specify existing non-empty dictionary file",
                     g_appTitle, wxOK);
        return false;
    }
    return true;
}

bool IsEntryLine(const wxString& line)
{
    return !line.empty() && line[0] != '#';
}

void SplitEntry(const wxString& line, wxString& term, wxString& translation)
{
    const size_t tab = line.find('\t');
    term = line.substr(0, tab);
    const wxString rest = tab == wxString::npos ? line : line.substr(tab + 1);
    translation = rest.substr(0, rest.find('\t'));
}
