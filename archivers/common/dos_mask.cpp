#include "common/dos_mask.h"

#include "dos/cp1252.h"

namespace tz::arc {
namespace {

bool same(char a, char b) {
    return tz::dos::toUpper1252(a) == tz::dos::toUpper1252(b);
}

bool matchPart(std::string_view mask, std::string_view name) {
    // Backtracking over the last '*' is enough for '*' and '?'.
    std::size_t m = 0, n = 0;
    std::size_t starMask = std::string_view::npos, starName = 0;
    while (n < name.size()) {
        if (m < mask.size() && mask[m] == '*') {
            starMask = m++;
            starName = n;
        } else if (m < mask.size() && (mask[m] == '?' || same(mask[m], name[n]))) {
            ++m;
            ++n;
        } else if (starMask != std::string_view::npos) {
            m = starMask + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    // What is left of the mask must match nothing: stars, and question marks at the end.
    while (m < mask.size() && (mask[m] == '*' || mask[m] == '?')) ++m;
    return m == mask.size();
}

}  // namespace

std::vector<std::string> maskParts(std::string_view mask) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : mask) {
        if (c == '\\' || c == '/') {
            if (!part.empty())
                parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty())
        parts.push_back(part);
    return parts;
}

bool hasWildcards(std::string_view mask) {
    return mask.find_first_of("*?") != std::string_view::npos;
}

bool matchesDosMask(std::string_view mask, std::string_view name) {
    if (mask.empty() || name.empty())
        return false;
    if (mask.back() == '.') {
        return name.find('.') == std::string_view::npos && matchPart(mask.substr(0, mask.size() - 1), name);
    }
    const std::size_t maskDot = mask.rfind('.');
    if (maskDot == std::string_view::npos)
        return matchPart(mask, name);
    const std::size_t nameDot = name.rfind('.');
    const std::string_view nameBase = nameDot == std::string_view::npos ? name : name.substr(0, nameDot);
    const std::string_view nameExt = nameDot == std::string_view::npos ? std::string_view() : name.substr(nameDot + 1);
    return matchPart(mask.substr(0, maskDot), nameBase) && matchPart(mask.substr(maskDot + 1), nameExt);
}

}  // namespace tz::arc
