#include "lha/lh5_encoder.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstring>

#include "lha/huffman.h"

namespace tz::arc::lha {
namespace {

constexpr unsigned kHashBits = 15;
constexpr std::size_t kHashSize = std::size_t{1} << kHashBits;
// A match can only start where the look-ahead holds a full match and the byte after it
// (lazy matching looks one position further).
constexpr std::size_t kLookahead = kMaxMatch + kMinMatch + 1;
constexpr std::size_t kWindowCapacity = std::size_t{1} << 20;
constexpr std::size_t kWindowSlack = 8;  // read, never used, by word-wide compares and hashing
// The farthest match reaches one byte short of the dictionary, so that no decoder has to
// read the ring slot it is about to write.
constexpr std::size_t kMaxDistance = kDictionarySize - 1;
// Three-byte matches this far back cost more than three literals.
constexpr unsigned kFarShortMatch = 4096;

std::uint32_t load32(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

std::uint64_t load64(const std::uint8_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The bits of a four-byte load that hold its first three bytes.
constexpr std::uint32_t kFirstThree = std::endian::native == std::endian::little ? 0x00FFFFFFu : 0xFFFFFF00u;

// The first three bytes, spread over the table by a multiplier.
unsigned hashAt(const std::uint8_t* p) {
    return ((load32(p) & kFirstThree) * 2654435761u) >> (32 - kHashBits);
}

// How many bytes a and b have in common from their start, up to `limit`; both may be read up to
// eight bytes beyond it.
unsigned commonLength(const std::uint8_t* a, const std::uint8_t* b, unsigned limit) {
    unsigned len = 0;
    while (len < limit) {
        const std::uint64_t diff = load64(a + len) ^ load64(b + len);
        if (diff != 0) {
            len += static_cast<unsigned>(std::endian::native == std::endian::little ? std::countr_zero(diff)
                                                                                    : std::countl_zero(diff)) /
                   8;
            return std::min(len, limit);
        }
        len += 8;
    }
    return limit;
}

unsigned bitLength(unsigned value) {
    return static_cast<unsigned>(std::bit_width(value));
}

}  // namespace

Lh5Encoder::Lh5Encoder(ByteSink& sink, Lh5Settings settings)
    : settings_(settings),
      bits_(sink),
      window_(kWindowCapacity + kWindowSlack),
      head_(kHashSize, -1),
      prev_(kDictionarySize, -1) {
    settings_.blockTokens = std::clamp(settings_.blockTokens, 1u, 65535u);
    settings_.niceLength = std::clamp(settings_.niceLength, kMinMatch, kMaxMatch);
    settings_.lazyLength = std::clamp(settings_.lazyLength, kMinMatch, kMaxMatch);
    settings_.maxChain = std::max(settings_.maxChain, 1u);
    codes_.reserve(settings_.blockTokens);
    positions_.reserve(settings_.blockTokens);
}

void Lh5Encoder::write(std::span<const std::uint8_t> data) {
    assert(!finished_);
    while (!data.empty()) {
        if (end_ == kWindowCapacity)
            slide();
        const std::size_t take = std::min(data.size(), kWindowCapacity - end_);
        std::memcpy(window_.data() + end_, data.data(), take);
        end_ += take;
        data = data.subspan(take);
        parse(false);
    }
}

void Lh5Encoder::finish() {
    if (finished_)
        return;
    parse(true);
    if (!codes_.empty())
        flushBlock();
    bits_.finish();
    finished_ = true;
}

void Lh5Encoder::slide() {
    // Keep one dictionary of history (and the byte of a pending match) before pos_, moving by
    // whole dictionaries.
    std::size_t keepFrom = pos_ > kDictionarySize + 1 ? pos_ - kDictionarySize - 1 : 0;
    keepFrom &= ~(kDictionarySize - 1);
    if (keepFrom == 0)
        return;
    std::memmove(window_.data(), window_.data() + keepFrom, end_ - keepFrom);
    pos_ -= keepFrom;
    end_ -= keepFrom;
    const auto shift = static_cast<std::int32_t>(keepFrom);
    auto rebase = [shift](std::int32_t& at) { at = at >= shift ? at - shift : -1; };
    std::for_each(head_.begin(), head_.end(), rebase);
    std::for_each(prev_.begin(), prev_.end(), rebase);
}

void Lh5Encoder::insert(std::size_t pos) {
    if (pos + kMinMatch > end_)
        return;
    const unsigned h = hashAt(window_.data() + pos);
    prev_[pos & (kDictionarySize - 1)] = head_[h];
    head_[h] = static_cast<std::int32_t>(pos);
}

Lh5Encoder::Match Lh5Encoder::longestMatch(std::size_t pos, unsigned shorterThan) const {
    const std::size_t available = end_ - pos;
    const unsigned limit = static_cast<unsigned>(std::min<std::size_t>(available, kMaxMatch));
    // Only matches of at least kMinMatch count; bestLength - 1 and bestLength are compared first.
    unsigned bestLength = std::max(shorterThan, kMinMatch - 1);
    if (limit <= bestLength)
        return {};
    unsigned bestDistance = 0;
    unsigned chain = shorterThan >= settings_.goodLength ? std::max(settings_.maxChain / 4, 1u) : settings_.maxChain;
    const std::uint8_t* current = window_.data() + pos;
    const auto here = static_cast<std::int32_t>(pos);
    const std::int32_t farthest = std::max<std::int32_t>(here - static_cast<std::int32_t>(kMaxDistance), 0);
    std::uint16_t tail;  // the bytes a longer match must have at bestLength - 1 and bestLength
    std::memcpy(&tail, current + bestLength - 1, sizeof tail);

    // pos itself is already in the chain; start at the entry before it.
    for (std::int32_t candidate = prev_[pos & (kDictionarySize - 1)]; candidate >= farthest && chain > 0;
         candidate = prev_[static_cast<std::size_t>(candidate) & (kDictionarySize - 1)], --chain) {
        const std::uint8_t* earlier = window_.data() + candidate;
        std::uint16_t earlierTail;
        std::memcpy(&earlierTail, earlier + bestLength - 1, sizeof earlierTail);
        if (earlierTail != tail || ((load32(earlier) ^ load32(current)) & kFirstThree) != 0)
            continue;
        const unsigned len = commonLength(earlier, current, limit);
        if (len > bestLength) {
            bestLength = len;
            bestDistance = static_cast<unsigned>(here - candidate);
            if (len >= settings_.niceLength || len == limit)
                break;
            std::memcpy(&tail, current + bestLength - 1, sizeof tail);
        }
    }
    if (bestDistance == 0 || (bestLength == kMinMatch && bestDistance > kFarShortMatch))
        return {};
    return {bestLength, bestDistance};
}

void Lh5Encoder::parse(bool final) {
    while (pos_ < end_ && (final || end_ - pos_ >= kLookahead)) {
        insert(pos_);
        if (pending_) {
            // A match long enough is taken as it is; otherwise the one a byte later may be longer.
            const Match here =
                pendingMatch_.length < settings_.lazyLength ? longestMatch(pos_, pendingMatch_.length) : Match{};
            if (here.length > pendingMatch_.length) {
                // The match one byte later is better: the byte before it goes as a literal.
                emitLiteral(window_[pos_ - 1]);
                pendingMatch_ = here;
                ++pos_;
                continue;
            }
            emitMatch(pendingMatch_.length, pendingMatch_.distance);
            const std::size_t matchEnd = pos_ - 1 + pendingMatch_.length;
            for (std::size_t p = pos_ + 1; p < matchEnd; ++p) insert(p);
            pos_ = matchEnd;
            pending_ = false;
            continue;
        }
        const Match here = longestMatch(pos_, 0);
        if (here.length >= kMinMatch) {
            if (here.length >= settings_.niceLength) {
                emitMatch(here.length, here.distance);
                for (std::size_t p = pos_ + 1; p < pos_ + here.length; ++p) insert(p);
                pos_ += here.length;
                continue;
            }
            pending_ = true;
            pendingMatch_ = here;
            ++pos_;
            continue;
        }
        emitLiteral(window_[pos_]);
        ++pos_;
    }
    if (final && pending_) {
        emitMatch(pendingMatch_.length, pendingMatch_.distance);
        pending_ = false;
    }
}

void Lh5Encoder::emitLiteral(std::uint8_t byte) {
    codes_.push_back(byte);
    ++codeFreq_[byte];
    if (codes_.size() >= settings_.blockTokens)
        flushBlock();
}

void Lh5Encoder::emitMatch(unsigned length, unsigned distance) {
    assert(length >= kMinMatch && length <= kMaxMatch && distance >= 1 && distance <= kMaxDistance);
    const auto code = static_cast<std::uint16_t>(256 + length - kMinMatch);
    codes_.push_back(code);
    ++codeFreq_[code];
    const auto position = static_cast<std::uint16_t>(distance - 1);
    positions_.push_back(position);
    ++positionFreq_[bitLength(position)];
    if (codes_.size() >= settings_.blockTokens)
        flushBlock();
}

void Lh5Encoder::writeTempLengths(const std::vector<std::uint8_t>& lengths, unsigned countBits, int special) {
    std::size_t n = lengths.size();
    while (n > 0 && lengths[n - 1] == 0) --n;
    bits_.put(countBits, static_cast<std::uint32_t>(n));
    std::size_t i = 0;
    while (i < n) {
        const unsigned len = lengths[i++];
        if (len <= 6)
            bits_.put(3, len);
        else
            bits_.put(len - 3, (1u << (len - 3)) - 2);  // 111, then len - 7 ones, then a zero
        if (special >= 0 && i == static_cast<std::size_t>(special)) {
            // A two-bit count of zero lengths that follow the third one.
            std::size_t zeros = 0;
            while (zeros < 3 && i + zeros < n && lengths[i + zeros] == 0) ++zeros;
            bits_.put(2, static_cast<std::uint32_t>(zeros));
            i += zeros;
        }
    }
}

void Lh5Encoder::writeCodeLengths(const std::vector<std::uint8_t>& codeLengths,
                                  const std::vector<std::uint8_t>& tempLengths,
                                  const std::vector<std::uint16_t>& tempCodes) {
    auto putTemp = [&](unsigned symbol) { bits_.put(tempLengths[symbol], tempCodes[symbol]); };
    std::size_t n = codeLengths.size();
    while (n > 0 && codeLengths[n - 1] == 0) --n;
    bits_.put(kCodeCountBits, static_cast<std::uint32_t>(n));
    std::size_t i = 0;
    while (i < n) {
        const unsigned len = codeLengths[i++];
        if (len != 0) {
            putTemp(len + 2);
            continue;
        }
        std::size_t run = 1;
        while (i < n && codeLengths[i] == 0) {
            ++i;
            ++run;
        }
        if (run <= 2) {
            for (std::size_t k = 0; k < run; ++k) putTemp(0);
        } else if (run <= 18) {
            putTemp(1);
            bits_.put(4, static_cast<std::uint32_t>(run - 3));
        } else if (run == 19) {
            putTemp(0);
            putTemp(1);
            bits_.put(4, 15);
        } else {
            putTemp(2);
            bits_.put(kCodeCountBits, static_cast<std::uint32_t>(run - 20));
        }
    }
}

namespace {

// Frequencies of the small table's symbols, counted the way writeCodeLengths will spend them.
std::array<std::uint32_t, kNumTempCodes> tempFrequencies(const std::vector<std::uint8_t>& codeLengths) {
    std::array<std::uint32_t, kNumTempCodes> freq{};
    std::size_t n = codeLengths.size();
    while (n > 0 && codeLengths[n - 1] == 0) --n;
    std::size_t i = 0;
    while (i < n) {
        const unsigned len = codeLengths[i++];
        if (len != 0) {
            ++freq[len + 2];
            continue;
        }
        std::size_t run = 1;
        while (i < n && codeLengths[i] == 0) {
            ++i;
            ++run;
        }
        if (run <= 2)
            freq[0] += static_cast<std::uint32_t>(run);
        else if (run <= 18)
            ++freq[1];
        else if (run == 19) {
            ++freq[0];
            ++freq[1];
        } else
            ++freq[2];
    }
    return freq;
}

}  // namespace

void Lh5Encoder::flushBlock() {
    assert(!codes_.empty() && codes_.size() <= 65535);
    bits_.put(16, static_cast<std::uint32_t>(codes_.size()));

    const SymbolUse codeUse = symbolUse(codeFreq_);
    std::vector<std::uint8_t> codeLengths = huffmanLengths(codeFreq_);
    std::vector<std::uint16_t> codeCodes = canonicalCodes(codeLengths);
    if (codeUse.count >= 2) {
        const auto tempFreq = tempFrequencies(codeLengths);
        const SymbolUse tempUse = symbolUse(tempFreq);
        std::vector<std::uint8_t> tempLengths = huffmanLengths(tempFreq);
        std::vector<std::uint16_t> tempCodes = canonicalCodes(tempLengths);
        if (tempUse.count >= 2) {
            writeTempLengths(tempLengths, kTempCountBits, 3);
        } else {
            bits_.put(kTempCountBits, 0);
            bits_.put(kTempCountBits, tempUse.lastUsed);
        }
        writeCodeLengths(codeLengths, tempLengths, tempCodes);
    } else {
        // One symbol only: no tables, and every code takes no bits.
        bits_.put(kTempCountBits, 0);
        bits_.put(kTempCountBits, 0);
        bits_.put(kCodeCountBits, 0);
        bits_.put(kCodeCountBits, codeUse.lastUsed);
    }

    const SymbolUse positionUse = symbolUse(positionFreq_);
    std::vector<std::uint8_t> positionLengths = huffmanLengths(positionFreq_);
    std::vector<std::uint16_t> positionCodes = canonicalCodes(positionLengths);
    if (positionUse.count >= 2) {
        writeTempLengths(positionLengths, kPositionCountBits, -1);
    } else {
        bits_.put(kPositionCountBits, 0);
        bits_.put(kPositionCountBits, positionUse.lastUsed);
    }

    std::size_t nextPosition = 0;
    for (std::uint16_t code : codes_) {
        bits_.put(codeLengths[code], codeCodes[code]);
        if (code < 256)
            continue;
        const unsigned position = positions_[nextPosition++];
        const unsigned width = bitLength(position);
        bits_.put(positionLengths[width], positionCodes[width]);
        if (width > 1)
            bits_.put(width - 1, position & ((1u << (width - 1)) - 1));
    }

    codes_.clear();
    positions_.clear();
    codeFreq_.fill(0);
    positionFreq_.fill(0);
}

std::vector<std::uint8_t> lh5Compress(std::span<const std::uint8_t> data, Lh5Settings settings) {
    VectorSink sink;
    Lh5Encoder encoder(sink, settings);
    encoder.write(data);
    encoder.finish();
    return sink.data();
}

}  // namespace tz::arc::lha
