// Waiting until the DOS view keeps a directory's listing, for tests of what it then sees.
#pragma once

#include "dos/dos_directory.h"

#include <chrono>
#include <filesystem>
#include <thread>

namespace tz::test {

// True once a listing of `dir` is kept, that is once its last change is older than a timestamp
// tick; a listing taken sooner is read again the next time.
inline bool waitUntilListingKept(const std::filesystem::path& dir) {
    for (int attempt = 0; attempt < 1000; ++attempt) {
        dos::listDosDirectory(dir);
        const std::size_t before = dos::dosDirectoryReads();
        dos::listDosDirectory(dir);
        if (dos::dosDirectoryReads() == before)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

}  // namespace tz::test
