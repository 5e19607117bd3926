#include "kernel/program_search.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <system_error>

namespace tz {

namespace fs = std::filesystem;

namespace {

bool isExecutableFile(const fs::path& p, const struct stat& st) {
    return S_ISREG(st.st_mode) && (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0 && ::access(p.c_str(), X_OK) == 0;
}

std::string asciiLower(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// The file names a program name may have on the host: as written, in lower case, and without a
// DOS program extension, as DOS found PKZIP.EXE by the name PKZIP in either case.
std::vector<std::string> candidateNames(std::string_view name) {
    std::vector<std::string> names;
    auto add = [&names](std::string n) {
        if (!n.empty() && std::find(names.begin(), names.end(), n) == names.end())
            names.push_back(std::move(n));
    };
    add(std::string(name));
    add(asciiLower(name));
    if (name.size() > 4) {
        const std::string ext = asciiLower(name.substr(name.size() - 4));
        if (ext == ".exe" || ext == ".com" || ext == ".bat") {
            const std::string_view stem = name.substr(0, name.size() - 4);
            add(std::string(stem));
            add(asciiLower(stem));
        }
    }
    return names;
}

}  // namespace

ProgramLookup checkProgramFile(const fs::path& p) {
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0) {
        struct stat dir {};
        const bool dirThere = ::stat(p.parent_path().c_str(), &dir) == 0 && S_ISDIR(dir.st_mode);
        return {{}, dirThere ? EXEC_FILE_NOT_FOUND : EXEC_PATH_NOT_FOUND};
    }
    if (!isExecutableFile(p, st))
        return {{}, EXEC_ACCESS_DENIED};
    return {p, 0};
}

bool isOneOf(const fs::path& program, const std::vector<fs::path>& files) {
    return std::any_of(files.begin(), files.end(), [&program](const fs::path& file) {
        std::error_code ec;
        return fs::equivalent(program, file, ec);
    });
}

ProgramLookup searchProgram(std::string_view name, const std::vector<fs::path>& dirs) {
    bool denied = false;
    const auto names = candidateNames(name);
    for (const auto& dir : dirs) {
        for (const auto& candidate : names) {
            const fs::path p = fs::absolute(dir / candidate);
            struct stat st {};
            if (::stat(p.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
                continue;
            if (isExecutableFile(p, st))
                return {p, 0};
            denied = true;  // go on: a later directory may hold a runnable one
        }
    }
    return {{}, denied ? EXEC_ACCESS_DENIED : EXEC_FILE_NOT_FOUND};
}

std::vector<fs::path> pathDirectories(std::string path) {
    if (path.empty()) {
        const std::size_t n = ::confstr(_CS_PATH, nullptr, 0);
        path.resize(n);
        if (n > 0)
            ::confstr(_CS_PATH, path.data(), n);
        path.resize(n > 0 ? n - 1 : 0);
    }
    std::vector<fs::path> dirs;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find(':', start), path.size());
        if (end > start)
            dirs.emplace_back(path.substr(start, end - start));
        start = end + 1;
    }
    return dirs;
}

}  // namespace tz
