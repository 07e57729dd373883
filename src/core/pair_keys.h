#ifndef LEXARO_CORE_PAIR_KEYS_H
#define LEXARO_CORE_PAIR_KEYS_H

// The marked pairs found among a dictionary's lines. A pair's key is its
// term, a tab and its translation, which the progress file keeps in UTF-8
// and the dictionary in its own bytes: the keys are turned into those bytes
// once, so that a million lines are looked up as they are, without a
// conversion.

#include "core/dictionary_file.h"
#include "core/progress_file.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// The term, a tab and the translation of line `line` as the card shows
// them, in UTF-8: the key a progress file keeps a mark under.
std::string PairKey(const DictionaryFile& dictionary, size_t line);

class PairKeys
{
public:
    // The keys of `entries` (which must outlive this) in the bytes of a
    // dictionary in `encoding`. A pair that a Windows-1251 dictionary cannot
    // hold, or that is not UTF-8, finds no line; of a pair given twice, the
    // first entry is found.
    PairKeys(const std::vector<ProgressEntry>& entries, TextEncoding encoding);

    // Calls `found` with every line of `dictionary` that carries a pair and
    // the index of its entry, in the order of the lines. A line without a
    // tab is both term and translation.
    void FindLines(const DictionaryFile& dictionary,
                   const std::function<void(size_t line, uint32_t entry)>& found) const;

private:
    struct Place
    {
        uint64_t hash;
        uint32_t entry;
    };

    const std::string& Key(size_t entry) const;
    // Where `key` stands in the table, or the free place it would take.
    size_t Find(const char* key, size_t length, uint64_t hash) const;
    // The key's two bits in the filter.
    std::pair<uint64_t, uint64_t> FilterBits(uint64_t hash) const;

    const std::vector<ProgressEntry>& m_entries;
    // The keys in Windows-1251, for a dictionary in it; empty otherwise,
    // where the entries' own text is the key.
    std::vector<std::string> m_converted;
    // Open addressing, which compares hashes before texts.
    std::vector<Place> m_table;
    // Most lines carry no mark: a filter of two bits a key, sixteen bits a
    // mark, small enough to stay in the processor's cache, turns nearly all
    // of them away before the table, where each look would miss it.
    uint64_t m_filterMask = 0;
    std::vector<uint64_t> m_filter;
};

#endif
