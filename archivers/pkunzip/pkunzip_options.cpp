#include "pkunzip/pkunzip_options.h"

#include <cctype>

#include "common/command_line.h"
#include "common/exit_status.h"
#include "dos/cp1252.h"

namespace tz::arc::pkunzip {

Options parseCommand(const std::vector<std::string>& words) {
    Options options;
    std::vector<std::string> positional;
    std::vector<std::size_t> positionalIndex;  // where each stands in `words`
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (word[0] != '-') {
            positional.push_back(word);
            positionalIndex.push_back(i);
            continue;
        }
        const std::string shown = tz::dos::cp1252ToUtf8Lossy(shownWord(word));
        const char letter = word.size() > 1 ? static_cast<char>(std::tolower(static_cast<unsigned char>(word[1]))) : 0;
        if (letter == 's') {
            if (word.size() == 2)
                throw Failure(ExitStatus::BadSwitches, "switch -s needs a password");
            if (options.password && *options.password != word.substr(2))
                throw Failure(ExitStatus::BadSwitches, "two different passwords given");
            options.password = word.substr(2);
            checkPassword(*options.password);
        } else if (word.size() == 2 && letter == 'd') {
            options.createDirectories = true;
        } else if (word.size() == 2 && letter == 'n') {
            options.newerOnly = true;
        } else if (word.size() == 2 && letter == 'o') {
            options.overwrite = true;
        } else if (word.size() == 2 && letter == 't') {
            options.test = true;
        } else {
            throw Failure(ExitStatus::BadSwitches, "unknown switch " + shown);
        }
    }
    if (positional.empty())
        throw Failure(ExitStatus::BadSwitches, "no archive named");
    options.archive = positional[0];
    for (std::size_t i = 2; i < positional.size(); ++i)
        checkRelativeMask(words, positionalIndex[i], positionalIndex[0]);
    if (options.test && positional.size() > 1)
        throw Failure(ExitStatus::BadSwitches, "a test (-t) takes the archive alone");
    if (positional.size() > 1)
        options.target = positional[1];
    options.masks.assign(
        positional.begin() + std::min<std::ptrdiff_t>(2, static_cast<std::ptrdiff_t>(positional.size())),
        positional.end());
    return options;
}

}  // namespace tz::arc::pkunzip
