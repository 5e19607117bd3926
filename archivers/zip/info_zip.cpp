#include "zip/info_zip.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <system_error>

namespace tz::arc::zip {
namespace {

bool mentions(const ProcessResult& result, const char* text) {
    return std::any_of(result.lines.begin(), result.lines.end(),
                       [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

// A name as unzip prints it before a message, without the verb of a progress line before it.
std::string nameBefore(std::string_view line, std::size_t at) {
    std::string_view name = trimmed(line.substr(0, at));
    if (const std::size_t colon = name.find("ing: ");
        colon != std::string_view::npos && name.substr(0, colon).find(' ') == std::string_view::npos)
        name = trimmed(name.substr(colon + 5));
    return std::string(name);
}

bool contains(std::string_view line, std::string_view text) {
    return line.find(text) != std::string_view::npos;
}

// The member a run's lines name for what `says`, shown; empty when none of them names a known one.
std::string namedFor(const std::vector<UnzipLine>& read, UnzipSays says, const ShownName& shown) {
    for (const auto& line : read)
        if (line.says == says && !line.name.empty() && shown)
            if (const auto name = shown(line.name))
                return *name;
    return {};
}

// A helper that is missing, or one the system would not start (an argument list too long).
std::string startFailure(const std::string& tool, const ProcessResult& result) {
    if (result.noDirectory)
        return "cannot run " + tool + " in its work directory: " + std::strerror(result.startError);
    if (result.startError == 0 || result.startError == ENOENT)
        return "cannot run " + tool + ": is Info-ZIP " + tool + " installed?";
    return "cannot run " + tool + ": " + std::strerror(result.startError);
}

}  // namespace

std::string literalPattern(const std::string& name) {
    std::string pattern;
    for (char c : name) {
        if (c == '*' || c == '?' || c == '[' || c == '\\')
            pattern += '\\';
        pattern += c;
    }
    return pattern;
}

std::filesystem::path literalArchiveName(const std::filesystem::path& archive, const std::filesystem::path& workDir,
                                         const std::string& shownParent) {
    const std::filesystem::path link = workDir / "archive.zip";
    std::error_code ec;
    std::filesystem::create_symlink(std::filesystem::absolute(archive, ec), link, ec);
    if (ec)
        throw Failure(statusForErrno(ec.value()), "cannot write in " + shownParent + ": " + ec.message());
    return link;
}

bool isPromptLine(const std::string& line) {
    std::string lower = line;
    for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    while (!lower.empty() && lower.back() == ' ') lower.pop_back();
    return lower.ends_with("password:") || lower.ends_with("reenter:");
}

UnzipLine readUnzipLine(std::string_view line) {
    if (contains(line, "password incorrect"))  // its prompt again
        return {UnzipSays::WrongPassword, {}};
    if (isPromptLine(std::string(line)))
        return {UnzipSays::Nothing, {}};
    const std::string_view text = trimmed(line);
    if (text.empty())
        return {UnzipSays::Nothing, {}};
    if (const std::size_t at = text.find("write error (disk full?)"); at != std::string_view::npos)
        return {UnzipSays::DiskFull, at < 3 ? std::string() : nameBefore(text, at - 3)};
    if (contains(text, "No space left on device") || contains(text, "Disk quota exceeded"))
        return {UnzipSays::DiskFull, {}};
    if (text.starts_with("warning:  ") && text.ends_with(" is probably truncated"))
        return {UnzipSays::CutShort, std::string(trimmed(text.substr(10, text.size() - 10 - 22)))};
    if (const std::size_t at = text.find(" bad CRC "); at != std::string_view::npos)
        return {UnzipSays::BadCrc, nameBefore(text, at)};
    if (const std::size_t at = text.find("invalid compressed data to "); at != std::string_view::npos) {
        const std::size_t verbEnd = text.find(' ', at + 27);
        return {UnzipSays::BadData,
                verbEnd == std::string_view::npos ? std::string() : std::string(trimmed(text.substr(verbEnd)))};
    }
    if (text.starts_with("skipping: ")) {
        const std::string_view rest = text.substr(10);
        const std::size_t gap = rest.rfind("  ");
        const std::string name =
            gap == std::string_view::npos ? std::string(trimmed(rest)) : std::string(trimmed(rest.substr(0, gap)));
        if (contains(rest, "password"))
            return {UnzipSays::WrongPassword, name};
        if (contains(rest, "method") || contains(rest, "compat."))
            return {UnzipSays::Unsupported, name};
        return {UnzipSays::Other, name};
    }
    // Also its "(may instead be incorrect password)" after a bad CRC, and its count of the skipped.
    if (contains(text, "incorrect password"))
        return {UnzipSays::WrongPassword, {}};
    if (contains(text, "overlapped components"))
        return {UnzipSays::Overlap, {}};
    if (contains(text, "File name too long"))
        return {UnzipSays::NameTooLong, {}};
    if (const std::size_t at = text.find(" exists but is not directory"); at != std::string_view::npos) {
        const std::size_t colon = text.find(":  ");
        if (colon == std::string_view::npos || colon > at)
            return {UnzipSays::NotADirectory, {}};
        return {UnzipSays::NotADirectory, std::string(trimmed(text.substr(colon + 3, at - colon - 3)))};
    }
    if (contains(text, "zipfile is empty") || text.ends_with("Empty zipfile."))
        return {UnzipSays::Empty, {}};
    if (contains(text, "unknown compression method"))
        return {UnzipSays::Unsupported, {}};
    for (const char* damaged : {"bad zipfile offset", "bad local header", "zipfile probably corrupt",
                                "zipfile read error", "bad filename length", "bad extra field length",
                                "End-of-central-directory", "cannot find zipfile directory", "mismatching \"local\""})
        if (contains(text, damaged))
            return {UnzipSays::Damaged, {}};
    // Progress, notes that need no word of ours, and the continuation lines of the ones above.
    for (const char* plain : {"Archive:  ", "inflating: ", "extracting: ", "creating: ", "linking: ", "testing: ",
                              "finishing deferred symbolic links", "(attempting to re-compensate)",
                              "appears to use backslashes as path separators", "stripped absolute path",
                              "continuing with", "file #", "At least one error was detected", "unable to process",
                              "error:  cannot create", "unzip:  cannot find", "note:  didn't find end-of-central-dir"})
        if (contains(text, plain))
            return {UnzipSays::Nothing, {}};
    return {UnzipSays::Other, {}};
}

bool isOtherZipLine(std::string_view line) {
    const std::string_view text = trimmed(line);
    if (text.empty() || isPromptLine(std::string(text)))
        return false;
    for (const char* plain : {"adding: ", "updating: ", "zip I/O error", "zip error:", "copying: ", "deleting: "})
        if (text.starts_with(plain))
            return false;
    return true;
}

Outcome zipOutcome(const ProcessResult& result, const std::string& archive, const ShownName& shown) {
    if (result.notFound)
        return {ExitStatus::ToolFailed, startFailure("zip", result)};
    if (result.tooManyPrompts)
        return {ExitStatus::ToolFailed, "zip kept asking for the password"};
    if (mentions(result, "No space left on device") || mentions(result, "Disk quota exceeded"))
        return {ExitStatus::DiskFull, "the disk is full while writing " + archive};
    // A file zip could not read, as it names it.
    std::string unread;
    for (const auto& line : result.lines)
        if (const std::size_t at = line.find("could not open for reading: "); at != std::string::npos && shown)
            if (const auto name = shown(trimmed(std::string_view(line).substr(at + 28))))
                unread = *name;
    switch (result.exitCode) {
        case 0:
            return {};
        case 12:
            return {ExitStatus::NothingToDo, "zip found nothing to do"};
        case 2:  // unexpected end of archive
        case 3:  // archive structure invalid
            return {ExitStatus::DamagedArchive, "the archive is damaged: zip cannot read " + archive};
        case 10:  // temporary file failure
        case 14:  // write error
            return {ExitStatus::FileError, "cannot write " + archive};
        case 15:  // cannot create
            return {ExitStatus::FileError, "cannot create " + archive};
        case 11:  // read error
        case 18:  // cannot open a file to read
            return {ExitStatus::FileError,
                    unread.empty() ? std::string("cannot read a file to add") : "cannot read " + unread};
        default:
            return {ExitStatus::ToolFailed, "zip failed (status " + std::to_string(result.exitCode) + ")"};
    }
}

bool unzipHasMethod(std::uint16_t method) {
    return method <= 9 || method == 12;
}

Outcome unzipOutcome(const ProcessResult& result, const ShownName& shown, const std::string& unsupported) {
    if (result.notFound)
        return {ExitStatus::ToolFailed, startFailure("unzip", result)};
    std::vector<UnzipLine> read;
    for (const auto& line : result.lines) read.push_back(readUnzipLine(line));
    auto said = [&](UnzipSays says) {
        return std::any_of(read.begin(), read.end(), [&](const UnzipLine& l) { return l.says == says; });
    };
    auto member = [&](UnzipSays says, const char* before, const char* none) {
        const std::string name = namedFor(read, says, shown);
        return name.empty() ? std::string(none) : before + name;
    };
    if (result.tooManyPrompts || result.exitCode == 82 || said(UnzipSays::WrongPassword))
        return {ExitStatus::BadPassword, "wrong password for the scrambled files"};
    // A name the file system cannot take comes back as status 50, as a full disk does.
    if (said(UnzipSays::NameTooLong))
        return {ExitStatus::FileError, "cannot extract a member: the name is too long"};
    if (said(UnzipSays::NotADirectory))
        return {ExitStatus::FileError, member(UnzipSays::NotADirectory, "cannot extract ", "cannot extract a member") +
                                           ": a file of the archive stands where a directory must go"};
    if (result.exitCode == 50 || said(UnzipSays::DiskFull))
        return {ExitStatus::DiskFull,
                member(UnzipSays::DiskFull, "the disk is full while extracting ", "the disk is full")};
    if (said(UnzipSays::Unsupported) || result.exitCode == 81) {
        const std::string named = namedFor(read, UnzipSays::Unsupported, shown);
        const std::string& which = named.empty() ? unsupported : named;
        return {ExitStatus::DamagedArchive,
                "unsupported compression or scrambling" + (which.empty() ? std::string() : ": " + which)};
    }
    if (said(UnzipSays::Overlap))
        return {ExitStatus::DamagedArchive, "the archive is damaged: members overlap"};
    const std::string crc = namedFor(read, UnzipSays::BadCrc, shown), data = namedFor(read, UnzipSays::BadData, shown),
                      cut = namedFor(read, UnzipSays::CutShort, shown);
    const bool damaged =
        said(UnzipSays::BadCrc) || said(UnzipSays::BadData) || said(UnzipSays::CutShort) || said(UnzipSays::Damaged);
    if (damaged || result.exitCode == 2 || result.exitCode == 3 || result.exitCode == 9 || result.exitCode == 51 ||
        result.exitCode == 12) {
        const std::string why = !crc.empty()               ? crc + " fails its CRC check"
                                : !data.empty()            ? data + " cannot be decoded"
                                : !cut.empty()             ? cut + " is cut short"
                                : said(UnzipSays::BadCrc)  ? "a member fails its CRC check"
                                : said(UnzipSays::BadData) ? "a member cannot be decoded"
                                : result.exitCode == 9     ? "no readable ZIP archive"
                                : result.exitCode == 12    ? "members overlap"
                                                           : "unzip cannot read it";
        return {ExitStatus::DamagedArchive, "the archive is damaged: " + why};
    }
    switch (result.exitCode) {
        case 0:
        case 1:  // warnings only; the files are there
            return {};
        default:
            return {ExitStatus::ToolFailed, "unzip failed (status " + std::to_string(result.exitCode) + ")"};
    }
}

}  // namespace tz::arc::zip
