// liblhasa's decoder over a member's data in memory: the reader our archives must satisfy, and
// the decoder ours is checked against.
#pragma once

extern "C" {
#include <lhasa.h>
}

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace tz::arc::test {

struct LiblhasaDecoded {
    std::vector<std::uint8_t> data;  // all it gave, until it gave no more
    std::uint16_t crc = 0;           // of what came out, as liblhasa reckons it
};

inline LiblhasaDecoded decodeWithLiblhasa(const char* method, std::span<const std::uint8_t> compressed,
                                          std::size_t size) {
    struct Source {
        std::span<const std::uint8_t> data;
        std::size_t at = 0;
    } source{compressed};
    auto callback = [](void* buf, size_t len, void* user) -> size_t {
        auto* s = static_cast<Source*>(user);
        const size_t n = std::min(len, s->data.size() - s->at);
        std::memcpy(buf, s->data.data() + s->at, n);
        s->at += n;
        return n;
    };
    LHADecoder* decoder = lha_decoder_new(lha_decoder_for_name(const_cast<char*>(method)), callback, &source, size);
    if (decoder == nullptr)
        throw std::runtime_error(std::string("liblhasa has no decoder for ") + method);
    LiblhasaDecoded out;
    std::vector<std::uint8_t> piece(1 << 16);
    for (size_t n; (n = lha_decoder_read(decoder, piece.data(), piece.size())) > 0;)
        out.data.insert(out.data.end(), piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(n));
    out.crc = lha_decoder_get_crc(decoder);
    lha_decoder_free(decoder);
    return out;
}

}  // namespace tz::arc::test
