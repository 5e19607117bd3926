// tazle-recorder: stands for an outside program in tests. It appends what it was started with to
// the log named by RECORDER_LOG (see recorder_log.h), writes RECORDER_STDOUT and RECORDER_STDERR
// to its output, waits for the file RECORDER_WAIT_FILE to appear when that is set, and exits with
// the status in RECORDER_EXIT (0 when unset).
#include "recorder_log.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

namespace {

void writeAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0)
            return;
        done += static_cast<std::size_t>(n);
    }
}

bool stdinIsDevNull() {
    struct stat in {};
    struct stat null {};
    return ::fstat(0, &in) == 0 && ::stat("/dev/null", &null) == 0 && in.st_rdev == null.st_rdev && S_ISCHR(in.st_mode);
}

int openDescriptors() {
    int n = 0;
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator("/proc/self/fd", ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        ++n;
    }
    return n - 1;  // the iterator's own descriptor
}

}  // namespace

int main(int argc, char** argv) {
    using tz::test::recorderEscape;
    std::string record = "record\n";
    for (int i = 0; i < argc; ++i) record += "arg " + recorderEscape(argv[i]) + "\n";
    char cwd[4096];
    record += "cwd " + recorderEscape(::getcwd(cwd, sizeof cwd) != nullptr ? cwd : "") + "\n";
    std::string names = "TAZLE_COMMAND_LINE,TAZLE_DRIVES";
    if (const char* extra = std::getenv("RECORDER_ENV"))
        names += std::string(",") + extra;
    std::size_t start = 0;
    while (start < names.size()) {
        std::size_t end = names.find(',', start);
        if (end == std::string::npos)
            end = names.size();
        const std::string name = names.substr(start, end - start);
        start = end + 1;
        if (const char* value = name.empty() ? nullptr : std::getenv(name.c_str())) {
            record += "env " + name + " " + recorderEscape(value) + "\n";
        }
    }
    record += std::string("stdin ") + (stdinIsDevNull() ? "null" : "other") + "\n";
    record += "fds " + std::to_string(openDescriptors()) + "\n";
    record += "end\n";

    if (const char* log = std::getenv("RECORDER_LOG")) {
        const int fd = ::open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
        if (fd >= 0) {
            ::flock(fd, LOCK_EX);  // records of children running at once stay whole
            writeAll(fd, record);
            ::close(fd);
        }
    }
    if (const char* out = std::getenv("RECORDER_STDOUT"))
        writeAll(1, out);
    if (const char* err = std::getenv("RECORDER_STDERR"))
        writeAll(2, err);
    if (const char* waitFile = std::getenv("RECORDER_WAIT_FILE")) {
        for (int i = 0; i < 6000 && ::access(waitFile, F_OK) != 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    const char* exitStatus = std::getenv("RECORDER_EXIT");
    return exitStatus != nullptr ? std::atoi(exitStatus) : 0;
}
