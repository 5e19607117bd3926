#include "common/exit_status.h"

#include <cerrno>

namespace tz::arc {

ExitStatus statusForErrno(int error) {
    return (error == ENOSPC || error == EDQUOT) ? ExitStatus::DiskFull : ExitStatus::FileError;
}

const char* describe(ExitStatus status) {
    switch (status) {
        case ExitStatus::Ok:
            return "done";
        case ExitStatus::NothingToDo:
            return "nothing to do";
        case ExitStatus::BadSwitches:
            return "bad command line";
        case ExitStatus::ArchiveNotFound:
            return "archive not found";
        case ExitStatus::BadPassword:
            return "bad password";
        case ExitStatus::DiskFull:
            return "disk full";
        case ExitStatus::DamagedArchive:
            return "damaged archive";
        case ExitStatus::FileError:
            return "file error";
        case ExitStatus::ToolFailed:
            return "helper program failed";
        case ExitStatus::NotOverwritten:
            return "some files were not overwritten";
    }
    return "unknown";
}

}  // namespace tz::arc
