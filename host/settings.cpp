#include "host/settings.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "tzwords.h"
#include "tzfile.h"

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
    auto words = splitQuotedWords(command, &why);
    std::string joined;
    if (words)
        for (std::size_t i = 0; i < words->size(); ++i) joined += (i > 0 ? " " : "") + (*words)[i];
    return words && joined == command ? command : quoted(command);
}

std::string entryText(std::size_t row, std::size_t entry, const ButtonEntry& e) {
    return "entry " + std::to_string(row) + " " + std::to_string(entry) + " " + (e.inUse ? "1" : "0") + " " +
           std::to_string(e.key) + " " + std::to_string(e.flags) + " " + quoted(e.label) +
           (e.command.empty() ? "" : " ") + commandText(e.command);
}

// A word of a bad line as a message shows it: a long one is cut.
std::string shortened(const std::string& word) {
    constexpr std::size_t kShown = 24;
    return word.size() <= kShown ? word : word.substr(0, kShown) + "...";
}

}  // namespace

HostSettings HostSettings::parse(const std::string& text) {
    HostSettings s;
    constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    // The line that holds each entry and the row count: a later line for the same one wins, and
    // the earlier is kept as it stands.
    std::vector<std::array<std::size_t, kEntriesPerRow>> entryLine(kMaxRows);
    for (auto& row : entryLine) row.fill(kNone);
    std::size_t rowsLine = kNone, declaredRows = 0, neededRows = 1;

    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        FileLine read;
        read.text = line;
        auto keep = [&](std::string why) {
            s.problems.push_back({lineNo, std::move(why)});
            s.lines_.push_back(std::move(read));
        };
        std::string why;
        auto words = splitQuotedWords(line, &why);
        if (!words) {
            keep(why);
            continue;
        }
        const auto& w = *words;
        if (w.empty()) {
            s.lines_.push_back(std::move(read));
        } else if (w[0] == "rows") {
            auto n = w.size() == 2 ? number(w[1], 1, kMaxRows) : std::nullopt;
            if (!n) {
                keep("rows must be 1 to " + std::to_string(kMaxRows));
                continue;
            }
            if (rowsLine != kNone)
                s.lines_[rowsLine].kind = LineKind::Kept;
            rowsLine = s.lines_.size();
            declaredRows = static_cast<std::size_t>(*n);
            read.kind = LineKind::Rows;
            read.rowCount = declaredRows;
            s.lines_.push_back(std::move(read));
        } else if (w[0] == "entry") {
            const bool whole = w.size() >= 7;
            auto row = whole ? number(w[1], 0, kMaxRows - 1) : std::nullopt;
            auto entry = whole ? number(w[2], 0, kEntriesPerRow - 1) : std::nullopt;
            auto inUse = whole ? number(w[3], 0, 1) : std::nullopt, key = whole ? number(w[4], 0, 255) : std::nullopt;
            auto flags = whole ? number(w[5], 0, 7) : std::nullopt;
            if (!row || !entry || !inUse || !key || !flags) {
                keep("an entry is ROW ENTRY INUSE KEY FLAGS \"LABEL\" COMMAND");
                continue;
            }
            read.kind = LineKind::Entry;
            read.row = static_cast<std::size_t>(*row);
            read.entry = static_cast<std::size_t>(*entry);
            ButtonEntry& e = read.value;
            e.inUse = *inUse != 0;
            e.key = static_cast<WORD>(*key);
            e.flags = static_cast<WORD>(*flags);
            e.label = w[6];
            for (std::size_t i = 7; i < w.size(); ++i) e.command += (i > 7 ? " " : "") + w[i];
            std::size_t& owner = entryLine[read.row][read.entry];
            if (owner != kNone)
                s.lines_[owner].kind = LineKind::Kept;
            owner = s.lines_.size();
            neededRows = std::max(neededRows, read.row + 1);
            s.lines_.push_back(std::move(read));
        } else {
            keep("unknown line \"" + shortened(w[0]) + "\"");
        }
    }
    // Every entry read has its row, whichever line comes first.
    s.rows.resize(std::max(declaredRows, neededRows));
    for (const FileLine& l : s.lines_)
        if (l.kind == LineKind::Entry)
            s.rows[l.row][l.entry] = l.value;
    return s;
}

std::string HostSettings::format() const {
    std::ostringstream out;
    const std::string rowsText = "rows " + std::to_string(rows.size());
    const bool hasRowsLine =
        std::any_of(lines_.begin(), lines_.end(), [](const FileLine& l) { return l.kind == LineKind::Rows; });
    bool rowsWritten = false;
    std::vector<std::array<bool, kEntriesPerRow>> written(rows.size());
    if (lines_.empty())
        out << "# tazle settings: entry ROW ENTRY INUSE KEY FLAGS \"LABEL\" COMMAND\n";
    for (const FileLine& l : lines_) {
        switch (l.kind) {
            case LineKind::Kept:
                out << l.text << "\n";
                break;
            case LineKind::Rows:
                out << (l.rowCount == rows.size() ? l.text : rowsText) << "\n";
                rowsWritten = true;
                break;
            case LineKind::Entry: {
                if (!hasRowsLine && !rowsWritten) {
                    out << rowsText << "\n";
                    rowsWritten = true;
                }
                if (l.row >= rows.size())
                    break;  // the row is gone, and its entries with it
                const ButtonEntry& e = rows[l.row][l.entry];
                written[l.row][l.entry] = true;
                if (e == l.value)
                    out << l.text << "\n";
                else if (!e.blank())
                    out << entryText(l.row, l.entry, e) << "\n";
                break;
            }
        }
    }
    if (!rowsWritten)
        out << rowsText << "\n";
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t j = 0; j < kEntriesPerRow; ++j)
            if (!written[r][j] && !rows[r][j].blank())
                out << entryText(r, j, rows[r][j]) << "\n";
    return out.str();
}

std::optional<HostSettings> loadSettings(const std::filesystem::path& file, std::string* error) {
    FileReadError why;
    auto text = readRegularFile(file, kMaxSettingsBytes, &why);
    if (!text) {
        if (why.missing)
            return HostSettings::defaults();
        *error = "cannot read the settings " + file.string() + ": " + why.reason;
        return std::nullopt;
    }
    return HostSettings::parse(*text);
}

bool saveSettings(const std::filesystem::path& file, const HostSettings& settings, std::string* error) {
    std::error_code ec;
    if (file.has_parent_path())
        std::filesystem::create_directories(file.parent_path(), ec);
    return replaceFile(file, settings.format(), error);
}

std::string problemSummary(const HostSettings& settings, const std::filesystem::path& file) {
    if (settings.problems.empty())
        return {};
    const SettingsProblem& first = settings.problems.front();
    std::string text =
        file.filename().string() + " line " + std::to_string(first.line) + " kept as it stands: " + first.why;
    if (const std::size_t more = settings.problems.size() - 1; more > 0)
        text += " (and " + std::to_string(more) + " more)";
    return text;
}

std::filesystem::path defaultSettingsFile() {
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "tazle" / "tazle.ini";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".config" / "tazle" / "tazle.ini";
    return "tazle.ini";
}

}  // namespace tz::host
