// Any bytes as one dictionary line (Windows-1251, as the store converts
// them), split into its term and translation as the card splits it: the
// term is the text before the first tab, the translation the text between
// the first and the second tab, and a line without a tab is both.
#include "fuzz_util.h"

#include "core/entry.h"

#include <wx/strconv.h>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartToolkitBase();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const wxString line(reinterpret_cast<const char*>(data), wxCSConv(wxFONTENCODING_CP1251), size);
    // The store never gives a line with a byte that has no character.
    if (line.empty() && size > 0)
        return 0;

    wxString term = "old", translation = "old";
    SplitEntry(line, term, translation);
    const size_t tab = line.find('\t');
    const wxString joined = term + "\t" + translation;
    const bool split =
        tab == wxString::npos
            // Without a tab the whole line is both.
            ? term == line && translation == line
            // The pair and the tab between, then the line's end or a tab.
            : term.find('\t') == wxString::npos && translation.find('\t') == wxString::npos
                  && line.StartsWith(joined)
                  && (line.length() == joined.length() || line[joined.length()] == '\t');
    if (!split)
        Fail("the line " + Quoted(line) + " split into " + Quoted(term) + " and "
             + Quoted(translation));
    return 0;
}
