// How a child starts through posix_spawn: its standard descriptors, its directory, its signals,
// and a session of its own. With a terminal named, the child opens it once its session exists,
// so that the terminal becomes its controlling terminal and the child the terminal's foreground
// process group: Ctrl+C typed there reaches the child and whatever it started, and nothing else.
// Without one the child has no controlling terminal at all, so it can never stop reading the
// runtime's terminal from the background.
#pragma once

#include <spawn.h>

#include <filesystem>
#include <string>

namespace tz {

class ChildSession {
public:
    ChildSession();
    ~ChildSession();
    ChildSession(const ChildSession&) = delete;
    ChildSession& operator=(const ChildSession&) = delete;

    // Standard input from `input` (-1: /dev/null), output and errors to `output`; the descriptors
    // must lie above 2.
    void useDescriptors(int input, int output);
    // The terminal at `path` as standard input, output and errors, and as controlling terminal.
    void useTerminal(const std::string& path);
    void workIn(const std::filesystem::path& directory);
    // `fd` reaches the child as descriptor `as` (3 or more), the only one above 2; `fd` must lie
    // above `as`. Before finish().
    void pass(int fd, int as);
    // The last step: nothing above 2 (but a descriptor passed) reaches the child, its signals are
    // the defaults and none is blocked, and it leads a session (and so a process group) of its own.
    void finish();

    // 0, or the result of the first step that failed.
    int error() const { return error_; }
    const posix_spawn_file_actions_t* actions() const { return &actions_; }
    const posix_spawnattr_t* attributes() const { return &attributes_; }

private:
    void step(int result) {
        if (error_ == 0)
            error_ = result;
    }

    posix_spawn_file_actions_t actions_;
    posix_spawnattr_t attributes_;
    bool actionsMade_ = false;
    bool attributesMade_ = false;
    int error_ = 0;
    int passedAs_ = -1;
};

}  // namespace tz
