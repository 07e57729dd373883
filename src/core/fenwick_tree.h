#ifndef LEXARO_CORE_FENWICK_TREE_H
#define LEXARO_CORE_FENWICK_TREE_H

// Counts over a row of places, where a change to one place and the sum
// before a place each take O(log n) steps: a Fenwick tree. The schedule
// counts with it the lines left out of the pick among the marked lines.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

class FenwickTree
{
public:
    // The tree of `counts`, one a place, made in O(n).
    void Assign(std::vector<uint32_t> counts)
    {
        m_tree = std::move(counts);
        const size_t size = m_tree.size();
        for (size_t i = 1; i <= size; ++i) {
            const size_t parent = i + (i & (0 - i));
            if (parent <= size)
                m_tree[parent - 1] += m_tree[i - 1];
        }
    }

    void Clear() { m_tree.clear(); }

    // Adds `change` to the count of place `place`.
    void Add(size_t place, int change)
    {
        for (size_t i = place + 1; i <= m_tree.size(); i += i & (0 - i))
            m_tree[i - 1] += static_cast<uint32_t>(change);
    }

    // The sum of the counts of the places before `place`.
    size_t SumBefore(size_t place) const
    {
        size_t sum = 0;
        for (size_t i = place; i > 0; i -= i & (0 - i))
            sum += m_tree[i - 1];
        return sum;
    }

private:
    std::vector<uint32_t> m_tree;
};

#endif
