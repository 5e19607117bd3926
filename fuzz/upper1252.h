// Upper case in the old Windows character set, written out on its own for the targets to check
// against: a-z, the accented small letters 0xE0-0xFE but 0xF7, and the four of 0x9A-0xFF whose
// capitals stand in 0x80-0x9F.
#pragma once

namespace tzfuzz {

inline unsigned char Upper1252(unsigned char c) {
    if (c >= 'a' && c <= 'z')
        return static_cast<unsigned char>(c - 0x20);
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        return static_cast<unsigned char>(c - 0x20);
    switch (c) {
        case 0x9A:
            return 0x8A;
        case 0x9C:
            return 0x8C;
        case 0x9E:
            return 0x8E;
        case 0xFF:
            return 0x9F;
        default:
            return c;
    }
}

// The archive name the preset cuts from an item text: up to the first tab, at most 12
// characters, in upper case.
inline std::string ExpectedArchiveName(const std::string& item) {
    std::string name = item.substr(0, item.find('\t')).substr(0, 12);
    for (char& ch : name) ch = static_cast<char>(Upper1252(static_cast<unsigned char>(ch)));
    return name;
}

}  // namespace tzfuzz
