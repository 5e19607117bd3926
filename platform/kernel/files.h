// Files as the old OpenFile and the _l routines gave them, on DOS paths over the drive table, with
// the host's permissions standing for the old attributes.
#pragma once

#include "tzwin.h"

#include "dos/drive_table.h"
#include "kernel/unique_fd.h"

#include <filesystem>
#include <mutex>
#include <optional>
#include <unordered_map>

namespace tz {

class FileService {
public:
    FileService() = default;
    FileService(const FileService&) = delete;
    FileService& operator=(const FileService&) = delete;
    ~FileService() = default;  // closes every file still open

    // OpenFile: the DOS path on the given drives and state, with OF_READ, OF_WRITE or
    // OF_READWRITE, and OF_CREATE (create or cut to zero; the file is open for reading and
    // writing) and OF_EXIST (open and close again: only whether it could be opened). A file
    // whose owner write bit is clear is read-only; a directory whose owner write bit is clear
    // takes no new file; this holds for every user, root included. Fills `reopen` (when given)
    // with the DOS path and the DOS error in nErrCode. HFILE_ERROR on failure.
    HFILE open(const dos::DriveTable& drives, const dos::DosState& state, LPCSTR fileName, OFSTRUCT* reopen,
               UINT style);

    // _llseek: the new position, or HFILE_ERROR for a bad handle, origin or position.
    LONG seek(HFILE h, LONG offset, int origin);
    // _lread: the bytes read (fewer at the end of the file), or (UINT)-1 on error.
    UINT read(HFILE h, void* buffer, UINT bytes);
    // _lwrite: the bytes written, or (UINT)-1 on error. Writing 0 bytes changes nothing.
    UINT write(HFILE h, const void* buffer, UINT bytes);
    // _lclose: 0, or HFILE_ERROR for a handle that is not open.
    HFILE close(HFILE h);

    std::size_t openCount() const;
    std::optional<std::filesystem::path> hostPathOf(HFILE h) const;

private:
    struct OpenFile {
        UniqueFd fd;
        std::filesystem::path host;
    };

    HFILE nextFreeHandle();

    mutable std::mutex mutex_;
    std::unordered_map<HFILE, OpenFile> files_;
    HFILE lastHandle_ = 0;
};

}  // namespace tz
