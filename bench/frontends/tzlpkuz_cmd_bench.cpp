// TZLPKUZ: the building of the PKUNZIP command, from the worked examples to a password in a
// command of the full 127 characters, and the two refusals.
#include <string>

#include "command_bench.h"
#include "tzlpkuz.h"

namespace {

struct UnzipCase {
    config cfg;
    std::string src, dst, zip, pass;
    int nResult;
    std::string cmd;
};

void BM_BuildUnzipCmd(benchmark::State& state, UnzipCase c) {
    febench::RunBuilder(
        state,
        [&](LPSTR lpCmd) {
            return BuildUnzipCmd(lpCmd, &c.cfg, c.src.c_str(), c.dst.c_str(), c.zip.c_str(), c.pass.c_str());
        },
        c.nResult, c.cmd);
}

const config kEverySwitch = {1, 1, 1, 1};

// Every switch and a password, with a source of `cbSrc` characters.
UnzipCase WithPassword(std::size_t cbSrc, int nResult) {
    std::string src = "C:\\" + std::string(cbSrc - 3, 'S');
    std::string cmd = "pkunzip -d -n -o -sabcde " + src + "\\FILES.ZIP C:\\WORK";
    return {kEverySwitch, src, "C:\\WORK", "FILES.ZIP", "abcde", nResult, nResult == CMD_OK ? cmd : ""};
}

// The source that makes the command with every switch and a password exactly 127 characters long.
constexpr std::size_t kFullSrc = 127 - 25 - 11 - 7;  // switches and password, "\\FILES.ZIP ", "C:\\WORK"

BENCHMARK_CAPTURE(
    BM_BuildUnzipCmd, no_switch,
    UnzipCase{
        {0, 0, 0, 0}, "C:\\DOWNLOAD", "C:\\WORK", "FILES.ZIP", "", CMD_OK, "pkunzip C:\\DOWNLOAD\\FILES.ZIP C:\\WORK"});
BENCHMARK_CAPTURE(BM_BuildUnzipCmd, first_worked_example,
                  UnzipCase{{1, 0, 1, 0},
                            "C:\\DOWNLOAD",
                            "C:\\WORK",
                            "FILES.ZIP",
                            "",
                            CMD_OK,
                            "pkunzip -d -o C:\\DOWNLOAD\\FILES.ZIP C:\\WORK"});
BENCHMARK_CAPTURE(BM_BuildUnzipCmd, password, WithPassword(11, CMD_OK));
BENCHMARK_CAPTURE(BM_BuildUnzipCmd, password_127_chars, WithPassword(kFullSrc, CMD_OK));
BENCHMARK_CAPTURE(BM_BuildUnzipCmd, password_too_long, WithPassword(kFullSrc + 1, CMD_TOOLONG));
BENCHMARK_CAPTURE(BM_BuildUnzipCmd, no_source,
                  UnzipCase{kEverySwitch, "", "C:\\WORK", "FILES.ZIP", "abcde", CMD_NOSOURCE, ""});

}  // namespace
