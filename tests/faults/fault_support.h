// What the fault tests share: a run of a real front-end in a temporary tree (the modules copied
// there, so their settings files land in it), reports of what it did, and a child process with a
// limit on the size of the files it writes, which stands for a full disk.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "frontend_env.h"

namespace tzfault {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

// The record of a settings file as its 16-bit fields, low byte first.
inline Bytes Record(std::initializer_list<int> fields) {
    Bytes b;
    for (int f : fields) {
        b.push_back(static_cast<unsigned char>(f & 0xFF));
        b.push_back(static_cast<unsigned char>((f >> 8) & 0xFF));
    }
    return b;
}

inline const Bytes kPkzipDefaults = Record({0, 0, 100, 120, 110, 0});

// One front-end run in a tree: a runtime with the front-ends' modules in C:\MODS, the test
// thread as the host with source C:\WORK and destination C:\ARCHIVE.
class FrontendRun {
public:
    explicit FrontendRun(tzfe::TempTree& tree) : tree_(tree) {
        rt_ = std::make_unique<tz::Runtime>(tree.options());
        drv_ = std::make_unique<tz::HeadlessDriver>(*rt_);
        host_ = std::make_unique<tzfe::TestHost>();
        host_->setPaths("C:\\WORK", "C:\\ARCHIVE");
    }
    ~FrontendRun() {
        host_.reset();
        drv_.reset();
        if (rt_)
            rt_->shutdown();
    }
    // Starts the front-end and runs it to its dialog; the dialog's caption.
    std::string open(const char* program) {
        host_->start(*rt_, program);
        return tzfe::ActiveCaption();
    }
    bool checked(int id) const { return IsDlgButtonChecked(GetActiveWindow(), id) != 0; }
    bool click(int id) {
        bool ok = drv_->click(id);
        rt_->runUntilIdle();
        return ok;
    }
    // Chooses OK and waits for what it started.
    void ok() {
        click(IDOK);
        rt_->waitForPrograms();
    }
    std::vector<std::string> commands() const {
        std::vector<std::string> c;
        for (const auto& p : rt_->startedPrograms()) c.push_back(p.commandLine);
        return c;
    }
    std::size_t messageBoxes() const { return rt_->messageBoxes().size(); }
    tz::Runtime& runtime() { return *rt_; }

private:
    tzfe::TempTree& tree_;
    std::unique_ptr<tz::Runtime> rt_;
    std::unique_ptr<tz::HeadlessDriver> drv_;
    std::unique_ptr<tzfe::TestHost> host_;
};

// What a child reports: "name=value" lines.
using Report = std::map<std::string, std::string>;

// Runs body in a child process whose files can grow to `limit` bytes at most: a write past that
// fails (SIGXFSZ is ignored, so the write returns an error, as on a full disk). The child is
// forked before it makes a runtime, and reports through a pipe; its exit status must be 0.
inline Report InChildWithFileLimit(rlim_t limit, const std::function<Report()>& body) {
    int fds[2];
    if (::pipe(fds) != 0) {
        ADD_FAILURE() << "no pipe";
        return {};
    }
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit rl{limit, limit};
        ::setrlimit(RLIMIT_FSIZE, &rl);
        Report r = body();
        std::string out;
        for (const auto& [k, v] : r) out += k + "=" + v + "\n";
        ssize_t n = ::write(fds[1], out.data(), out.size());
        ::_exit(n == static_cast<ssize_t>(out.size()) ? 0 : 3);
    }
    ::close(fds[1]);
    std::string text;
    char buf[4096];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child ended with status " << status;
    Report r;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        auto eq = line.find('=');
        if (eq != std::string::npos)
            r[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return r;
}

inline std::string Joined(const std::vector<std::string>& v) {
    std::string s;
    for (const auto& x : v) s += x + "|";
    return s;
}

}  // namespace tzfault
