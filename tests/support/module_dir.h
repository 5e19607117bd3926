// A module directory of the test's own: links to the build's modules (programs and libraries
// only) in a fresh directory. A front-end keeps its settings file beside its module, so what
// one writes lands there, and a settings file left beside the build's modules by an earlier run
// is never read. The loader takes the links as the modules and names them by the link.
#pragma once

#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>

namespace tz::test {

// Makes `to` (its parent must exist) and links every program and library of `from` into it.
inline void linkModules(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::filesystem::create_directory(to);
    for (const auto& entry : std::filesystem::directory_iterator(from)) {
        std::error_code ec;
        std::string ext = entry.path().extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
        if (entry.is_regular_file(ec) && (ext == ".exe" || ext == ".dll"))
            std::filesystem::create_symlink(entry.path(), to / entry.path().filename());
    }
}

// linkModules into a new temporary directory, removed with everything in it at the end.
class ModuleDir {
public:
    explicit ModuleDir(const std::filesystem::path& from) {
        std::string pattern = (std::filesystem::temp_directory_path() / "tzmods-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::system_error(errno, std::generic_category(), "mkdtemp");
        dir_ = pattern;
        linkModules(from, dir_);
    }
    ~ModuleDir() {
        std::error_code ec;
        std::filesystem::permissions(dir_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(dir_, ec);
    }
    ModuleDir(const ModuleDir&) = delete;
    ModuleDir& operator=(const ModuleDir&) = delete;

    const std::filesystem::path& path() const { return dir_; }
    std::string string() const { return dir_.string(); }

private:
    std::filesystem::path dir_;
};

}  // namespace tz::test
