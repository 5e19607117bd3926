// Decodes the -lh5- method (and -lh0-, stored) with Huffman look-up tables.
//
// Damaged data are read the way liblhasa's sources read them: trees built from the same
// lengths in the same way (stale nodes of the previous block included), history that starts
// as spaces, reads that fail where its bit buffer would, a failed command skipped once. The
// build of liblhasa at hand does not always agree on damaged data; the member's CRC decides.
// -lh4-, -lh6- and -lh7- stay with liblhasa.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace tz::arc::lha {

struct Lh5Format {
    unsigned historyBits = 0;  // of the history ring (as liblhasa keeps it)
    unsigned offsetBits = 0;   // of the count of position codes
    bool stored = false;       // -lh0-: the data as they are
};

// The format of a method that this decoder takes, or nothing.
std::optional<Lh5Format> decodedFormat(std::string_view method);

// Reads up to `size` bytes at the current place; 0 at the end (or on a read error).
using ByteSource = std::function<std::size_t(std::uint8_t* buffer, std::size_t size)>;
// Takes each piece of decoded data, at most kLargestPiece bytes at once.
using PieceSink = std::function<void(const std::uint8_t* data, std::size_t size)>;

inline constexpr std::size_t kLargestPiece = std::size_t{1} << 18;

// Decodes a member of `inputSize` compressed bytes into at most `outputSize` bytes, given to
// `sink` in order. Returns how many were given: `outputSize` unless the data are damaged or
// cut short. Never reads past `inputSize` bytes of the source or writes past its own buffers.
std::uint64_t decodeMember(const Lh5Format& format, std::uint64_t inputSize, std::uint64_t outputSize,
                           const ByteSource& source, const PieceSink& sink);

}  // namespace tz::arc::lha
