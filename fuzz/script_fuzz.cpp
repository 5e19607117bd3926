// The script reader over any text: it never throws or crashes; a script it takes holds only
// known commands with the right number of arguments, ids that are control ids and keys that are
// keys, in line order; a script it refuses names a line that exists. Each line it splits gives
// the same words again when they are written back quoted.
#include "fuzz_support.h"
#include "drivers/headless/key_names.h"
#include "drivers/headless/script.h"
#include "tzwords.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <sstream>

namespace {

const std::map<std::string, std::size_t> kArity = {
    {"key", 1},   {"press", 1}, {"release", 1}, {"type", 1},   {"set", 2},    {"focus", 1},
    {"click", 1}, {"pick", 2},  {"wait", 0},    {"screen", 0}, {"expect", 1},
};

// A decimal number from 0 to 65535 (leading zeros, and "-0", read as the number they write).
bool IsId(std::string w) {
    bool negative = !w.empty() && w[0] == '-';
    if (negative)
        w.erase(0, 1);
    if (w.empty())
        return false;
    for (char c : w)
        if (c < '0' || c > '9')
            return false;
    w.erase(0, std::min(w.find_first_not_of('0'), w.size() - 1));
    return w.size() <= 5 && std::stoi(w) <= 0xFFFF && (!negative || w == "0");
}

std::string Quoted(const std::string& w) {
    std::string s = "\"";
    for (char c : w) {
        if (c == '"' || c == '\\')
            s += '\\';
        s += c;
    }
    return s + "\"";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::size_t lines = 0;
    {
        std::istringstream count(text);
        std::string l;
        while (std::getline(count, l)) lines++;
    }

    std::istringstream in(text);
    tz::ScriptError error;
    std::optional<std::vector<tz::ScriptCommand>> script;
    try {
        script = tz::parseScript(in, &error);
    } catch (const std::exception& e) {
        FUZZ_CHECK(false, std::string("the reader threw: ") + e.what());
    }
    if (!script) {
        FUZZ_CHECK(error.line >= 1 && static_cast<std::size_t>(error.line) <= lines && !error.message.empty(),
                   "refused at line " + std::to_string(error.line) + " of " + std::to_string(lines));
    } else {
        int last = 0;
        for (const auto& c : *script) {
            FUZZ_CHECK(c.line > last && static_cast<std::size_t>(c.line) <= lines, "lines out of order");
            last = c.line;
            auto it = kArity.find(c.name);
            FUZZ_CHECK(it != kArity.end() && c.args.size() == it->second, "took " + tzfuzz::shown(c.name));
            if (c.name == "set" || c.name == "focus" || c.name == "click" || c.name == "pick")
                FUZZ_CHECK(IsId(c.args[0]), "took the id " + tzfuzz::shown(c.args[0]));
            if (c.name == "key")
                FUZZ_CHECK(tz::parseKeyChord(c.args[0]).has_value(), "took the key " + tzfuzz::shown(c.args[0]));
            if (c.name == "press" || c.name == "release")
                FUZZ_CHECK(tz::virtualKeyOf(c.args[0]).has_value(), "took the key " + tzfuzz::shown(c.args[0]));
        }
    }

    // Every line alone: split, written back quoted, split again.
    std::istringstream each(text);
    std::string line;
    while (std::getline(each, line)) {
        std::string why;
        auto words = tz::splitQuotedWords(line, &why);
        if (!words) {
            FUZZ_CHECK(!why.empty(), "a refusal without a reason: " + tzfuzz::shown(line));
            continue;
        }
        std::string back;
        for (const auto& w : *words) back += Quoted(w) + " ";
        auto again = tz::splitQuotedWords(back, &why);
        FUZZ_CHECK(again && *again == *words,
                   "the words of " + tzfuzz::shown(line) + " do not come back from " + tzfuzz::shown(back));
    }
    return 0;
}
