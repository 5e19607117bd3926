#include "lha/crc16.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "liblhasa_decode.h"
#include "test_support.h"

namespace tz::arc::lha {
namespace {

std::span<const std::uint8_t> bytesOf(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

TEST(Crc16, MatchesTheArcCheckValues) {
    struct Case {
        std::string input;
        std::uint16_t crc;
    };
    const std::vector<Case> cases = {
        {"", 0x0000},  {"123456789", 0xBB3D},  // the published check value of CRC-16/ARC
        {"A", 0x30C0}, {std::string(1, '\0'), 0x0000}, {std::string(1, '\xFF'), 0x4040},
    };
    for (const auto& c : cases) EXPECT_EQ(crc16(bytesOf(c.input)), c.crc) << "input of " << c.input.size() << " bytes";
}

TEST(Crc16, PiecewiseUpdateEqualsOneUpdate) {
    const std::string data = test::makeRandom(10000, 7);
    Crc16 pieces;
    for (std::size_t at = 0; at < data.size(); at += 333) pieces.update(bytesOf(data.substr(at, 333)));
    EXPECT_EQ(pieces.value(), crc16(bytesOf(data)));
}

// Every length and start around the eight bytes taken at once, against the CRC bit by bit.
TEST(Crc16, EveryLengthAndAlignmentAgreesWithTheBitwiseCrc) {
    const std::string data = test::makeRandom(100, 8);
    auto bitwise = [](std::span<const std::uint8_t> bytes) {
        std::uint16_t crc = 0;
        for (std::uint8_t b : bytes) {
            crc ^= b;
            for (int bit = 0; bit < 8; ++bit)
                crc =
                    (crc & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001) : static_cast<std::uint16_t>(crc >> 1);
        }
        return crc;
    };
    const auto all = bytesOf(data);
    for (std::size_t start = 0; start < 9; ++start)
        for (std::size_t length = 0; start + length <= all.size(); ++length)
            ASSERT_EQ(crc16(all.subspan(start, length)), bitwise(all.subspan(start, length)))
                << "start " << start << " length " << length;
}

// liblhasa computes the same CRC while it decodes a stored member.
TEST(Crc16, AgreesWithLiblhasa) {
    const std::string data = test::makeText(50000, 3);
    const auto decoded = test::decodeWithLiblhasa("-lh0-", bytesOf(data), data.size());
    EXPECT_EQ(decoded.data.size(), data.size());
    EXPECT_EQ(decoded.crc, crc16(bytesOf(data)));
}

}  // namespace
}  // namespace tz::arc::lha
