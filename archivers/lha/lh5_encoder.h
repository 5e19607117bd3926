// The -lh5- method: LZSS over an 8 KiB dictionary, its output coded in blocks of static
// Huffman tables (one for literals and match lengths, one for match positions, and a small
// one that codes the lengths of the first).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "lha/bit_writer.h"
#include "lha/byte_sink.h"

namespace tz::arc::lha {

inline constexpr unsigned kDictionaryBits = 13;
inline constexpr std::size_t kDictionarySize = std::size_t{1} << kDictionaryBits;
inline constexpr unsigned kMinMatch = 3;
inline constexpr unsigned kMaxMatch = 256;
inline constexpr unsigned kNumCodes = 256 + kMaxMatch - kMinMatch + 1;  // literals, then lengths
inline constexpr unsigned kNumPositionCodes = kDictionaryBits + 1;
inline constexpr unsigned kNumTempCodes = 19;  // three run codes and the lengths 1..16
inline constexpr unsigned kPositionCountBits = 4;
inline constexpr unsigned kTempCountBits = 5;
inline constexpr unsigned kCodeCountBits = 9;

// The match finder's effort, after the levels of gzip: a bounded chain, a length that is good
// enough to stop at, and lazy matching only below a length.
struct Lh5Settings {
    unsigned maxChain = 128;       // hash chain entries examined per position
    unsigned niceLength = 128;     // a match this long ends the search at once
    unsigned lazyLength = 16;      // a match this long is taken without looking one byte further
    unsigned goodLength = 8;       // after a match this long, the next search looks a quarter as far
    unsigned blockTokens = 16384;  // literals and matches per Huffman block (at most 65535)
};

class Lh5Encoder {
public:
    explicit Lh5Encoder(ByteSink& sink, Lh5Settings settings = {});
    Lh5Encoder(const Lh5Encoder&) = delete;
    Lh5Encoder& operator=(const Lh5Encoder&) = delete;

    void write(std::span<const std::uint8_t> data);
    // Codes what is left and pads the last byte; the encoder takes no more data afterwards.
    void finish();

private:
    struct Match {
        unsigned length = 0;
        unsigned distance = 0;
    };

    void parse(bool final);
    void slide();
    void insert(std::size_t pos);
    // The longest match at pos that is longer than `shorterThan`; none when there is no such.
    Match longestMatch(std::size_t pos, unsigned shorterThan) const;
    void emitLiteral(std::uint8_t byte);
    void emitMatch(unsigned length, unsigned distance);
    void flushBlock();
    void writeTempLengths(const std::vector<std::uint8_t>& lengths, unsigned countBits, int special);
    void writeCodeLengths(const std::vector<std::uint8_t>& codeLengths, const std::vector<std::uint8_t>& tempLengths,
                          const std::vector<std::uint16_t>& tempCodes);

    Lh5Settings settings_;
    BitWriter bits_;

    // Input window: history of at least one dictionary before `pos_`, then look-ahead, then a few
    // bytes of slack that let matches be compared a word at a time.
    std::vector<std::uint8_t> window_;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;

    // Hash chains over window offsets, kept when the window slides; -1 is "none". prev_ is indexed
    // by offset modulo the dictionary, and the window slides by whole dictionaries to keep that.
    std::vector<std::int32_t> head_;
    std::vector<std::int32_t> prev_;

    // Lazy matching: a match found at pos_ - 1 that waits for the one at pos_.
    bool pending_ = false;
    Match pendingMatch_;

    // The block being collected.
    std::vector<std::uint16_t> codes_;
    std::vector<std::uint16_t> positions_;  // distance - 1, one per match
    std::array<std::uint32_t, kNumCodes> codeFreq_{};
    std::array<std::uint32_t, kNumPositionCodes> positionFreq_{};
    bool finished_ = false;
};

// Codes a whole buffer at once (tests and benchmarks).
std::vector<std::uint8_t> lh5Compress(std::span<const std::uint8_t> data, Lh5Settings settings = {});

}  // namespace tz::arc::lha
