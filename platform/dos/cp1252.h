// The old Windows character set (Windows-1252): its case rules and the conversion to and from the
// host's UTF-8. Every text inside the system is single-byte text in this set.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tz::dos {

// Case rules of the set: a-z, the accented letters 0xE0..0xFE (not 0xF7), and the pairs
// 0x9A/0x8A, 0x9C/0x8C, 0x9E/0x8E, 0xFF/0x9F. Letters without a partner (0xDF, 0xB5) stay.
char toUpper1252(char c);
char toLower1252(char c);
std::string toUpper1252(std::string_view text);
bool equalsNoCase1252(std::string_view a, std::string_view b);

// The UTF-8 form of a character's code point, or nothing for the five unassigned bytes.
std::optional<char32_t> codePointOf1252(char c);
// The byte for a code point, or nothing when the set has no place for it.
std::optional<char> byteFor1252(char32_t codePoint);

// The code point at `pos` of a UTF-8 text, moving pos past it; nothing for a malformed, overlong
// or surrogate form, pos then moving on by one byte.
std::optional<char32_t> nextUtf8(std::string_view utf8, std::size_t& pos);

// Appends the UTF-8 form of a code point.
void appendUtf8(std::string& out, char32_t codePoint);
// UTF-8 to the set; nothing when the text is not valid UTF-8 or holds a character without a
// place in the set.
std::optional<std::string> utf8To1252(std::string_view utf8);
// The same, putting `replacement` for each character that has no place (for showing a name).
std::string utf8To1252Lossy(std::string_view utf8, char replacement = '?');

// The set to UTF-8; nothing when the text holds one of the unassigned bytes.
std::optional<std::string> cp1252ToUtf8(std::string_view text);
// The same, putting U+FFFD for an unassigned byte (for showing a text).
std::string cp1252ToUtf8Lossy(std::string_view text);

}  // namespace tz::dos
