#include "pkunzip/pkunzip.h"

#include <sys/stat.h>

#include <algorithm>
#include <system_error>

#include "common/ask.h"
#include "common/dos_mask.h"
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

bool wanted(const Options& options, const std::string& name)
{
    if (options.masks.empty())
        return true;
    const std::string dosName = tz::dos::utf8To1252Lossy(name);
    return std::any_of(options.masks.begin(), options.masks.end(),
                       [&](const std::string& mask) { return matchesDosMask(mask, dosName); });
}

// The extracted tree, files and directories, in a stable order.
std::vector<fs::path> walk(const fs::path& root)
{
    std::vector<fs::path> entries;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
        entries.push_back(fs::relative(it->path(), root));
    std::sort(entries.begin(), entries.end());
    return entries;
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

    say("Extracting from " + shownArchive + " to " + view.show(target));
    TempDir work(target, ".pkunzip-");
    const fs::path unpacked = work.path() / "files";
    ProcessOptions run;
    run.password = options.password;
    run.maxPasswordAnswers = static_cast<unsigned>(3 * scrambled + 2);
    run.onLine = [](std::string_view line) {
        if (!zip::isPromptLine(std::string(line)))
            say("  " + std::string(line));
    };
    const ProcessResult result =
        runProcess({"unzip", "-q", "-o", archive->host.string(), "-d", unpacked.string()}, run);
    const zip::Outcome outcome = zip::unzipOutcome(result);
    if (outcome.status != ExitStatus::Ok)
        throw Failure(outcome.status, outcome.message);
    // unzip skips a member it cannot unscramble; any that did not come out means a wrong password.
    for (const auto& m : members) {
        std::error_code ec;
        if (m.encrypted && !m.isDirectory && !safeParts(m.name).empty() &&
            !fs::exists(unpacked / fs::path(m.name), ec))
            throw Failure(ExitStatus::BadPassword, "wrong password for the scrambled files");
    }

    Asker asker;
    Placer placer(target, view, asker, kProgram, {options.overwrite, options.newerOnly});
    unsigned matched = 0;
    for (const auto& relative : walk(unpacked)) {
        const fs::path extracted = unpacked / relative;
        struct stat st {};
        if (::lstat(extracted.c_str(), &st) != 0)
            continue;
        std::vector<std::string> parts;
        for (const auto& p : relative)
            parts.push_back(p.string());
        if (S_ISDIR(st.st_mode)) {
            if (options.createDirectories && options.masks.empty())
                placer.makeDirectory(parts);
            continue;
        }
        if (!wanted(options, parts.back()))
            continue;
        ++matched;
        if (!S_ISREG(st.st_mode)) {
            warn(kProgram, "skipped " + relative.string() + ": not a plain file");
            continue;
        }
        if (!options.createDirectories)
            parts.erase(parts.begin(), parts.end() - 1);
        placer.place(extracted, parts);
    }

    say("Done: " + std::to_string(placer.written()) + " file(s) extracted, " + std::to_string(placer.skipped()) +
        " skipped.");
    if (placer.failed() > 0)
        return ExitStatus::FileError;
    if (matched == 0)
        return ExitStatus::NothingToDo;
    return ExitStatus::Ok;
}

}  // namespace tz::arc::pkunzip
