#include "lha/lh5_decoder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "lha/lh5_encoder.h"

#include "liblhasa_decode.h"

namespace tz::arc::lha {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct Result {
    Bytes data;
    std::uint64_t given = 0;
    std::size_t largestPiece = 0;
};

// Ours, fed through reads of at most `readSize` bytes.
Result decodeOurs(const char* method, const Bytes& compressed, std::uint64_t size, std::size_t readSize = 1 << 20) {
    std::size_t at = 0;
    Result r;
    const ByteSource source = [&](std::uint8_t* buffer, std::size_t n) {
        const std::size_t take = std::min({n, readSize, compressed.size() - at});
        std::memcpy(buffer, compressed.data() + at, take);
        at += take;
        return take;
    };
    r.given = decodeMember(*decodedFormat(method), compressed.size(), size, source,
                           [&](const std::uint8_t* p, std::size_t n) {
                               r.data.insert(r.data.end(), p, p + n);
                               r.largestPiece = std::max(r.largestPiece, n);
                           });
    return r;
}

Bytes randomBytes(std::size_t n, unsigned seed, unsigned alphabet = 256) {
    std::mt19937 rng(seed);
    Bytes b(n);
    for (auto& c : b) c = static_cast<std::uint8_t>(rng() % alphabet);
    return b;
}

struct Case {
    const char* name;
    Bytes data;
    Lh5Settings settings;
};

Lh5Settings smallBlocks() {
    Lh5Settings s;
    s.blockTokens = 7;
    return s;
}

Bytes farRepeats() {
    // Matches as far back as the dictionary reaches.
    Bytes b = randomBytes(kDictionarySize - 1, 3);
    const Bytes once = b;
    for (int i = 0; i < 6; ++i) b.insert(b.end(), once.begin(), once.end());
    return b;
}

Bytes textLike() {
    std::string s;
    for (int i = 0; i < 40000; ++i) s += "line " + std::to_string(i % 997) + " of words that come back, ";
    return Bytes(s.begin(), s.end());
}

class Lh5DecodeRoundTrip : public ::testing::TestWithParam<Case> {};

TEST_P(Lh5DecodeRoundTrip, OursAndLiblhasaGiveTheOriginalBytes) {
    const Case& c = GetParam();
    const Bytes packed = lh5Compress(c.data, c.settings);
    for (std::size_t readSize : {std::size_t{1}, std::size_t{1} << 20}) {
        const Result ours = decodeOurs("-lh5-", packed, c.data.size(), readSize);
        EXPECT_EQ(ours.given, c.data.size()) << "reads of " << readSize;
        EXPECT_TRUE(ours.data == c.data) << "reads of " << readSize;
        EXPECT_LE(ours.largestPiece, kLargestPiece);
    }
    EXPECT_TRUE(test::decodeWithLiblhasa("-lh5-", packed, c.data.size()).data == c.data);
}

INSTANTIATE_TEST_SUITE_P(Data, Lh5DecodeRoundTrip,
                         ::testing::Values(Case{"one_byte", {0x41}, {}}, Case{"three_bytes", {'a', 'b', 'c'}, {}},
                                           Case{"one_symbol_run", Bytes(70000, 'z'), {}},
                                           Case{"random", randomBytes(300000, 1), {}},
                                           Case{"few_symbols", randomBytes(200000, 2, 3), {}},
                                           Case{"far_repeats", farRepeats(), {}}, Case{"text", textLike(), {}},
                                           Case{"small_blocks", randomBytes(5000, 4, 16), smallBlocks()}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Lh5Decoder, EmptyMemberAndStoredMember) {
    const Result empty = decodeOurs("-lh5-", {}, 0);
    EXPECT_EQ(empty.given, 0u);
    EXPECT_TRUE(empty.data.empty());

    const Bytes stored = randomBytes(600000, 5);
    const Result whole = decodeOurs("-lh0-", stored, stored.size());
    EXPECT_TRUE(whole.data == stored);
    EXPECT_LE(whole.largestPiece, kLargestPiece);
    // Stored data shorter than the header says give what there is; longer, no more than it says.
    EXPECT_EQ(decodeOurs("-lh0-", stored, stored.size() + 1).given, stored.size());
    EXPECT_EQ(decodeOurs("-lh0-", stored, 10).given, 10u);
}

TEST(Lh5Decoder, NeverGivesMoreThanTheSizeItWasTold) {
    const Bytes data = textLike();
    const Bytes packed = lh5Compress(data);
    for (std::uint64_t size : {std::uint64_t{1}, std::uint64_t{257}, std::uint64_t{100000}}) {
        const Result r = decodeOurs("-lh5-", packed, size);
        EXPECT_EQ(r.given, size);
        EXPECT_TRUE(std::equal(r.data.begin(), r.data.end(), data.begin()));
        EXPECT_TRUE(r.data == test::decodeWithLiblhasa("-lh5-", packed, size).data);
    }
}

TEST(Lh5Decoder, CutShortOrDamagedDataGiveLessAndStayInBounds) {
    const Bytes data = randomBytes(100000, 6, 40);
    const Bytes packed = lh5Compress(data);
    // Cut short: what comes out is a true beginning, and short.
    const Bytes cut(packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(packed.size() / 2));
    const Result r = decodeOurs("-lh5-", cut, data.size());
    EXPECT_LT(r.given, data.size());
    EXPECT_TRUE(
        std::equal(r.data.begin(), r.data.begin() + static_cast<std::ptrdiff_t>(r.data.size() / 2), data.begin()));

    // Damaged tables (the block's first bytes overwritten): never past the size, never the data.
    for (std::uint8_t fill : {std::uint8_t{0x00}, std::uint8_t{0xFF}, std::uint8_t{0x5A}}) {
        Bytes bad = packed;
        std::fill(bad.begin() + 2, bad.begin() + 12, fill);
        const Result d = decodeOurs("-lh5-", bad, data.size());
        EXPECT_LE(d.given, data.size());
        EXPECT_EQ(d.given, d.data.size());
        EXPECT_FALSE(d.data == data);
    }
    // Nothing but ones: the length fields run on to the end.
    const Result ones = decodeOurs("-lh5-", Bytes(4096, 0xFF), 1 << 20);
    EXPECT_EQ(ones.given, ones.data.size());
    EXPECT_LE(ones.given, std::uint64_t{1} << 20);
}

TEST(Lh5Decoder, TakesOnlyTheMethodsItDecodesAsLiblhasaDoes) {
    EXPECT_TRUE(decodedFormat("-lh5-"));
    EXPECT_TRUE(decodedFormat("-lh0-"));
    for (const char* other : {"-lh1-", "-lh4-", "-lh6-", "-lh7-", "-lzs-", "-lhd-"})
        EXPECT_FALSE(decodedFormat(other)) << other;
}

}  // namespace
}  // namespace tz::arc::lha
