#ifndef LEXARO_CORE_PROGRESS_FILE_H
#define LEXARO_CORE_PROGRESS_FILE_H

// The progress file: the pairs of one dictionary that the user marked, in
// plain UTF-8 text that a user can read, edit and back up. Its first line
// names the format's version and the dictionary:
//
//   lexaro-progress<TAB>1<TAB>/home/user/words.dat
//
// and every other line one marked pair: its box (1 to 5), when it is due,
// when it was last shown, its term and its translation, as in
//
//   2<TAB>2026-12-18T09:30:00Z<TAB>2026-12-17T09:30:00Z<TAB>cat<TAB>кошка
//
// Times are UTC, to the second.

#include <wx/string.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Seconds since 1970-01-01 00:00:00 UTC.
using ProgressTime = int64_t;

// The times a progress file can hold: years 1 to 9999.
const ProgressTime FIRST_PROGRESS_TIME = -62135596800;
const ProgressTime LAST_PROGRESS_TIME = 253402300799;

const int PROGRESS_VERSION = 1;
const int BOX_COUNT = 5;

// Where a marked pair stands in the schedule.
struct Mark
{
    int box = 1;
    ProgressTime due = 0;
    ProgressTime lastShown = 0;
};

struct ProgressEntry
{
    Mark mark;
    // The term, a tab and the translation, in UTF-8.
    std::string pair;
};

// What a progress file holds.
struct ProgressContent
{
    // The version its header names; PROGRESS_VERSION for a file without a
    // header that reads.
    long version = PROGRESS_VERSION;
    std::vector<ProgressEntry> entries;
    // The lines that did not read, as they were (without their line end).
    std::vector<std::string> unread;
};

// Reads a progress file's bytes. A line reads when it is as written above;
// a file of a newer version is read as far as its lines begin so.
ProgressContent ReadProgress(const char* data, size_t size);

// The header line of the progress file of the dictionary `path`, with its
// line end.
std::string ProgressHeader(const wxString& path);
// Adds the line of one marked pair, with its line end.
void AppendProgressLine(std::string& text, const Mark& mark, const char* pair, size_t size);

// "2026-12-17T05:46:31Z"; a time outside the file's range is taken as its
// nearest end.
std::string FormatProgressTime(ProgressTime time);
// Reads exactly that form, for a date and time that exist.
bool ParseProgressTime(const char* text, size_t size, ProgressTime& time);

// The name of the progress file of the dictionary whose canonical path is
// `path`: a readable stem from the dictionary's name and a hash of the whole
// path, so that two dictionaries of one name keep apart.
wxString ProgressFileName(const wxString& path);

#endif
