// Our -lh5- (and -lh0-) decoder on any data. The first byte picks what is tried, the next three
// give the size a header would, the rest are the data:
//   0      -lh0-: ours and liblhasa give the same bytes;
//   1      the data as -lh5- compressed data: ours stays in its buffers, gives at most the size,
//          in pieces as large as it says, and says how much it gave;
//   2, 3   the data compressed by our encoder: ours and liblhasa both give them back.
#include "fuzz_support.h"
#include "lha/lh5_decoder.h"
#include "lha/lh5_encoder.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

extern "C" {
#include <lhasa.h>
}

namespace {

// Small data can give gigabytes; both decoders stop here.
constexpr std::size_t kOutputCap = 1 << 20;

struct Input {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
};

std::size_t readInput(void* buffer, std::size_t length, void* handle) {
    auto& in = *static_cast<Input*>(handle);
    const std::size_t n = std::min(length, in.size - in.at);
    if (n > 0)
        std::memcpy(buffer, in.data + in.at, n);
    in.at += n;
    return n;
}

// As the reader drives liblhasa: pieces of 64 KiB until one gives nothing.
std::vector<std::uint8_t> lhasaDecode(const char* method, const std::vector<std::uint8_t>& data, std::size_t length) {
    Input in{data.data(), data.size()};
    LHADecoder* decoder = lha_decoder_new(lha_decoder_for_name(const_cast<char*>(method)), readInput, &in, length);
    FUZZ_CHECK(decoder != nullptr, std::string("liblhasa has no decoder for ") + method);
    std::vector<std::uint8_t> out;
    std::vector<std::uint8_t> piece(1 << 16);
    for (;;) {
        const std::size_t n = lha_decoder_read(decoder, piece.data(), piece.size());
        if (n == 0)
            break;
        out.insert(out.end(), piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(n));
    }
    lha_decoder_free(decoder);
    return out;
}

std::vector<std::uint8_t> ourDecode(const char* method, const std::vector<std::uint8_t>& data, std::size_t length) {
    std::size_t at = 0;
    std::vector<std::uint8_t> out;
    const tz::arc::lha::ByteSource source = [&](std::uint8_t* buffer, std::size_t n) {
        FUZZ_CHECK(n > 0, "an empty read");
        const std::size_t take = std::min(n, data.size() - at);
        if (take > 0)
            std::memcpy(buffer, data.data() + at, take);
        at += take;
        return take;
    };
    const auto format = tz::arc::lha::decodedFormat(method);
    FUZZ_CHECK(format.has_value(), std::string("not ours: ") + method);
    const std::uint64_t given =
        tz::arc::lha::decodeMember(*format, data.size(), length, source, [&](const std::uint8_t* p, std::size_t n) {
            FUZZ_CHECK(n > 0 && n <= tz::arc::lha::kLargestPiece, "a piece of " + std::to_string(n));
            out.insert(out.end(), p, p + n);
        });
    FUZZ_CHECK(given == out.size() && given <= length,
               std::to_string(given) + " said, " + std::to_string(out.size()) + " given of " + std::to_string(length));
    return out;
}

void checkSame(const char* method, const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b,
               const char* what) {
    if (a == b)
        return;
    std::size_t first = 0;
    while (first < a.size() && first < b.size() && a[first] == b[first]) ++first;
    FUZZ_CHECK(false, std::string(method) + " " + what + ": " + std::to_string(a.size()) + " bytes beside " +
                          std::to_string(b.size()) + ", first difference at " + std::to_string(first));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4)
        return 0;
    const unsigned mode = data[0] % 4;
    const std::size_t length = std::min<std::size_t>(kOutputCap, data[1] | (data[2] << 8) | (data[3] << 16));
    // In a block of their own size, so that a read past them is seen.
    const std::vector<std::uint8_t> bytes(data + 4, data + size);

    if (mode == 0) {
        checkSame("-lh0-", ourDecode("-lh0-", bytes, length), lhasaDecode("-lh0-", bytes, length), "ours, liblhasa");
    } else if (mode == 1) {
        ourDecode("-lh5-", bytes, length);
    } else {
        tz::arc::lha::Lh5Settings settings;
        settings.blockTokens = 1 + data[1] % 64 * (mode == 2 ? 1 : 1000);
        settings.maxChain = 1 + data[2] % 128;
        const std::vector<std::uint8_t> packed = tz::arc::lha::lh5Compress(bytes, settings);
        checkSame("-lh5-", ourDecode("-lh5-", packed, bytes.size()), bytes, "ours, the original");
        checkSame("-lh5-", lhasaDecode("-lh5-", packed, bytes.size()), bytes, "liblhasa, the original");
    }
    return 0;
}
