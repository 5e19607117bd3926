#include "lharc/lharc_options.h"

#include <cctype>

#include "common/exit_status.h"
#include "dos/cp1252.h"

namespace tz::arc::lharc {
namespace {

[[noreturn]] void bad(const std::string& message) {
    throw Failure(ExitStatus::BadSwitches, message);
}

bool isSwitch(const std::string& word) {
    return word.size() >= 2 && (word[0] == '/' || word[0] == '-');
}

}  // namespace

Options parseCommand(const std::vector<std::string>& words) {
    Options options;
    if (words.empty())
        bad("no command given (a, f, u, m or e)");
    const std::string& verb = words[0];
    const char c = verb.size() == 1 ? static_cast<char>(std::tolower(static_cast<unsigned char>(verb[0]))) : 0;
    switch (c) {
        case 'a':
            options.action = Action::Add;
            break;
        case 'f':
            options.action = Action::Freshen;
            break;
        case 'u':
            options.action = Action::Update;
            break;
        case 'm':
            options.action = Action::Move;
            break;
        case 'e':
            options.action = Action::Extract;
            break;
        case 't':
            options.action = Action::Test;
            break;
        default:
            bad("unknown command \"" + tz::dos::cp1252ToUtf8Lossy(verb) + "\": this lharc knows a, f, u, m, e and t");
    }

    std::vector<std::string> positional;
    for (std::size_t i = 1; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (!isSwitch(word)) {
            if (word == "-" || word == "/")
                bad("a lone '" + word + "' is no switch");
            positional.push_back(word);
            continue;
        }
        const std::string shown = tz::dos::cp1252ToUtf8Lossy(word);
        const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(word[1])));
        bool on = true;
        if (word.size() == 3 && (word[2] == '-' || word[2] == '+'))
            on = word[2] == '+';
        else if (word.size() != 2)
            bad("unknown switch " + shown);
        switch (letter) {
            case 'r':
                options.recurse = on;
                break;
            case 'x':
                options.extendedNames = on;
                break;
            case 'p':
                options.fullPaths = on;
                break;
            default:
                bad("unknown switch " + shown);
        }
    }
    if (positional.empty())
        bad("no archive named");
    options.archive = positional[0];
    std::size_t next = 1;
    if (options.action == Action::Extract && positional.size() > 1) {
        const std::string& word = positional[1];
        if (word.back() == '\\' || word.back() == ':') {
            options.target = word;
            next = 2;
        }
    }
    options.masks.assign(positional.begin() + static_cast<std::ptrdiff_t>(next), positional.end());
    if (options.action == Action::Test && !options.masks.empty())
        bad("a test (t) takes the archive alone");
    return options;
}

}  // namespace tz::arc::lharc
