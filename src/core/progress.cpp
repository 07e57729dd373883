// One dictionary's progress loaded, kept and saved through its file.

#include "core/progress.h"

#include "core/catalog.h"
#include "core/system.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>

// Ties a schedule to its file on disk. Load settles the file's path and any reason to refuse
// writing, then hands what was read to the schedule; Save turns the schedule back into text and
// replaces the file. Both end by noting the schedule's change count, which HasChanges compares.
void Progress::Load(const wxString& folder, const wxString& path, const DictionaryFile& dictionary,
                    ProgressTime now)
{
    m_file = wxFileName(folder, ProgressFileName(path)).GetFullPath();
    m_path = path;
    m_refusal = nullptr;
    ProgressContent content;
    if (folder.empty()) {
        m_refusal = wxTRANSLATE("the folder for the user's data is not known");
    } else if (wxFileName::Exists(m_file)) {
        FileBytes bytes;
        if (bytes.Read(m_file))
            content = ReadProgress(bytes.data(), bytes.size());
        else
            m_refusal = wxTRANSLATE("it could not be read, and is kept as it is");
    }
    // Content that was never read keeps the default version, so this cannot replace a refusal set
    // above.
    if (content.version > PROGRESS_VERSION)
        m_refusal = wxTRANSLATE("a newer version of the program wrote it, and it is kept as it is");
    m_schedule.Load(std::move(content), dictionary, now);
    // Taken after the load, which itself raises the count; otherwise a fresh load would pass for a
    // change.
    m_savedChanges = m_schedule.GetChanges();
}

std::string Progress::Text(const DictionaryFile& dictionary) const
{
    std::string text = ProgressHeader(m_path);
    m_schedule.AppendText(dictionary, text);
    return text;
}

bool Progress::Save(const DictionaryFile& dictionary, wxString& error)
{
    // Asked first, so a refused file with nothing new to save is no error.
    if (!HasChanges())
        return true;
    if (!IsWritable()) {
        error = _(m_refusal);
        return false;
    }
    if (!WriteProgressFile(m_file, Text(dictionary), error))
        return false;
    // Reached only once the file is written: after a failure the changes still count as unsaved.
    m_savedChanges = m_schedule.GetChanges();
    return true;
}

bool WriteProgressFile(const wxString& file, const std::string& text, wxString& error)
{
    const wxString folder = wxFileName(file).GetPath();
    if (!wxDirExists(folder)) {
        // The failure is told by the caller, once.
        wxLogNull noLog;
        if (!wxFileName::Mkdir(folder, 0700, wxPATH_MKDIR_FULL)) {
            // Kept before the next check, which may overwrite the system's last error.
            const unsigned long code = wxSysErrorCode();
            // Another program may have made it meanwhile.
            if (!wxDirExists(folder)) {
                error = wxSysErrorMsgStr(code);
                return false;
            }
        }
    }
    return ReplaceFileContents(file, text, error);
}
