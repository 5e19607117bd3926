#include "lha/huffman.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace tz::arc::lha {
namespace {

// Sum of 2^(limit - length) over the used symbols; a complete prefix code gives 2^limit.
std::uint64_t kraftSum(const std::vector<std::uint8_t>& lengths, unsigned limit) {
    std::uint64_t sum = 0;
    for (auto len : lengths)
        if (len)
            sum += std::uint64_t{1} << (limit - len);
    return sum;
}

TEST(HuffmanLengths, SmallDistributionsGetTheOptimalLengths) {
    struct Case {
        std::vector<std::uint32_t> freq;
        std::vector<std::uint8_t> lengths;
    };
    const std::vector<Case> cases = {
        {{1, 1}, {1, 1}},
        {{4, 2, 1, 1}, {1, 2, 3, 3}},
        {{0, 5, 0, 5, 0}, {0, 1, 0, 1, 0}},
        {{1, 1, 1, 1}, {2, 2, 2, 2}},
        {{10, 0, 1, 1, 1, 1}, {1, 0, 3, 3, 3, 3}},
    };
    for (const auto& c : cases) EXPECT_EQ(huffmanLengths(c.freq), c.lengths);
}

TEST(HuffmanLengths, NoneOrOneUsedSymbolGivesNoLengths) {
    EXPECT_EQ(huffmanLengths(std::vector<std::uint32_t>{0, 0, 0}), (std::vector<std::uint8_t>{0, 0, 0}));
    EXPECT_EQ(huffmanLengths(std::vector<std::uint32_t>{0, 9, 0}), (std::vector<std::uint8_t>{0, 0, 0}));
    const std::vector<std::uint32_t> one{0, 0, 7};
    EXPECT_EQ(symbolUse(one).count, 1u);
    EXPECT_EQ(symbolUse(one).lastUsed, 2u);
}

// Fibonacci frequencies make the deepest tree there is; the limit must fold it and keep the
// code complete.
TEST(HuffmanLengths, LimitHoldsForTheDeepestTrees) {
    for (unsigned limit : {16u, 8u, 5u}) {
        std::vector<std::uint32_t> freq;
        std::uint32_t a = 1, b = 1;
        for (int i = 0; i < 30; ++i) {
            freq.push_back(a);
            const std::uint32_t c = a + b;
            a = b;
            b = c;
        }
        const auto lengths = huffmanLengths(freq, limit);
        unsigned longest = 0;
        for (auto len : lengths) {
            EXPECT_GE(len, 1u);
            longest = std::max<unsigned>(longest, len);
        }
        EXPECT_EQ(longest, limit);
        EXPECT_EQ(kraftSum(lengths, limit), std::uint64_t{1} << limit) << "limit " << limit;
        // More frequent symbols never get longer codes.
        for (std::size_t i = 1; i < lengths.size(); ++i) EXPECT_LE(lengths[i], lengths[i - 1]);
    }
}

TEST(HuffmanLengths, FullAlphabetCodeIsComplete) {
    std::vector<std::uint32_t> freq(510);
    for (std::size_t i = 0; i < freq.size(); ++i) freq[i] = static_cast<std::uint32_t>((i * 7919) % 1000 + 1);
    const auto lengths = huffmanLengths(freq);
    EXPECT_EQ(kraftSum(lengths, 16), std::uint64_t{1} << 16);
}

TEST(CanonicalCodes, ShortCodesFirstThenSymbolOrder) {
    const std::vector<std::uint8_t> lengths{2, 1, 3, 0, 3};
    const auto codes = canonicalCodes(lengths);
    EXPECT_EQ(codes, (std::vector<std::uint16_t>{0b10, 0b0, 0b110, 0, 0b111}));
}

TEST(CanonicalCodes, CodesArePrefixFree) {
    std::vector<std::uint32_t> freq(40);
    for (std::size_t i = 0; i < freq.size(); ++i) freq[i] = static_cast<std::uint32_t>(1 + (i * i) % 23);
    const auto lengths = huffmanLengths(freq);
    const auto codes = canonicalCodes(lengths);
    for (std::size_t i = 0; i < codes.size(); ++i)
        for (std::size_t j = 0; j < codes.size(); ++j) {
            if (i == j || lengths[i] > lengths[j])
                continue;
            // code i must not be a prefix of code j
            const unsigned shift = lengths[j] - lengths[i];
            EXPECT_NE(codes[j] >> shift, codes[i]) << i << " is a prefix of " << j;
        }
}

}  // namespace
}  // namespace tz::arc::lha
