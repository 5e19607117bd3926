#include "lha/lh5_decoder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

namespace tz::arc::lha {
namespace {

// A tree is kept as liblhasa keeps it: an array of nodes, each a leaf (top bit, symbol below)
// or the index of a pair of children; every node starts as a leaf of symbol 0.
using TreeElement = std::uint16_t;
constexpr TreeElement kLeaf = 0x8000;

constexpr unsigned kNumCodes = 510;
constexpr unsigned kTempCountBits = 5;
constexpr unsigned kMaxTempCodes = (1u << kTempCountBits) - 1;
constexpr unsigned kCodeCountBits = 9;
constexpr unsigned kCopyThreshold = 3;
constexpr unsigned kMaxCopy = 511 - 256 + kCopyThreshold;  // a single-symbol table may name 511

// Look-up tables: an entry is a symbol and its length, or (kSubtree) the node where a code
// longer than the table goes on.
constexpr unsigned kCodeTableBits = 12;
constexpr unsigned kOffsetTableBits = 8;
constexpr std::uint32_t kSubtree = 0x80000000u;

// Input: bytes ahead of the read position kept for one command (a code can be as long as its
// tree is deep: at most 510 + 31 + 30 bits).
constexpr std::size_t kInputCapacity = std::size_t{1} << 18;
constexpr std::size_t kInputMargin = 256;
constexpr std::size_t kInputPad = 16;

// Output: the history, then a piece being decoded, then room for a copy's last word.
constexpr std::size_t kPiece = kLargestPiece;
constexpr std::size_t kOutputSlack = 16;

// Fills in `tree` from code lengths as liblhasa does: level by level, each length's symbols
// in order taking the next free slots, nodes left over keeping what they held.
void buildTree(TreeElement* tree, unsigned treeLength, const std::uint8_t* lengths, unsigned count) {
    unsigned allocated = 1;  // slots used; the root is slot 0
    unsigned next = 0;       // the first slot waiting for a node
    unsigned length = 0;
    bool remaining = false;
    do {
        // One level deeper: each waiting slot gets a pair of children, where they fit.
        const unsigned newNodes = (allocated - next) * 2;
        if (allocated + newNodes <= treeLength) {
            const unsigned end = allocated;
            while (next < end) {
                tree[next++] = static_cast<TreeElement>(allocated);
                allocated += 2;
            }
        }
        ++length;
        remaining = false;
        for (unsigned i = 0; i < count; ++i) {
            if (lengths[i] == length) {
                const unsigned slot = next < allocated ? next++ : 0;
                tree[slot] = static_cast<TreeElement>(i | kLeaf);
            } else if (lengths[i] > length) {
                remaining = true;
            }
        }
    } while (remaining);
}

// The table entries under `node`, reached by `depth` bits that spell `prefix`.
void fillTable(const TreeElement* tree, unsigned treeLength, std::uint32_t* table, unsigned bits, TreeElement node,
               unsigned depth, unsigned prefix) {
    if ((node & kLeaf) != 0) {
        const std::uint32_t entry = static_cast<std::uint32_t>(node & ~kLeaf) | (depth << 16);
        const unsigned first = prefix << (bits - depth);
        std::fill(table + first, table + first + (1u << (bits - depth)), entry);
        return;
    }
    if (depth == bits) {
        table[prefix] = kSubtree | node;
        return;
    }
    // Nodes only ever point forward, within the tree.
    if (node + 1u >= treeLength)
        node = 0;
    fillTable(tree, treeLength, table, bits, tree[node], depth + 1, prefix << 1);
    fillTable(tree, treeLength, table, bits, tree[node + 1], depth + 1, (prefix << 1) | 1);
}

std::uint64_t loadBigEndian64(const std::uint8_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return __builtin_bswap64(v);
}

// The input and output buffers, kept for the next member of the thread: a small member costs no
// fresh quarter megabyte of each, zeroed.
struct Buffers {
    std::vector<std::uint8_t> in;
    std::vector<std::uint8_t> out;
};

std::vector<std::uint8_t>& atLeast(std::vector<std::uint8_t>& buffer, std::size_t size) {
    if (buffer.size() < size)
        buffer.resize(size);
    return buffer;
}

Buffers& threadBuffers() {
    thread_local Buffers buffers;
    return buffers;
}

class Decoder {
public:
    Decoder(const Lh5Format& format, std::uint64_t inputSize, const ByteSource& source)
        : ring_(std::size_t{1} << format.historyBits),
          maxOffsetCodes_((1u << format.offsetBits) - 1),
          offsetBits_(format.offsetBits),
          source_(source),
          inputSize_(inputSize),
          total_(inputSize),
          in_(atLeast(threadBuffers().in, kInputCapacity + kInputPad)),
          out_(atLeast(threadBuffers().out, ring_ + kPiece + kMaxCopy + kOutputSlack)),
          offsetTree_(2 * maxOffsetCodes_, kLeaf) {
        tempTree_.fill(kLeaf);
        codeTree_.fill(kLeaf);
        std::memset(out_.data(), ' ', ring_);
        outPos_ = ring_;
        rebuildCodeTable();
        rebuildOffsetTable();
    }

    std::uint64_t run(std::uint64_t outputSize, const PieceSink& sink) {
        std::uint64_t given = 0;
        bool lastFailed = true;  // a failure at the very start ends it at once
        for (;;) {
            const std::size_t pending = outPos_ - ring_;
            if (pending >= outputSize - given) {
                if (outputSize > given)
                    sink(out_.data() + ring_, static_cast<std::size_t>(outputSize - given));
                return outputSize;
            }
            if (outPos_ + kMaxCopy > ring_ + kPiece) {
                sink(out_.data() + ring_, pending);
                given += pending;
                std::memmove(out_.data(), out_.data() + outPos_ - ring_, ring_);
                outPos_ = ring_;
                continue;
            }
            refill();
            if (blockRemaining_ > 0 && fastCommands(outputSize - given - pending) > 0) {
                lastFailed = false;
                continue;
            }
            if (command()) {
                lastFailed = false;
            } else if (lastFailed) {
                // liblhasa tries once more after a failed command, and stops at a second.
                if (pending > 0)
                    sink(out_.data() + ring_, pending);
                return given + pending;
            } else {
                lastFailed = true;
            }
        }
    }

private:
    // --- Input ---

    std::size_t indexOf(std::uint64_t bit) const { return static_cast<std::size_t>((bit >> 3) - inStart_); }

    // Keeps kInputMargin bytes ahead of the read position, or all that is left.
    void refill() {
        const std::size_t at = indexOf(pos_);
        if (sourceDone_ || inHeld_ - at >= kInputMargin)
            return;
        std::memmove(in_.data(), in_.data() + at, inHeld_ - at);
        inStart_ += at;
        inHeld_ -= at;
        while (inHeld_ < kInputCapacity && read_ < inputSize_) {
            const std::size_t want =
                static_cast<std::size_t>(std::min<std::uint64_t>(kInputCapacity - inHeld_, inputSize_ - read_));
            const std::size_t got = std::min(source_(in_.data() + inHeld_, want), want);
            if (got == 0) {
                // Cut short after all: the end is where the data stop.
                total_ = read_;
                break;
            }
            inHeld_ += got;
            read_ += got;
        }
        if (read_ == total_)
            sourceDone_ = true;
        std::memset(in_.data() + inHeld_, 0, kInputPad);
    }

    // The 64 bits from the read position on (zeros past the end).
    std::uint64_t window() const { return loadBigEndian64(in_.data() + indexOf(pos_)) << (pos_ & 7); }

    unsigned bitAt(std::uint64_t bit) const { return (in_[indexOf(bit)] >> (7 - (bit & 7))) & 1u; }

    std::uint64_t endBit() const { return total_ * 8; }

    // liblhasa holds up to 32 bits, filled a byte at a time as far as they fit whenever fewer
    // are held than a read asks for; lbits_ follows how many it would hold.
    std::uint64_t fetched() const { return (pos_ + static_cast<std::uint64_t>(lbits_)) >> 3; }

    // `n` single-bit reads (a walk down a tree); on failure every bit left is taken.
    bool takeBits(unsigned n) {
        if (pos_ + n > endBit()) {
            pos_ = endBit();
            lbits_ = 0;
            return false;
        }
        if (static_cast<int>(n) > lbits_) {
            std::uint64_t have = fetched();
            lbits_ -= static_cast<int>(n);
            while (lbits_ < 0) {
                const auto got = static_cast<int>(std::min<std::uint64_t>(4, total_ - have));
                have += static_cast<unsigned>(got);
                lbits_ += 8 * got;
            }
        } else {
            lbits_ -= static_cast<int>(n);
        }
        pos_ += n;
        return true;
    }

    // One read of n bits (1 to 30); -1 where liblhasa's would fail.
    int readBits(unsigned n) {
        if (lbits_ < static_cast<int>(n)) {
            std::uint64_t have = fetched();
            while (lbits_ < static_cast<int>(n)) {
                const auto want = static_cast<unsigned>(32 - lbits_) / 8;
                const auto got = static_cast<int>(std::min<std::uint64_t>(want, total_ - have));
                if (got == 0)
                    return -1;
                have += static_cast<unsigned>(got);
                lbits_ += 8 * got;
            }
        }
        const auto value = static_cast<int>(window() >> (64 - n));
        pos_ += n;
        lbits_ -= static_cast<int>(n);
        return value;
    }

    // A symbol through a tree, a bit at a time from the root.
    int readTree(const TreeElement* tree, unsigned treeLength) {
        TreeElement node = tree[0];
        unsigned length = 0;
        while ((node & kLeaf) == 0) {
            if (pos_ + length >= endBit() || node + 1u >= treeLength) {
                takeBits(length + 1);
                return -1;
            }
            node = tree[node + bitAt(pos_ + length)];
            ++length;
        }
        if (!takeBits(length))
            return -1;
        return node & ~kLeaf;
    }

    // A symbol through its table, going on down the tree for a long code.
    int readSymbol(const std::uint32_t* table, unsigned bits, const TreeElement* tree, unsigned treeLength) {
        const std::uint32_t entry = table[window() >> (64 - bits)];
        if ((entry & kSubtree) == 0) {
            if (!takeBits(entry >> 16))
                return -1;
            return static_cast<int>(entry & 0xFFFF);
        }
        auto node = static_cast<TreeElement>(entry & 0xFFFF);
        unsigned length = bits;
        while ((node & kLeaf) == 0) {
            if (pos_ + length >= endBit() || node + 1u >= treeLength) {
                takeBits(length + 1);
                return -1;
            }
            node = tree[node + bitAt(pos_ + length)];
            ++length;
        }
        if (!takeBits(length))
            return -1;
        return node & ~kLeaf;
    }

    // --- Tables ---

    void rebuildCodeTable() {
        fillTable(codeTree_.data(), codeTree_.size(), codeTable_.data(), kCodeTableBits, codeTree_[0], 0, 0);
    }
    void rebuildOffsetTable() {
        fillTable(offsetTree_.data(), offsetTree_.size(), offsetTable_.data(), kOffsetTableBits, offsetTree_[0], 0, 0);
    }

    // Three bits, and past 7 one more for each 1 bit before a 0.
    bool readLengthValue(std::uint8_t& length) {
        refill();
        int value = readBits(3);
        if (value < 0)
            return false;
        unsigned len = static_cast<unsigned>(value);
        if (len == 7) {
            for (;;) {
                refill();
                const int bit = readBits(1);
                if (bit < 0)
                    return false;
                if (bit == 0)
                    break;
                ++len;
            }
        }
        length = static_cast<std::uint8_t>(len);
        return true;
    }

    bool readTempTable() {
        refill();
        const int n = readBits(kTempCountBits);
        if (n < 0)
            return false;
        if (n == 0) {
            const int code = readBits(kTempCountBits);
            if (code < 0)
                return false;
            tempTree_[0] = static_cast<TreeElement>(code | kLeaf);
            return true;
        }
        std::array<std::uint8_t, kMaxTempCodes + 3> lengths{};
        for (int i = 0; i < n; ++i) {
            if (!readLengthValue(lengths[static_cast<std::size_t>(i)]))
                return false;
            if (i == 2) {
                refill();
                const int skip = readBits(2);
                if (skip < 0)
                    return false;
                for (int j = 0; j < skip; ++j) lengths[static_cast<std::size_t>(++i)] = 0;
            }
        }
        buildTree(tempTree_.data(), tempTree_.size(), lengths.data(), static_cast<unsigned>(n));
        return true;
    }

    bool readCodeTable() {
        refill();
        int n = readBits(kCodeCountBits);
        if (n < 0)
            return false;
        if (n == 0) {
            const int code = readBits(kCodeCountBits);
            if (code < 0)
                return false;
            codeTree_[0] = static_cast<TreeElement>(code | kLeaf);
            rebuildCodeTable();
            return true;
        }
        n = std::min(n, static_cast<int>(kNumCodes));
        std::array<std::uint8_t, kNumCodes> lengths{};
        int i = 0;
        while (i < n) {
            refill();
            const int code = readTree(tempTree_.data(), tempTree_.size());
            if (code < 0)
                return false;
            if (code <= 2) {
                int skip = 1;
                if (code == 1) {
                    skip = readBits(4);
                    if (skip < 0)
                        return false;
                    skip += 3;
                } else if (code == 2) {
                    skip = readBits(9);
                    if (skip < 0)
                        return false;
                    skip += 20;
                }
                for (int j = 0; j < skip && i < n; ++j) lengths[static_cast<std::size_t>(i++)] = 0;
            } else {
                lengths[static_cast<std::size_t>(i++)] = static_cast<std::uint8_t>(code - 2);
            }
        }
        buildTree(codeTree_.data(), codeTree_.size(), lengths.data(), static_cast<unsigned>(n));
        rebuildCodeTable();
        return true;
    }

    bool readOffsetTable() {
        refill();
        int n = readBits(offsetBits_);
        if (n < 0)
            return false;
        if (n == 0) {
            const int code = readBits(offsetBits_);
            if (code < 0)
                return false;
            offsetTree_[0] = static_cast<TreeElement>(code | kLeaf);
            rebuildOffsetTable();
            return true;
        }
        n = std::min(n, static_cast<int>(maxOffsetCodes_));
        std::array<std::uint8_t, 31> lengths{};
        for (int i = 0; i < n; ++i)
            if (!readLengthValue(lengths[static_cast<std::size_t>(i)]))
                return false;
        buildTree(offsetTree_.data(), static_cast<unsigned>(offsetTree_.size()), lengths.data(),
                  static_cast<unsigned>(n));
        rebuildOffsetTable();
        return true;
    }

    bool startBlock() {
        refill();
        const int length = readBits(16);
        if (length < 0)
            return false;
        blockRemaining_ = static_cast<unsigned>(length);
        return readTempTable() && readCodeTable() && readOffsetTable();
    }

    // --- Commands ---

    int readOffset() {
        const int bits = readSymbol(offsetTable_.data(), kOffsetTableBits, offsetTree_.data(),
                                    static_cast<unsigned>(offsetTree_.size()));
        if (bits <= 1)
            return bits;
        const int low = readBits(static_cast<unsigned>(bits - 1));
        if (low < 0)
            return -1;
        return low + (1 << (bits - 1));
    }

    void copy(unsigned count, unsigned offset) {
        const std::size_t distance = (offset & (ring_ - 1)) + 1;
        std::uint8_t* dst = out_.data() + outPos_;
        const std::uint8_t* src = dst - distance;
        if (distance >= 8) {
            for (unsigned i = 0; i < count; i += 8) std::memcpy(dst + i, src + i, 8);
        } else if (distance == 1) {
            std::memset(dst, *src, count);
        } else {
            for (unsigned i = 0; i < count; ++i) dst[i] = src[i];
        }
        outPos_ += count;
    }

    // One command as liblhasa reads it; false where its read would give nothing.
    bool command() {
        while (blockRemaining_ == 0)
            if (!startBlock())
                return false;
        --blockRemaining_;
        refill();
        const int code = readSymbol(codeTable_.data(), kCodeTableBits, codeTree_.data(), codeTree_.size());
        if (code < 0)
            return false;
        if (code < 256) {
            out_[outPos_++] = static_cast<std::uint8_t>(code);
            return true;
        }
        const int offset = readOffset();
        if (offset < 0)
            return false;
        copy(static_cast<unsigned>(code) - 256 + kCopyThreshold, static_cast<unsigned>(offset));
        return true;
    }

    // Commands of the current block while the input holds a margin and the output has room,
    // stopping at a failure (left to command(), which repeats it exactly). How many were done.
    std::size_t fastCommands(std::uint64_t outputLeft) {
        const std::size_t room = ring_ + kPiece - kMaxCopy;
        const std::size_t outEnd =
            outPos_ + static_cast<std::size_t>(std::min<std::uint64_t>(outputLeft, room - outPos_));
        const std::uint64_t heldEnd = (inStart_ + inHeld_) * 8;
        const std::uint64_t safeEnd = std::min(heldEnd, endBit());
        if (safeEnd < kInputMargin * 8)
            return 0;
        const std::uint64_t inEnd = safeEnd - kInputMargin * 4;
        std::size_t done = 0;
        while (blockRemaining_ > 0 && outPos_ < outEnd && pos_ < inEnd) {
            const std::uint64_t mark = pos_;
            const int savedBits = lbits_;
            const int code = readSymbol(codeTable_.data(), kCodeTableBits, codeTree_.data(), codeTree_.size());
            if (code < 0) {
                pos_ = mark;
                lbits_ = savedBits;
                break;
            }
            if (code < 256) {
                out_[outPos_++] = static_cast<std::uint8_t>(code);
            } else {
                const int offset = readOffset();
                if (offset < 0) {
                    pos_ = mark;
                    lbits_ = savedBits;
                    break;
                }
                copy(static_cast<unsigned>(code) - 256 + kCopyThreshold, static_cast<unsigned>(offset));
            }
            --blockRemaining_;
            ++done;
        }
        return done;
    }

    const std::size_t ring_;
    const unsigned maxOffsetCodes_;
    const unsigned offsetBits_;
    const ByteSource& source_;
    const std::uint64_t inputSize_;
    std::uint64_t total_;  // bytes the data have (less than inputSize_ when the source ends early)
    std::uint64_t read_ = 0;
    bool sourceDone_ = false;

    std::vector<std::uint8_t>& in_;
    std::uint64_t inStart_ = 0;  // stream offset of in_[0]
    std::size_t inHeld_ = 0;
    std::uint64_t pos_ = 0;  // bits taken
    int lbits_ = 0;

    std::vector<std::uint8_t>& out_;
    std::size_t outPos_ = 0;
    unsigned blockRemaining_ = 0;

    std::array<TreeElement, kMaxTempCodes * 2> tempTree_{};
    std::array<TreeElement, kNumCodes * 2> codeTree_{};
    std::vector<TreeElement> offsetTree_;
    std::array<std::uint32_t, std::size_t{1} << kCodeTableBits> codeTable_{};
    std::array<std::uint32_t, std::size_t{1} << kOffsetTableBits> offsetTable_{};
};

std::uint64_t copyStored(std::uint64_t inputSize, std::uint64_t outputSize, const ByteSource& source,
                         const PieceSink& sink) {
    std::vector<std::uint8_t>& buffer = atLeast(threadBuffers().out, kLargestPiece);
    std::uint64_t given = 0;
    const std::uint64_t wanted = std::min(inputSize, outputSize);
    while (given < wanted) {
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(kLargestPiece, wanted - given));
        const std::size_t got = std::min(source(buffer.data(), want), want);
        if (got == 0)
            break;
        sink(buffer.data(), got);
        given += got;
    }
    return given;
}

}  // namespace

std::optional<Lh5Format> decodedFormat(std::string_view method) {
    if (method == "-lh0-")
        return Lh5Format{0, 0, true};
    if (method == "-lh5-")
        return Lh5Format{14, 4, false};
    return std::nullopt;
}

std::uint64_t decodeMember(const Lh5Format& format, std::uint64_t inputSize, std::uint64_t outputSize,
                           const ByteSource& source, const PieceSink& sink) {
    if (outputSize == 0)
        return 0;
    if (format.stored)
        return copyStored(inputSize, outputSize, source, sink);
    auto decoder = std::make_unique<Decoder>(format, inputSize, source);
    return decoder->run(outputSize, sink);
}

}  // namespace tz::arc::lha
