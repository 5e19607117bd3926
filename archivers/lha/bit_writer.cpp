#include "lha/bit_writer.h"

#include <cassert>

namespace tz::arc::lha {
namespace {
constexpr std::size_t kFlushSize = 1 << 15;
}

void BitWriter::put(unsigned count, std::uint32_t value) {
    assert(count <= 24);
    if (count == 0)
        return;
    accumulator_ = (accumulator_ << count) | (value & ((1u << count) - 1));
    pendingBits_ += count;
    while (pendingBits_ >= 8) {
        pendingBits_ -= 8;
        buffer_.push_back(static_cast<std::uint8_t>(accumulator_ >> pendingBits_));
    }
    accumulator_ &= (std::uint64_t{1} << pendingBits_) - 1;
    if (buffer_.size() >= kFlushSize)
        drain();
}

void BitWriter::finish() {
    if (pendingBits_ > 0)
        put(8 - pendingBits_, 0);
    drain();
}

void BitWriter::drain() {
    if (!buffer_.empty()) {
        sink_.write(buffer_);
        buffer_.clear();
    }
}

}  // namespace tz::arc::lha
