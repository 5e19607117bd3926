#include "drivers/headless/script.h"

#include <charconv>
#include <map>

#include "drivers/headless/headless_driver.h"
#include "drivers/headless/key_names.h"
#include "tzwords.h"

namespace tz {

namespace {

// What parseScript demands of a command: the exact number of words after its name, and whether the
// first of them must be a control id.
struct Arity {
    std::size_t args;
    bool firstIsId;
};

const std::map<std::string, Arity>& commandTable() {
    static const std::map<std::string, Arity> table = {
        {"key", {1, false}},    {"press", {1, false}}, {"release", {1, false}}, {"type", {1, false}},
        {"set", {2, true}},     {"focus", {1, true}},  {"click", {1, true}},    {"pick", {2, true}},
        {"dblpick", {2, true}}, {"wait", {0, false}},  {"screen", {0, false}},  {"expect", {1, false}},
        {"resize", {2, false}},
    };
    return table;
}

// The whole word has to be the number: "12x", "+5" and an empty word are refused, and so is a
// value too large for int, which from_chars reports as an error.
std::optional<int> parseNumber(const std::string& word, int lowest, int highest) {
    int value = 0;
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (ec != std::errc() || end != word.data() + word.size() || value < lowest || value > highest)
        return std::nullopt;
    return value;
}

std::optional<int> parseId(const std::string& word) {
    return parseNumber(word, 0, 0xFFFF);
}
std::optional<int> parseScreenSide(const std::string& word) {
    return parseNumber(word, 1, 1000);
}

}  // namespace

// Writes to error just when it returns nothing, so the pointer must be valid but its content means
// nothing after success.
std::optional<std::vector<ScriptCommand>> parseScript(std::istream& in, ScriptError* error) {
    std::vector<ScriptCommand> commands;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Counts blank and comment lines too, so that errors give the line number an editor shows.
        ++number;
        std::string why;
        auto words = splitQuotedWords(line, &why);
        if (!words) {
            *error = {number, why};
            return std::nullopt;
        }
        if (words->empty())
            continue;
        ScriptCommand cmd{number, (*words)[0], {words->begin() + 1, words->end()}};
        auto it = commandTable().find(cmd.name);
        if (it == commandTable().end()) {
            *error = {number, "unknown command \"" + cmd.name + "\""};
            return std::nullopt;
        }
        // Has to come before the checks below, which index args without looking at its size.
        if (cmd.args.size() != it->second.args) {
            *error = {number, cmd.name + " takes " + std::to_string(it->second.args) + " argument" +
                                  (it->second.args == 1 ? "" : "s") + ", not " + std::to_string(cmd.args.size())};
            return std::nullopt;
        }
        // Tests the form of the id alone; whether the active window has such a control is known
        // when the command runs.
        if (it->second.firstIsId && !parseId(cmd.args[0])) {
            *error = {number, "\"" + cmd.args[0] + "\" is no control id"};
            return std::nullopt;
        }
        // "key" takes a chord, while "press" and "release" take one key: "press ctrl+A" is
        // refused, "press ctrl" is accepted.
        if ((cmd.name == "key" && !parseKeyChord(cmd.args[0])) ||
            ((cmd.name == "press" || cmd.name == "release") && !virtualKeyOf(cmd.args[0]))) {
            // A name over the limit is quoted by its first 64 characters, which keeps the message
            // short however long the word is.
            const std::string& name = cmd.args[0];
            *error = {number, name.size() <= kMaxKeyNameLength
                                  ? "unknown key \"" + name + "\""
                                  : "unknown key \"" + name.substr(0, kMaxKeyNameLength) + "...\": longer than " +
                                        std::to_string(kMaxKeyNameLength) + " characters"};
            return std::nullopt;
        }
        if (cmd.name == "resize" && !(parseScreenSide(cmd.args[0]) && parseScreenSide(cmd.args[1]))) {
            *error = {number, "resize takes a width and a height of 1 to 1000 cells"};
            return std::nullopt;
        }
        commands.push_back(std::move(cmd));
    }
    return commands;
}

// Expects a command that parseScript accepted: the ids and sizes are dereferenced unchecked, and
// args[1] is read on the strength of the word count. Commands whose driver call returns nothing
// leave ok true.
bool ScriptRunner::execute(const ScriptCommand& c, std::string* error) {
    bool ok = true;
    // The conditional yields a temporary in both cases, and binding it to the reference keeps it
    // alive to the end of the function.
    const std::string& a = c.args.empty() ? std::string() : c.args[0];
    if (c.name == "key")
        ok = driver_.key(a);
    else if (c.name == "press")
        ok = driver_.press(a);
    else if (c.name == "release")
        ok = driver_.release(a);
    else if (c.name == "type")
        driver_.type(a);
    else if (c.name == "set")
        ok = driver_.set(*parseId(a), c.args[1]);
    else if (c.name == "focus")
        ok = driver_.focus(*parseId(a));
    else if (c.name == "click")
        ok = driver_.click(*parseId(a));
    else if (c.name == "pick")
        ok = driver_.pick(*parseId(a), c.args[1]);
    else if (c.name == "dblpick")
        ok = driver_.pick(*parseId(a), c.args[1], HeadlessDriver::Clicks::Double);
    else if (c.name == "resize")
        driver_.resize(*parseScreenSide(a), *parseScreenSide(c.args[1]));
    else if (c.name == "wait")
        driver_.wait();
    else if (c.name == "screen")
        out_ << "--- screen\n" << driver_.screen() << "---\n" << std::flush;
    else if (c.name == "expect") {
        // An exact, case-sensitive search in the screen text. It sets its own message and returns
        // at once, since the driver has no error to report for it.
        if (driver_.screen().find(a) == std::string::npos) {
            *error = "the screen does not show \"" + a + "\"";
            return false;
        }
    }
    if (!ok)
        *error = driver_.error();
    return ok;
}

// Exceptions derived from std::exception become ordinary failures here, so they carry a line
// number as well.
bool ScriptRunner::run(const std::vector<ScriptCommand>& commands, ScriptError* error) {
    for (const auto& c : commands) {
        std::string why;
        try {
            if (!execute(c, &why)) {
                *error = {c.line, why};
                return false;
            }
        } catch (const std::exception& e) {
            *error = {c.line, e.what()};
            return false;
        }
    }
    return true;
}

bool ScriptDriver::run(Runtime&) {
    ScriptRunner runner(*this, out_);
    ScriptError error;
    if (runner.run(commands_, &error))
        return true;
    error_ = error.text();
    return false;
}

}  // namespace tz
