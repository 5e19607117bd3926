#include "dos/cp1252.h"

#include <array>
#include <cstdint>

namespace tz::dos {

namespace {

// Zero can mark a gap because code point 0 lies below 0x80 and is answered before the table is
// searched.
constexpr char32_t kUnassigned = 0;

// Code points of 0x80..0x9F, where the set differs from Latin-1.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, kUnassigned, 0x201A,      0x0192, 0x201E,      0x2026,      0x2020, 0x2021,      0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152,      kUnassigned, 0x017D, kUnassigned, kUnassigned, 0x2018, 0x2019,      0x201C, 0x201D, 0x2022,
    0x2013, 0x2014,      0x02DC,      0x2122, 0x0161,      0x203A,      0x0153, kUnassigned, 0x017E, 0x0178,
};

unsigned char byte(char c) {
    return static_cast<unsigned char>(c);
}

// One code point from the front of `text`; nothing for a malformed, overlong or surrogate form.
std::optional<char32_t> decodeOne(std::string_view text, std::size_t& pos) {
    const unsigned char lead = byte(text[pos]);
    int extra = 0;
    char32_t cp = 0;
    if (lead < 0x80) {
        ++pos;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        cp = lead & 0x07;
    } else {
        return std::nullopt;
    }
    if (pos + extra >= text.size())
        return std::nullopt;  // cut short
    for (int i = 1; i <= extra; ++i) {
        const unsigned char next = byte(text[pos + i]);
        if ((next & 0xC0) != 0x80)
            return std::nullopt;
        cp = (cp << 6) | (next & 0x3F);
    }
    constexpr std::array<char32_t, 4> kSmallest = {0, 0x80, 0x800, 0x10000};
    if (cp < kSmallest[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return std::nullopt;
    pos += extra + 1;
    return cp;
}

template <typename OnMissing>
bool convertFromUtf8(std::string_view utf8, std::string& out, OnMissing onMissing) {
    out.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        auto cp = decodeOne(utf8, pos);
        if (!cp) {
            if (!onMissing(out))
                return false;
            ++pos;  // skip one byte of the malformed form
            continue;
        }
        auto b = byteFor1252(*cp);
        if (!b) {
            if (!onMissing(out))
                return false;
            continue;
        }
        out += *b;
    }
    return true;
}

}  // namespace

// Does not check for surrogates or values above 0x10FFFF; that is up to the caller. U+20AC takes
// the three-byte branch and becomes E2 82 AC.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

char toUpper1252(char c) {
    const unsigned char b = byte(c);
    if (b >= 'a' && b <= 'z')
        return static_cast<char>(b - 0x20);
    if (b >= 0xE0 && b <= 0xFE && b != 0xF7)
        return static_cast<char>(b - 0x20);
    switch (b) {
        case 0x9A:
            return static_cast<char>(0x8A);
        case 0x9C:
            return static_cast<char>(0x8C);
        case 0x9E:
            return static_cast<char>(0x8E);
        case 0xFF:
            return static_cast<char>(0x9F);
        default:
            return c;
    }
}

char toLower1252(char c) {
    const unsigned char b = byte(c);
    if (b >= 'A' && b <= 'Z')
        return static_cast<char>(b + 0x20);
    if (b >= 0xC0 && b <= 0xDE && b != 0xD7)
        return static_cast<char>(b + 0x20);
    switch (b) {
        case 0x8A:
            return static_cast<char>(0x9A);
        case 0x8C:
            return static_cast<char>(0x9C);
        case 0x8E:
            return static_cast<char>(0x9E);
        case 0x9F:
            return static_cast<char>(0xFF);
        default:
            return c;
    }
}

std::string toUpper1252(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = toUpper1252(c);
    return out;
}

bool equalsNoCase1252(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (toUpper1252(a[i]) != toUpper1252(b[i]))
            return false;
    }
    return true;
}

std::optional<char32_t> nextUtf8(std::string_view utf8, std::size_t& pos) {
    auto cp = decodeOne(utf8, pos);
    if (!cp)
        ++pos;
    return cp;
}

std::optional<char32_t> codePointOf1252(char c) {
    const unsigned char b = byte(c);
    if (b < 0x80 || b >= 0xA0)
        return b;
    char32_t cp = kHighControls[b - 0x80];
    if (cp == kUnassigned)
        return std::nullopt;
    return cp;
}

std::optional<char> byteFor1252(char32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return static_cast<char>(cp);
    for (std::size_t i = 0; i < kHighControls.size(); ++i) {
        if (kHighControls[i] != kUnassigned && kHighControls[i] == cp)
            return static_cast<char>(0x80 + i);
    }
    return std::nullopt;
}

std::optional<std::string> utf8To1252(std::string_view utf8) {
    std::string out;
    if (!convertFromUtf8(utf8, out, [](std::string&) { return false; }))
        return std::nullopt;
    return out;
}

std::string utf8To1252Lossy(std::string_view utf8, char replacement) {
    std::string out;
    convertFromUtf8(utf8, out, [replacement](std::string& o) {
        o += replacement;
        return true;
    });
    return out;
}

std::optional<std::string> cp1252ToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        auto cp = codePointOf1252(c);
        if (!cp)
            return std::nullopt;
        appendUtf8(out, *cp);
    }
    return out;
}

std::string cp1252ToUtf8Lossy(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) appendUtf8(out, codePointOf1252(c).value_or(0xFFFD));
    return out;
}

}  // namespace tz::dos
