// Entry lines split into term and translation, and the plain random pick.

#include "core/entry.h"

#include <ctime>
#include <random>

size_t RandomLineIndex(size_t count)
{
    static std::mt19937_64 generator = [] {
        std::random_device device;
        std::seed_seq seed{static_cast<unsigned>(std::time(nullptr)), device(), device()};
        return std::mt19937_64(seed);
    }();
    // Both bounds are included, so a count of 0 would wrap round to the whole size_t range.
    return std::uniform_int_distribution<size_t>(0, count - 1)(generator);
}

size_t PickLine(const DictionaryFile& dictionary, const RandomIndex& random)
{
    const size_t count = dictionary.GetLineCount();
    const size_t line = random(count);
    // The last line is returned unchecked and takes the share of the lines without a pair: with 10
    // lines, 3 comments before the last, it comes up 4 times in 10.
    return dictionary.IsEntryLine(line) ? line : count - 1;
}

bool IsEntryLine(const wxString& line)
{
    return !line.empty() && line[0] != '#';
}

void SplitEntry(const wxString& line, wxString& term, wxString& translation)
{
    const size_t tab = line.find('\t');
    // Without a tab, npos makes this the whole line.
    term = line.substr(0, tab);
    const wxString rest = tab == wxString::npos ? line : line.substr(tab + 1);
    translation = rest.substr(0, rest.find('\t'));
}
