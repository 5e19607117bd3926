#include "host/options.h"

#include <array>
#include <cctype>

namespace tz::host {

namespace {

constexpr std::string_view kUsage = R"(Usage: tazle [OPTION]... [SOURCE [DESTINATION]]
The Tazle file manager with its archiver front-ends and hot keys.

SOURCE and DESTINATION are the directories of the two panels, as DOS paths (C:\WORK)
or host paths (/home/me/work); both default to the current directory.

Options:
  --drive X=DIR      map drive X: to the host directory DIR (C: is / unless given)
  --gui              run in windows of the desktop (SDL2) rather than in the terminal
  --headless         run without a screen (needs --script)
  --script FILE      run the commands of FILE on the headless driver, then stop
  --settings FILE    the host's settings file (default: ~/.config/tazle/tazle.ini)
  --modules DIR      the module directory (default: modules/ beside the program)
  --check-memory     move unlocked global memory blocks, to catch stale pointers
  --help             show this text and exit

Without --headless tazle runs in the terminal. Keys there:
  Tab, Shift+Tab     next, previous control      Enter, Esc   OK, Cancel
  Arrows, PgUp/PgDn  move in a list              Space        mark a file, press a button
  Alt+letter         the control whose letter is underlined
  Enter on <DIR>     enter a directory ("..": the one above); on a button: press it
  Ctrl+] then o, c   OK, Cancel of the dialog in front (also of the hot key dialog)
  Ctrl+R             list both panels again (they follow the disk by themselves too)
  The mouse          click controls and list items (a double click is Enter on an item);
                     the wheel scrolls a list
An outside program runs in a window of its own that takes the keys while it is open (Ctrl+C
interrupts it; F12 ends one that does not stop, after asking); once the program has ended,
Enter or Esc closes that window.
)";

// What an option does with its value; the reason when the value will not do.
using Apply = std::optional<std::string> (*)(CommandLine&, const std::string& value);

// An option either sets a flag or takes a value and applies it.
struct OptionRule {
    std::string_view name;
    bool CommandLine::*flag = nullptr;
    std::string_view takes{};  // what the value is, as a message names it
    Apply apply = nullptr;
};

std::optional<std::filesystem::path> existingDirectory(const std::string& given) {
    std::error_code ec;
    auto dir = std::filesystem::weakly_canonical(std::filesystem::absolute(given, ec), ec);
    if (ec || !std::filesystem::is_directory(dir, ec))
        return std::nullopt;
    return dir;
}

bool isDriveLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

std::optional<std::string> drive(CommandLine& line, const std::string& value) {
    if (value.size() < 3 || value[1] != '=' || !isDriveLetter(value[0]))
        return "--drive takes X=DIR";
    auto dir = existingDirectory(value.substr(2));
    if (!dir)
        return "--drive " + value + ": no such directory";
    line.drives.emplace_back(static_cast<char>(std::toupper(static_cast<unsigned char>(value[0]))), *dir);
    return std::nullopt;
}

std::optional<std::string> settings(CommandLine& line, const std::string& value) {
    line.settings = value;
    std::error_code ec;
    auto parent = std::filesystem::absolute(value, ec).parent_path();
    if (ec || !std::filesystem::is_directory(parent, ec))
        return "--settings " + value + ": no such directory " + parent.string();
    return std::nullopt;
}

std::optional<std::string> modules(CommandLine& line, const std::string& value) {
    std::error_code ec;
    if (!std::filesystem::is_directory(value, ec))
        return "--modules " + value + ": no such directory";
    line.moduleDir = value;
    return std::nullopt;
}

std::optional<std::string> script(CommandLine& line, const std::string& value) {
    line.script = value;
    return std::nullopt;
}

const std::array<OptionRule, 9> kOptions = {{
    {"--help", &CommandLine::help},
    {"-h", &CommandLine::help},
    {"--headless", &CommandLine::headless},
    {"--gui", &CommandLine::gui},
    {"--check-memory", &CommandLine::checkMemory},
    {"--drive", nullptr, "X=DIR", drive},
    {"--script", nullptr, "a file", script},
    {"--settings", nullptr, "a file", settings},
    {"--modules", nullptr, "a directory", modules},
}};

const OptionRule* ruleFor(std::string_view word) {
    for (const auto& rule : kOptions)
        if (rule.name == word)
            return &rule;
    return nullptr;
}

}  // namespace

std::string_view usageText() {
    return kUsage;
}

std::optional<CommandLine> parseCommandLine(const std::vector<std::string>& args, std::string* error) {
    CommandLine line;
    for (std::size_t i = 0; i < args.size() && !line.help; ++i) {
        const std::string& word = args[i];
        const OptionRule* rule = ruleFor(word);
        if (!rule) {
            // A lone "-" is a directory's name, as everything else that does not start with '-'.
            if (word.starts_with("-") && word != "-") {
                *error = "unknown option " + word;
                return std::nullopt;
            }
            line.panels.push_back(word);
            continue;
        }
        if (rule->flag) {
            line.*(rule->flag) = true;
            continue;
        }
        if (i + 1 >= args.size()) {
            *error = std::string(rule->name) + " takes " + std::string(rule->takes);
            return std::nullopt;
        }
        if (auto why = rule->apply(line, args[++i])) {
            *error = *why;
            return std::nullopt;
        }
    }
    return line;
}

}  // namespace tz::host
