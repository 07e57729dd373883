#ifndef LEXARO_CORE_PROGRESS_H
#define LEXARO_CORE_PROGRESS_H

// The progress the user made with one dictionary: its marks, as a schedule,
// and the progress file that keeps them.

#include "core/dictionary_file.h"
#include "core/progress_file.h"
#include "core/schedule.h"

#include <wx/string.h>

#include <string>

class Progress
{
public:
    // Reads the progress file of the dictionary at `path` (its canonical
    // path) in `folder` and finds the marked pairs in `dictionary`. A file
    // that is not there is no progress yet; one that cannot be read at all,
    // or that a newer version of the program wrote, is never written over.
    void Load(const wxString& folder, const wxString& path, const DictionaryFile& dictionary,
              ProgressTime now);

    Schedule& GetSchedule() { return m_schedule; }
    const Schedule& GetSchedule() const { return m_schedule; }
    const wxString& GetFile() const { return m_file; }
    // Whether the file may be written.
    bool IsWritable() const { return m_refusal == nullptr; }
    // Whether the schedule changed since it was read or saved.
    bool HasChanges() const { return m_schedule.GetChanges() != m_savedChanges; }

    // The file's text for the schedule now.
    std::string Text(const DictionaryFile& dictionary) const;
    // Writes the file when the schedule changed; on failure, or where the file
    // may not be written, `error` tells why.
    bool Save(const DictionaryFile& dictionary, wxString& error);

private:
    Schedule m_schedule;
    wxString m_file;
    wxString m_path;
    // Why the file is never written, untranslated: the load may run on a
    // thread of its own, and the text is translated where it is told. Null
    // where it may be written.
    const char* m_refusal = nullptr;
    uint64_t m_savedChanges = 0;
};

// Puts `text` in the place of the progress file `file` in one step, making
// its folder first where that is missing.
bool WriteProgressFile(const wxString& file, const std::string& text, wxString& error);

#endif
