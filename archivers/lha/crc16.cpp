#include "lha/crc16.h"

#include <array>

namespace tz::arc::lha {
namespace {

constexpr std::uint16_t kReflectedPolynomial = 0xA001;

constexpr std::array<std::uint16_t, 256> makeTable()
{
    std::array<std::uint16_t, 256> table{};
    for (unsigned byte = 0; byte < 256; ++byte) {
        std::uint16_t crc = static_cast<std::uint16_t>(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ kReflectedPolynomial) : static_cast<std::uint16_t>(crc >> 1);
        table[byte] = crc;
    }
    return table;
}

constexpr auto kTable = makeTable();

}  // namespace

void Crc16::update(std::span<const std::uint8_t> bytes)
{
    std::uint16_t crc = value_;
    for (std::uint8_t b : bytes)
        crc = static_cast<std::uint16_t>((crc >> 8) ^ kTable[(crc ^ b) & 0xFF]);
    value_ = crc;
}

std::uint16_t crc16(std::span<const std::uint8_t> bytes)
{
    Crc16 crc;
    crc.update(bytes);
    return crc.value();
}

}  // namespace tz::arc::lha
