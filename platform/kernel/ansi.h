// Case rules of the system's character set for the controls and the API: case-blind compare and
// prefix test as sorted list boxes and LB_SELECTSTRING need them.
#pragma once

#include "dos/cp1252.h"

#include <string_view>

namespace tz {

inline char ansiToUpper(char c) {
    return dos::toUpper1252(c);
}
inline char ansiToLower(char c) {
    return dos::toLower1252(c);
}

// <0, 0 or >0 as a sorts before, with or after b without regard to case. Characters compare by
// their lower-case form, so '_' and the other marks between 'Z' and 'a' sort before the letters.
inline int compareNoCase(std::string_view a, std::string_view b) {
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        const auto x = static_cast<unsigned char>(ansiToLower(a[i]));
        const auto y = static_cast<unsigned char>(ansiToLower(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

inline bool equalsNoCase(std::string_view a, std::string_view b) {
    return compareNoCase(a, b) == 0;
}

inline bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && compareNoCase(text.substr(0, prefix.size()), prefix) == 0;
}

}  // namespace tz
