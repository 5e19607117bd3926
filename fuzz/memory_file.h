// Files in memory for the archive targets: the readers open archives by path, and a memfd
// reached through /proc/self/fd gives them one without touching the disk. A sealed memfd of a
// fixed size is a sink that refuses (EPERM) a write that would pass its end, which stops a
// decoder that would otherwise unpack a bomb to the end.
#pragma once

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace tzfuzz {

class MemoryFile {
public:
    explicit MemoryFile(const char* name, unsigned flags = MFD_CLOEXEC) : fd_(::memfd_create(name, flags)) {
        if (fd_ < 0) {
            std::perror("memfd_create");
            std::abort();
        }
    }
    ~MemoryFile() { ::close(fd_); }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    int fd() const { return fd_; }
    std::string path() const { return "/proc/self/fd/" + std::to_string(fd_); }

    // Makes the file hold exactly these bytes.
    void assign(const std::uint8_t* data, std::size_t size) {
        if (::ftruncate(fd_, 0) != 0 || ::pwrite(fd_, data, size, 0) != static_cast<ssize_t>(size)) {
            std::perror("memfd write");
            std::abort();
        }
    }

private:
    int fd_;
};

// A sink of at most `capacity` bytes, written from offset 0 after each rewind.
class BoundedSink {
public:
    explicit BoundedSink(std::size_t capacity) : file_("sink", MFD_CLOEXEC | MFD_ALLOW_SEALING), capacity_(capacity) {
        if (::ftruncate(file_.fd(), static_cast<off_t>(capacity)) != 0 ||
            ::fcntl(file_.fd(), F_ADD_SEALS, F_SEAL_GROW | F_SEAL_SHRINK) != 0) {
            std::perror("sealing the sink");
            std::abort();
        }
    }
    int fd() const { return file_.fd(); }
    std::size_t capacity() const { return capacity_; }
    void rewind() { ::lseek(file_.fd(), 0, SEEK_SET); }
    std::size_t written() const { return static_cast<std::size_t>(::lseek(file_.fd(), 0, SEEK_CUR)); }
    // Whether a write that failed with `error` was one across the sealed end, for a writer whose
    // writes are at most `largestWrite` bytes. A kernel refuses such a write (EPERM) either in
    // part, up to the end, or as a whole, writing nothing of it: either way what stands written
    // is within one write of the end. A refusal further from the end is no cap but a fault.
    bool refusedAtEnd(int error, std::size_t largestWrite) const {
        return error == EPERM && written() + largestWrite > capacity_;
    }

private:
    MemoryFile file_;
    std::size_t capacity_;
};

}  // namespace tzfuzz
