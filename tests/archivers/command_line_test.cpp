#include "common/command_line.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace tz::arc {
namespace {

TEST(CommandLine, SplitsAtBlanksOnly) {
    struct Case {
        const char* line;
        std::vector<std::string> words;
    };
    const std::vector<Case> cases = {
        {"pkzip -a -k D:\\tmp ", {"pkzip", "-a", "-k", "D:\\tmp"}},
        {"pkzip -p -i C:\\ARCHIVE\\BACKUP LETTER.TXT MEMO.TXT  ",
         {"pkzip", "-p", "-i", "C:\\ARCHIVE\\BACKUP", "LETTER.TXT", "MEMO.TXT"}},
        {"  lharc   e\t/r ", {"lharc", "e\t/r"}},  // only blanks separate
        {"", {}},
        {"   ", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(splitAtBlanks(c.line), c.words) << c.line;
}

TEST(CommandLine, PasswordWordsAndHowTheyAreShown) {
    EXPECT_TRUE(isPasswordWord("-sSECRET"));
    EXPECT_TRUE(isPasswordWord("-Sx"));
    EXPECT_FALSE(isPasswordWord("-s"));
    EXPECT_FALSE(isPasswordWord("-es"));
    EXPECT_FALSE(isPasswordWord("SECRET"));
    EXPECT_EQ(shownWord("-sSECRET"), "-s******");
    EXPECT_EQ(shownWord("-ex"), "-ex");
}

TEST(CommandLine, WipesEveryPasswordInPlace) {
    char text[] = "pkunzip -d -sPASS -o -SAGAIN C:\\A.ZIP C:\\X";
    wipePasswords(text, PasswordSwitch::DashS);
    EXPECT_STREQ(text, "pkunzip -d -s**** -o -S***** C:\\A.ZIP C:\\X");
    char kept[] = "lharc a -sNAME";
    wipePasswords(kept, PasswordSwitch::None);
    EXPECT_STREQ(kept, "lharc a -sNAME");
}

TEST(CommandLine, TakesTheRuntimeLineAndWipesItEverywhere) {
    // putenv keeps our buffer, so the wiped bytes can be seen afterwards.
    static char variable[] = "TAZLE_COMMAND_LINE=pkzip -a -k -sSECRET D:\\tmp ";
    ASSERT_EQ(::putenv(variable), 0);
    char a0[] = "pkzip", a1[] = "-a", a2[] = "-k", a3[] = "-sSECRET", a4[] = "D:\\tmp";
    char* argv[] = {a0, a1, a2, a3, a4, nullptr};

    const Command command = takeCommand(5, argv, PasswordSwitch::DashS);

    EXPECT_TRUE(command.fromEnvironment);
    EXPECT_EQ(command.words, (std::vector<std::string>{"-a", "-k", "-sSECRET", "D:\\tmp"}));
    EXPECT_STREQ(argv[3], "-s******");
    EXPECT_EQ(std::strstr(variable, "SECRET"), nullptr);
    EXPECT_EQ(std::getenv(kCommandLineVariable), nullptr);  // no child inherits it
}

TEST(CommandLine, FallsBackToTheArguments) {
    ::unsetenv(kCommandLineVariable);
    char a0[] = "pkunzip", a1[] = "-sPW", a2[] = "C:\\A.ZIP";
    char* argv[] = {a0, a1, a2, nullptr};
    const Command command = takeCommand(3, argv, PasswordSwitch::DashS);
    EXPECT_FALSE(command.fromEnvironment);
    EXPECT_EQ(command.words, (std::vector<std::string>{"-sPW", "C:\\A.ZIP"}));
    EXPECT_STREQ(argv[1], "-s**");
}

}  // namespace
}  // namespace tz::arc
