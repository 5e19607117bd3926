#include "lha/lh5_encoder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "lha/crc16.h"
#include "liblhasa_decode.h"
#include "test_support.h"

namespace tz::arc::lha {
namespace {

std::span<const std::uint8_t> bytesOf(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

std::string runsOfBytes() {
    std::string s;
    for (int i = 0; i < 40; ++i)
        s += std::string(static_cast<std::size_t>(1 + i * 37 % 700), static_cast<char>('a' + i % 5));
    return s;
}

std::string allByteValues() {
    std::string s;
    for (int round = 0; round < 20; ++round)
        for (int b = 0; b < 256; ++b) s += static_cast<char>((b * (round + 1)) & 0xFF);
    return s;
}

std::string farRepeats() {
    // The same 3000-byte text again at distances around the dictionary size.
    const std::string unit = test::makeRandom(3000, 11);
    return unit + test::makeRandom(5190, 12) + unit + test::makeRandom(5193, 13) + unit;
}

std::string longRuns() {
    // Runs long enough for many full-length matches at distance one, across the window's slide.
    std::string s;
    for (int i = 0; s.size() < (3u << 20) / 2; ++i)
        s += std::string(static_cast<std::size_t>(1000 + i * 7919 % 60000), static_cast<char>(i * 37));
    return s;
}

std::string repeatsAtTheDictionaryEdge() {
    // One block again at distances just inside, at and beyond the farthest a match may reach.
    const std::string unit = test::makeRandom(300, 14);
    std::string s = unit;
    int seed = 15;
    for (std::size_t distance : {8190u, 8191u, 8192u, 8193u, 8000u, 8191u}) {
        s += test::makeRandom(distance - unit.size(), seed++);
        s += unit;
    }
    return s;
}

std::string repeatsAcrossTheWindowSlide() {
    // Blocks that repeat a few kilobytes apart around the first megabyte, where the window moves.
    const std::string unit = test::makeRandom(5000, 16);
    std::string s = test::makeText((1u << 20) - 7000, 17);
    for (int i = 0; i < 4; ++i) s += unit + test::makeRandom(1500, 18 + i);
    return s;
}

struct Case {
    // Becomes part of the test's name, so it must be unique and made of letters, digits and
    // underscores.
    const char* name;
    std::string data;
    Lh5Settings settings;
};

class Lh5RoundTrip : public ::testing::TestWithParam<Case> {};

TEST_P(Lh5RoundTrip, LiblhasaDecodesTheOriginalBytes) {
    const Case& c = GetParam();
    const auto compressed = lh5Compress(bytesOf(c.data), c.settings);
    const auto decoded = test::decodeWithLiblhasa("-lh5-", compressed, c.data.size());
    ASSERT_EQ(decoded.data.size(), c.data.size());
    EXPECT_TRUE(std::string(decoded.data.begin(), decoded.data.end()) == c.data) << "decoded bytes differ";
    EXPECT_EQ(decoded.crc, crc16(bytesOf(c.data)));
}

Lh5Settings smallBlocks() {
    Lh5Settings s;
    s.blockTokens = 100;
    return s;
}

Lh5Settings noLazyMatching() {
    Lh5Settings s;
    s.lazyLength = kMinMatch;
    s.goodLength = 0;
    return s;
}

Lh5Settings greedy() {
    Lh5Settings s;
    s.maxChain = 1;
    s.niceLength = 3;
    return s;
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, Lh5RoundTrip,
    ::testing::Values(Case{"one_byte", "x", {}}, Case{"three_bytes", "abc", {}},
                      Case{"one_repeated_byte", std::string(100000, 'a'), {}},
                      Case{"two_symbols", std::string(5000, 'a') + std::string(5000, 'b'), {}},
                      Case{"runs", runsOfBytes(), {}}, Case{"all_byte_values", allByteValues(), {}},
                      Case{"text", test::makeText(300000, 1), {}}, Case{"random", test::makeRandom(100000, 2), {}},
                      Case{"far_repeats", farRepeats(), {}},
                      Case{"small_blocks", test::makeText(50000, 4), smallBlocks()},
                      Case{"greedy_parse", test::makeText(50000, 5), greedy()},
                      Case{"past_the_window_buffer", test::makeText(3 << 20, 6), {}},
                      Case{"all_zero", std::string(3u << 20, '\0'), {}}, Case{"long_runs", longRuns(), {}},
                      Case{"random_past_the_window_buffer", test::makeRandom((3u << 20) / 2, 7), {}},
                      Case{"repeats_at_the_dictionary_edge", repeatsAtTheDictionaryEdge(), {}},
                      Case{"repeats_across_the_window_slide", repeatsAcrossTheWindowSlide(), {}},
                      Case{"no_lazy_matching", test::makeText(200000, 8), noLazyMatching()}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(Lh5Encoder, PiecewiseWritesGiveTheSameStream) {
    const std::string data = test::makeText(200000, 9);
    VectorSink sink;
    Lh5Encoder encoder(sink);
    for (std::size_t at = 0; at < data.size(); at += 777) encoder.write(bytesOf(data.substr(at, 777)));
    encoder.finish();
    EXPECT_EQ(sink.data(), lh5Compress(bytesOf(data)));
}

TEST(Lh5Encoder, TextShrinksAndRandomDataBarelyGrows) {
    const std::string text = test::makeText(500000, 10);
    const std::string noise = test::makeRandom(500000, 10);
    EXPECT_LT(lh5Compress(bytesOf(text)).size(), text.size() / 2);
    EXPECT_LT(lh5Compress(bytesOf(noise)).size(), noise.size() + noise.size() / 50);
}

}  // namespace
}  // namespace tz::arc::lha
