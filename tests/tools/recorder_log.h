// The log that tazle-recorder writes, and its reader for tests.
//
// One record per start:
//   record
//   arg <argv[i]>             one line per argument, argv[0] first
//   cwd <working directory>
//   env <NAME> <value>        TAZLE_COMMAND_LINE, TAZLE_DRIVES and the names in RECORDER_ENV, when set
//   stdin null|other          whether standard input is /dev/null
//   fds <n>                   descriptors open in the recorder
//   end
// Values are bytes as they stand, except '\' written "\\" and bytes outside 0x20..0x7E written
// "\xHH", so every line holds exactly one value.
#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tz::test {

inline std::string recorderEscape(std::string_view text) {
    std::string out;
    for (char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (c == '\\') {
            out += "\\\\";
        } else if (b < 0x20 || b > 0x7E) {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", b);
            out += hex;
        } else {
            out += c;
        }
    }
    return out;
}

inline std::string recorderUnescape(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '\\') {
            out += '\\';
            ++i;
        } else if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x') {
            out += static_cast<char>(std::stoi(std::string(text.substr(i + 2, 2)), nullptr, 16));
            i += 3;
        } else {
            out += text[i];
        }
    }
    return out;
}

struct RecorderRecord {
    std::vector<std::string> argv;
    std::string cwd;
    std::map<std::string, std::string> env;
    bool stdinIsNull = false;
    int openDescriptors = -1;

    std::optional<std::string> envValue(const std::string& name) const {
        auto it = env.find(name);
        if (it == env.end())
            return std::nullopt;
        return it->second;
    }
    // The arguments after the program name.
    std::vector<std::string> args() const {
        return argv.empty() ? std::vector<std::string>{} : std::vector<std::string>(argv.begin() + 1, argv.end());
    }
};

// Every complete record of the log, in the order written; none when there is no log.
inline std::vector<RecorderRecord> readRecorderLog(const std::filesystem::path& log) {
    std::vector<RecorderRecord> records;
    std::ifstream in(log, std::ios::binary);
    std::string line;
    std::optional<RecorderRecord> current;
    while (std::getline(in, line)) {
        const std::string_view l(line);
        const std::size_t blank = l.find(' ');
        const std::string_view key = l.substr(0, blank);
        const std::string_view rest = blank == std::string_view::npos ? std::string_view() : l.substr(blank + 1);
        if (key == "record") {
            current.emplace();
        } else if (!current) {
            continue;
        } else if (key == "arg") {
            current->argv.push_back(recorderUnescape(rest));
        } else if (key == "cwd") {
            current->cwd = recorderUnescape(rest);
        } else if (key == "env") {
            const std::size_t sep = rest.find(' ');
            if (sep != std::string_view::npos)
                current->env[std::string(rest.substr(0, sep))] = recorderUnescape(rest.substr(sep + 1));
        } else if (key == "stdin") {
            current->stdinIsNull = rest == "null";
        } else if (key == "fds") {
            current->openDescriptors = std::stoi(std::string(rest));
        } else if (key == "end") {
            records.push_back(std::move(*current));
            current.reset();
        }
    }
    return records;
}

#ifdef TAZLE_BIN_DIR
// The recorder program of this build.
inline std::filesystem::path recorderProgram() {
    return std::filesystem::path(TAZLE_BIN_DIR) / "tazle-recorder";
}
#endif

}  // namespace tz::test
