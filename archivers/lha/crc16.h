// The CRC-16 that LHA archives keep for each member's original data (polynomial 0x8005,
// reflected, initial value 0: the "ARC" variant).
#pragma once

#include <cstdint>
#include <span>

namespace tz::arc::lha {

class Crc16 {
public:
    void update(std::span<const std::uint8_t> bytes);
    std::uint16_t value() const { return value_; }

private:
    std::uint16_t value_ = 0;
};

std::uint16_t crc16(std::span<const std::uint8_t> bytes);

}  // namespace tz::arc::lha
