// The Leitner boxes and the pick that follows them.

#include "core/schedule.h"

#include "core/pair_keys.h"

#include <algorithm>
#include <functional>

namespace {

const uint32_t NONE = UINT32_MAX;
const ProgressTime DAY = 86400;
// Days until a pair that "I know it" moved into box 2, 3, 4 or 5 is due.
const int DAYS_IN_BOX[BOX_COUNT + 1] = {0, 0, 1, 3, 7, 21};
// Days until a pair known once more in box 5 is due again.
const int DAYS_ON_TOP = 60;
// A pair of box 1 comes up at least once in this many picks.
const int BOX_ONE_EVERY = 5;
// Draws for a line that carries a pair, before the pick takes the pair shown
// least recently: only a dictionary of nearly all comments needs a second.
const int DRAWS = 8;

ProgressTime After(ProgressTime now, int days)
{
    return std::min(now, LAST_PROGRESS_TIME - days * DAY) + days * DAY;
}

} // namespace

size_t BoxCounts::Marked() const
{
    size_t marked = 0;
    for (size_t count : inBox)
        marked += count;
    return marked;
}

void Schedule::Load(ProgressContent content, const DictionaryFile& dictionary, ProgressTime now)
{
    Forget();
    std::vector<ProgressEntry>& entries = content.entries;

    // The marks of pairs the dictionary does not hold, and the second marks
    // of a pair, find no record and are kept.
    const PairKeys keys(entries, dictionary.GetEncoding());
    std::vector<uint32_t> recordOf(entries.size(), NONE);
    if (!entries.empty() && dictionary.GetLineCount() < NONE) {
        keys.FindLines(dictionary, [&](size_t line, uint32_t entry) {
            const uint32_t slot = static_cast<uint32_t>(m_slots.size());
            if (recordOf[entry] == NONE)
                recordOf[entry] = AddRecord(entries[entry].mark, slot);
            m_slots.push_back({static_cast<uint32_t>(line), recordOf[entry]});
        });
    }
    m_slots.shrink_to_fit();
    m_records.shrink_to_fit();

    for (size_t i = 0; i < entries.size(); ++i) {
        if (recordOf[i] != NONE)
            continue;
        std::string line;
        AppendProgressLine(line, entries[i].mark, entries[i].pair.data(), entries[i].pair.size());
        line.pop_back();
        m_kept.push_back(std::move(line));
    }
    for (std::string& line : content.unread)
        m_kept.push_back(std::move(line));

    // The order of last showing, and box 1 in it.
    std::vector<uint32_t> order(m_records.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<uint32_t>(i);
    std::stable_sort(order.begin(), order.end(), [this](uint32_t a, uint32_t b) {
        return m_records[a].lastShown < m_records[b].lastShown;
    });
    for (uint32_t record : order) {
        LinkNewest(record);
        if (m_records[record].box == 1) {
            m_boxOne.push_back(record);
            m_records[record].queued = true;
        }
    }

    for (uint32_t record = 0; record < m_records.size(); ++record) {
        Record& r = m_records[record];
        // A pair of box 1 is due at once, whatever date a hand gave it.
        r.waiting = r.box != 1 && r.due > now;
        if (r.waiting)
            m_waiting.emplace_back(r.due, record);
    }
    m_waiting.shrink_to_fit();
    std::make_heap(m_waiting.begin(), m_waiting.end(), std::greater<>());
    CountLeftOut();
}

void Schedule::Forget()
{
    m_records.clear();
    m_slots.clear();
    m_leftOutTree.Clear();
    m_leftOut = 0;
    m_waiting.clear();
    m_boxOne.clear();
    m_oldest = m_newest = NONE;
    m_picksWithoutBoxOne = 0;
    m_kept.clear();
    ++m_changes;
}

uint32_t Schedule::AddRecord(const Mark& mark, uint32_t slot)
{
    Record record{};
    record.due = mark.due;
    record.lastShown = mark.lastShown;
    record.slot = slot;
    record.older = record.newer = NONE;
    record.box = static_cast<uint8_t>(mark.box);
    m_records.push_back(record);
    return static_cast<uint32_t>(m_records.size() - 1);
}

size_t Schedule::FindSlot(size_t line) const
{
    const auto found = std::lower_bound(m_slots.begin(), m_slots.end(), line,
                                        [](const Slot& slot, size_t at) { return slot.line < at; });
    return found != m_slots.end() && found->line == line
               ? static_cast<size_t>(found - m_slots.begin())
               : m_slots.size();
}

// A line that repeats a marked pair is left out for good: the pair's first
// line stands for it.
bool Schedule::IsSlotLeftOut(size_t slot) const
{
    const Record& record = m_records[m_slots[slot].record];
    return record.slot != slot || record.waiting;
}

bool Schedule::IsLineLeftOut(size_t line) const
{
    const size_t slot = FindSlot(line);
    return slot < m_slots.size() && IsSlotLeftOut(slot);
}

void Schedule::CountLeftOut()
{
    std::vector<uint32_t> leftOut(m_slots.size(), 0);
    m_leftOut = 0;
    for (size_t slot = 0; slot < leftOut.size(); ++slot) {
        if (IsSlotLeftOut(slot)) {
            leftOut[slot] = 1;
            ++m_leftOut;
        }
    }
    m_leftOutTree.Assign(std::move(leftOut));
}

void Schedule::ChangeLeftOut(size_t slot, int change)
{
    m_leftOutTree.Add(slot, change);
    m_leftOut += static_cast<size_t>(change);
}

// The lines left out before the line wanted are those of the slots whose
// lines have at most `index` lines not left out before them; that count
// only grows from slot to slot, so a binary search finds the last of them.
size_t Schedule::LineNotLeftOut(size_t index) const
{
    size_t low = 0, high = m_slots.size();
    while (low < high) {
        const size_t middle = low + (high - low) / 2;
        if (m_slots[middle].line - m_leftOutTree.SumBefore(middle) <= index)
            low = middle + 1;
        else
            high = middle;
    }
    return index + m_leftOutTree.SumBefore(low);
}

void Schedule::Refresh(ProgressTime now)
{
    while (!m_waiting.empty() && m_waiting.front().first <= now) {
        const auto [due, record] = m_waiting.front();
        std::pop_heap(m_waiting.begin(), m_waiting.end(), std::greater<>());
        m_waiting.pop_back();
        Record& r = m_records[record];
        if (r.waiting && r.due == due) {
            r.waiting = false;
            ChangeLeftOut(r.slot, -1);
        }
    }
}

void Schedule::SetDue(uint32_t record, ProgressTime due, ProgressTime now)
{
    Record& r = m_records[record];
    r.due = due;
    const bool waiting = due > now;
    if (waiting != r.waiting) {
        r.waiting = waiting;
        ChangeLeftOut(r.slot, waiting ? 1 : -1);
    }
    if (!waiting)
        return;
    // Entries left behind by marks are dropped once they outnumber the rest.
    if (m_waiting.size() > 2 * m_records.size() + 64) {
        m_waiting.clear();
        for (uint32_t i = 0; i < m_records.size(); ++i) {
            if (m_records[i].waiting && i != record)
                m_waiting.emplace_back(m_records[i].due, i);
        }
        std::make_heap(m_waiting.begin(), m_waiting.end(), std::greater<>());
    }
    m_waiting.emplace_back(due, record);
    std::push_heap(m_waiting.begin(), m_waiting.end(), std::greater<>());
}

void Schedule::Unlink(uint32_t record)
{
    Record& r = m_records[record];
    (r.older == NONE ? m_oldest : m_records[r.older].newer) = r.newer;
    (r.newer == NONE ? m_newest : m_records[r.newer].older) = r.older;
    r.older = r.newer = NONE;
}

void Schedule::LinkNewest(uint32_t record)
{
    Record& r = m_records[record];
    r.older = m_newest;
    r.newer = NONE;
    (m_newest == NONE ? m_oldest : m_records[m_newest].newer) = record;
    m_newest = record;
}

// The pair of box 1 whose turn it is; the size of the slots where box 1 is empty.
size_t Schedule::NextOfBoxOne()
{
    while (!m_boxOne.empty()) {
        const uint32_t record = m_boxOne.front();
        m_boxOne.pop_front();
        m_records[record].queued = false;
        if (m_records[record].box != 1)
            continue;
        m_boxOne.push_back(record);
        m_records[record].queued = true;
        return m_slots[m_records[record].slot].line;
    }
    return m_slots.size();
}

void Schedule::Shown(size_t line, ProgressTime now)
{
    const size_t slot = FindSlot(line);
    if (slot == m_slots.size()) {
        ++m_picksWithoutBoxOne;
        return;
    }
    const uint32_t record = m_slots[slot].record;
    OnShow(record, now);
    m_picksWithoutBoxOne = m_records[record].box == 1 ? 0 : m_picksWithoutBoxOne + 1;
}

// A marked pair is on show: it is the newest in the order of showing.
void Schedule::OnShow(uint32_t record, ProgressTime now)
{
    m_records[record].lastShown = now;
    Unlink(record);
    LinkNewest(record);
    ++m_changes;
}

size_t Schedule::Pick(const DictionaryFile& dictionary, ProgressTime now, const RandomIndex& random)
{
    if (m_slots.empty())
        return PickLine(dictionary, random);

    Refresh(now);
    const size_t count = dictionary.GetLineCount();
    const size_t none = count;
    size_t line = none;
    if (m_picksWithoutBoxOne >= BOX_ONE_EVERY - 1) {
        const size_t next = NextOfBoxOne();
        if (next != m_slots.size())
            line = next;
    }
    // As PickLine does, over the lines not left out: a line without a pair
    // gives way to the last line, unless that one is left out too.
    for (int draw = 0; line == none && draw < DRAWS && m_leftOut < count; ++draw) {
        const size_t drawn = LineNotLeftOut(random(count - m_leftOut));
        if (dictionary.IsEntryLine(drawn))
            line = drawn;
        else if (!IsLineLeftOut(count - 1))
            line = count - 1;
    }
    if (line == none)
        line = m_slots[m_records[m_oldest].slot].line;
    Shown(line, now);
    return line;
}

// The record of the pair on show that the user marks, made where it has
// none; NONE for a line that carries no pair. Slots keep their lines in 32
// bits.
uint32_t Schedule::MarkedRecord(const DictionaryFile& dictionary, size_t line, ProgressTime now)
{
    if (line >= dictionary.GetLineCount() || line >= NONE || !dictionary.IsEntryLine(line))
        return NONE;
    const uint32_t record = RecordFor(line, now);
    OnShow(record, now);
    return record;
}

uint32_t Schedule::RecordFor(size_t line, ProgressTime now)
{
    size_t slot = FindSlot(line);
    if (slot < m_slots.size())
        return m_slots[slot].record;

    // A new mark's slot goes in its place among the others.
    slot =
        static_cast<size_t>(std::lower_bound(m_slots.begin(), m_slots.end(), line,
                                             [](const Slot& s, size_t at) { return s.line < at; })
                            - m_slots.begin());
    for (Record& r : m_records) {
        if (r.slot >= slot)
            ++r.slot;
    }
    Mark mark;
    mark.due = now;
    mark.lastShown = now;
    const uint32_t record = AddRecord(mark, static_cast<uint32_t>(slot));
    m_slots.insert(m_slots.begin() + static_cast<std::ptrdiff_t>(slot),
                   {static_cast<uint32_t>(line), record});
    LinkNewest(record);
    CountLeftOut();
    return record;
}

void Schedule::MarkKnown(const DictionaryFile& dictionary, size_t line, ProgressTime now)
{
    const uint32_t record = MarkedRecord(dictionary, line, now);
    if (record == NONE)
        return;
    Record& r = m_records[record];
    const bool onTop = r.box == BOX_COUNT;
    if (!onTop)
        ++r.box;
    SetDue(record, After(now, onTop ? DAYS_ON_TOP : DAYS_IN_BOX[r.box]), now);
    ++m_changes;
}

void Schedule::MarkAgain(const DictionaryFile& dictionary, size_t line, ProgressTime now)
{
    const uint32_t record = MarkedRecord(dictionary, line, now);
    if (record == NONE)
        return;
    Record& r = m_records[record];
    r.box = 1;
    SetDue(record, now, now);
    if (!r.queued) {
        m_boxOne.push_back(record);
        r.queued = true;
    }
    // The pair is on show now: that is its turn.
    m_picksWithoutBoxOne = 0;
    ++m_changes;
}

bool Schedule::IsLeftOut(size_t line, ProgressTime now)
{
    Refresh(now);
    return IsLineLeftOut(line);
}

bool Schedule::GetMark(size_t line, Mark& mark) const
{
    const size_t slot = FindSlot(line);
    if (slot == m_slots.size())
        return false;
    const Record& r = m_records[m_slots[slot].record];
    mark.box = r.box;
    mark.due = r.due;
    mark.lastShown = r.lastShown;
    return true;
}

BoxCounts Schedule::Count(ProgressTime time) const
{
    BoxCounts counts;
    for (const Record& r : m_records) {
        ++counts.inBox[r.box - 1];
        if (r.box == 1 || r.due <= time)
            ++counts.due;
    }
    return counts;
}

void Schedule::AppendText(const DictionaryFile& dictionary, std::string& text) const
{
    for (size_t slot = 0; slot < m_slots.size(); ++slot) {
        const Record& r = m_records[m_slots[slot].record];
        if (r.slot != slot)
            continue;
        const std::string key = PairKey(dictionary, m_slots[slot].line);
        Mark mark;
        mark.box = r.box;
        mark.due = r.due;
        mark.lastShown = r.lastShown;
        AppendProgressLine(text, mark, key.data(), key.size());
    }
    for (const std::string& line : m_kept) {
        text += line;
        text += '\n';
    }
}
