// Any bytes as a progress file, read as the card reads it, matched against a
// small dictionary, picked from, marked and saved. Every mark read has a box
// from 1 to 5 and dates the file can hold; the text a save writes reads back
// as the same marks, with the lines that did not read kept as they were.
#include "fuzz_util.h"

#include "core/progress_file.h"
#include "core/schedule.h"

#include <algorithm>
#include <string>

namespace {

const ProgressTime NOW = 1797487200;

const DictionaryFile& Dictionary()
{
    static DictionaryFile dictionary;
    if (!dictionary.IsOpened()) {
        const wxString path = ScratchFolder() + "/words.dat";
        const std::string text = "a\tb\n#c\nd\te\tf\ng\na\tb\n\xD0\xB6\t\xD0\xB7\n";
        WriteScratchFile(path, reinterpret_cast<const uint8_t*>(text.data()), text.size());
        Check(dictionary.Open(path), "the dictionary opens");
    }
    return dictionary;
}

void CheckMarks(const ProgressContent& content)
{
    for (const ProgressEntry& entry : content.entries) {
        Check(entry.mark.box >= 1 && entry.mark.box <= BOX_COUNT, "every box is 1 to 5");
        for (ProgressTime time : {entry.mark.due, entry.mark.lastShown}) {
            Check(time >= FIRST_PROGRESS_TIME && time <= LAST_PROGRESS_TIME,
                  "every date is one the file holds");
            const std::string text = FormatProgressTime(time);
            ProgressTime again;
            Check(ParseProgressTime(text.data(), text.size(), again) && again == time,
                  "every date reads back as written");
        }
    }
}

// The text a save writes for what was read.
std::string Written(const ProgressContent& content)
{
    std::string text = ProgressHeader("/words.dat");
    for (const ProgressEntry& entry : content.entries)
        AppendProgressLine(text, entry.mark, entry.pair.data(), entry.pair.size());
    for (const std::string& line : content.unread)
        text += line + "\n";
    return text;
}

bool SameEntries(const ProgressContent& a, const ProgressContent& b)
{
    if (a.entries.size() != b.entries.size() || a.unread != b.unread)
        return false;
    for (size_t i = 0; i < a.entries.size(); ++i) {
        const ProgressEntry &x = a.entries[i], &y = b.entries[i];
        if (x.pair != y.pair || x.mark.box != y.mark.box || x.mark.due != y.mark.due
            || x.mark.lastShown != y.mark.lastShown)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = (StartToolkitBase(), true);
    (void)started;
    const ProgressContent content = ReadProgress(reinterpret_cast<const char*>(data), size);
    CheckMarks(content);
    if (content.version == PROGRESS_VERSION) {
        const std::string text = Written(content);
        const ProgressContent again = ReadProgress(text.data(), text.size());
        Check(again.version == PROGRESS_VERSION, "a saved file is of this version");
        Check(SameEntries(content, again), "a save and a load give the same marks");
    }

    // The schedule over the dictionary, as the card drives it.
    const DictionaryFile& dictionary = Dictionary();
    Schedule schedule;
    schedule.Load(content, dictionary, NOW);
    size_t draws = 0;
    const RandomIndex random = [&draws](size_t count) { return (draws++ * 7) % count; };
    for (int i = 0; i < 12; ++i) {
        const size_t line = schedule.Pick(dictionary, NOW + i * 3600, random);
        Check(line < dictionary.GetLineCount(), "a pick is a line of the dictionary");
        if (i % 3 == 0)
            schedule.MarkKnown(dictionary, line, NOW + i * 3600);
        else if (i % 5 == 0)
            schedule.MarkAgain(dictionary, line, NOW + i * 3600);
    }
    std::string text = ProgressHeader("/words.dat");
    schedule.AppendText(dictionary, text);
    const ProgressContent saved = ReadProgress(text.data(), text.size());
    CheckMarks(saved);
    Check(saved.entries.size() + saved.unread.size()
              == static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) - 1,
          "every line saved reads as a mark or is one kept");
    return 0;
}
