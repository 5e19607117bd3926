// One tmux server of a test's own, with one session "tz": the test types keys and sends mouse
// reports into the pane and reads the pane's screen.
#pragma once

#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/child_process.h"

namespace tz::test {

inline std::u32string decodeUtf8(const std::string& s) {
    std::u32string out;
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        int n = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : 4;
        char32_t cp = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
        for (int k = 1; k < n && i + static_cast<std::size_t>(k) < s.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]) & 0x3F);
        out += cp;
        i += static_cast<std::size_t>(n);
    }
    return out;
}

struct Cell {
    int col = 0, row = 0;
};

// Where a text stands on a captured screen, in cells.
inline std::optional<Cell> locate(const std::string& screen, const std::string& text) {
    std::istringstream in(screen);
    const std::u32string wanted = decodeUtf8(text);
    int row = 0;
    for (std::string line; std::getline(in, line); ++row) {
        const std::u32string cells = decodeUtf8(line);
        if (auto at = cells.find(wanted); at != std::u32string::npos)
            return Cell{static_cast<int>(at), row};
    }
    return std::nullopt;
}

// One tmux server of the test's own, with one session "tz".
class Tmux {
public:
    Tmux(std::filesystem::path tmux, std::filesystem::path dir) : tmux_(std::move(tmux)), dir_(std::move(dir)) {
        std::ofstream(dir_ / "tmux.conf") << "set -g remain-on-exit on\nset -g status off\nset -g history-limit 0\n";
    }
    ~Tmux() { run({"kill-server"}); }

    ProgramResult run(std::vector<std::string> args) const {
        std::vector<std::string> argv = {tmux_.string(), "-S", (dir_ / "tmux.sock").string(), "-f",
                                         (dir_ / "tmux.conf").string()};
        argv.insert(argv.end(), args.begin(), args.end());
        return tz::test::runProgram(argv);
    }
    bool start(int width, int height, const std::vector<std::string>& command) {
        std::vector<std::string> args = {"new-session",          "-d", "-s", "tz", "-x", std::to_string(width), "-y",
                                         std::to_string(height), "--"};
        args.insert(args.end(), command.begin(), command.end());
        return run(args).status == 0;
    }
    std::string screen() const { return run({"capture-pane", "-p", "-t", "tz"}).out; }
    // Polls the screen until `ready` holds for it, within `patience`; `last` is the screen as last read.
    bool waitUntil(const std::function<bool(const std::string&)>& ready, std::string& last,
                   std::chrono::milliseconds patience) const {
        const auto until = std::chrono::steady_clock::now() + patience;
        do {
            last = screen();
            if (ready(last))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        } while (std::chrono::steady_clock::now() < until);
        return false;
    }
    // Whether the screen shows every one of the texts.
    static bool showsAll(const std::string& screen, const std::vector<std::string>& texts) {
        for (const auto& t : texts)
            if (screen.find(t) == std::string::npos)
                return false;
        return true;
    }
    void keys(const std::vector<std::string>& names) const {
        std::vector<std::string> args = {"send-keys", "-t", "tz"};
        args.insert(args.end(), names.begin(), names.end());
        run(args);
    }
    void literal(const std::string& text) const { run({"send-keys", "-t", "tz", "-l", text}); }
    // Raw bytes into the pane, as the terminal would send them.
    void bytes(const std::string& raw) const {
        std::vector<std::string> args = {"send-keys", "-t", "tz", "-H"};
        for (unsigned char c : raw) {
            char hex[3];
            std::snprintf(hex, sizeof hex, "%02x", c);
            args.emplace_back(hex);
        }
        run(args);
    }
    // A left click at a cell, as an SGR mouse report.
    void click(Cell at) const {
        const std::string where = std::to_string(at.col + 1) + ";" + std::to_string(at.row + 1);
        bytes("\x1b[<0;" + where + "M\x1b[<0;" + where + "m");
    }
    void resize(int width, int height) const {
        run({"resize-window", "-t", "tz", "-x", std::to_string(width), "-y", std::to_string(height)});
    }
    // The exit status once the pane's program has ended (128 + the signal for one ended by a signal).
    std::optional<int> exitStatus() const {
        const std::string out =
            run({"display-message", "-p", "-t", "tz", "#{pane_dead}:#{pane_dead_status}:#{pane_dead_signal}:"}).out;
        std::vector<std::string> fields;
        std::stringstream in(out);
        for (std::string f; std::getline(in, f, ':');) fields.push_back(f);
        if (fields.size() < 3 || fields[0] != "1")
            return std::nullopt;
        if (!fields[1].empty())
            return std::stoi(fields[1]);
        if (!fields[2].empty())
            return 128 + std::stoi(fields[2]);
        return std::nullopt;  // its terminal closed, the process not reaped yet
    }
    // The pane's program has ended: tmux says so, or the process is gone or a zombie (tmux 3.3
    // now and then leaves a quickly ended program unreaped, and its status unknown).
    bool ended() const {
        if (exitStatus())
            return true;
        const std::string pid = run({"display-message", "-p", "-t", "tz", "#{pane_pid}"}).out;
        std::ifstream stat("/proc/" + pid.substr(0, pid.find('\n')) + "/stat");
        std::string line;
        if (!std::getline(stat, line))
            return true;
        const auto close = line.rfind(')');
        return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
    }

private:
    std::filesystem::path tmux_;
    std::filesystem::path dir_;
};

}  // namespace tz::test
