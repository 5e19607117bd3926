#include "lha/crc16.h"

#include <array>

namespace tz::arc::lha {
namespace {

constexpr std::uint16_t kReflectedPolynomial = 0xA001;

// Slice by eight: tables[k][b] is the CRC of byte b followed by k zero bytes, so that eight bytes
// are taken at once by eight independent look-ups.
using Tables = std::array<std::array<std::uint16_t, 256>, 8>;

constexpr Tables makeTables() {
    Tables tables{};
    for (unsigned byte = 0; byte < 256; ++byte) {
        std::uint16_t crc = static_cast<std::uint16_t>(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ kReflectedPolynomial)
                            : static_cast<std::uint16_t>(crc >> 1);
        tables[0][byte] = crc;
    }
    for (std::size_t k = 1; k < tables.size(); ++k)
        for (unsigned byte = 0; byte < 256; ++byte) {
            const std::uint16_t prev = tables[k - 1][byte];
            tables[k][byte] = static_cast<std::uint16_t>((prev >> 8) ^ tables[0][prev & 0xFF]);
        }
    return tables;
}

constexpr Tables kTables = makeTables();

}  // namespace

void Crc16::update(std::span<const std::uint8_t> bytes) {
    unsigned crc = value_;
    const std::uint8_t* p = bytes.data();
    std::size_t left = bytes.size();
    for (; left >= 8; left -= 8, p += 8) {
        crc = kTables[7][(crc ^ p[0]) & 0xFF] ^ kTables[6][((crc >> 8) ^ p[1]) & 0xFF] ^ kTables[5][p[2]] ^
              kTables[4][p[3]] ^ kTables[3][p[4]] ^ kTables[2][p[5]] ^ kTables[1][p[6]] ^ kTables[0][p[7]];
    }
    for (; left > 0; --left, ++p) crc = (crc >> 8) ^ kTables[0][(crc ^ *p) & 0xFF];
    value_ = static_cast<std::uint16_t>(crc);
}

std::uint16_t crc16(std::span<const std::uint8_t> bytes) {
    Crc16 crc;
    crc.update(bytes);
    return crc.value();
}

}  // namespace tz::arc::lha
