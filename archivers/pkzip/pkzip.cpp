#include "pkzip/pkzip.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <map>
#include <set>
#include <system_error>

#include "common/dos_mask.h"
#include "common/dos_view.h"
#include "common/fd.h"
#include "common/file_select.h"
#include "common/process.h"
#include "common/program.h"
#include "common/stop_signals.h"
#include "common/task_pool.h"
#include "common/temp_dir.h"
#include "common/terminal_text.h"
#include "dos/cp1252.h"
#include "pkzip/pkzip_options.h"
#include "zip/info_zip.h"
#include "zip/zip_directory.h"
#include "zip/zip_writer.h"

namespace tz::arc::pkzip {
namespace fs = std::filesystem;
namespace {

constexpr char kProgram[] = "pkzip";

// A file's time against a stored one; DOS times keep only even seconds.
bool newerThan(std::time_t file, const zip::ZipEntry& member) {
    return (member.exactTime ? file : (file & ~std::time_t{1})) > member.modified;
}

bool differs(const SelectedFile& file, const zip::ZipEntry& member) {
    const std::time_t fileTime = member.exactTime ? file.modified : (file.modified & ~std::time_t{1});
    return fileTime != member.modified || file.size != member.size;
}

// A chosen file for messages: its DOS path, its host name after it where they differ.
std::string shown(const SelectedFile& file) {
    return shownName(file.dosRelative, file.relative);
}

// zip's line about one file ("  adding: NAME (deflated 50%)") with the file's DOS path in place
// of its stored name; nothing for any other line.
std::optional<std::string> withDosName(const std::string& line,
                                       const std::map<std::string, std::string>& shownByStored) {
    const std::size_t start = line.find_first_not_of(' ');
    for (const char* verb : {"adding: ", "updating: "}) {
        if (start == std::string::npos || line.compare(start, std::strlen(verb), verb) != 0)
            continue;
        const std::size_t nameAt = start + std::strlen(verb);
        // The name ends before the last " (" that leaves a known name; a name may hold " (" itself.
        for (std::size_t cut = line.rfind(" ("); cut != std::string::npos && cut > nameAt;
             cut = cut == 0 ? std::string::npos : line.rfind(" (", cut - 1)) {
            const auto it = shownByStored.find(line.substr(nameAt, cut - nameAt));
            if (it != shownByStored.end())
                return line.substr(0, nameAt) + it->second + line.substr(cut);
        }
    }
    return std::nullopt;
}

// One file to be handed to zip. `file` points into the selection's file list, which must outlive
// the plan and not be changed meanwhile. `replaces` records whether the stored name was in the
// archive when its directory was read.
struct Planned {
    const SelectedFile* file;
    std::string stored;
    bool replaces;
};

// One zip run over a batch of names. The names go as arguments after "--" with wildcards off,
// so that zip takes each exactly as it is, whatever characters it holds.
std::vector<std::string> zipArguments(const Options& options, const fs::path& output,
                                      const std::optional<fs::path>& input, const std::vector<std::string>& names) {
    std::vector<std::string> argv{"zip"};
    if (!options.storePaths)
        argv.push_back("-j");
    if (options.compression == Compression::Fast)
        argv.push_back("-1");
    else if (options.compression == Compression::Maximal)
        argv.push_back("-9");
    if (options.date == DateMode::LatestFileDate)
        argv.push_back("-o");
    if (options.password)
        argv.push_back("-e");
    argv.push_back("-nw");
    if (input) {
        argv.push_back("--out");
        argv.push_back(output.string());
        argv.push_back(input->string());
    } else {
        argv.push_back(output.string());
    }
    argv.push_back("--");
    argv.insert(argv.end(), names.begin(), names.end());
    return argv;
}

// Files up to this size are read whole and compressed on the worker threads.
constexpr std::uint64_t kLargestForWriter = 64 << 20;
constexpr std::uint64_t kMostAhead = 256 << 20;

// Whether our own writer makes the archive: a new one, without a password, at the usual
// compression, of names of plain ASCII within the limits of a ZIP without Zip64. Everything
// else goes to Info-ZIP.
bool ownWriterTakes(const Options& options, bool archiveExists, const std::vector<Planned>& plan) {
    if (archiveExists || options.password || options.compression != Compression::Default ||
        options.date == DateMode::LatestFileDate || plan.size() >= 0xFFFF)
        return false;
    std::uint64_t total = 0;
    for (const auto& p : plan) {
        if (p.file->size > kLargestForWriter)
            return false;
        for (const char c : p.stored)
            if (c < 0x20 || c > 0x7E)
                return false;
        total += p.file->size + zip::zipOverhead(p.stored.size());
    }
    return total < (std::uint64_t{3} << 30);
}

// Makes `output` with our writer: members compressed on the cores, written in their order.
// Runs a write to the new archive; a failure ends the run, naming the archive.
template <typename Write>
void writingTo(const std::string& shownArchive, Write&& write) {
    try {
        write();
    } catch (const std::system_error& e) {
        if (statusForErrno(e.code().value()) == ExitStatus::DiskFull)
            throw Failure(ExitStatus::DiskFull, "the disk is full while writing " + shownArchive);
        throw Failure(ExitStatus::FileError, "cannot write " + shownArchive);
    } catch (const std::length_error&) {
        throw Failure(ExitStatus::FileError, "cannot write " + shownArchive);
    }
}

void writeOwnArchive(const std::vector<Planned>& plan, const fs::path& output, const std::string& shownArchive) {
    const Fd out(::open(output.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (out.get() < 0)
        throw Failure(statusForErrno(errno) == ExitStatus::DiskFull ? ExitStatus::DiskFull : ExitStatus::FileError,
                      "cannot create " + shownArchive);
    zip::ZipWriter writer(out.get());
    auto prepare = [](const Planned& p, const std::function<void()>& checkpoint) {
        return zip::prepareZipMember(p.file->host, p.stored, checkpoint);
    };
    const unsigned threads = std::min<std::size_t>(usableCores(), plan.size());
    std::optional<TaskPool> pool;
    std::optional<AheadQueue<zip::PreparedZipMember>> ahead;
    if (threads > 1) {
        pool.emplace(threads);
        ahead.emplace(*pool, 4 * threads, kMostAhead);
    }
    std::size_t next = 0;
    for (const auto& p : plan) {
        zip::PreparedZipMember member;
        try {
            if (ahead) {
                for (; next < plan.size() && ahead->roomFor(plan[next].file->size); ++next)
                    ahead->start(plan[next].file->size, [&prepare, &planned = plan[next]](const TaskPool& running) {
                        return prepare(planned, [&running] {
                            if (running.cancelled())
                                throw std::system_error(ECANCELED, std::generic_category(), "stopped");
                        });
                    });
                member = ahead->take(throwIfStopped);
            } else {
                member = prepare(p, throwIfStopped);
            }
        } catch (const std::system_error&) {
            throw Failure(ExitStatus::FileError, "cannot read " + shown(*p.file));
        } catch (const std::length_error&) {
            throw Failure(ExitStatus::FileError, "cannot read " + shown(*p.file));
        }
        writingTo(shownArchive, [&] { writer.add(member); });
        say("    adding: " + shown(*p.file) + " (" + zip::zipVerdict(member) + ")");
    }
    writingTo(shownArchive, [&] { writer.finish(); });
}

}  // namespace

ExitStatus run(const Command& command) {
    const Options options = parseCommand(command.words);
    const DosView view = DosView::fromEnvironment();

    const std::string archiveDos = withDefaultExtension(options.archive, ".ZIP");
    const std::string shownArchive = tz::dos::cp1252ToUtf8Lossy(archiveDos);
    if (hasWildcards(lastDosPart(archiveDos)))
        throw Failure(ExitStatus::BadSwitches, "an archive name has no wildcards: " + shownArchive);
    if (lastDosPart(archiveDos).empty())
        throw Failure(ExitStatus::BadSwitches, "no archive name in " + shownArchive);
    const auto archive = view.map(archiveDos);
    if (!archive)
        throw Failure(ExitStatus::FileError, "cannot find the directory for archive " + shownArchive);
    if (archive->isDirectory)
        throw Failure(ExitStatus::BadSwitches, shownArchive + " is a directory, not an archive");

    std::vector<zip::ZipEntry> members;
    struct stat archiveStat {};
    if (archive->exists) {
        if (::access(archive->host.c_str(), W_OK) != 0)
            throw Failure(ExitStatus::FileError, "archive " + shownArchive + " is read-only");
        members = zip::readZipDirectory(archive->host, shownArchive);
        ::stat(archive->host.c_str(), &archiveStat);
    }
    std::map<std::string, const zip::ZipEntry*> byName;
    for (const auto& m : members) byName[m.name] = &m;

    const SelectionResult selection =
        selectFiles(view.currentHostDir(), {options.includes, options.excludes, options.recurse, {archive->host}});
    for (const auto& w : selection.warnings) warn(kProgram, w);

    std::vector<Planned> plan;
    std::map<std::string, std::string> storedBy;  // stored name -> the file that takes it
    for (const auto& file : selection.files) {
        const std::string stored = options.storePaths ? file.relative : file.name;
        if (auto [it, fresh] = storedBy.emplace(stored, shown(file)); !fresh)
            throw Failure(ExitStatus::BadSwitches, "both " + it->second + " and " + shown(file) +
                                                       " would be stored as " + stored +
                                                       "; use -p to store path names");
        const auto member = byName.find(stored);
        const bool inArchive = member != byName.end();
        bool take = true;
        if (options.files == FilesMode::Update)
            take = !inArchive || newerThan(file.modified, *member->second);
        else if (options.files == FilesMode::AddChanged)
            take = !inArchive || differs(file, *member->second);
        if (take)
            plan.push_back({&file, stored, inArchive});
    }

    if (plan.empty()) {
        say(selection.files.empty() ? "No file matches: nothing to do." : "Every file is up to date: nothing to do.");
        return ExitStatus::NothingToDo;
    }

    say(std::string(archive->exists ? "Updating" : "Creating") + " archive " + shownArchive);
    cleanUpStoppedRuns(archive->host.parent_path(), view, kProgram);
    TempDir work(archive->host.parent_path(), ".pkzip-", view.show(archive->host.parent_path()));
    const fs::path output = work.path() / "new.zip";

    if (ownWriterTakes(options, archive->exists, plan)) {
        writeOwnArchive(plan, output, shownArchive);
    } else {
        ProcessOptions run;
        run.password = options.password;
        run.maxPasswordAnswers = 2;  // "Enter password", "Verify password"
        std::map<std::string, std::string> shownByStored;
        for (const auto& p : plan) {
            shownByStored.emplace(p.stored, shown(*p.file));
            shownByStored.emplace(escapeControls(p.stored), shown(*p.file));  // as zip prints it
        }
        // zip's lines about each file are shown with the file's DOS path; any other line of zip's is
        // not shown, but counted (its errors are told in our words).
        std::size_t otherLines = 0;
        run.onLine = [&shownByStored, &otherLines](std::string_view line) {
            if (const auto withName = withDosName(std::string(line), shownByStored))
                say("  " + *withName);
            else if (zip::isOtherZipLine(line))
                ++otherLines;
        };
        std::map<std::string, std::string> shownByRelative;
        for (const auto& p : plan) shownByRelative.emplace(p.file->relative, shown(*p.file));
        const zip::ShownName shownFile = [&](std::string_view name) -> std::optional<std::string> {
            const auto it = shownByRelative.find(std::string(name));
            return it == shownByRelative.end() ? std::nullopt : std::optional<std::string>(it->second);
        };
        // As many runs as the argument limit asks for: the first makes the new archive in the work
        // directory (from the old one), the others add to it.
        std::vector<std::string> names;
        for (const auto& p : plan) names.push_back(p.file->relative);
        const auto batches = argumentBatches(names, argumentBudget());
        for (std::size_t i = 0; i < batches.size(); ++i) {
            const auto input = i == 0 && archive->exists ? std::optional<fs::path>(archive->host) : std::nullopt;
            const ProcessResult result = runProcess(zipArguments(options, output, input, batches[i]), run);
            const zip::Outcome outcome = zip::zipOutcome(result, shownArchive, shownFile);
            if (outcome.status != ExitStatus::Ok)
                throw Failure(outcome.status, outcome.message);
        }
        if (otherLines > 0)
            warn(kProgram, "zip gave " + std::to_string(otherLines) + " more message(s), not shown");
    }

    std::error_code ec;
    if (archive->exists) {
        ::chmod(output.c_str(), archiveStat.st_mode & 07777);
        if (options.date == DateMode::KeepArchiveDate) {
            const struct timespec times[2] = {archiveStat.st_atim, archiveStat.st_mtim};
            ::utimensat(AT_FDCWD, output.c_str(), times, 0);
        }
    }
    throwIfStopped();
    moveIntoPlace(output, archive->host, shownArchive);

    std::size_t replaced = 0;
    for (const auto& p : plan) replaced += p.replaces ? 1 : 0;
    say("Done: " + std::to_string(plan.size() - replaced) + " file(s) added, " + std::to_string(replaced) +
        " replaced" + (options.password ? ", scrambled" : "") + ".");
    return ExitStatus::Ok;
}

}  // namespace tz::arc::pkzip
