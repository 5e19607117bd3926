#include "lharc/lharc.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <stdexcept>
#include <system_error>

#include "common/ask.h"
#include "common/dos_listing.h"
#include "common/dos_mask.h"
#include "common/dos_view.h"
#include "common/fd.h"
#include "common/file_select.h"
#include "common/placement.h"
#include "common/program.h"
#include "common/stop_signals.h"
#include "common/task_pool.h"
#include "common/temp_dir.h"
#include "common/terminal_text.h"
#include "dos/cp1252.h"
#include "lha/lha_reader.h"
#include "lha/lha_writer.h"
#include "lharc/lharc_options.h"

namespace tz::arc::lharc {
namespace fs = std::filesystem;
namespace {

constexpr char kProgram[] = "lharc";
// Files up to this size are compressed in memory on the worker threads.
constexpr std::uint64_t kLargestOnPool = 16 << 20;

std::string upper(std::string_view text) {
    return tz::dos::toUpper1252(tz::dos::utf8To1252Lossy(text));
}

// Where the archive is on the host and how messages name it. The file need not exist: callers look
// at archive.exists, since adding may create it.
struct Resolved {
    HostPath archive;
    std::string shown;
};

Resolved resolveArchive(const DosView& view, const Options& options) {
    const std::string dos = withDefaultExtension(options.archive, ".LZH");
    Resolved r;
    r.shown = tz::dos::cp1252ToUtf8Lossy(dos);
    if (hasWildcards(lastDosPart(dos)))
        throw Failure(ExitStatus::BadSwitches, "an archive name has no wildcards: " + r.shown);
    if (lastDosPart(dos).empty())
        throw Failure(ExitStatus::BadSwitches, "no archive name in " + r.shown);
    const auto mapped = view.map(dos);
    if (!mapped) {
        if (options.action == Action::Extract || options.action == Action::Freshen || options.action == Action::Test)
            throw Failure(ExitStatus::ArchiveNotFound, "archive " + r.shown + " not found");
        throw Failure(ExitStatus::FileError, "cannot find the directory for archive " + r.shown);
    }
    if (mapped->isDirectory)
        throw Failure(ExitStatus::BadSwitches, r.shown + " is a directory, not an archive");
    r.archive = *mapped;
    return r;
}

// A chosen file for messages: its DOS path, its host path after it where they differ.
std::string shown(const SelectedFile& file) {
    return shownName(file.dosRelative, file.relative);
}

lha::MemberHeader headerFor(const SelectedFile& file) {
    lha::MemberHeader h;
    const std::size_t cut = file.relative.rfind('/');
    h.directory = cut == std::string::npos ? "" : file.relative.substr(0, cut + 1);
    h.name = file.name;
    h.modified = file.modified;
    h.unixMode = static_cast<std::uint16_t>(file.mode);
    return h;
}

std::string ratio(const lha::MemberHeader& h) {
    if (h.originalSize == 0)
        return h.method;
    const auto percent = static_cast<unsigned>((100.0 * h.compressedSize) / h.originalSize + 0.5);
    return h.method + " " + std::to_string(percent) + "%";
}

// Newer than the stored copy; DOS times keep only even seconds.
bool newerThan(std::time_t file, std::time_t member) {
    return (file & ~std::time_t{1}) > member;
}

// The progress of the file open at `fd` (read or written from its start), where there is one.
void showProgress(Progress* progress, int fd) {
    if (progress != nullptr)
        if (const off_t at = ::lseek(fd, 0, SEEK_CUR); at >= 0)
            progress->update(static_cast<std::uint64_t>(at));
}

// While it stands, the progress shown is `meter`'s, of the file open at `fd`.
class Watching {
public:
    Watching(Progress*& progress, int& fd, Progress& meter, int file) : progress_(progress) {
        progress = meter.shown() ? &meter : nullptr;  // no look at the file for nothing
        fd = file;
    }
    ~Watching() { progress_ = nullptr; }
    Watching(const Watching&) = delete;
    Watching& operator=(const Watching&) = delete;

private:
    Progress*& progress_;
};

ExitStatus addFiles(const Options& options, const DosView& view) {
    const Resolved resolved = resolveArchive(view, options);
    const HostPath& archive = resolved.archive;
    if (!archive.exists && options.action == Action::Freshen)
        throw Failure(ExitStatus::ArchiveNotFound, "archive " + resolved.shown + " not found");
    if (archive.exists && ::access(archive.host.c_str(), W_OK) != 0)
        throw Failure(ExitStatus::FileError, "archive " + resolved.shown + " is read-only");

    // The members already there, in their order.
    std::vector<lha::ArchiveMember> members;
    std::optional<lha::ArchiveReader> reader;
    if (archive.exists) {
        reader.emplace(archive.host, throwIfStopped);
        while (auto m = reader->next()) members.push_back(*m);
    }
    const SelectionResult selection =
        selectFiles(view.currentHostDir(), {options.masks, {}, options.recurse, {archive.host}});
    for (const auto& w : selection.warnings) warn(kProgram, w);

    // A file replaces the member of its own stored name; failing that, one whose name differs
    // only in case (DOS stores names in upper case) and that no file claims by its exact name.
    std::map<std::string, std::size_t> exactIndex;
    std::multimap<std::string, std::size_t> caseBlindIndex;
    for (std::size_t i = 0; i < members.size(); ++i) {
        exactIndex.emplace(members[i].path, i);
        caseBlindIndex.emplace(upper(members[i].path), i);
    }
    std::vector<bool> claimed(members.size(), false);
    for (const auto& file : selection.files)
        if (const auto it = exactIndex.find(file.relative); it != exactIndex.end())
            claimed[it->second] = true;
    auto memberOf = [&](const SelectedFile& file) -> std::optional<std::size_t> {
        if (const auto it = exactIndex.find(file.relative); it != exactIndex.end())
            return it->second;
        const auto [from, to] = caseBlindIndex.equal_range(upper(file.relative));
        for (auto it = from; it != to; ++it)
            if (!claimed[it->second]) {
                claimed[it->second] = true;
                return it->second;
            }
        return std::nullopt;
    };

    std::map<std::size_t, const SelectedFile*> replacements;  // member index -> file
    std::vector<const SelectedFile*> additions;
    for (const auto& file : selection.files) {
        const auto existing = memberOf(file);
        if (!existing) {
            if (options.action != Action::Freshen)
                additions.push_back(&file);
            continue;
        }
        const auto& member = members[*existing];
        if (options.action == Action::Add || newerThan(file.modified, member.modified))
            replacements[*existing] = &file;
    }
    if (replacements.empty() && additions.empty()) {
        say(selection.files.empty() ? "No file matches: nothing to do." : "Every file is up to date: nothing to do.");
        return ExitStatus::NothingToDo;
    }

    say(std::string(archive.exists ? "Updating" : "Creating") + " archive " + resolved.shown);
    cleanUpStoppedRuns(archive.host.parent_path(), view, kProgram);
    TempDir work(archive.host.parent_path(), ".lharc-", view.show(archive.host.parent_path()));
    const fs::path output = work.path() / "new.lzh";
    std::vector<const SelectedFile*> archived;
    {
        Fd out(::open(output.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (out.get() < 0)
            throw std::system_error(errno, std::generic_category(), "create archive");
        // A large file shows how far it has come: the place where it is read tells.
        Progress* progress = nullptr;
        int progressFd = -1;
        lha::ArchiveWriter writer(out.get(), {}, [&] {
            throwIfStopped();
            showProgress(progress, progressFd);
        });
        // The steps in the archive's order: a member kept as it is, or a file to compress.
        struct Step {
            std::size_t member = 0;
            const SelectedFile* file = nullptr;
            const char* verb = "Adding";
        };
        std::vector<Step> steps;
        for (std::size_t i = 0; i < members.size(); ++i) {
            const auto it = replacements.find(i);
            if (it != replacements.end())
                steps.push_back({i, it->second, options.action == Action::Add ? "Replacing" : "Updating"});
            else
                steps.push_back({i, nullptr, nullptr});
        }
        for (const auto* file : additions) steps.push_back({0, file, "Adding"});

        auto failure = [&](const SelectedFile& file, std::exception_ptr error) -> Failure {
            try {
                std::rethrow_exception(error);
            } catch (const std::length_error&) {
                return Failure(ExitStatus::FileError, shown(file) + " is too large for an LHA archive (4 GiB or more)");
            } catch (const std::system_error& e) {
                if (statusForErrno(e.code().value()) == ExitStatus::DiskFull)
                    return Failure(ExitStatus::DiskFull, "the disk is full while writing " + resolved.shown);
                return Failure(ExitStatus::FileError, "cannot archive " + shown(file) + ": " + e.code().message());
            }
        };
        auto done = [&](const SelectedFile& file, const char* verb, const lha::MemberHeader& h) {
            say(std::string("  ") + verb + ": " + shown(file) + "  (" + ratio(h) + ")");
            archived.push_back(&file);
        };
        // Compressed here, as it is read: a file that shows its progress, or one too large to
        // wait in memory.
        auto addHere = [&](const SelectedFile& file, const char* verb) {
            try {
                lha::MemberHeader h;
                {
                    const Fd in(::open(file.host.c_str(), O_RDONLY | O_CLOEXEC));
                    if (in.get() < 0)
                        throw std::system_error(errno, std::generic_category(), "open file");
                    Progress meter(file.size, [&] { return std::string("  ") + verb + ": " + shown(file); });
                    const Watching watching(progress, progressFd, meter, in.get());
                    h = writer.addFile(in.get(), headerFor(file));
                }
                done(file, verb, h);
            } catch (const std::length_error&) {
                throw failure(file, std::current_exception());
            } catch (const std::system_error&) {
                throw failure(file, std::current_exception());
            }
        };

        // Other files are compressed ahead on the pool, a bounded number of bytes at a time, and
        // written in their turn.
        constexpr std::uint64_t kMostAhead = 256 << 20;
        auto onPool = [&](const Step& step) {
            return step.file != nullptr && step.file->size <= kLargestOnPool && !Progress::showsFor(step.file->size);
        };
        const unsigned threads = std::min<std::size_t>(usableCores(), steps.size());
        std::optional<TaskPool> pool;
        std::optional<AheadQueue<lha::PreparedMember>> ahead;
        if (threads > 1) {
            pool.emplace(threads);
            ahead.emplace(*pool, 4 * threads, kMostAhead);
        }
        std::size_t next = 0;  // the first step not yet looked at for the pool
        auto startAhead = [&](std::size_t upTo) {
            for (; next < steps.size(); ++next) {
                if (!pool || !onPool(steps[next]))
                    continue;
                const SelectedFile* file = steps[next].file;
                if (next > upTo && !ahead->roomFor(file->size))
                    return;
                ahead->start(file->size, [file](const TaskPool& running) {
                    const Fd in(::open(file->host.c_str(), O_RDONLY | O_CLOEXEC));
                    if (in.get() < 0)
                        throw std::system_error(errno, std::generic_category(), "open file");
                    return lha::prepareMember(in.get(), headerFor(*file), {}, [&running] {
                        if (running.cancelled())
                            throw std::system_error(ECANCELED, std::generic_category(), "stopped");
                    });
                });
            }
        };
        for (std::size_t i = 0; i < steps.size(); ++i) {
            const Step& step = steps[i];
            startAhead(i);
            if (step.file == nullptr) {
                writer.addRaw(reader->fd(), members[step.member].rawOffset, members[step.member].rawLength);
            } else if (!pool || !onPool(step)) {
                addHere(*step.file, step.verb);
            } else {
                lha::PreparedMember member;
                try {
                    member = ahead->take(throwIfStopped);
                } catch (const std::length_error&) {
                    throw failure(*step.file, std::current_exception());
                } catch (const std::system_error&) {
                    throw failure(*step.file, std::current_exception());
                }
                try {
                    writer.addPrepared(member);
                } catch (const std::system_error&) {
                    throw failure(*step.file, std::current_exception());
                }
                done(*step.file, step.verb, member.header);
            }
        }
        writer.finish();
        if (::fsync(out.get()) != 0)
            throw std::system_error(errno, std::generic_category(), "write archive");
        out.close();
    }
    if (archive.exists) {
        struct stat st {};
        if (::stat(archive.host.c_str(), &st) == 0)
            ::chmod(output.c_str(), st.st_mode & 07777);
    }
    throwIfStopped();
    moveIntoPlace(output, archive.host, resolved.shown);

    unsigned moveFailures = 0;
    if (options.action == Action::Move) {
        for (const auto* file : archived) {
            std::error_code ec;
            if (fs::remove(file->host, ec))
                say("  Moved: " + shown(*file));
            else {
                warn(kProgram, "archived but could not delete " + shown(*file) + ": " + ec.message());
                ++moveFailures;
            }
        }
    }
    say("Done: " + std::to_string(additions.size()) + " file(s) added, " + std::to_string(replacements.size()) +
        " replaced.");
    return moveFailures > 0 ? ExitStatus::FileError : ExitStatus::Ok;
}

// Where a member lands below the target: its stored path with /r, its name alone without.
std::vector<std::string> landing(const Options& options, std::vector<std::string> parts) {
    if (!options.recurse && !parts.empty())
        parts.erase(parts.begin(), parts.end() - 1);
    return parts;
}

// Which members the masks pick, by DOS names: without /p a member's name as it would be seen
// where it lands, with /p its whole stored path.
class MemberChoice {
public:
    MemberChoice(const Options& options, const std::vector<std::vector<std::string>>& stored)
        : options_(options), landed_(landings(options, stored)), stored_(stored) {}

    bool wanted(const std::vector<std::string>& parts) const {
        if (options_.masks.empty())
            return true;
        for (const auto& mask : options_.masks) {
            if (options_.fullPaths ? stored_.picksPath(maskParts(mask), parts)
                                   : landed_.picksName(mask, landing(options_, parts)))
                return true;
        }
        return false;
    }

private:
    static std::vector<std::vector<std::string>> landings(const Options& options,
                                                          const std::vector<std::vector<std::string>>& stored) {
        std::vector<std::vector<std::string>> out;
        for (const auto& parts : stored) out.push_back(landing(options, parts));
        return out;
    }

    const Options& options_;
    PathsDosView landed_;
    PathsDosView stored_;
};

// Where the parts of a member's path lead below the target.
fs::path below(const fs::path& target, const std::vector<std::string>& parts) {
    fs::path path = target;
    for (const auto& part : parts) path /= part;
    return path;
}

// The parts of a member's stored path as they are written below the target: without the
// characters a terminal takes as controls (see partsWithoutControls); empty for a name that leads
// outside the target; nullopt for one that keeps no name without its controls.
std::optional<std::vector<std::string>> namedPartsOnDisk(const std::string& storedPath) {
    std::vector<std::string> parts = safeParts(storedPath);
    if (parts.empty())
        return parts;
    std::vector<std::string> onDisk = partsWithoutControls(std::move(parts));
    if (onDisk.empty())
        return std::nullopt;
    return onDisk;
}

// The paths of the archive's plain files as they are written, read ahead of the extraction.
std::vector<std::vector<std::string>> storedFiles(const fs::path& archive) {
    std::vector<std::vector<std::string>> paths;
    lha::ArchiveReader reader(archive, throwIfStopped);
    while (auto member = reader.next())
        if (!member->isDirectory && !member->isSymlink)
            if (auto parts = namedPartsOnDisk(member->path))
                paths.push_back(std::move(*parts));
    return paths;
}

ExitStatus extract(const Options& options, const DosView& view) {
    const Resolved resolved = resolveArchive(view, options);
    if (!resolved.archive.exists)
        throw Failure(ExitStatus::ArchiveNotFound, "archive " + resolved.shown + " not found");

    fs::path target = view.currentHostDir();
    if (options.target) {
        const auto mapped = view.map(*options.target);
        if (!mapped || !mapped->exists || !mapped->isDirectory)
            throw Failure(ExitStatus::FileError,
                          "target directory " + tz::dos::cp1252ToUtf8Lossy(*options.target) + " not found");
        target = mapped->host;
    }

    const MemberChoice choice(
        options, options.masks.empty() ? std::vector<std::vector<std::string>>{} : storedFiles(resolved.archive.host));
    // A large member shows how far it has come: the file it is written to tells.
    Progress* progress = nullptr;
    int progressFd = -1;
    lha::ArchiveReader reader(resolved.archive.host, [&] {
        throwIfStoppedLately();
        showProgress(progress, progressFd);
    });
    say("Extracting from " + resolved.shown + " to " + view.show(target));
    cleanUpStoppedRuns(target, view, kProgram);
    TempDir work(target, ".lharc-", view.show(target));
    const Fd workDir(::open(work.path().c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (workDir.get() < 0)
        throw Failure(statusForErrno(errno), "cannot write in " + view.show(target) + ": " + std::strerror(errno));
    Asker asker;
    Placer placer(target, work.path(), view, asker, kProgram, {});
    const mode_t mask = ::umask(0);
    ::umask(mask);
    unsigned matched = 0, serial = 0;
    // Small files wait in memory and are written only where they go; the others are made without
    // a name where the system allows, and named only where they go: one name each instead of
    // two. Each waits open until then, within a share of the descriptors.
    MemoryBudget memory;
    WorkFiles files(workDir.get());

    // Everything is extracted and checked first; only then does anything move into the target.
    while (auto member = reader.next()) {
        if (member->isSymlink) {
            warn(kProgram, "skipped symbolic link " + member->path);
            continue;
        }
        auto named = namedPartsOnDisk(member->path);
        if (!named) {
            if (!member->isDirectory && options.masks.empty())
                warn(kProgram,
                     "skipped " + member->path + ": nothing is left of its name without its control characters");
            continue;
        }
        std::vector<std::string> parts = std::move(*named);
        if (member->isDirectory) {
            if (options.recurse && options.masks.empty())
                placer.addDirectory(parts);
            continue;
        }
        if (!choice.wanted(parts))
            continue;
        ++matched;
        parts = landing(options, parts);

        const std::string name = std::to_string(++serial);
        // Made with the member's permissions, so that the system takes the umask off.
        const mode_t mode = member->unixMode ? (*member->unixMode & 0777) : 0666;
        int unnamed = -1;
        std::optional<std::string> contents;
        try {
            if (memory.take(member->originalSize)) {
                reader.extractTo(contents.emplace());
            } else {
                WorkFile out = files.open(name, mode);
                if (out.fd.get() < 0)
                    throw std::system_error(errno, std::generic_category(), "create file");
                Progress shown(member->originalSize,
                               [&] { return "  Extracting: " + view.show(below(target, parts)); });
                {
                    const Watching watching(progress, progressFd, shown, out.fd.get());
                    reader.extractTo(out.fd.get());
                }
                unnamed = WorkFiles::finish(std::move(out), member->modified);
            }
        } catch (const lha::DamagedArchive& e) {
            throw Failure(ExitStatus::DamagedArchive,
                          std::string("the archive is damaged: ") + e.what() + " (nothing was extracted)");
        } catch (const std::system_error& e) {
            if (statusForErrno(e.code().value()) == ExitStatus::DiskFull) {
                throw Failure(ExitStatus::DiskFull, "the disk is full while extracting " +
                                                        view.show(below(target, parts)) + " (nothing was extracted)");
            }
            throw Failure(ExitStatus::FileError, "cannot extract " + member->path + ": " + e.code().message());
        }
        placer.add(ExtractedFile{work.path() / name, static_cast<unsigned>(mode & ~mask), member->modified, unnamed,
                                 std::move(contents)},
                   std::move(parts));
    }
    placer.commit();

    say(placer.summary());
    return matched == 0 ? ExitStatus::NothingToDo : placer.status();
}

}  // namespace

// Decodes every member, checking its length and CRC, and writes nothing.
ExitStatus test(const Options& options, const DosView& view) {
    const Resolved resolved = resolveArchive(view, options);
    if (!resolved.archive.exists)
        throw Failure(ExitStatus::ArchiveNotFound, "archive " + resolved.shown + " not found");
    const Fd nowhere(::open("/dev/null", O_WRONLY | O_CLOEXEC));
    if (nowhere.get() < 0)
        throw Failure(statusForErrno(errno), std::string("cannot open /dev/null: ") + std::strerror(errno));
    lha::ArchiveReader reader(resolved.archive.host, throwIfStopped);
    say("Testing " + resolved.shown);
    std::size_t files = 0;
    while (const auto member = reader.next()) {
        if (member->isDirectory || member->isSymlink)
            continue;
        reader.extractTo(nowhere.get());
        ++files;
    }
    say("No errors: every member of " + resolved.shown + " is whole (" + std::to_string(files) + " file(s) tested)");
    return ExitStatus::Ok;
}

ExitStatus run(const Command& command) {
    const Options options = parseCommand(command.words);
    const DosView view = DosView::fromEnvironment();
    try {
        if (options.action == Action::Test)
            return test(options, view);
        return options.action == Action::Extract ? extract(options, view) : addFiles(options, view);
    } catch (const lha::DamagedArchive& e) {
        const char* extracted = options.action == Action::Extract ? " (nothing was extracted)" : "";
        throw Failure(ExitStatus::DamagedArchive, std::string("the archive is damaged: ") + e.what() + extracted);
    }
}

}  // namespace tz::arc::lharc
