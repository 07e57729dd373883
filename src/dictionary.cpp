/*
 * Fills the shared g_dictionary, on a background thread or directly, and picks and splits its
 * lines. PreloadDictionary may start the read early; LoadDictionary waits for it, reads again if
 * the name differs, and reports failure. PickEntryLine then draws a line for SplitEntry to divide.
 */
#include "dictionary.h"

#include "language.h"
#include "names.h"
#include "settings.h"

#include <wx/msgdlg.h>

#include <ctime>
#include <random>
#include <thread>

DictionaryFile g_dictionary;

namespace {

// Must be joined before another preload or program exit: assigning to or destroying a joinable
// std::thread terminates the program.
std::thread preloading;

} // namespace

void PreloadDictionary(const wxString& name)
{
    preloading = std::thread([name] { g_dictionary.Open(name); });
}

bool LoadDictionary()
{
    bool read = false;
    if (preloading.joinable()) {
        // Joining first makes the worker's writes to g_dictionary visible here.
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

size_t RandomLineIndex(size_t count)
{
    static std::mt19937_64 generator = [] {
        std::random_device device;
        std::seed_seq seed{static_cast<unsigned>(std::time(nullptr)), device(), device()};
        return std::mt19937_64(seed);
    }();
    // Both bounds are inclusive; a count of 0 would wrap.
    return std::uniform_int_distribution<size_t>(0, count - 1)(generator);
}

wxString PickEntryLine(const DictionaryFile& dictionary)
{
    const size_t count = dictionary.GetLineCount();
    const wxString line = dictionary.GetLine(RandomLineIndex(count));
    // The last line goes unchecked, so it may itself be a comment or empty.
    return IsEntryLine(line) ? line : dictionary.GetLine(count - 1);
}

bool IsEntryLine(const wxString& line)
{
    return !line.empty() && line[0] != '#';
}

void SplitEntry(const wxString& line, wxString& term, wxString& translation)
{
    const size_t tab = line.find('\t');
    term = line.substr(0, tab);
    // "a\tb\tc" leaves "b\tc" here, then "b".
    const wxString rest = tab == wxString::npos ? line : line.substr(tab + 1);
    translation = rest.substr(0, rest.find('\t'));
}
