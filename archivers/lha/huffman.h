// Length-limited Huffman codes as the LHA block format stores them: a length per symbol, and
// canonical codes that give shorter lengths the smaller values and, within one length, count up
// in symbol order.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace tz::arc::lha {

inline constexpr unsigned kMaxCodeLength = 16;

// Code lengths for the given symbol frequencies, none longer than `maxLength`. Symbols of
// frequency 0 get length 0. With fewer than two used symbols every length is 0: the block
// format then names the one symbol instead of sending a table.
std::vector<std::uint8_t> huffmanLengths(std::span<const std::uint32_t> frequencies,
                                         unsigned maxLength = kMaxCodeLength);

// Canonical codes for a set of lengths (a symbol of length 0 gets code 0).
std::vector<std::uint16_t> canonicalCodes(std::span<const std::uint8_t> lengths);

// How many symbols have a non-zero frequency, and the last such symbol.
struct SymbolUse {
    unsigned count = 0;
    unsigned lastUsed = 0;
};
SymbolUse symbolUse(std::span<const std::uint32_t> frequencies);

}  // namespace tz::arc::lha
