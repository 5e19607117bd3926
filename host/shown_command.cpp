#include "host/shown_command.h"

#include <algorithm>

namespace tz::host {

std::string shownCommandLine(std::string_view line) {
    std::string shown(line);
    std::size_t at = shown.find_first_not_of(' ');
    at = at == std::string::npos ? shown.size() : shown.find(' ', at);  // past the program name
    while (at < shown.size()) {
        const std::size_t start = shown.find_first_not_of(' ', at);
        if (start == std::string::npos)
            break;
        const std::size_t end = std::min(shown.find(' ', start), shown.size());
        if (end - start > 2 && shown[start] == '-' && (shown[start + 1] == 's' || shown[start + 1] == 'S'))
            std::fill(shown.begin() + static_cast<std::ptrdiff_t>(start + 2),
                      shown.begin() + static_cast<std::ptrdiff_t>(end), '*');
        at = end;
    }
    return shown;
}

}  // namespace tz::host
