// Messages about a file name it as the user sees it (its DOS path), never by its host path.
#include <gtest/gtest.h>

#include <string>

#include "common/exit_status.h"
#include "common/temp_dir.h"
#include "test_support.h"
#include "zip/info_zip.h"
#include "zip/zip_directory.h"

namespace tz::arc {
namespace {

// The message of the Failure that `body` throws.
template <typename Body>
std::string failureOf(Body body) {
    try {
        body();
    } catch (const Failure& f) {
        return f.what();
    }
    return "no failure";
}

TEST(ShownPaths, FailuresNameTheShownPath) {
    test::TempDir dir;
    test::writeFile(dir / "new.zip", "new");
    std::filesystem::create_directories(dir / "OLD.ZIP/inside");  // a directory is not replaced
    test::writeFile(dir / "OLD.ZIP/inside/file", "x");
    const std::string host = dir.path().string();
    const std::vector<std::pair<std::string, std::string>> messages = {
        {failureOf([&] { moveIntoPlace(dir / "new.zip", dir / "OLD.ZIP", "D:\\OLD.ZIP"); }),
         "cannot put D:\\OLD.ZIP in place"},
        {failureOf([&] { zip::readZipArchive(dir / "GONE.ZIP", "D:\\GONE.ZIP"); }), "cannot read D:\\GONE.ZIP"},
        {failureOf([&] { zip::literalArchiveName(dir / "new.zip", dir / "gone", "D:\\"); }), "cannot write in D:\\"},
    };
    for (const auto& [message, said] : messages) {
        EXPECT_NE(message.find(said), std::string::npos) << message;
        EXPECT_EQ(message.find(host), std::string::npos) << message;
    }
}

}  // namespace
}  // namespace tz::arc
