// The panels' file work on host paths: copy, move and delete of files and folders with all under
// them. A file is written under a temporary name beside its place and renamed there when whole,
// so a stopped or failed job leaves no half file; a move within one file system is a rename;
// symbolic links are copied as links and never followed. The work goes in slices, so that the
// caller can draw its progress and read the keys between them.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "archivers/common/fd.h"

namespace tz::host {

enum class FileJobKind { Copy, Move, Delete };

// The answer to "replace what stands there?".
enum class Overwrite { Yes, No, All, None, Stop };

struct FileCounts {
    std::uint64_t files = 0;  // files and links
    std::uint64_t folders = 0;
    std::uint64_t bytes = 0;
};

// The name of a job's temporary files; they are hidden from the panels as the stand-ins' are.
inline constexpr const char* kPartPrefix = ".tazle-part-";

class FileJob {
public:
    using Clock = std::chrono::steady_clock;
    using AskOverwrite = std::function<Overwrite(const std::filesystem::path& target)>;
    enum class State { Running, Finished, Stopped, Failed };

    // `sources` go into the directory `target` under their own names, or one source under
    // `newName` there; `target` is unused for Delete.
    FileJob(FileJobKind kind, std::vector<std::filesystem::path> sources, std::filesystem::path target,
            std::string newName = {});
    FileJob(const FileJob&) = delete;
    FileJob& operator=(const FileJob&) = delete;
    ~FileJob();

    // Looks at the sources and counts what is to be done; false, with problem(), for a job that
    // is refused (a folder into itself, a file onto itself, a source gone).
    bool plan();
    const FileCounts& total() const { return total_; }

    // Works until `until` or the end; true while there is more to do.
    bool work(Clock::time_point until, const AskOverwrite& ask);
    // Stops at once: the file under way is dropped, what is done stays.
    void stop();

    State state() const { return state_; }
    const FileCounts& done() const { return done_; }
    std::uint64_t skipped() const { return skipped_; }
    // The bytes done or passed over, for a bar against total().bytes.
    std::uint64_t passedBytes() const { return done_.bytes + skippedBytes_; }
    // The item being worked on, or the one that failed.
    const std::filesystem::path& current() const { return current_; }
    // Why the job failed or was refused ("No space left on device"), and at which path.
    const std::string& problem() const { return problem_; }
    const std::filesystem::path& problemPath() const { return problemPath_; }
    // errno of a failure; 0 for a refusal of the job itself.
    int error() const { return error_; }

private:
    enum class Op { MakeDir, CopyFile, CopyLink, Move, RemoveFile, RemoveDir };
    struct Step {
        Op op;
        std::filesystem::path from, to;
        FileCounts counts;  // what the step accounts for, when done
        mode_t mode = 0;
        bool replace = false;  // what stands at `to` may go: the user said so
    };
    struct OpenCopy;  // the file being copied

    void planTree(const std::filesystem::path& from, const std::filesystem::path& to, std::vector<Step>& into,
                  FileCounts& counts, bool forDelete);
    bool runStep(Step& step, const AskOverwrite& ask, Clock::time_point until);
    bool copyFileStep(Step& step, const AskOverwrite& ask, Clock::time_point until);
    bool copyLinkStep(Step& step, const AskOverwrite& ask);
    bool moveStep(Step& step, const AskOverwrite& ask);
    // Whether what stands at `to` may be replaced; the answer to All and None is kept.
    Overwrite mayReplace(const std::filesystem::path& to, const AskOverwrite& ask);
    // What stands at a copy's place, settled by the question: nullopt to go on (replacing it where
    // so answered), else the step's result (left as it is, or the job ended).
    std::optional<bool> settleStanding(Step& step, const AskOverwrite& ask);
    // The question about what stands at the step's place, answered: the same results.
    std::optional<bool> askToReplace(Step& step, const AskOverwrite& ask);
    bool fail(const std::filesystem::path& at, int error);
    void dropOpenCopy();

    FileJobKind kind_;
    std::vector<std::filesystem::path> sources_;
    std::filesystem::path target_;
    std::string newName_;
    std::deque<Step> steps_;
    std::optional<Step> underWay_;
    FileCounts total_;
    FileCounts done_;
    std::uint64_t skipped_ = 0;
    std::uint64_t skippedBytes_ = 0;
    Overwrite always_ = Overwrite::Yes;  // Yes: ask each time; All or None once answered so
    State state_ = State::Running;
    std::filesystem::path current_;
    std::string problem_;
    std::filesystem::path problemPath_;
    int error_ = 0;
    std::unique_ptr<OpenCopy> open_;
};

}  // namespace tz::host
