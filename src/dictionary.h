#ifndef LEXARO_DICTIONARY_H
#define LEXARO_DICTIONARY_H

#include <wx/string.h>

#include <cstdint>
#include <vector>

// A whole file's bytes in memory of their own, unaffected by whatever
// happens to the file afterwards.
class FileBytes
{
public:
    FileBytes() = default;
    ~FileBytes();
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;

    // Reads the plain file `name` to its end; false when it is no plain file
    // (a folder, a device, a pipe) or cannot be read, and then holds nothing.
    bool Read(const wxString& name);
    void Clear();

    const char* data() const { return m_data; }
    size_t size() const { return m_size; }

private:
    bool Reserve(size_t capacity);

    char* m_data = nullptr;
    size_t m_size = 0;
    size_t m_capacity = 0;
};

// The lines of a Windows-1251 text file, kept as the file's own bytes and
// converted one line at a time when asked for: a dictionary of a million
// lines loads in a few milliseconds and costs hardly more than its size.
class DictionaryFile
{
public:
    // Reads the whole file. False when it cannot be read or holds a byte that
    // has no Windows-1251 character; the name is recorded in any case.
    bool Open(const wxString& name);
    void Close();

    bool IsOpened() const { return m_opened; }
    const wxString& GetName() const { return m_name; }
    size_t GetLineCount() const { return m_lineCount; }
    // Line `index` without its line end, converted to wide characters.
    wxString GetLine(size_t index) const;

private:
    // Where a line begins: the starts of every LINES_PER_BLOCK-th line are
    // kept, the others are found from there.
    size_t LineStart(size_t index) const;

    wxString m_name;
    bool m_opened = false;
    FileBytes m_bytes;
    size_t m_lineCount = 0;
    std::vector<uint64_t> m_blockStarts;
};

// The loaded dictionary lines, comment and empty lines included.
extern DictionaryFile g_dictionary;

// Starts reading the dictionary file `name` into g_dictionary on a thread of
// its own, so that a large file loads while the rest of the start-up goes
// on; nothing else may touch g_dictionary until LoadDictionary.
void PreloadDictionary(const wxString& name);

// Loads the file named by g_settings.FileName, dropping the previous lines
// first (or takes what a preload of that name read); shows a message box and
// returns false when it holds no line.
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
