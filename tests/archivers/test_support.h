// Shared helpers for the archiver tests: temporary directories, files, generated contents, and
// running a program (no shell) with a chosen directory, environment and input.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tz::arc::test {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& part) const { return path_ / part; }

private:
    std::filesystem::path path_;
};

void writeFile(const std::filesystem::path& path, const std::string& contents);
std::string readFile(const std::filesystem::path& path);
// Sets a file's modification time (seconds since the epoch).
void setModified(const std::filesystem::path& path, std::int64_t seconds);
std::int64_t modifiedOf(const std::filesystem::path& path);

// Text made of words and numbers: compresses about as well as prose.
std::string makeText(std::size_t size, std::uint32_t seed);
// Bytes that do not compress.
std::string makeRandom(std::size_t size, std::uint32_t seed);

struct RunResult {
    int exitCode = -1;   // -1 when the program did not end normally
    std::string output;  // standard output and standard error together
};

struct RunOptions {
    std::filesystem::path directory;                                // empty: the current one
    std::map<std::string, std::optional<std::string>> environment;  // set, or unset with nullopt
    std::string input;                                              // standard input (then closed)
    bool holdInput = false;  // keep standard input open, silent, until the program ends
};

RunResult run(const std::vector<std::string>& argv, const RunOptions& options = {});

// A program started in the background (as `run` starts it), for tests that act on it while it
// runs. Killed and reaped if the test leaves it running.
class Started {
public:
    Started(const std::vector<std::string>& argv, const RunOptions& options);
    ~Started();
    Started(const Started&) = delete;
    Started& operator=(const Started&) = delete;

    pid_t pid() const { return pid_; }
    bool ended() const;  // it has ended (it is not yet waited for)
    // Reads its output until it holds `text`; false if the program ends or `limit` passes first.
    bool waitForOutput(const std::string& text, std::chrono::milliseconds limit);
    // Feeds the input, collects the output until it ends, and gives its raw wait status.
    int wait(std::string& output);

private:
    pid_t pid_ = -1;
    int outputFd_ = -1;
    int inputFd_ = -1;
    int heldInputFd_ = -1;
    std::string input_;
    std::string output_;  // read by waitForOutput
};

// `program` from the build's bin directory, with its arguments.
std::vector<std::string> archiverArgv(const std::string& program, const std::vector<std::string>& args);

// Runs `program` from the build's bin directory.
RunResult runArchiver(const std::string& program, const std::vector<std::string>& args, const RunOptions& options);

// Every entry under `root`, links not followed: relative name (with '/') to "file CONTENTS",
// "link TARGET" or "dir". Two trees compare equal only when nothing in them changed.
std::map<std::string, std::string> snapshotTree(const std::filesystem::path& root);

// Names of the regular files under `root`, relative, with '/' separators, sorted.
std::vector<std::string> listFiles(const std::filesystem::path& root);

std::string binDir();

// A member of a ZIP made by Python's zipfile: Unix attributes and a fixed date, so that links,
// odd names and any method get in. A link's data is its target.
struct PythonZipMember {
    std::string name;
    std::string data;
    std::string method = "stored";  // stored, deflated, bzip2, lzma
    bool link = false;
    unsigned mode = 0644;
};
// Writes it; `scratch` holds the list of members handed to Python. The exit status: 0 when made.
RunResult writePythonZip(const std::filesystem::path& archive, const std::vector<PythonZipMember>& members,
                         const std::filesystem::path& scratch);

// A ZIP archive put together byte by byte, for the shapes no writer makes: members that share
// their data, sizes that lie, a stub before the archive, a member count that wrapped at 65,536.
struct HandMember {
    std::string name;
    std::string data;
    bool deflate = false;
    std::optional<std::size_t> dataOf;        // points at the local header of this earlier member
    std::optional<std::uint32_t> size;        // the uncompressed size both headers give
    std::optional<std::uint32_t> packedSize;  // the compressed size both headers give
    std::optional<std::uint32_t> offset;      // where the directory says its local header is
};
struct HandZip {
    std::vector<HandMember> members;
    std::string stub;  // bytes before the archive; no offset counts them
};
// The archive's bytes. The end record holds the member count modulo 65,536, as old writers did.
std::string handMadeZip(const HandZip& zip);

}  // namespace tz::arc::test
