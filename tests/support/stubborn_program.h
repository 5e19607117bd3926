// A shell script that ignores Ctrl+C and SIGTERM: it says "stubborn is running" and runs until
// it is killed. For the tests of ending a program that does not stop.
#pragma once

#include <filesystem>
#include <fstream>

namespace tz::test {

inline void writeStubbornProgram(const std::filesystem::path& path) {
    std::ofstream(path) << "#!/bin/sh\ntrap '' INT TERM\necho stubborn is running\nwhile :; do sleep 1; done\n";
    std::filesystem::permissions(path, std::filesystem::perms::owner_exec, std::filesystem::perm_options::add);
}

}  // namespace tz::test
