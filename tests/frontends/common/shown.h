// An item text as a test's name or message shows it: tabs and bytes outside ASCII as escapes.
#pragma once

#include <string>

namespace tzfe {

inline std::string Shown(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c > 0x7E) {
            static const char kHex[] = "0123456789ABCDEF";
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

}  // namespace tzfe
