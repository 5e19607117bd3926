// pkunzip's own extraction of a plain archive (its reading and inflating, no unzip) over any
// file, into a private work directory: an archive whose members overlap or lie outside it is
// refused before anything is written; what comes out are files below the work directory only,
// each exactly its member's size, so no more in all than the directory gives; everything else
// is a damaged archive or handed to unzip, and nothing else is thrown.
#include "common/exit_status.h"
#include "common/placement.h"
#include "fuzz_support.h"
#include "memory_file.h"
#include "pkunzip/plain_unpack.h"
#include "zip/zip_directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {
namespace fs = std::filesystem;

constexpr std::size_t kNameMax = 255;

// A directory of the run's own, removed at its end; each input's work directory is made in it.
class PrivateDir {
public:
    PrivateDir() {
        std::string pattern = (fs::temp_directory_path() / "tzfuzz-pkunzip-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::perror("mkdtemp");
            std::abort();
        }
        path_ = pattern;
    }
    ~PrivateDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// The names in `dir`.
std::vector<std::string> namesIn(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    return names;
}

// The bytes of the named files in the work directory, each checked to be a plain file.
std::uint64_t namedFiles(const fs::path& work) {
    std::uint64_t total = 0;
    for (const auto& name : namesIn(work)) {
        struct stat st {};
        FUZZ_CHECK(::lstat((work / name).c_str(), &st) == 0 && S_ISREG(st.st_mode),
                   "not a plain file in the work directory: " + tzfuzz::shown(name));
        total += static_cast<std::uint64_t>(st.st_size);
    }
    return total;
}

bool safePart(const std::string& part) {
    return !part.empty() && part != "." && part != ".." && part.find('/') == std::string::npos &&
           part.find('\0') == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static tzfuzz::MemoryFile archive("archive.zip");
    static PrivateDir base;
    archive.assign(data, size);
    const fs::path work = base.path() / "work";

    tz::arc::zip::ZipArchive zip;
    std::vector<tz::arc::zip::MemberRoom> rooms;
    try {
        zip = tz::arc::zip::readZipArchive(archive.path());
        rooms = tz::arc::zip::memberRooms(zip);
    } catch (const tz::arc::Failure& e) {
        FUZZ_CHECK(e.status() == tz::arc::ExitStatus::DamagedArchive, std::string("refused as ") + e.what());
        return 0;
    }
    if (!tz::arc::pkunzip::isPlain(zip.entries, kNameMax))
        return 0;
    std::uint64_t declared = 0;
    std::map<std::vector<std::string>, std::uint64_t> sizeOf;
    for (const auto& m : zip.entries) {
        declared += m.size;  // sizes of 32 bits (no Zip64 in a plain archive): no overflow
        if (!m.isDirectory)
            sizeOf[tz::arc::safeParts(m.name)] = m.size;
    }

    FUZZ_CHECK(::mkdir(work.c_str(), 0700) == 0, "cannot make the work directory");
    std::optional<std::vector<tz::arc::pkunzip::Unpacked>> unpacked;
    bool refused = false;
    try {
        unpacked = tz::arc::pkunzip::unpackPlain(archive.path(), zip.entries, rooms, work,
                                                 [](const std::vector<std::string>&) { return true; });
    } catch (const tz::arc::Failure& e) {
        FUZZ_CHECK(e.status() == tz::arc::ExitStatus::DamagedArchive &&
                       std::string(e.what()).rfind("the archive is damaged: ", 0) == 0,
                   std::string("unpacking threw: ") + e.what());
        refused = true;
    } catch (const std::exception& e) {
        FUZZ_CHECK(false, std::string("unpacking threw: ") + e.what());
    }

    // Nothing beside the work directory, nothing in it but plain files.
    const auto beside = namesIn(base.path());
    FUZZ_CHECK(beside.size() == 1 && beside[0] == "work", "something was written beside the work directory");
    std::uint64_t total = namedFiles(work);
    if (unpacked) {
        for (const auto& entry : *unpacked) {
            std::string where;
            for (const auto& part : entry.parts) {
                FUZZ_CHECK(safePart(part), "an unsafe part " + tzfuzz::shown(part));
                where += "/" + part;
            }
            FUZZ_CHECK(!entry.parts.empty(), "an entry without a name");
            if (entry.type == fs::file_type::directory)
                continue;
            FUZZ_CHECK(entry.type == fs::file_type::regular, "neither a file nor a directory: " + tzfuzz::shown(where));
            std::uint64_t bytes = 0;
            if (entry.contents) {
                bytes = entry.contents->size();
                total += bytes;
            } else if (entry.file.get() >= 0) {
                struct stat st {};
                FUZZ_CHECK(::fstat(entry.file.get(), &st) == 0, "an unnamed file cannot be read back");
                bytes = static_cast<std::uint64_t>(st.st_size);
                total += bytes;
            } else {
                struct stat st {};
                FUZZ_CHECK(::lstat(entry.source.c_str(), &st) == 0 && entry.source.parent_path() == work,
                           "a named file not in the work directory: " + entry.source.string());
                bytes = static_cast<std::uint64_t>(st.st_size);
            }
            const auto it = sizeOf.find(entry.parts);
            FUZZ_CHECK(it != sizeOf.end(), "a file no member names: " + tzfuzz::shown(where));
            FUZZ_CHECK(bytes == it->second,
                       tzfuzz::shown(where) + ": " + std::to_string(bytes) + " bytes of " + std::to_string(it->second));
        }
    }
    FUZZ_CHECK(total <= declared, std::to_string(total) + " bytes written, the directory gives " +
                                      std::to_string(declared) + (refused ? " (refused)" : ""));
    unpacked.reset();
    std::error_code ec;
    fs::remove_all(work, ec);
    FUZZ_CHECK(!ec, "the work directory cannot be removed: " + ec.message());
    return 0;
}
