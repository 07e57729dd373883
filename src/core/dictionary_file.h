#ifndef LEXARO_CORE_DICTIONARY_FILE_H
#define LEXARO_CORE_DICTIONARY_FILE_H

// The dictionary store: a whole file's bytes in memory and its lines found
// in them, each converted only when asked for; and the buffer that holds a
// file's bytes, which the progress file is read into too.

#include "core/encoding.h"

#include <wx/string.h>

#include <cstdint>
#include <functional>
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
    // Holds `size` bytes of its own, to be written through the pointer
    // returned (nullptr when the memory cannot be had).
    char* Allocate(size_t size);
    void Swap(FileBytes& other);

    const char* data() const { return m_data; }
    size_t size() const { return m_size; }

private:
    bool Reserve(size_t capacity);

    char* m_data = nullptr;
    size_t m_size = 0;
    size_t m_capacity = 0;
};

// The lines of a text file in Windows-1251, UTF-8 or UTF-16 (as encoding.h
// decides), kept as the file's own bytes (UTF-16 as UTF-8) and converted one
// line at a time when asked for: a dictionary of a million lines loads in a
// few milliseconds and costs hardly more than its size.
class DictionaryFile
{
public:
    // Reads the whole file. False when it cannot be read or is not valid in
    // its encoding (a Windows-1251 text holding a byte without a character,
    // an invalid sequence after a mark); the name is recorded in any case.
    bool Open(const wxString& name);
    void Close();

    bool IsOpened() const { return m_opened; }
    const wxString& GetName() const { return m_name; }
    size_t GetLineCount() const { return m_lineCount; }
    // The encoding the file was read in (UTF-16 when its mark said so).
    TextEncoding GetEncoding() const { return m_encoding; }
    // Line `index` without its line end, converted to wide characters.
    wxString GetLine(size_t index) const;
    // The text's own bytes after any byte-order mark, `size` of them, as
    // GetLine reads them (UTF-16 as UTF-8): for a look at every line
    // without converting one.
    const char* GetText(size_t& size) const;
    // Line `index` as GetText holds it, `length` bytes without the line end.
    const char* GetLineBytes(size_t index, size_t& length) const;
    // Calls `visit` with every line's index and bytes, as GetLineBytes gives
    // them, in order: a look at every line without finding each one anew.
    void ForEachLine(const std::function<void(size_t, const char*, size_t)>& visit) const;
    // Whether line `index` carries a pair (IsEntryLine in entry.h), told
    // from its first byte.
    bool IsEntryLine(size_t index) const;

private:
    // Counts the lines of the bytes from `begin` on, checking them as UTF-8
    // on the way unless `utf8` is null.
    void CountLines(size_t begin, Utf8Check* utf8);
    // Where a line begins: the starts of every LINES_PER_BLOCK-th line are
    // kept, the others are found from there.
    size_t LineStart(size_t index) const;

    wxString m_name;
    bool m_opened = false;
    TextEncoding m_encoding = TextEncoding::Windows1251;
    FileBytes m_bytes;
    // Where the text begins in m_bytes, after any mark.
    size_t m_textStart = 0;
    size_t m_lineCount = 0;
    std::vector<uint64_t> m_blockStarts;
};

#endif
