// Runs a command with a small tmpfs mounted over a directory, for the disk-full tests. Started
// through `unshare -Urm`, so the mount lives in a namespace of its own. Files named with
// --seed are copied in first (then, with --read-only, the disk is made read-only); after the command, every entry left
// in the directory is listed
// ("LEFT name size") and the command's exit status is returned.
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: tzarc_tmpfs_run DIR SIZE_KB [--seed FILE]... [--read-only] -- COMMAND...\n");
        return 120;
    }
    const std::string dir = argv[1];
    const std::string options = std::string("size=") + argv[2] + "k";
    int i = 3;
    std::vector<std::string> seeds;
    bool readOnly = false;
    for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc)
            seeds.push_back(argv[++i]);
        else if (std::strcmp(argv[i], "--read-only") == 0)
            readOnly = true;
    }
    if (i >= argc - 1)
        return 120;
    if (::mount("none", dir.c_str(), "tmpfs", 0, options.c_str()) != 0) {
        std::perror("mount");
        return 121;
    }
    for (const auto& seed : seeds)
        std::filesystem::copy_file(seed, std::filesystem::path(dir) / std::filesystem::path(seed).filename());
    if (readOnly && ::mount("none", dir.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, options.c_str()) != 0) {
        std::perror("mount read-only");
        return 121;
    }

    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execv(argv[i + 1], argv + i + 1);
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    std::fflush(stdout);
    for (const auto& e : std::filesystem::directory_iterator(dir))
        std::printf("LEFT %s %ju\n", e.path().filename().c_str(),
                    e.is_regular_file() ? static_cast<std::uintmax_t>(e.file_size()) : std::uintmax_t{0});
    return WIFEXITED(status) ? WEXITSTATUS(status) : 122;
}
