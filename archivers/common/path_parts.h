// Member paths are kept as their parts; they are joined with '/' where a path is wanted.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tz::arc {

// The first `count` parts joined with '/': {"a", "b", "c"}, 2 gives "a/b".
inline std::string joinedPath(const std::vector<std::string>& parts, std::size_t count) {
    std::string path;
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0)
            path += '/';
        path += parts[i];
    }
    return path;
}

inline std::string joinedPath(const std::vector<std::string>& parts) {
    return joinedPath(parts, parts.size());
}

}  // namespace tz::arc
