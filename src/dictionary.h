#ifndef LEXARO_DICTIONARY_H
#define LEXARO_DICTIONARY_H

#include <wx/string.h>

#include <string>
#include <vector>

// The lines of a Windows-1251 text file, kept as the file's own bytes and
// converted one line at a time when asked for: a dictionary of a million
// lines loads in a few milliseconds and costs little more than its size.
class DictionaryFile
{
public:
    // Reads the whole file. False when it cannot be read or holds a byte that
    // has no Windows-1251 character; the name is recorded in any case.
    bool Open(const wxString& name);
    void Close();

    bool IsOpened() const { return m_opened; }
    const wxString& GetName() const { return m_name; }
    size_t GetLineCount() const { return m_lineStarts.size(); }
    // Line `index` without its line end, converted to wide characters.
    wxString GetLine(size_t index) const;

private:
    wxString m_name;
    bool m_opened = false;
    std::string m_bytes;
    std::vector<size_t> m_lineStarts;
};

// The loaded dictionary lines, comment and empty lines included.
extern DictionaryFile g_dictionary;

// Loads the file named by g_settings.FileName, dropping the previous lines
// first; shows a message box and returns false when it holds no line.
bool LoadDictionary();

// A line index below `count` (at least 1), every one equally likely, also
// in dictionaries far larger than the C library's RAND_MAX. The generator is
// seeded once, at the first pick.
size_t RandomLineIndex(size_t count);

// The line of a random pick: a random line of `dictionary` (which holds at
// least one), or its last line when that one carries no pair.
wxString PickEntryLine(const DictionaryFile& dictionary);

// A line carries a pair unless it is empty or a comment.
bool IsEntryLine(const wxString& line);

// The term is the text before the first tab, the translation the text
// between the first and the second tab; a line without a tab is both.
void SplitEntry(const wxString& line, wxString& term, wxString& translation);

#endif
