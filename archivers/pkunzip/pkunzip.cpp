#include "pkunzip/pkunzip.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>
#include <system_error>
#include <unordered_set>

#include "common/ask.h"
#include "common/dos_listing.h"
#include "common/dos_view.h"
#include "common/placement.h"
#include "common/process.h"
#include "common/program.h"
#include "common/temp_dir.h"
#include "dos/cp1252.h"
#include "pkunzip/pkunzip_options.h"
#include "zip/info_zip.h"
#include "zip/zip_directory.h"

namespace tz::arc::pkunzip {
namespace fs = std::filesystem;
namespace {

constexpr char kProgram[] = "pkunzip";

// Where a member lands below the target: its stored path with -d, its name alone without.
std::vector<std::string> landing(const Options& options, std::vector<std::string> parts)
{
    if (!options.createDirectories && !parts.empty())
        parts.erase(parts.begin(), parts.end() - 1);
    return parts;
}

// Masks pick a member by the DOS name it gets where it lands.
bool wanted(const Options& options, const PathsDosView& names, const std::vector<std::string>& landed)
{
    if (options.masks.empty())
        return true;
    return std::any_of(options.masks.begin(), options.masks.end(),
                       [&](const std::string& mask) { return names.picksName(mask, landed); });
}

struct Unpacked {
    fs::path relative;
    fs::file_type type;
    unsigned mode = 0;          // permission bits, for a plain file
    std::time_t modified = 0;
};

fs::file_type typeOf(mode_t mode)
{
    if (S_ISREG(mode))
        return fs::file_type::regular;
    if (S_ISDIR(mode))
        return fs::file_type::directory;
    if (S_ISLNK(mode))
        return fs::file_type::symlink;
    return fs::file_type::unknown;
}

// Adds what stands below the open directory `dir` (at `relative`) to `entries`; a look at each
// entry by the directory's descriptor, links neither followed nor resolved.
void walkInto(int dir, const fs::path& relative, std::vector<Unpacked>& entries)
{
    DIR* stream = ::fdopendir(dir);
    if (stream == nullptr) {
        ::close(dir);
        return;
    }
    std::vector<std::string> below;
    while (const dirent* entry = ::readdir(stream)) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat st {};
        Unpacked found{relative / entry->d_name, fs::file_type::unknown};
        if (::fstatat(dir, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
            found.type = typeOf(st.st_mode);
            found.mode = static_cast<unsigned>(st.st_mode & 07777);
            found.modified = st.st_mtime;
        }
        if (found.type == fs::file_type::directory)
            below.emplace_back(name);
        entries.push_back(std::move(found));
    }
    for (const auto& name : below) {
        const int fd = ::openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0)
            walkInto(fd, relative / name, entries);
    }
    ::closedir(stream);
}

// The extracted tree, files and directories, in a stable order. Links are neither followed nor
// resolved: each entry is what stands at its own name.
std::vector<Unpacked> walk(const fs::path& root)
{
    std::vector<Unpacked> entries;
    const int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0)
        walkInto(fd, {}, entries);
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.relative < b.relative; });
    return entries;
}

std::string joinedParts(const std::vector<std::string>& parts)
{
    std::string path;
    for (const auto& p : parts)
        path += (path.empty() ? "" : "/") + p;
    return path;
}

std::vector<std::string> partsOf(const fs::path& relative)
{
    std::vector<std::string> parts;
    for (const auto& p : relative)
        parts.push_back(p.string());
    return parts;
}

}  // namespace

ExitStatus run(const Command& command)
{
    const Options options = parseCommand(command.words);
    const DosView view = DosView::fromEnvironment();

    const std::string archiveDos = withDefaultExtension(options.archive, ".ZIP");
    const std::string shownArchive = tz::dos::cp1252ToUtf8Lossy(archiveDos);
    const auto archive = view.map(archiveDos);
    if (!archive || !archive->exists || archive->isDirectory)
        throw Failure(ExitStatus::ArchiveNotFound, "archive " + shownArchive + " not found");

    fs::path target = view.currentHostDir();
    if (options.target) {
        const auto mapped = view.map(*options.target);
        if (!mapped || !mapped->exists || !mapped->isDirectory)
            throw Failure(ExitStatus::FileError,
                          "target directory " + tz::dos::cp1252ToUtf8Lossy(*options.target) + " not found");
        target = mapped->host;
    }

    const auto members = zip::readZipDirectory(archive->host);
    const auto scrambled = std::count_if(members.begin(), members.end(), [](const auto& m) { return m.encrypted; });
    if (scrambled > 0 && !options.password)
        throw Failure(ExitStatus::BadPassword, "archive " + shownArchive + " is scrambled: give its password with -s");

    // The DOS names where the members land, for the masks (without masks every member is wanted).
    std::vector<std::vector<std::string>> landings;
    if (!options.masks.empty())
        for (const auto& m : members)
            if (!m.isDirectory)
                landings.push_back(landing(options, safeParts(m.name)));
    const PathsDosView names(landings);

    // Members unzip leaves out: links, which are never extracted, and names no file can have here.
    const std::size_t nameMax = longestName(target);
    std::set<std::string> leftOut;
    unsigned matched = 0;
    for (const auto& m : members) {
        const auto parts = safeParts(m.name);
        const bool tooLong = std::any_of(parts.begin(), parts.end(), [&](const auto& p) { return p.size() > nameMax; });
        if (!m.isSymlink && !tooLong)
            continue;
        leftOut.insert(m.name);
        if (m.isDirectory || !wanted(options, names, landing(options, parts)))
            continue;
        if (!m.isSymlink)
            throw Failure(ExitStatus::FileError,
                          "cannot extract " + m.name + ": the name is too long (nothing was extracted)");
        warn(kProgram, "skipped symbolic link " + m.name);
        ++matched;
    }

    say("Extracting from " + shownArchive + " to " + view.show(target));
    TempDir work(target, ".pkunzip-");
    const fs::path unpacked = work.path() / "files";
    if (::mkdir(unpacked.c_str(), 0700) != 0) {
        const int err = errno;
        throw Failure(statusForErrno(err), "cannot write in " + view.show(target) + ": " + std::strerror(err));
    }
    ProcessOptions run;
    run.workingDirectory = unpacked;  // unzip's names stay short
    run.password = options.password;
    run.maxPasswordAnswers = static_cast<unsigned>(3 * scrambled + 2);
    run.onLine = [](std::string_view line) {
        if (!zip::isPromptLine(std::string(line)))
            say("  " + std::string(line));
    };
    const fs::path plainName = zip::literalArchiveName(archive->host, work.path());
    std::vector<std::string> argv{"unzip", "-q", "-o", plainName.string()};
    if (!leftOut.empty()) {
        argv.push_back("-x");
        for (const auto& name : leftOut)
            argv.push_back(zip::literalPattern(name));
    }
    const ProcessResult result = runProcess(argv, run);
    const zip::Outcome outcome = zip::unzipOutcome(result);
    if (outcome.status != ExitStatus::Ok)
        throw Failure(outcome.status, outcome.message);
    const std::vector<Unpacked> entries = walk(unpacked);
    // unzip skips a member it cannot unscramble; any that did not come out means a wrong password.
    if (scrambled > 0) {
        std::unordered_set<std::string> cameOut;
        for (const auto& entry : entries)
            cameOut.insert(entry.relative.generic_string());
        for (const auto& m : members) {
            const auto parts = safeParts(m.name);
            if (!m.encrypted || m.isDirectory || leftOut.count(m.name) > 0 || parts.empty())
                continue;
            if (cameOut.count(joinedParts(parts)) == 0)
                throw Failure(ExitStatus::BadPassword, "wrong password for the scrambled files");
        }
    }

    Asker asker;
    Placer placer(target, work.path(), view, asker, kProgram, {options.overwrite, options.newerOnly});
    // The names as unzip wrote them join the view, should they differ from the stored ones.
    if (!options.masks.empty())
        for (const auto& entry : entries)
            if (entry.type != fs::file_type::directory)
                landings.push_back(landing(options, partsOf(entry.relative)));
    const PathsDosView placedNames(landings);
    for (const auto& entry : entries) {
        const auto& [relative, type, mode, modified] = entry;
        std::vector<std::string> parts = partsOf(relative);
        if (type == fs::file_type::directory) {
            if (options.createDirectories && options.masks.empty())
                placer.addDirectory(parts);
            continue;
        }
        if (!wanted(options, placedNames, landing(options, parts)))
            continue;
        ++matched;
        if (type == fs::file_type::symlink) {
            warn(kProgram, "skipped symbolic link " + relative.generic_string());
            continue;
        }
        if (type != fs::file_type::regular) {
            warn(kProgram, "skipped " + relative.generic_string() + ": not a plain file");
            continue;
        }
        placer.add(ExtractedFile{unpacked / relative, mode, modified}, landing(options, parts));
    }
    placer.commit();

    say(placer.summary());
    if (matched == 0)
        return ExitStatus::NothingToDo;
    return placer.status();
}

}  // namespace tz::arc::pkunzip
