// How tazle shows an archiver's command: the password of the "-s" switch as asterisks.
#include <gtest/gtest.h>

#include <string>

#include "host/shown_command.h"

namespace {

TEST(ShownCommandLine, ThePasswordOfEverySwitchIsMaskedAndNothingElseChanges) {
    struct Case {
        const char* line;
        const char* shown;
    };
    const Case cases[] = {
        {"pkzip -a -k -sPASSWORD D:\\A\\tmp ", "pkzip -a -k -s******** D:\\A\\tmp "},
        {"pkunzip -d -o -SLetMeIn C:\\DL\\X.ZIP C:\\WORK", "pkunzip -d -o -S******* C:\\DL\\X.ZIP C:\\WORK"},
        {"pkzip -sA -sBC X  ", "pkzip -s* -s** X  "},                // every one, blanks kept
        {"pkzip -s D:\\X -xSAVE.TXT", "pkzip -s D:\\X -xSAVE.TXT"},  // a switch without one
        {"  -sprogram -sX", "  -sprogram -s*"},                      // never the program name
        {"lharc a /r D:\\A\\X *.*", "lharc a /r D:\\A\\X *.*"},
        {"", ""},
        {"   ", "   "},
    };
    for (const auto& c : cases) EXPECT_EQ(tz::host::shownCommandLine(c.line), c.shown) << c.line;
}

}  // namespace
