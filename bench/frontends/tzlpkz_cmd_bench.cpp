// TZLPKZ: the building of the PKZIP command, from the defaults to masks and a password in a
// command of the full 127 characters, and the two refusals.
#include <string>

#include "command_bench.h"
#include "tzlpkz.h"

namespace {

struct ZipCase {
    config cfg;
    std::string dst, zip, pass, exclude, include;
    int nResult;
    std::string cmd;
};

void BM_BuildZipCmd(benchmark::State& state, ZipCase c) {
    febench::RunBuilder(
        state,
        [&](LPSTR lpCmd) {
            return BuildZipCmd(lpCmd, &c.cfg, c.dst.c_str(), c.zip.c_str(), c.pass.c_str(), c.exclude.c_str(),
                               c.include.c_str());
        },
        c.nResult, c.cmd);
}

const config kDefaults = {0, 0, IDC_ADD, IDC_KEEPDATE, IDC_DEFAULT, 0};
const config kEverySwitch = {1, 1, IDC_ADDCHANGED, IDC_LATESTDATE, IDC_MAXIMAL, 1};
const char kSwitches[] = "pkzip -p -r -i -o -ex ";
const char kExclude[] = "-xOLD.DOC -xTEMP.BAK ";
const char kInclude[] = "LETTER.TXT MEMO.TXT ";

// Every switch, two masks of each kind and a password, with a destination of `cbDst` characters.
ZipCase MasksAndPassword(std::size_t cbDst, int nResult) {
    std::string dst = "C:\\" + std::string(cbDst - 3, 'A');
    std::string cmd = std::string(kSwitches) + kExclude + "-sabcde " + dst + "\\BACKUP " + kInclude + " ";
    return {kEverySwitch, dst, "BACKUP", "abcde", kExclude, kInclude, nResult, nResult == CMD_OK ? cmd : ""};
}

// The destination that makes the command with masks and a password exactly 127 characters long.
constexpr std::size_t kFullDst =
    127 - (sizeof(kSwitches) - 1) - (sizeof(kExclude) - 1) - 8 - 8 - (sizeof(kInclude) - 1) - 1;

BENCHMARK_CAPTURE(BM_BuildZipCmd, defaults,
                  ZipCase{kDefaults, "D:\\", "tmp", "", "", "", CMD_OK, "pkzip -a -k D:\\tmp "});
BENCHMARK_CAPTURE(BM_BuildZipCmd, first_worked_example,
                  ZipCase{{1, 0, IDC_ADDCHANGED, IDC_LATESTDATE, IDC_MAXIMAL, 0},
                          "C:\\ARCHIVE",
                          "BACKUP",
                          "",
                          kExclude,
                          kInclude,
                          CMD_OK,
                          "pkzip -p -i -o -ex -xOLD.DOC -xTEMP.BAK C:\\ARCHIVE\\BACKUP LETTER.TXT MEMO.TXT  "});
BENCHMARK_CAPTURE(BM_BuildZipCmd, masks_and_password, MasksAndPassword(10, CMD_OK));
BENCHMARK_CAPTURE(BM_BuildZipCmd, masks_and_password_127_chars, MasksAndPassword(kFullDst, CMD_OK));
BENCHMARK_CAPTURE(BM_BuildZipCmd, masks_and_password_too_long, MasksAndPassword(kFullDst + 1, CMD_TOOLONG));
BENCHMARK_CAPTURE(BM_BuildZipCmd, no_destination,
                  ZipCase{kEverySwitch, "", "BACKUP", "abcde", kExclude, kInclude, CMD_NODEST, ""});

}  // namespace
