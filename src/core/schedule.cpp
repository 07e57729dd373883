#include "core/schedule.h"

#include <algorithm>
#include <cstring>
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

// A hash of eight bytes a step, for the million lines a load looks at.
uint64_t Hash(const char* data, size_t size)
{
    uint64_t hash = 0x9E3779B97F4A7C15 ^ size;
    for (; size >= 8; data += 8, size -= 8) {
        uint64_t word;
        std::memcpy(&word, data, 8);
        hash = (hash ^ word) * 0xFF51AFD7ED558CCD;
        hash ^= hash >> 32;
    }
    uint64_t last = 0;
    std::memcpy(&last, data, size);
    hash = (hash ^ last) * 0xC4CEB9FE1A85EC53;
    return hash ^ (hash >> 29);
}

// A pair's key in the bytes a Windows-1251 dictionary would hold it in;
// false for a character that encoding has not, or for text that is not
// UTF-8.
bool KeyInCp1251(const std::string& utf8, std::string& key)
{
    // The byte of each character of the Basic Multilingual Plane past
    // ASCII; 0 for none.
    static const std::vector<unsigned char> bytes = [] {
        std::vector<unsigned char> table(0x10000);
        for (int byte = 0x80; byte < 0x100; ++byte) {
            if (IsCp1251Byte(static_cast<unsigned char>(byte)))
                table[static_cast<size_t>(Cp1251Char(static_cast<unsigned char>(byte)))] =
                    static_cast<unsigned char>(byte);
        }
        return table;
    }();
    key.clear();
    const auto* text = reinterpret_cast<const unsigned char*>(utf8.data());
    const auto* const end = text + utf8.size();
    while (text < end) {
        const unsigned lead = *text++;
        if (lead < 0x80) {
            key += static_cast<char>(lead);
            continue;
        }
        // Windows-1251 has characters of two and three bytes in UTF-8 only.
        const int more = (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2 : -1;
        if (more < 0 || end - text < more)
            return false;
        unsigned code = lead & (more == 1 ? 0x1F : 0x0F);
        for (int i = 0; i < more; ++i) {
            if ((text[i] & 0xC0) != 0x80)
                return false;
            code = code << 6 | (text[i] & 0x3F);
        }
        text += more;
        if (code < 0x80 || !bytes[code])
            return false;
        key += static_cast<char>(bytes[code]);
    }
    return true;
}

// The part of a dictionary line its key is made of, as the line's own
// bytes: the term, a tab and the translation where the line has a tab
// (false where it has none: the line is then both).
bool KeySpan(const char* line, size_t length, size_t& keyLength)
{
    const char* const end = line + length;
    const char* const tab = static_cast<const char*>(std::memchr(line, '\t', length));
    if (!tab)
        return false;
    const char* const second =
        static_cast<const char*>(std::memchr(tab + 1, '\t', static_cast<size_t>(end - tab - 1)));
    keyLength = static_cast<size_t>((second ? second : end) - line);
    return true;
}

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

std::string PairKey(const DictionaryFile& dictionary, size_t line)
{
    wxString term, translation;
    SplitEntry(dictionary.GetLine(line), term, translation);
    const wxString key = term + "\t" + translation;
    const wxScopedCharBuffer utf8 = key.utf8_str();
    return std::string(utf8.data(), utf8.length());
}

void Schedule::Load(ProgressContent content, const DictionaryFile& dictionary, ProgressTime now)
{
    Forget();
    std::vector<ProgressEntry>& entries = content.entries;

    // The marks by their keys in the dictionary's own bytes, so that its
    // lines are looked up as they are, without a conversion; in a table of
    // open addressing, which compares hashes before texts. A pair marked
    // twice keeps its first mark.
    const bool cp1251 = dictionary.GetEncoding() == DictionaryEncoding::Windows1251;
    std::vector<std::string> converted(cp1251 ? entries.size() : 0);
    const auto keyOf = [&](size_t entry) -> const std::string& {
        return cp1251 ? converted[entry] : entries[entry].pair;
    };
    struct Place
    {
        uint64_t hash;
        uint32_t entry;
    };
    size_t tableSize = 16;
    while (tableSize < 2 * entries.size())
        tableSize *= 2;
    std::vector<Place> table(tableSize, Place{0, NONE});
    const auto find = [&](const char* key, size_t length, uint64_t hash) {
        size_t at = hash & (tableSize - 1);
        while (table[at].entry != NONE
               && (table[at].hash != hash || keyOf(table[at].entry).size() != length
                   || std::memcmp(keyOf(table[at].entry).data(), key, length) != 0))
            at = (at + 1) & (tableSize - 1);
        return at;
    };
    // Most lines carry no mark: a filter of two bits a key, sixteen bits a
    // mark, small enough to stay in the processor's cache, turns nearly all
    // of them away before the table, where each look would miss it.
    const uint64_t filterMask = 16 * tableSize / 2 - 1;
    std::vector<uint64_t> filter((filterMask + 1) / 64);
    const auto filterBits = [filterMask](uint64_t hash) {
        return std::make_pair(hash & filterMask, (hash >> 32) & filterMask);
    };
    for (size_t i = 0; i < entries.size(); ++i) {
        if (cp1251 && !KeyInCp1251(entries[i].pair, converted[i]))
            continue;
        const std::string& key = keyOf(i);
        const uint64_t hash = Hash(key.data(), key.size());
        const size_t at = find(key.data(), key.size(), hash);
        if (table[at].entry == NONE)
            table[at] = Place{hash, static_cast<uint32_t>(i)};
        const auto [a, b] = filterBits(hash);
        filter[a / 64] |= uint64_t(1) << (a % 64);
        filter[b / 64] |= uint64_t(1) << (b % 64);
    }

    // The marks of pairs the dictionary does not hold, and the second marks
    // of a pair, find no record and are kept.
    std::vector<uint32_t> recordOf(entries.size(), NONE);
    std::string both;
    if (!entries.empty() && dictionary.GetLineCount() < NONE) {
        dictionary.ForEachLine([&](size_t line, const char* bytes, size_t length) {
            if (length == 0 || bytes[0] == '#')
                return;
            size_t keyLength;
            const char* key = bytes;
            if (!KeySpan(bytes, length, keyLength)) {
                both.assign(bytes, length).append(1, '\t').append(bytes, length);
                key = both.data();
                keyLength = both.size();
            }
            const uint64_t hash = Hash(key, keyLength);
            const auto [a, b] = filterBits(hash);
            if (!(filter[a / 64] >> (a % 64) & 1) || !(filter[b / 64] >> (b % 64) & 1))
                return;
            const uint32_t entry = table[find(key, keyLength, hash)].entry;
            if (entry == NONE)
                return;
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
    m_tree.clear();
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
    const size_t count = m_slots.size();
    m_tree.assign(count, 0);
    m_leftOut = 0;
    for (size_t slot = 0; slot < count; ++slot) {
        if (IsSlotLeftOut(slot)) {
            ++m_tree[slot];
            ++m_leftOut;
        }
    }
    for (size_t i = 1; i <= count; ++i) {
        const size_t parent = i + (i & (0 - i));
        if (parent <= count)
            m_tree[parent - 1] += m_tree[i - 1];
    }
}

void Schedule::ChangeLeftOut(size_t slot, int change)
{
    for (size_t i = slot + 1; i <= m_tree.size(); i += i & (0 - i))
        m_tree[i - 1] += static_cast<uint32_t>(change);
    m_leftOut += static_cast<size_t>(change);
}

size_t Schedule::LeftOutBefore(size_t slot) const
{
    size_t sum = 0;
    for (size_t i = slot; i > 0; i -= i & (0 - i))
        sum += m_tree[i - 1];
    return sum;
}

// The lines left out before the line wanted are those of the slots whose
// lines have at most `index` lines not left out before them; that count
// only grows from slot to slot, so a binary search finds the last of them.
size_t Schedule::LineNotLeftOut(size_t index) const
{
    size_t low = 0, high = m_slots.size();
    while (low < high) {
        const size_t middle = low + (high - low) / 2;
        if (m_slots[middle].line - LeftOutBefore(middle) <= index)
            low = middle + 1;
        else
            high = middle;
    }
    return index + LeftOutBefore(low);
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

size_t Schedule::Pick(const DictionaryFile& dictionary, ProgressTime now,
                      const RandomIndex& random)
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
    slot = static_cast<size_t>(
        std::lower_bound(m_slots.begin(), m_slots.end(), line,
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
