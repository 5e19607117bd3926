// The string routines of the API: copy, append, length, case-blind compare, the formatted print
// in its trusting and its bounded form, and the upper- and lower-casing of the character set.
#include "tzwin.h"

#include "kernel/ansi.h"

#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace {

// The old formatted print never wrote more than this, the terminating zero included.
constexpr std::size_t kTrustedBufferBytes = 1024;
// A width or precision above this is taken as this; no buffer of the system comes near it.
constexpr int kMaxFieldWidth = 4096;

// Writes into a buffer of `capacity` bytes and keeps room for the terminating zero.
class BoundedOut {
public:
    BoundedOut(char* buffer, std::size_t capacity) : buffer_(buffer), capacity_(capacity) {}

    void put(char c) {
        if (length_ + 1 < capacity_)
            buffer_[length_++] = c;
    }
    void put(std::string_view text) {
        for (char c : text) put(c);
    }
    void repeat(char c, int count) {
        for (int i = 0; i < count && length_ + 1 < capacity_; ++i) put(c);
    }
    int finish() {
        if (capacity_ > 0)
            buffer_[length_] = '\0';
        return static_cast<int>(length_);
    }

private:
    char* buffer_;
    std::size_t capacity_;
    std::size_t length_ = 0;
};

struct Conversion {
    bool left = false;
    bool zero = false;
    bool alternate = false;
    int width = 0;
    int precision = -1;
    char size = 0;  // 'l' (32 bits), 'h' (16 bits) or none
};

int readNumber(const char*& f) {
    int value = 0;
    while (*f >= '0' && *f <= '9') {
        if (value < kMaxFieldWidth)
            value = value * 10 + (*f - '0');
        ++f;
    }
    return value < kMaxFieldWidth ? value : kMaxFieldWidth;
}

// The prefix comes apart from the body so that padding zeros can go between them: -42 with "%05d"
// gives "-0042". Left alignment wins over zero padding.
void putField(BoundedOut& out, const Conversion& conv, std::string_view prefix, std::string_view body) {
    const int length = static_cast<int>(prefix.size() + body.size());
    const int pad = conv.width > length ? conv.width - length : 0;
    if (conv.left) {
        out.put(prefix);
        out.put(body);
        out.repeat(' ', pad);
    } else if (conv.zero) {
        out.put(prefix);
        out.repeat('0', pad);
        out.put(body);
    } else {
        out.repeat(' ', pad);
        out.put(prefix);
        out.put(body);
    }
}

void putNumber(BoundedOut& out, Conversion conv, std::uint32_t magnitude, bool negative, unsigned base, bool upper) {
    char digits[16];
    int n = 0;
    const char* set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    do {
        digits[n++] = set[magnitude % base];
        magnitude /= base;
    } while (magnitude != 0);
    std::string_view prefix = negative ? "-" : "";
    if (conv.alternate && base == 16)
        prefix = upper ? "0X" : "0x";
    // A precision gives the least number of digits; with it, '0' does not pad.
    char body[kMaxFieldWidth + 16];
    int len = 0;
    const int wanted = conv.precision > n ? conv.precision : n;
    for (int i = n; i < wanted; ++i) body[len++] = '0';
    while (n > 0) body[len++] = digits[--n];
    if (conv.precision >= 0)
        conv.zero = false;
    putField(out, conv, prefix, std::string_view(body, static_cast<std::size_t>(len)));
}

int formatInto(char* buffer, std::size_t capacity, const char* format, va_list args) {
    BoundedOut out(buffer, capacity);
    if (format == nullptr)
        return out.finish();
    for (const char* f = format; *f != '\0'; ++f) {
        if (*f != '%') {
            out.put(*f);
            continue;
        }
        ++f;
        Conversion conv;
        for (;; ++f) {
            if (*f == '-')
                conv.left = true;
            else if (*f == '0')
                conv.zero = true;
            else if (*f == '#')
                conv.alternate = true;
            else
                break;
        }
        conv.width = readNumber(f);
        if (*f == '.') {
            ++f;
            conv.precision = readNumber(f);
        }
        if (*f == 'l' || *f == 'h')
            conv.size = *f++;
        switch (*f) {
            case '\0':
                return out.finish();  // a lone '%' at the end
            case 'd':
            case 'i': {
                std::int32_t value = va_arg(args, int);
                if (conv.size == 'h')
                    value = static_cast<std::int16_t>(value);
                const bool negative = value < 0;
                const std::uint32_t magnitude =
                    negative ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
                putNumber(out, conv, magnitude, negative, 10, false);
                break;
            }
            case 'u':
            case 'x':
            case 'X': {
                std::uint32_t value = va_arg(args, unsigned);
                if (conv.size == 'h')
                    value = static_cast<std::uint16_t>(value);
                putNumber(out, conv, value, false, *f == 'u' ? 10 : 16, *f == 'X');
                break;
            }
            case 'c': {
                const char c = static_cast<char>(va_arg(args, int));
                conv.zero = false;
                putField(out, conv, "", std::string_view(&c, 1));
                break;
            }
            case 's': {
                const char* s = va_arg(args, const char*);
                std::string_view text = s != nullptr ? std::string_view(s) : std::string_view("(null)");
                if (conv.precision >= 0 && static_cast<std::size_t>(conv.precision) < text.size()) {
                    text = text.substr(0, static_cast<std::size_t>(conv.precision));
                }
                conv.zero = false;
                putField(out, conv, "", text);
                break;
            }
            default:
                out.put(*f);  // "%%" and any form it does not know: the character itself
                break;
        }
    }
    return out.finish();
}

char* charInPointer(LPSTR s, char (*convert)(char)) {
    // The old routines took a single character in place of a pointer whose upper word is zero.
    const auto value = reinterpret_cast<std::uintptr_t>(s);
    return reinterpret_cast<LPSTR>(
        static_cast<std::uintptr_t>(static_cast<unsigned char>(convert(static_cast<char>(value & 0xFF)))));
}

LPSTR convertText(LPSTR s, char (*convert)(char)) {
    if (reinterpret_cast<std::uintptr_t>(s) < 0x10000)
        return charInPointer(s, convert);
    for (char* p = s; *p != '\0'; ++p) *p = convert(*p);
    return s;
}

}  // namespace

LPSTR lstrcpy(LPSTR dst, LPCSTR src) {
    if (dst == nullptr || src == nullptr)
        return nullptr;
    std::memmove(dst, src, std::strlen(src) + 1);
    return dst;
}

LPSTR lstrcat(LPSTR dst, LPCSTR src) {
    if (dst == nullptr || src == nullptr)
        return nullptr;
    std::memmove(dst + std::strlen(dst), src, std::strlen(src) + 1);
    return dst;
}

int lstrlen(LPCSTR s) {
    return s == nullptr ? 0 : static_cast<int>(std::strlen(s));
}

int lstrcmpi(LPCSTR a, LPCSTR b) {
    return tz::compareNoCase(a != nullptr ? a : "", b != nullptr ? b : "");
}

int wsprintf(LPSTR buffer, LPCSTR format, ...) {
    if (buffer == nullptr)
        return 0;
    va_list args;
    va_start(args, format);
    const int n = formatInto(buffer, kTrustedBufferBytes, format, args);
    va_end(args);
    return n;
}

int wsnprintf(LPSTR buffer, int size, LPCSTR format, ...) {
    if (buffer == nullptr || size <= 0)
        return 0;
    va_list args;
    va_start(args, format);
    const int n = formatInto(buffer, static_cast<std::size_t>(size), format, args);
    va_end(args);
    return n;
}

LPSTR AnsiUpper(LPSTR s) {
    return convertText(s, tz::dos::toUpper1252);
}
LPSTR AnsiLower(LPSTR s) {
    return convertText(s, tz::dos::toLower1252);
}
