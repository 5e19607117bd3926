// Writes bit fields most significant bit first, as the LHA "new" methods (-lh4- to -lh7-) read them.
#pragma once

#include <cstdint>
#include <vector>

#include "lha/byte_sink.h"

namespace tz::arc::lha {

class BitWriter {
public:
    explicit BitWriter(ByteSink& sink) : sink_(sink) {}
    BitWriter(const BitWriter&) = delete;
    BitWriter& operator=(const BitWriter&) = delete;

    // Appends the low `count` bits of `value` (count 0..24); a count of 0 writes nothing.
    void put(unsigned count, std::uint32_t value);
    // Pads the last byte with zero bits and hands every pending byte to the sink.
    void finish();

private:
    void drain();

    ByteSink& sink_;
    std::uint64_t accumulator_ = 0;
    unsigned pendingBits_ = 0;
    std::vector<std::uint8_t> buffer_;
};

}  // namespace tz::arc::lha
