// What every fuzz target shares: a check that stops the run with a message, texts in heap blocks
// of their exact size (so AddressSanitizer sees a read or write past them), and buffers with
// guard bytes on both sides (so a write past them is caught even where the sanitizer is blind).
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace tzfuzz {

[[noreturn]] inline void fail(const char* file, int line, const char* what, const std::string& detail) {
    std::fprintf(stderr, "%s:%d: check failed: %s\n%s\n", file, line, what, detail.c_str());
    std::fflush(stderr);
    std::abort();
}

// Stops the run when cond does not hold; detail is a std::string shown with it.
#define FUZZ_CHECK(cond, detail)                                 \
    do {                                                         \
        if (!(cond))                                             \
            ::tzfuzz::fail(__FILE__, __LINE__, #cond, (detail)); \
    } while (0)

// Shows a text with its unprintable bytes escaped.
inline std::string shown(const std::string& s) {
    std::string out = "\"";
    char hex[8];
    for (unsigned char c : s) {
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
            out += static_cast<char>(c);
        } else {
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out + "\" (" + std::to_string(s.size()) + ")";
}

// A zero-terminated text in a heap block of exactly its size.
class ExactText {
public:
    explicit ExactText(const std::string& s) : size_(s.size() + 1), data_(new char[s.size() + 1]) {
        std::memcpy(data_.get(), s.c_str(), size_);
    }
    char* get() { return data_.get(); }
    const char* c_str() const { return data_.get(); }
    std::size_t size() const { return size_; }

private:
    std::size_t size_;
    std::unique_ptr<char[]> data_;
};

// A heap block of exactly n bytes filled with a byte that is not zero, so a routine that reads
// what it did not write sees garbage.
inline std::unique_ptr<char[]> ExactBlock(std::size_t n, unsigned char fill = 0xCC) {
    std::unique_ptr<char[]> p(new char[n]);
    std::memset(p.get(), fill, n);
    return p;
}

// N bytes with guard bytes before and after them.
template <std::size_t N>
struct Guarded {
    static constexpr std::size_t kGuard = 32;
    static constexpr unsigned char kGuardByte = 0xA5;
    unsigned char before[kGuard];
    char data[N];
    unsigned char after[kGuard];

    explicit Guarded(unsigned char fill = 0xCC) {
        std::memset(before, kGuardByte, kGuard);
        std::memset(data, fill, N);
        std::memset(after, kGuardByte, kGuard);
    }
    bool intact() const {
        for (std::size_t i = 0; i < kGuard; i++)
            if (before[i] != kGuardByte || after[i] != kGuardByte)
                return false;
        return true;
    }
    // The text in data when it is zero-terminated within N bytes.
    bool terminated() const { return std::memchr(data, 0, N) != nullptr; }
};

// A text of at most max characters with no zero inside (a C text ends at its first zero).
inline std::string ConsumeText(FuzzedDataProvider& in, std::size_t max) {
    std::string s = in.ConsumeRandomLengthString(max);
    return s.substr(0, s.find('\0'));
}

}  // namespace tzfuzz
