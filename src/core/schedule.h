#ifndef LEXARO_CORE_SCHEDULE_H
#define LEXARO_CORE_SCHEDULE_H

// The marks the user gave the pairs of one dictionary, as a Leitner
// schedule of five boxes, and the pick that follows it.
//
// A pair never marked stands outside the boxes and is picked as any line
// is. "Show it again" puts a pair in box 1, due at once; "I know it" moves
// it one box up (an unmarked pair counting as box 1), due again 1, 3, 7 or
// 21 days later in boxes 2 to 5, and 60 days later when it was in box 5
// already. The pick is uniform over the lines not waiting to be due; the
// pairs of box 1 take every fifth pick that none of them had, by turns;
// where nothing else can be shown, the pair shown least recently is.

#include "core/dictionary_file.h"
#include "core/entry.h"
#include "core/fenwick_tree.h"
#include "core/progress_file.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

// The pairs of each box, and how many of them are due by a time.
struct BoxCounts
{
    size_t inBox[BOX_COUNT] = {};
    size_t due = 0;

    size_t Marked() const;
};

class Schedule
{
public:
    // Takes the marks of a progress file and finds the lines of `dictionary`
    // that carry them, each line read once (pair_keys.h); the lines of marks the
    // dictionary does not hold, of a pair marked twice and the lines that
    // did not read are kept as they are, for the save.
    void Load(ProgressContent content, const DictionaryFile& dictionary, ProgressTime now);
    // Drops every mark, and every line kept.
    void Forget();

    // The line to show next. Without marks it is PickLine's, drawn the same.
    size_t Pick(const DictionaryFile& dictionary, ProgressTime now, const RandomIndex& random);
    // The user's marks on the pair of `line` (a line without a pair takes
    // none): Known moves it a box up, Again puts it in box 1.
    void MarkKnown(const DictionaryFile& dictionary, size_t line, ProgressTime now);
    void MarkAgain(const DictionaryFile& dictionary, size_t line, ProgressTime now);

    // Whether the pick leaves `line` out now: a pair not due yet, or a line
    // that repeats a marked pair.
    bool IsLeftOut(size_t line, ProgressTime now);
    // The mark of the pair on `line`; false for a pair never marked.
    bool GetMark(size_t line, Mark& mark) const;
    // Of the pairs the dictionary holds: by box, and how many are due by `time`.
    BoxCounts Count(ProgressTime time) const;
    // The progress file's lines after its header.
    void AppendText(const DictionaryFile& dictionary, std::string& text) const;
    // Grows with every mark, every show of a marked pair and a Forget.
    uint64_t GetChanges() const { return m_changes; }

private:
    struct Record
    {
        ProgressTime due;
        ProgressTime lastShown;
        // The slot of the record's line: the first line of the dictionary
        // that carries its pair.
        uint32_t slot;
        // Neighbours in the order of last showing.
        uint32_t older;
        uint32_t newer;
        uint8_t box;
        // Not due yet: its line is left out of the pick.
        bool waiting;
        // Held in m_boxOne.
        bool queued;
    };
    // A dictionary line that carries a marked pair.
    struct Slot
    {
        uint32_t line;
        uint32_t record;
    };

    uint32_t AddRecord(const Mark& mark, uint32_t slot);
    size_t FindSlot(size_t line) const;
    bool IsSlotLeftOut(size_t slot) const;
    bool IsLineLeftOut(size_t line) const;
    // The lines left out, counted over the slots.
    void CountLeftOut();
    void ChangeLeftOut(size_t slot, int change);
    // The `index`-th line that is not left out.
    size_t LineNotLeftOut(size_t index) const;
    // Lines whose time has come join the pick again.
    void Refresh(ProgressTime now);
    void SetDue(uint32_t record, ProgressTime due, ProgressTime now);
    void Unlink(uint32_t record);
    void LinkNewest(uint32_t record);
    size_t NextOfBoxOne();
    void Shown(size_t line, ProgressTime now);
    void OnShow(uint32_t record, ProgressTime now);
    uint32_t MarkedRecord(const DictionaryFile& dictionary, size_t line, ProgressTime now);
    uint32_t RecordFor(size_t line, ProgressTime now);

    std::vector<Record> m_records;
    // Sorted by line.
    std::vector<Slot> m_slots;
    // A slot's count is 1 where its line is left out.
    FenwickTree m_leftOutTree;
    size_t m_leftOut = 0;
    // (due, record) of the records waiting, the earliest first; a record
    // marked again leaves its earlier entry behind, which is skipped.
    std::vector<std::pair<ProgressTime, uint32_t>> m_waiting;
    std::deque<uint32_t> m_boxOne;
    // The ends of the order of last showing; UINT32_MAX for none.
    uint32_t m_oldest = UINT32_MAX;
    uint32_t m_newest = UINT32_MAX;
    int m_picksWithoutBoxOne = 0;
    // What the save writes back as it was read.
    std::vector<std::string> m_kept;
    uint64_t m_changes = 0;
};

#endif
