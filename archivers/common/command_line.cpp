#include "common/command_line.h"

#include "common/exit_status.h"
#include "dos/cp1252.h"

#include <cstdlib>
#include <cstring>

extern char** environ;

namespace tz::arc {

std::vector<std::string> splitAtBlanks(std::string_view line) {
    std::vector<std::string> words;
    std::size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && line[at] == ' ') ++at;
        const std::size_t start = at;
        while (at < line.size() && line[at] != ' ') ++at;
        if (at > start)
            words.emplace_back(line.substr(start, at - start));
    }
    return words;
}

bool isPasswordWord(std::string_view word) {
    return word.size() > 2 && word[0] == '-' && (word[1] == 's' || word[1] == 'S');
}

std::string shownWord(std::string_view word) {
    std::string shown(word);
    if (isPasswordWord(word))
        std::fill(shown.begin() + 2, shown.end(), '*');
    return shown;
}

void checkPassword(const std::string& password) {
    constexpr std::size_t kMaxPassword = 79;
    if (password.size() > kMaxPassword)
        throw Failure(ExitStatus::BadSwitches, "the password is longer than 79 characters");
    for (char c : password)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            throw Failure(ExitStatus::BadSwitches, "the password holds a control character");
}

bool isAbsoluteDosPath(std::string_view word) {
    return word.find(':') != std::string_view::npos || (!word.empty() && (word[0] == '\\' || word[0] == '/'));
}

void checkRelativeMask(const std::vector<std::string>& words, std::size_t maskIndex, std::size_t archiveIndex) {
    const std::string& mask = words.at(maskIndex);
    if (!isAbsoluteDosPath(mask))
        return;
    std::string message = "word " + std::to_string(maskIndex + 1) + " (\"" + tz::dos::cp1252ToUtf8Lossy(mask) +
                          "\") is a mask, and a mask names no drive and does not start at a root";
    // Front-ends always name the archive with its drive; a bare word right after the password is
    // more likely the password's second half.
    if (archiveIndex > 0 && isPasswordWord(words.at(archiveIndex - 1)) && !isAbsoluteDosPath(words.at(archiveIndex)))
        message += "; word " + std::to_string(archiveIndex + 1) +
                   ", taken for the archive, directly follows the password: a password cannot hold a blank";
    throw Failure(ExitStatus::BadSwitches, message);
}

void wipePasswords(char* text, PasswordSwitch passwords) {
    if (passwords == PasswordSwitch::None || text == nullptr)
        return;
    char* p = text;
    while (*p) {
        while (*p == ' ') ++p;
        char* start = p;
        while (*p && *p != ' ') ++p;
        if (isPasswordWord(std::string_view(start, static_cast<std::size_t>(p - start))))
            std::memset(start + 2, '*', static_cast<std::size_t>(p - start - 2));
    }
}

Command takeCommand(int argc, char** argv, PasswordSwitch passwords) {
    Command command;
    const std::size_t nameLength = std::strlen(kCommandLineVariable);
    char* line = nullptr;
    for (char** e = environ; e && *e; ++e) {
        if (std::strncmp(*e, kCommandLineVariable, nameLength) == 0 && (*e)[nameLength] == '=') {
            line = *e + nameLength + 1;
            break;
        }
    }
    if (line) {
        command.words = splitAtBlanks(line);
        if (!command.words.empty())
            command.words.erase(command.words.begin());  // the program name
        command.fromEnvironment = true;
        wipePasswords(line, passwords);
        ::unsetenv(kCommandLineVariable);
    } else {
        for (int i = 1; i < argc; ++i) command.words.emplace_back(argv[i]);
    }
    for (int i = 1; i < argc; ++i) wipePasswords(argv[i], passwords);
    return command;
}

}  // namespace tz::arc
