#include "kernel/child_session.h"

#include <fcntl.h>
#include <signal.h>

#include <cerrno>

namespace tz {

ChildSession::ChildSession() {
    actionsMade_ = ::posix_spawn_file_actions_init(&actions_) == 0;
    attributesMade_ = ::posix_spawnattr_init(&attributes_) == 0;
    if (!actionsMade_ || !attributesMade_)
        error_ = ENOMEM;
}

ChildSession::~ChildSession() {
    if (actionsMade_)
        ::posix_spawn_file_actions_destroy(&actions_);
    if (attributesMade_)
        ::posix_spawnattr_destroy(&attributes_);
}

void ChildSession::useDescriptors(int input, int output) {
    if (error_ != 0)
        return;
    if (input >= 0)
        step(::posix_spawn_file_actions_adddup2(&actions_, input, 0));
    else
        step(::posix_spawn_file_actions_addopen(&actions_, 0, "/dev/null", O_RDONLY, 0));
    step(::posix_spawn_file_actions_adddup2(&actions_, output, 1));
    step(::posix_spawn_file_actions_adddup2(&actions_, output, 2));
}

void ChildSession::useTerminal(const std::string& path) {
    if (error_ != 0)
        return;
    // Opened without O_NOCTTY by a session leader that has no terminal yet: it becomes the
    // controlling terminal, with the child's group in the foreground. The file actions run after
    // the session is made.
    step(::posix_spawn_file_actions_addopen(&actions_, 0, path.c_str(), O_RDWR, 0));
    step(::posix_spawn_file_actions_adddup2(&actions_, 0, 1));
    step(::posix_spawn_file_actions_adddup2(&actions_, 0, 2));
}

void ChildSession::workIn(const std::filesystem::path& directory) {
    if (error_ != 0)
        return;
    step(::posix_spawn_file_actions_addchdir_np(&actions_, directory.c_str()));
}

void ChildSession::pass(int fd, int as) {
    if (error_ != 0)
        return;
    if (as < 3 || fd <= as) {
        error_ = EINVAL;
        return;
    }
    step(::posix_spawn_file_actions_adddup2(&actions_, fd, as));
    passedAs_ = as;
}

void ChildSession::finish() {
    if (error_ != 0)
        return;
    step(::posix_spawn_file_actions_addclosefrom_np(&actions_, passedAs_ >= 0 ? passedAs_ + 1 : 3));
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    step(::posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID));
    step(::posix_spawnattr_setsigmask(&attributes_, &none));
    step(::posix_spawnattr_setsigdefault(&attributes_, &all));
}

}  // namespace tz
