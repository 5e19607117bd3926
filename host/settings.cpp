#include "host/settings.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "drivers/headless/script.h"

namespace tz::host {

HostSettings HostSettings::defaults() {
    HostSettings s;
    s.rows.resize(4);
    const char* labels[] = {"PKZip", "PKUnZip", "LHarc", "UnLHarc"};
    const char* commands[] = {"TZLPKZ", "TZLPKUZ", "TZLLHA", "TZLULHA"};
    for (int j = 0; j < 4; ++j) {
        s.rows[0][static_cast<std::size_t>(j)].label = labels[j];
        s.rows[0][static_cast<std::size_t>(j)].command = commands[j];
    }
    return s;
}

namespace {

std::optional<long> number(const std::string& word, long low, long high) {
    char* end = nullptr;
    long v = std::strtol(word.c_str(), &end, 10);
    // The whole word must be read: a zero byte inside it would end strtol's text early.
    if (word.empty() || end != word.c_str() + word.size() || v < low || v > high)
        return std::nullopt;
    return v;
}

std::string quoted(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

// A command is written as its words where they read back to it; otherwise (a quote, a word that
// starts with '#', blanks that are not single separators) as one quoted word, which reads back
// whole.
std::string commandText(const std::string& command) {
    std::string why;
    auto words = splitScriptLine(command, &why);
    std::string joined;
    if (words)
        for (std::size_t i = 0; i < words->size(); ++i)
            joined += (i > 0 ? " " : "") + (*words)[i];
    return words && joined == command ? command : quoted(command);
}

}  // namespace

std::optional<HostSettings> HostSettings::parse(const std::string& text, std::string* error) {
    HostSettings s;
    s.rows.resize(1);
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    auto bad = [&](const std::string& why) {
        *error = "line " + std::to_string(lineNo) + ": " + why;
        return std::nullopt;
    };
    while (std::getline(in, line)) {
        ++lineNo;
        std::string why;
        auto words = splitScriptLine(line, &why);
        if (!words)
            return bad(why);
        if (words->empty())
            continue;
        const auto& w = *words;
        if (w[0] == "rows" && w.size() == 2) {
            auto n = number(w[1], 1, kMaxRows);
            if (!n)
                return bad("rows must be 1 to 100");
            s.rows.resize(static_cast<std::size_t>(*n));
        } else if (w[0] == "entry" && w.size() >= 7) {
            auto row = number(w[1], 0, kMaxRows - 1), entry = number(w[2], 0, kEntriesPerRow - 1);
            auto inUse = number(w[3], 0, 1), key = number(w[4], 0, 255), flags = number(w[5], 0, 7);
            if (!row || !entry || !inUse || !key || !flags)
                return bad("an entry is ROW ENTRY INUSE KEY FLAGS \"LABEL\" COMMAND");
            if (static_cast<std::size_t>(*row) >= s.rows.size())
                s.rows.resize(static_cast<std::size_t>(*row) + 1);
            ButtonEntry& e = s.rows[static_cast<std::size_t>(*row)][static_cast<std::size_t>(*entry)];
            e.inUse = *inUse != 0;
            e.key = static_cast<WORD>(*key);
            e.flags = static_cast<WORD>(*flags);
            e.label = w[6];
            e.command.clear();
            for (std::size_t i = 7; i < w.size(); ++i)
                e.command += (i > 7 ? " " : "") + w[i];
        } else {
            return bad("unknown line \"" + w[0] + "\"");
        }
    }
    return s;
}

std::string HostSettings::format() const {
    std::ostringstream out;
    out << "# tazle settings: entry ROW ENTRY INUSE KEY FLAGS \"LABEL\" COMMAND\n";
    out << "rows " << rows.size() << "\n";
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t j = 0; j < kEntriesPerRow; ++j) {
            const ButtonEntry& e = rows[r][j];
            if (!e.inUse && !e.key && !e.flags && e.label.empty() && e.command.empty())
                continue;
            out << "entry " << r << " " << j << " " << (e.inUse ? 1 : 0) << " " << e.key << " " << e.flags << " "
                << quoted(e.label) << (e.command.empty() ? "" : " ") << commandText(e.command) << "\n";
        }
    return out.str();
}

std::optional<HostSettings> loadSettings(const std::filesystem::path& file, std::string* error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::error_code ec;
        if (!std::filesystem::exists(file, ec))
            return HostSettings::defaults();
        *error = "cannot read " + file.string();
        return std::nullopt;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    auto s = HostSettings::parse(ss.str(), error);
    if (!s)
        *error = file.string() + ": " + *error;
    return s;
}

bool saveSettings(const std::filesystem::path& file, const HostSettings& settings, std::string* error) {
    std::error_code ec;
    if (file.has_parent_path())
        std::filesystem::create_directories(file.parent_path(), ec);
    std::filesystem::path temp = file;
    temp += ".tmp" + std::to_string(::getpid());
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << settings.format();
        out.flush();
        if (!out) {
            *error = "cannot write " + temp.string();
            std::filesystem::remove(temp, ec);
            return false;
        }
    }
    std::filesystem::rename(temp, file, ec);
    if (ec) {
        *error = "cannot replace " + file.string() + ": " + ec.message();
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

std::filesystem::path defaultSettingsFile() {
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "tazle" / "tazle.ini";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".config" / "tazle" / "tazle.ini";
    return "tazle.ini";
}

}  // namespace tz::host
