// The keys of marked pairs in a dictionary's own bytes, and their lookup.
#include "core/pair_keys.h"

#include "core/entry.h"
#include "core/text.h"

#include <cstring>

namespace {

const uint32_t NONE = UINT32_MAX;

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
// UTF-8. The decoding is this function's own, not DecodeUtf8's: it takes
// a three-byte overlong form (E0 followed by 80 to 9F) for the character
// it spells, where DecodeUtf8 refuses it, and a progress file edited by
// hand may hold such a key for a line it matches now.
bool KeyInCp1251(const std::string& utf8, std::string& key)
{
    const Cp1251Encoder& cp1251 = Cp1251Bytes();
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
            if (!IsUtf8Continuation(text[i]))
                return false;
            code = code << 6 | (text[i] & 0x3F);
        }
        text += more;
        unsigned char byte;
        if (code < 0x80 || !cp1251.ByteOf(code, byte))
            return false;
        key += static_cast<char>(byte);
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

} // namespace

std::string PairKey(const DictionaryFile& dictionary, size_t line)
{
    wxString term, translation;
    SplitEntry(dictionary.GetLine(line), term, translation);
    const wxString key = term + "\t" + translation;
    const wxScopedCharBuffer utf8 = key.utf8_str();
    return std::string(utf8.data(), utf8.length());
}

PairKeys::PairKeys(const std::vector<ProgressEntry>& entries, TextEncoding encoding)
    : m_entries(entries)
{
    const bool cp1251 = encoding == TextEncoding::Windows1251;
    if (cp1251)
        m_converted.resize(entries.size());
    size_t tableSize = 16;
    while (tableSize < 2 * entries.size())
        tableSize *= 2;
    m_table.assign(tableSize, Place{0, NONE});
    m_filterMask = 16 * tableSize / 2 - 1;
    m_filter.assign((m_filterMask + 1) / 64, 0);
    for (size_t i = 0; i < entries.size(); ++i) {
        if (cp1251 && !KeyInCp1251(entries[i].pair, m_converted[i]))
            continue;
        const std::string& key = Key(i);
        const uint64_t hash = Hash(key.data(), key.size());
        const size_t at = Find(key.data(), key.size(), hash);
        if (m_table[at].entry == NONE)
            m_table[at] = Place{hash, static_cast<uint32_t>(i)};
        const auto [a, b] = FilterBits(hash);
        m_filter[a / 64] |= uint64_t(1) << (a % 64);
        m_filter[b / 64] |= uint64_t(1) << (b % 64);
    }
}

const std::string& PairKeys::Key(size_t entry) const
{
    return m_converted.empty() ? m_entries[entry].pair : m_converted[entry];
}

size_t PairKeys::Find(const char* key, size_t length, uint64_t hash) const
{
    const size_t mask = m_table.size() - 1;
    size_t at = hash & mask;
    while (m_table[at].entry != NONE
           && (m_table[at].hash != hash || Key(m_table[at].entry).size() != length
               || std::memcmp(Key(m_table[at].entry).data(), key, length) != 0))
        at = (at + 1) & mask;
    return at;
}

std::pair<uint64_t, uint64_t> PairKeys::FilterBits(uint64_t hash) const
{
    return std::make_pair(hash & m_filterMask, (hash >> 32) & m_filterMask);
}

void PairKeys::FindLines(const DictionaryFile& dictionary,
                         const std::function<void(size_t line, uint32_t entry)>& found) const
{
    std::string both;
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
        const auto [a, b] = FilterBits(hash);
        if (!(m_filter[a / 64] >> (a % 64) & 1) || !(m_filter[b / 64] >> (b % 64) & 1))
            return;
        const uint32_t entry = m_table[Find(key, keyLength, hash)].entry;
        if (entry != NONE)
            found(line, entry);
    });
}
