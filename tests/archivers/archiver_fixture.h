// A source directory to start the stand-ins in, and two drives D: and E: for archives and
// targets, with the command passed the way the runtime passes it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/command_line.h"
#include "test_support.h"

namespace tz::arc::test {

class ArchiverTest : public ::testing::Test {
protected:
    ArchiverTest() {
        std::filesystem::create_directories(src);
        std::filesystem::create_directories(dst);
        std::filesystem::create_directories(work);
    }

    std::string drives() const { return "C=/;D=" + dst.string() + ";E=" + work.string(); }

    // Runs a command line as a front-end builds it ("pkzip -a -k D:\tmp ").
    RunResult command(const std::string& line, const std::string& input = "") const {
        return run(commandArgv(line), commandOptions(line, input));
    }

    // The program and arguments of a command line, and how the runtime starts it.
    static std::vector<std::string> commandArgv(const std::string& line) {
        auto words = splitAtBlanks(line);
        const std::string program = words.front();
        words.erase(words.begin());
        return archiverArgv(program, words);
    }
    RunOptions commandOptions(const std::string& line, const std::string& input = "") const {
        RunOptions options;
        options.directory = src;
        options.environment = {{"TAZLE_COMMAND_LINE", line}, {"TAZLE_DRIVES", drives()}};
        options.input = input;
        return options;
    }

    // Entries a failed or finished run must not leave behind.
    static std::vector<std::string> leftovers(const std::filesystem::path& dir) {
        std::vector<std::string> found;
        for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
            const std::string name = e.path().filename().string();
            if (name.rfind(".pkzip-", 0) == 0 || name.rfind(".pkunzip-", 0) == 0 || name.rfind(".lharc-", 0) == 0 ||
                name.rfind(".tazle-", 0) == 0)
                found.push_back(e.path().string());
        }
        return found;
    }

    TempDir root;
    std::filesystem::path src = root / "src";
    std::filesystem::path dst = root / "dst";
    std::filesystem::path work = root / "work";
};

}  // namespace tz::arc::test
