// Writes a new ZIP archive as Info-ZIP's zip -6 lays it out: deflated members (small ones that
// deflate does not shrink stored), sizes in the local headers, the extended time and Unix owner
// fields, the central directory. No Zip64: callers keep below 4 GiB and 65,535 members.
// I/O failures throw std::system_error with the errno value.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace tz::arc::zip {

// A member compressed apart from the archive (on any thread), written later in its turn.
struct PreparedZipMember {
    std::string name;  // as stored
    bool deflated = false;
    bool text = false;  // Info-ZIP's guess, kept in the internal attributes
    std::uint32_t crc = 0;
    std::uint64_t size = 0;
    std::time_t modified = 0;
    std::time_t accessed = 0;
    mode_t mode = 0;
    uid_t uid = 0;
    gid_t gid = 0;
    std::vector<std::uint8_t> data;  // as written
};

// The bytes a member's headers and data take, beyond its data, for a stored name of `nameSize`.
std::uint64_t zipOverhead(std::size_t nameSize);

// Reads `file` whole and deflates it at zlib's level 6. `checkpoint` is called between chunks
// and may throw.
PreparedZipMember prepareZipMember(const std::filesystem::path& file, std::string name,
                                   const std::function<void()>& checkpoint = {});

// zip's word on a member: "deflated 54%" or "stored 0%".
std::string zipVerdict(const PreparedZipMember& member);

class ZipWriter {
public:
    explicit ZipWriter(int fd) : fd_(fd) {}
    void add(const PreparedZipMember& member);
    // Writes the central directory and the end record.
    void finish();

private:
    void write(const std::vector<std::uint8_t>& bytes);
    void write(const std::uint8_t* data, std::size_t size);

    int fd_;
    std::uint64_t offset_ = 0;
    std::vector<std::uint8_t> central_;
    std::size_t entries_ = 0;
};

}  // namespace tz::arc::zip
