// DOS file masks ("*.TXT", "LETTER.?OC", "*.*") matched without regard to case in the system's
// character set.
//
// A mask with a dot matches the name and the extension (the part after the last dot) each on
// its own, so "*.*" and "A.*" also match names without an extension. A mask that ends in a dot
// matches only names without one. A mask without a dot matches the whole name, which lets "*"
// match everything. '*' stands for any run of characters, '?' for one character or, at the end
// of a part, for none.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tz::arc {

bool matchesDosMask(std::string_view mask, std::string_view name);

// A mask with '*' or '?'.
bool hasWildcards(std::string_view mask);

// The parts of a path mask ("SUB\\*.TXT"), split at backslashes and slashes; empty parts dropped.
std::vector<std::string> maskParts(std::string_view mask);

}  // namespace tz::arc
