#include "host/file_commands.h"

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>

#include "host/file_dialogs.h"
#include "tzhost.h"

namespace tz::host {

namespace fs = std::filesystem;

namespace {

constexpr auto kSlice = std::chrono::milliseconds(100);  // work between two looks at the keys
constexpr int kBarWidth = 58;

std::string plural(std::uint64_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// "2 files and 1 folder", of the chosen items themselves.
std::string itemsText(const PanelChoice& choice) {
    std::uint64_t files = 0, folders = 0;
    for (const auto& name : choice.names) {
        struct stat st {};
        if (::lstat((choice.dir / name).c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            ++folders;
        else
            ++files;
    }
    if (folders == 0)
        return plural(files, "file", "files");
    if (files == 0)
        return plural(folders, "folder", "folders");
    return plural(files, "file", "files") + " and " + plural(folders, "folder", "folders");
}

bool isInput(UINT message) {
    return (message >= WM_KEYDOWN && message <= WM_SYSCHAR) ||
           (message >= WM_LBUTTONDOWN && message <= WM_LBUTTONDBLCLK);
}

std::string countsText(const FileJob& job) {
    return plural(job.done().files, "file", "files") + " of " + std::to_string(job.total().files) + ", " +
           std::to_string(job.done().bytes) + " of " + std::to_string(job.total().bytes) + " bytes";
}

bool isDirectory(const fs::path& p) {
    std::error_code ec;
    return fs::is_directory(p, ec);
}

// Where a typed target names: a DOS or host path, or a name alone, which stays in `here`.
fs::path targetOf(const std::string& typed, const PanelChoice& here) {
    if (!typed.empty() && typed[0] == '/')
        return fs::path(typed).lexically_normal();
    if (typed.find_first_of("\\:") == std::string::npos)
        return here.dir / hostNameOfText(typed);
    if (auto resolved = hostDirectoryOf(typed))
        return *resolved;
    const auto slash = typed.find_last_of('\\');
    const std::string parent = slash == std::string::npos ? typed : typed.substr(0, slash <= 2 ? 3 : slash);
    if (auto dir = hostDirectoryOf(parent))
        return *dir / hostNameOfText(typed.substr(slash == std::string::npos ? typed.size() : slash + 1));
    return {};
}

}  // namespace

std::string dosNameOf(const fs::path& hostPath) {
    // DOS paths are case-blind: shown in capitals, as the panels show their names.
    const auto upper = [](std::string path) {
        AnsiUpper(path.data());
        return path;
    };
    if (auto dos = dosPathOf(hostPath))
        return upper(*dos);
    if (auto parent = dosPathOf(hostPath.parent_path()))
        return upper(*parent) + (parent->back() == '\\' ? "" : "\\") + hostPath.filename().string();
    return hostPath.string();
}

void FileCommands::tell(const std::string& text) const {
    MessageBox(dialog_, text.c_str(), "Tazle", MB_OK | MB_ICONEXCLAMATION);
}

std::string FileCommands::run(FileJob& job, const std::string& doing, const std::string& verb,
                              const std::string& where) {
    std::unique_ptr<ProgressWindow> progress;
    const FileJob::AskOverwrite ask = [&](const fs::path& to) {
        return askOverwrite(instance_, progress ? progress->handle() : dialog_, dosNameOf(to));
    };
    while (job.work(FileJob::Clock::now() + kSlice, ask)) {
        if (!progress) {
            EnableWindow(dialog_, FALSE);
            progress = std::make_unique<ProgressWindow>(instance_, dialog_, doing);
        }
        progress->show(doing + " " + dosNameOf(job.current()), countsText(job) + " - Esc stops",
                       progressBar(job.passedBytes(), job.total().bytes, kBarWidth));
        // The driver draws and reads the keys here; only Esc and the Stop button count.
        MSG msg;
        while (job.state() == FileJob::State::Running && PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                PostQuitMessage(static_cast<int>(msg.wParam));
                job.stop();
            } else if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) {
                job.stop();
            } else if (IsDialogMessage(progress->handle(), &msg)) {
                if (progress->stopAsked())
                    job.stop();
            } else if (!isInput(msg.message) && msg.message != diskChanged_) {
                DispatchMessage(&msg);
            }
        }
    }
    if (progress) {
        progress.reset();
        EnableWindow(dialog_, TRUE);
    }
    const std::string done =
        plural(job.done().files, "file", "files") +
        (job.done().folders ? ", " + plural(job.done().folders, "folder", "folders") : std::string());
    const std::string skipped = job.skipped() ? " (" + std::to_string(job.skipped()) + " left as they were)" : "";
    switch (job.state()) {
        case FileJob::State::Finished:
            return verb + ": " + done + where + skipped;
        case FileJob::State::Stopped: {
            const std::string text = "Stopped: " + verb + " " + done + " of " + std::to_string(job.total().files) +
                                     where + skipped + "; nothing half written is left.";
            tell(text);
            return text;
        }
        default: {
            std::string why = job.problem();
            if (job.error() == ENOSPC || job.error() == EDQUOT)
                why = "the disk is full";
            else if (job.error() == EROFS)
                why = "the disk is read-only";
            const std::string text = doing + " stopped at " + dosNameOf(job.problemPath()) + ": " + why +
                                     ". Done: " + done + " of " + std::to_string(job.total().files) + where + skipped +
                                     "; nothing half written is left.";
            tell(text);
            return text;
        }
    }
}

std::string FileCommands::copyOrMove(const PanelChoice& from, const PanelChoice& to, bool move, std::string& made) {
    made.clear();
    if (from.names.empty() || from.dir.empty())
        return {};
    const std::string verb = move ? "Move" : "Copy";
    const std::string what = from.names.size() == 1 ? dosNameOf(from.dir / from.names[0]) : itemsText(from);
    std::string initial = to.dosPath;
    if (from.names.size() == 1 && !to.dir.empty()) {
        const std::string name = dosNameOf(from.dir / from.names[0]);
        initial += (initial.empty() || initial.back() == '\\' ? "" : "\\") + name.substr(name.find_last_of('\\') + 1);
    }
    const auto typed = askName(instance_, dialog_, verb, verb + " " + what + " to:", initial);
    if (!typed || typed->empty())
        return {};
    // The name offered is the item's DOS name (an alias, or in the view's case): taken as it
    // stands, the item keeps its own name there.
    const bool asOffered = from.names.size() == 1 && !to.dir.empty() && *typed == initial;
    fs::path target = asOffered ? to.dir : targetOf(*typed, from);
    std::string newName;
    if (!asOffered) {
        if (target.empty() || (!isDirectory(target) && from.names.size() != 1)) {
            tell(*typed + " is not a folder.");
            return {};
        }
        if (!isDirectory(target) || (from.names.size() == 1 && target == from.dir / from.names[0])) {
            newName = target.filename().string();
            target = target.parent_path();
            if (!isDirectory(target)) {
                tell(*typed + " is not in a folder that is there.");
                return {};
            }
        }
    }
    std::vector<fs::path> sources;
    for (const auto& name : from.names) sources.push_back(from.dir / name);
    FileJob job(move ? FileJobKind::Move : FileJobKind::Copy, sources, target, newName);
    if (!job.plan()) {
        tell(dosNameOf(job.problemPath()) + " " + job.problem() + ".");
        return {};
    }
    if (!newName.empty() && target == from.dir)
        made = newName;
    return run(job, move ? "Moving" : "Copying", move ? "Moved" : "Copied", " to " + dosNameOf(target));
}

std::string FileCommands::makeFolder(const PanelChoice& in, std::string& made) {
    made.clear();
    if (in.dir.empty())
        return {};
    const auto typed = askName(instance_, dialog_, "Make Folder", "Make a folder in " + in.dosPath + ":", "");
    if (!typed || typed->empty())
        return {};
    const std::string name = hostNameOfText(*typed);
    if (name == "." || name == ".." || name.find_first_of("/\\") != std::string::npos) {
        tell(*typed + " is not a name for a folder.");
        return {};
    }
    const fs::path folder = in.dir / name;
    std::error_code ec;
    if (fs::exists(fs::symlink_status(folder, ec))) {
        tell(dosNameOf(folder) + " is there already.");
        return {};
    }
    if (::mkdir(folder.c_str(), 0777) != 0) {
        tell("Cannot make " + dosNameOf(folder) + ": " + std::strerror(errno) + ".");
        return {};
    }
    made = name;
    return "Made " + dosNameOf(folder);
}

std::string FileCommands::remove(const PanelChoice& from) {
    if (from.names.empty() || from.dir.empty())
        return {};
    bool folders = false;
    for (const auto& name : from.names) folders = folders || isDirectory(from.dir / name);
    const std::string what =
        from.names.size() == 1 ? dosNameOf(from.dir / from.names[0]) : itemsText(from) + " in " + from.dosPath;
    const std::string question = "Delete " + what + (folders ? " with all in it" : "") + "?";
    if (MessageBox(dialog_, question.c_str(), "Delete", MB_YESNO) != IDYES)
        return {};
    std::vector<fs::path> sources;
    for (const auto& name : from.names) sources.push_back(from.dir / name);
    FileJob job(FileJobKind::Delete, sources, {});
    if (!job.plan()) {
        tell(dosNameOf(job.problemPath()) + " " + job.problem() + ".");
        return {};
    }
    return run(job, "Deleting", "Deleted", " from " + from.dosPath);
}

}  // namespace tz::host
