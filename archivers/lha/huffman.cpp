#include "lha/huffman.h"

#include <algorithm>
#include <cassert>
#include <functional>
#include <queue>
#include <utility>

namespace tz::arc::lha {

SymbolUse symbolUse(std::span<const std::uint32_t> frequencies) {
    SymbolUse use;
    for (unsigned i = 0; i < frequencies.size(); ++i) {
        if (frequencies[i] != 0) {
            ++use.count;
            use.lastUsed = i;
        }
    }
    return use;
}

std::vector<std::uint8_t> huffmanLengths(std::span<const std::uint32_t> frequencies, unsigned maxLength) {
    assert(maxLength >= 1 && maxLength <= 31);
    const std::size_t n = frequencies.size();
    std::vector<std::uint8_t> lengths(n, 0);

    std::vector<unsigned> used;
    for (unsigned i = 0; i < n; ++i)
        if (frequencies[i] != 0)
            used.push_back(i);
    if (used.size() < 2)
        return lengths;

    // Build the tree over node indices: leaves 0..m-1, inner nodes after them.
    const std::size_t m = used.size();
    std::vector<std::uint64_t> weight(2 * m - 1);
    std::vector<std::size_t> parent(2 * m - 1, 0);
    using Entry = std::pair<std::uint64_t, std::size_t>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> queue;
    for (std::size_t i = 0; i < m; ++i) {
        weight[i] = frequencies[used[i]];
        queue.emplace(weight[i], i);
    }
    std::size_t next = m;
    while (queue.size() > 1) {
        auto [wa, a] = queue.top();
        queue.pop();
        auto [wb, b] = queue.top();
        queue.pop();
        weight[next] = wa + wb;
        parent[a] = parent[b] = next;
        queue.emplace(weight[next], next);
        ++next;
    }
    const std::size_t root = next - 1;

    // Depth of each leaf; inner nodes were made after their children, so walk downwards.
    std::vector<unsigned> depth(2 * m - 1, 0);
    for (std::size_t node = root; node-- > 0;) depth[node] = depth[parent[node]] + 1;

    // Count leaves per length, folding everything deeper than the limit into the limit, then
    // restore the Kraft sum by moving leaves down from shorter lengths.
    std::vector<std::uint64_t> count(maxLength + 1, 0);
    for (std::size_t i = 0; i < m; ++i) ++count[std::min<unsigned>(depth[i], maxLength)];
    std::uint64_t kraft = 0;
    for (unsigned len = 1; len <= maxLength; ++len) kraft += count[len] << (maxLength - len);
    const std::uint64_t full = std::uint64_t{1} << maxLength;
    while (kraft > full) {
        --count[maxLength];
        for (unsigned len = maxLength - 1; len > 0; --len) {
            if (count[len] != 0) {
                --count[len];
                count[len + 1] += 2;
                break;
            }
        }
        --kraft;
    }

    // The most frequent symbols take the shortest lengths.
    std::vector<unsigned> order = used;
    std::stable_sort(order.begin(), order.end(),
                     [&](unsigned a, unsigned b) { return frequencies[a] > frequencies[b]; });
    std::size_t k = 0;
    for (unsigned len = 1; len <= maxLength; ++len)
        for (std::uint64_t c = 0; c < count[len]; ++c) lengths[order[k++]] = static_cast<std::uint8_t>(len);
    assert(k == m);
    return lengths;
}

std::vector<std::uint16_t> canonicalCodes(std::span<const std::uint8_t> lengths) {
    std::vector<std::uint32_t> count(kMaxCodeLength + 2, 0);
    for (auto len : lengths) {
        assert(len <= kMaxCodeLength);
        ++count[len];
    }
    count[0] = 0;
    std::vector<std::uint32_t> start(kMaxCodeLength + 2, 0);
    for (unsigned len = 1; len <= kMaxCodeLength; ++len) start[len + 1] = (start[len] + count[len]) << 1;
    std::vector<std::uint16_t> codes(lengths.size(), 0);
    for (std::size_t i = 0; i < lengths.size(); ++i)
        if (lengths[i] != 0)
            codes[i] = static_cast<std::uint16_t>(start[lengths[i]]++);
    return codes;
}

}  // namespace tz::arc::lha
