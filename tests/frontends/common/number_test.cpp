// The reading of the host's two numbers from a front-end's command line.
#include <gtest/gtest.h>

#include <string>

#include "frame.h"

namespace {

struct NumbersCase {
    const char* line;
    WORD wInst;
    WORD wDlg;
};

class HostNumbers : public ::testing::TestWithParam<NumbersCase> {};

TEST_P(HostNumbers, ReadsBothNumbers) {
    const NumbersCase& c = GetParam();
    hInstTazle = 0xAAAA;
    hDlgTazle = 0xAAAA;
    ReadHostNumbers(c.line);
    EXPECT_EQ(hInstTazle, c.wInst) << "line \"" << c.line << "\"";
    EXPECT_EQ(hDlgTazle, c.wDlg) << "line \"" << c.line << "\"";
}

INSTANTIATE_TEST_SUITE_P(Table, HostNumbers,
                         ::testing::Values(NumbersCase{"620 516", 620, 516},
                                           NumbersCase{"620 516 and more text", 620, 516},
                                           NumbersCase{"620 516x", 620, 516},
                                           NumbersCase{"620  516", 620, 516},         // the second scan skips the blank
                                           NumbersCase{" 620 516", 0, 620},           // the first text is empty
                                           NumbersCase{"40000 50000", 40000, 50000},  // the upper half of 16 bits
                                           NumbersCase{"65535 65535", 65535, 65535},
                                           NumbersCase{"65536 65537", 0, 1},    // low 16 bits only
                                           NumbersCase{"-1 +516", 65535, 516},  // a sign, applied to the 16 bits
                                           NumbersCase{"620", 620, 0},          // one number: no second text
                                           NumbersCase{"620\t516", 620, 0},     // a tab does not separate
                                           NumbersCase{"620 \t516", 620, 516},  // but is skipped before a number
                                           NumbersCase{"abc 516", 0, 516},      // no digit gives 0
                                           NumbersCase{"620 ", 620, 0}, NumbersCase{"", 0, 0}));

TEST(HostNumbers, LooksAtNoMoreThan127Characters) {
    // The separating blank stands at position 127, beyond the copy: no second number.
    std::string line(127, '0');
    line += " 516";
    ReadHostNumbers(line.c_str());
    EXPECT_EQ(hInstTazle, 0);
    EXPECT_EQ(hDlgTazle, 0);

    // The copy ends after 127 characters: a second number running past it is cut there.
    std::string fits = "620 " + std::string(119, ' ') + "516";  // 126 characters
    ReadHostNumbers(fits.c_str());
    EXPECT_EQ(hInstTazle, 620);
    EXPECT_EQ(hDlgTazle, 516);
    std::string cut = "620 " + std::string(121, ' ') + "516";  // 128 characters
    ReadHostNumbers(cut.c_str());
    EXPECT_EQ(hInstTazle, 620);
    EXPECT_EQ(hDlgTazle, 51);
}

struct NumberCase {
    const char* text;
    WORD wValue;
};

class HostNumber : public ::testing::TestWithParam<NumberCase> {};

TEST_P(HostNumber, ReadsOneNumber) {
    EXPECT_EQ(ReadHostNumber(GetParam().text), GetParam().wValue) << "text \"" << GetParam().text << "\"";
}

INSTANTIATE_TEST_SUITE_P(Table, HostNumber,
                         ::testing::Values(NumberCase{"", 0}, NumberCase{"   ", 0}, NumberCase{" \t 42", 42},
                                           NumberCase{"-", 0}, NumberCase{"+7", 7}, NumberCase{"--7", 0},
                                           NumberCase{"- 7", 0}, NumberCase{"12ab34", 12}, NumberCase{"32768", 32768},
                                           NumberCase{"-32768", 32768}, NumberCase{"99999999999999999999", 65535}));

}  // namespace
