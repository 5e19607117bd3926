#include "zip/info_zip.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <system_error>

namespace tz::arc::zip {
namespace {

bool mentions(const ProcessResult& result, const char* text)
{
    return std::any_of(result.lines.begin(), result.lines.end(),
                       [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

std::string lastLine(const ProcessResult& result)
{
    for (auto it = result.lines.rbegin(); it != result.lines.rend(); ++it)
        if (!it->empty() && !isPromptLine(*it))
            return *it;
    return "no message";
}

// A helper that is missing, or one the system would not start (an argument list too long).
std::string startFailure(const std::string& tool, const ProcessResult& result)
{
    if (result.noDirectory)
        return "cannot run " + tool + " in its work directory: " + std::strerror(result.startError);
    if (result.startError == 0 || result.startError == ENOENT)
        return "cannot run " + tool + ": is Info-ZIP " + tool + " installed?";
    return "cannot run " + tool + ": " + std::strerror(result.startError);
}

}  // namespace

std::string literalPattern(const std::string& name)
{
    std::string pattern;
    for (char c : name) {
        if (c == '*' || c == '?' || c == '[' || c == '\\')
            pattern += '\\';
        pattern += c;
    }
    return pattern;
}

std::filesystem::path literalArchiveName(const std::filesystem::path& archive, const std::filesystem::path& workDir)
{
    const std::filesystem::path link = workDir / "archive.zip";
    std::error_code ec;
    std::filesystem::create_symlink(std::filesystem::absolute(archive, ec), link, ec);
    if (ec)
        throw Failure(statusForErrno(ec.value()), "cannot write in " + workDir.string() + ": " + ec.message());
    return link;
}

bool isPromptLine(const std::string& line)
{
    std::string lower = line;
    for (auto& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    while (!lower.empty() && lower.back() == ' ')
        lower.pop_back();
    return lower.ends_with("password:") || lower.ends_with("reenter:");
}

Outcome zipOutcome(const ProcessResult& result)
{
    if (result.notFound)
        return {ExitStatus::ToolFailed, startFailure("zip", result)};
    if (result.tooManyPrompts)
        return {ExitStatus::ToolFailed, "zip kept asking for the password"};
    if (mentions(result, "No space left on device") || mentions(result, "Disk quota exceeded"))
        return {ExitStatus::DiskFull, "the disk is full: " + lastLine(result)};
    switch (result.exitCode) {
    case 0: return {};
    case 12: return {ExitStatus::NothingToDo, "zip found nothing to do"};
    case 2:   // unexpected end of archive
    case 3:   // archive structure invalid
        return {ExitStatus::DamagedArchive, "the archive is damaged: " + lastLine(result)};
    case 10:  // temporary file failure
    case 14:  // write error
        return {ExitStatus::FileError, "cannot write the archive: " + lastLine(result)};
    case 11:  // read error
    case 15:  // cannot create
    case 18:  // cannot open a file to read
        return {ExitStatus::FileError, lastLine(result)};
    default:
        return {ExitStatus::ToolFailed, "zip failed (status " + std::to_string(result.exitCode) + "): " + lastLine(result)};
    }
}

Outcome unzipOutcome(const ProcessResult& result)
{
    if (result.notFound)
        return {ExitStatus::ToolFailed, startFailure("unzip", result)};
    if (result.tooManyPrompts || result.exitCode == 82 || mentions(result, "incorrect password") ||
        mentions(result, "password incorrect"))
        return {ExitStatus::BadPassword, "wrong password for the scrambled files"};
    // A name the file system cannot take comes back as status 50, as a full disk does.
    if (mentions(result, "File name too long"))
        return {ExitStatus::FileError, "cannot extract a member: the name is too long"};
    if (mentions(result, "exists but is not directory"))
        return {ExitStatus::FileError, "cannot extract a member: " + lastLine(result)};
    if (result.exitCode == 50 || mentions(result, "No space left on device") || mentions(result, "disk full"))
        return {ExitStatus::DiskFull, "the disk is full: " + lastLine(result)};
    switch (result.exitCode) {
    case 0:
    case 1:  // warnings only; the files are there
        return {};
    case 2:
    case 3:
    case 9:
    case 51:
        return {ExitStatus::DamagedArchive, "the archive is damaged: " + lastLine(result)};
    case 12:  // overlapping members: a likely bomb
        return {ExitStatus::DamagedArchive, "the archive is damaged: " + lastLine(result)};
    case 81:
        return {ExitStatus::DamagedArchive, "unsupported compression or scrambling: " + lastLine(result)};
    default:
        return {ExitStatus::ToolFailed, "unzip failed (status " + std::to_string(result.exitCode) + "): " + lastLine(result)};
    }
}

}  // namespace tz::arc::zip
