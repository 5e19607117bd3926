#include "pkzip/pkzip_options.h"

#include <cctype>

#include "common/command_line.h"
#include "common/exit_status.h"
#include "dos/cp1252.h"

namespace tz::arc::pkzip {
namespace {

std::string lower(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

[[noreturn]] void bad(const std::string& message) {
    throw Failure(ExitStatus::BadSwitches, message);
}

template <typename T>
void setOnce(std::optional<T>& slot, T value, const std::string& word, const char* what) {
    if (slot && *slot != value)
        bad("switch " + word + " conflicts with an earlier " + what + " switch");
    slot = value;
}

}  // namespace

Options parseCommand(const std::vector<std::string>& words) {
    Options options;
    std::optional<FilesMode> files;
    std::optional<DateMode> date;
    std::optional<Compression> compression;
    std::vector<std::string> positional;
    std::vector<std::size_t> positionalIndex;  // where each stands in `words`

    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (word[0] != '-') {
            positional.push_back(word);
            positionalIndex.push_back(i);
            continue;
        }
        const std::string shown = tz::dos::cp1252ToUtf8Lossy(shownWord(word));
        if (word.size() == 1)
            bad("a lone '-' is no switch");
        const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(word[1])));
        if (letter == 'x') {
            options.excludes.push_back(word.substr(2));
            if (options.excludes.back().empty())
                bad("switch -x needs a mask");
            continue;
        }
        if (letter == 's') {
            if (word.size() == 2)
                bad("switch -s needs a password");
            if (options.password && *options.password != word.substr(2))
                bad("two different passwords given");
            options.password = word.substr(2);
            checkPassword(*options.password);
            continue;
        }
        const std::string whole = lower(word.substr(1));
        if (whole == "p")
            options.storePaths = true;
        else if (whole == "r")
            options.recurse = true;
        else if (whole == "a")
            setOnce(files, FilesMode::Add, shown, "files");
        else if (whole == "i")
            setOnce(files, FilesMode::AddChanged, shown, "files");
        else if (whole == "u")
            setOnce(files, FilesMode::Update, shown, "files");
        else if (whole == "k")
            setOnce(date, DateMode::KeepArchiveDate, shown, "date");
        else if (whole == "o")
            setOnce(date, DateMode::LatestFileDate, shown, "date");
        else if (whole == "es")
            setOnce(compression, Compression::Fast, shown, "compression");
        else if (whole == "ex")
            setOnce(compression, Compression::Maximal, shown, "compression");
        else
            bad("unknown switch " + shown);
    }
    if (positional.empty())
        bad("no archive named");
    options.archive = positional.front();
    for (std::size_t i = 1; i < positional.size(); ++i)
        checkRelativeMask(words, positionalIndex[i], positionalIndex[0]);
    options.includes.assign(positional.begin() + 1, positional.end());
    options.files = files.value_or(FilesMode::Add);
    options.date = date.value_or(DateMode::Today);
    options.compression = compression.value_or(Compression::Default);
    return options;
}

}  // namespace tz::arc::pkzip
