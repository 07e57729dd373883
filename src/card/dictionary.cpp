// The card's load of its dictionary, and the messages when it holds no line.

#include "card/dictionary.h"

#include "card/language.h"
#include "card/settings.h"
#include "core/names.h"

#include <wx/msgdlg.h>

#include <thread>

// A preload thread fills the shared dictionary and a join hands it over; the load keeps that
// result if its name matches the settings, otherwise reads the file itself, and checks either
// outcome the same way.
DictionaryFile g_dictionary;

namespace {

std::thread preloading;

} // namespace

void PreloadDictionary(const wxString& name)
{
    // Assigning to a thread that is still joinable terminates the program, so a second preload
    // needs a LoadDictionary in between.
    preloading = std::thread([name] { g_dictionary.Open(name); });
}

bool LoadDictionary()
{
    bool read = false;
    // After the join the thread is no longer joinable, so a later call reads the file afresh.
    if (preloading.joinable()) {
        preloading.join();
        read = g_dictionary.GetName() == g_settings.FileName;
    }
    if (!read) {
        if (g_dictionary.IsOpened())
            g_dictionary.Close();
        g_dictionary.Open(g_settings.FileName);
    }

    if (!g_dictionary.IsOpened()) {
        wxMessageBox(_("Cannot load dictionary file specified in configuration file.\n"
                       "Please specify existing non-empty dictionary file"),
                     g_appTitle, wxOK);
        return false;
    }
    if (g_dictionary.GetLineCount() == 0) {
        wxMessageBox(_("Dictionary file specified in configuration file is empty.\n"
                       "Please specify existing non-empty dictionary file"),
                     g_appTitle, wxOK);
        return false;
    }
    return true;
}
