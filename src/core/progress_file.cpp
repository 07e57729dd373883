// The progress file's lines and times read and written, and its name.

#include "core/progress_file.h"

#include "core/text.h"
#include "remote/hash.h"

#include <wx/filename.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace {

const char HEADER_NAME[] = "lexaro-progress";
const ProgressTime DAY = 86400;

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar, and
// back: the calendar repeats every 400 years (146097 days), counted here
// from March, so that a leap day ends its year.
int64_t DaysFromCivil(int64_t year, int month, int day)
{
    year -= month <= 2;
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yearOfEra = year - era * 400;
    const int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

void CivilFromDays(int64_t days, int64_t& year, int& month, int& day)
{
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t dayOfEra = days - era * 146097;
    const int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;
    day = static_cast<int>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
    month = static_cast<int>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
    year = yearOfEra + era * 400 + (month <= 2);
}

bool IsLeapYear(int64_t year)
{
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int DaysInMonth(int64_t year, int month)
{
    static const int DAYS[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : DAYS[month - 1];
}

// The number the `count` digits at `text` write; false for anything else.
bool ReadDigits(const char* text, int count, int64_t& value)
{
    value = 0;
    for (int i = 0; i < count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

// The first fields of a line, between its tabs, and how many it has in all
// (up to one more than it keeps).
struct Fields
{
    static const size_t KEPT = 5;
    std::pair<const char*, size_t> field[KEPT];
    size_t count = 0;

    Fields(const char* line, size_t size)
    {
        const char* const end = line + size;
        for (const char* start = line; count <= KEPT;) {
            const char* const tab = std::find(start, end, '\t');
            if (count < KEPT)
                field[count] = {start, static_cast<size_t>(tab - start)};
            ++count;
            if (tab == end)
                return;
            start = tab + 1;
        }
    }
};

bool ReadHeader(const char* line, size_t size, long& version)
{
    const Fields fields(line, size);
    const auto& name = fields.field[0];
    if (fields.count < 3 || name.second != sizeof HEADER_NAME - 1
        || std::memcmp(name.first, HEADER_NAME, name.second) != 0)
        return false;
    const auto& number = fields.field[1];
    int64_t value;
    if (number.second == 0 || number.second > 9 || number.first[0] == '0'
        || !ReadDigits(number.first, static_cast<int>(number.second), value))
        return false;
    version = static_cast<long>(value);
    return true;
}

// A marked pair's line; a newer version's line may carry more fields after
// the translation.
bool ReadEntry(const char* line, size_t size, bool newer, ProgressEntry& entry)
{
    const Fields fields(line, size);
    if (fields.count < Fields::KEPT || (fields.count > Fields::KEPT && !newer))
        return false;
    const auto& box = fields.field[0];
    if (box.second != 1 || box.first[0] < '1' || box.first[0] > '0' + BOX_COUNT)
        return false;
    entry.mark.box = box.first[0] - '0';
    if (!ParseProgressTime(fields.field[1].first, fields.field[1].second, entry.mark.due)
        || !ParseProgressTime(fields.field[2].first, fields.field[2].second, entry.mark.lastShown))
        return false;
    const char* const pair = fields.field[3].first;
    entry.pair.assign(pair,
                      static_cast<size_t>(fields.field[4].first + fields.field[4].second - pair));
    return true;
}

} // namespace

ProgressContent ReadProgress(const char* data, size_t size)
{
    ProgressContent content;
    const char* const end = data + size;
    const char* start = data;
    // An editor may have put a byte-order mark before the header.
    if (size >= 3 && std::memcmp(data, "\xEF\xBB\xBF", 3) == 0)
        start += 3;
    content.entries.reserve(static_cast<size_t>(std::count(start, end, '\n')));
    bool first = true;
    while (start < end) {
        const char* const lineEnd = std::find(start, end, '\n');
        size_t length = static_cast<size_t>(lineEnd - start);
        // Lines ended as an editor on Windows ends them; a lone CR, which
        // ends no line here, ends no text either.
        while (length > 0 && start[length - 1] == '\r')
            --length;
        ProgressEntry entry;
        if (first && ReadHeader(start, length, content.version)) {
            // A header line of its own kind is not kept.
        } else if (ReadEntry(start, length, content.version > PROGRESS_VERSION, entry)) {
            content.entries.push_back(std::move(entry));
        } else if (length > 0) {
            content.unread.emplace_back(start, length);
        }
        first = false;
        start = lineEnd == end ? end : lineEnd + 1;
    }
    return content;
}

std::string ProgressHeader(const wxString& path)
{
    // A path may hold a tab or a line end, which the line cannot.
    wxString shown = path;
    for (wxString::iterator c = shown.begin(); c != shown.end(); ++c) {
        if (*c == '\t' || *c == '\n' || *c == '\r')
            *c = wxUniChar(0xFFFD);
    }
    const wxScopedCharBuffer utf8 = shown.utf8_str();
    return std::string(HEADER_NAME) + "\t" + std::to_string(PROGRESS_VERSION) + "\t"
           + std::string(utf8.data(), utf8.length()) + "\n";
}

void AppendProgressLine(std::string& text, const Mark& mark, const char* pair, size_t size)
{
    text += static_cast<char>('0' + std::clamp(mark.box, 1, BOX_COUNT));
    text += '\t';
    text += FormatProgressTime(mark.due);
    text += '\t';
    text += FormatProgressTime(mark.lastShown);
    text += '\t';
    text.append(pair, size);
    text += '\n';
}

std::string FormatProgressTime(ProgressTime time)
{
    time = std::clamp(time, FIRST_PROGRESS_TIME, LAST_PROGRESS_TIME);
    // Floor division: a time before 1970 belongs to the day before.
    const int64_t days = time >= 0 ? time / DAY : -((-time + DAY - 1) / DAY);
    const int64_t seconds = time - days * DAY;
    int64_t year;
    int month, day;
    CivilFromDays(days, year, month, day);
    char text[64];
    std::snprintf(text, sizeof text, "%04" PRId64 "-%02d-%02dT%02d:%02d:%02dZ", year, month, day,
                  static_cast<int>(seconds / 3600), static_cast<int>(seconds / 60 % 60),
                  static_cast<int>(seconds % 60));
    return text;
}

bool ParseProgressTime(const char* text, size_t size, ProgressTime& time)
{
    if (size != 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':'
        || text[16] != ':' || text[19] != 'Z')
        return false;
    int64_t year, month, day, hour, minute, second;
    if (!ReadDigits(text, 4, year) || !ReadDigits(text + 5, 2, month)
        || !ReadDigits(text + 8, 2, day) || !ReadDigits(text + 11, 2, hour)
        || !ReadDigits(text + 14, 2, minute) || !ReadDigits(text + 17, 2, second))
        return false;
    if (year < 1 || month < 1 || month > 12 || day < 1
        || day > DaysInMonth(year, static_cast<int>(month)) || hour > 23 || minute > 59
        || second > 59)
        return false;
    time = DaysFromCivil(year, static_cast<int>(month), static_cast<int>(day)) * DAY + hour * 3600
           + minute * 60 + second;
    return true;
}

wxString ProgressFileName(const wxString& path)
{
    // The hash is over the path's UTF-8.
    const wxScopedCharBuffer utf8 = path.utf8_str();
    const uint64_t hash = Fnv1a64(utf8.data(), utf8.length());

    // Letters of any script stay; what a file name may not hold on one of
    // the systems becomes "_".
    wxString stem;
    for (const wxUniChar c : wxFileName(path).GetName()) {
        // Cut short, but never inside a UTF-16 pair.
        if (stem.length() >= 40 && !IsHighSurrogate(stem.Last().GetValue()))
            break;
        const bool refused = c < 0x20 || wxString("\\/:*?\"<>|").find(c) != wxString::npos;
        stem += refused ? wxUniChar('_') : c;
    }
    if (stem.empty() || stem.StartsWith("."))
        stem = "dictionary" + stem;
    char digits[20];
    std::snprintf(digits, sizeof digits, "%016" PRIx64, hash);
    return stem + "-" + digits + ".txt";
}
