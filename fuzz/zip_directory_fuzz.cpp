// The ZIP central directory reader over any file: it gives a list whose entries all lie inside
// the file, or refuses it as damaged; it never throws anything else or reads past what it holds.
#include "common/exit_status.h"
#include "fuzz_support.h"
#include "memory_file.h"
#include "zip/zip_directory.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>

namespace {

// The smallest central directory entry: its fixed part.
constexpr std::size_t kEntrySize = 46;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static tzfuzz::MemoryFile archive("archive.zip");
    archive.assign(data, size);
    std::vector<tz::arc::zip::ZipEntry> entries;
    try {
        entries = tz::arc::zip::readZipDirectory(archive.path());
    } catch (const tz::arc::Failure& e) {
        FUZZ_CHECK(
            e.status() == tz::arc::ExitStatus::DamagedArchive,
            std::string("a readable file refused with status ") + tz::arc::describe(e.status()) + ": " + e.what());
        FUZZ_CHECK(std::string(e.what()).rfind("not a readable ZIP archive: ", 0) == 0, std::string(e.what()));
        return 0;
    } catch (const std::exception& e) {
        FUZZ_CHECK(false, std::string("the reader threw: ") + e.what());
    }
    FUZZ_CHECK(entries.size() * kEntrySize <= size,
               std::to_string(entries.size()) + " entries in " + std::to_string(size) + " bytes");
    std::size_t names = 0;
    for (const auto& e : entries) {
        FUZZ_CHECK(e.isDirectory == (!e.name.empty() && e.name.back() == '/'), tzfuzz::shown(e.name));
        names += e.name.size();
    }
    FUZZ_CHECK(names + entries.size() * kEntrySize <= size, "names longer than the file");
    // A local header is read only where it lies whole inside the file.
    const int fd = ::open(archive.path().c_str(), O_RDONLY | O_CLOEXEC);
    FUZZ_CHECK(fd >= 0, "the archive cannot be opened");
    for (const auto& e : entries) {
        if (const auto local = tz::arc::zip::readLocalHeader(fd, e.localHeaderAt)) {
            FUZZ_CHECK(e.localHeaderAt + 30 <= size, "a local header past the end");
            FUZZ_CHECK(local->dataAt >= e.localHeaderAt + 30 + local->nameLength, "data before the header's end");
        }
    }
    ::close(fd);
    return 0;
}
