// TZLLHA: the building of the LHARC command, from the worked examples to a command of the full
// 127 characters, and the two refusals.
#include <string>

#include "command_bench.h"
#include "tzllha.h"

namespace {

struct LharcCase {
    config cfg;
    std::string dst, arc;
    int nResult;
    std::string cmd;
};

void BM_BuildLharcCmd(benchmark::State& state, LharcCase c) {
    febench::RunBuilder(
        state, [&](LPSTR lpCmd) { return BuildLharcCmd(lpCmd, &c.cfg, c.dst.c_str(), c.arc.c_str()); }, c.nResult,
        c.cmd);
}

const config kRecurseAdd = {1, 0, IDC_LHA_ADD};

// "a ", "/r " and a 19-character name, with a destination of `cbDst` characters.
LharcCase LongName(std::size_t cbDst, int nResult) {
    std::string dst = "D:\\" + std::string(cbDst - 3, 'D');
    std::string cmd = "lharc a /r " + dst + "\\ABCDEFGHIJKLMNOPQRS ";
    return {kRecurseAdd, dst, "ABCDEFGHIJKLMNOPQRS", nResult, nResult == CMD_OK ? cmd : ""};
}

BENCHMARK_CAPTURE(BM_BuildLharcCmd, first_worked_example,
                  LharcCase{{0, 0, IDC_LHA_ADD}, "D:\\ARC", "tmp", CMD_OK, "lharc a D:\\ARC\\tmp "});
BENCHMARK_CAPTURE(BM_BuildLharcCmd, recurse_freshen,
                  LharcCase{{1, 0, IDC_LHA_FRESHEN}, "D:\\ARC", "BACKUP", CMD_OK, "lharc f /r D:\\ARC\\BACKUP "});
BENCHMARK_CAPTURE(BM_BuildLharcCmd, long_name_127_chars, LongName(95, CMD_OK));
BENCHMARK_CAPTURE(BM_BuildLharcCmd, long_name_too_long, LongName(96, CMD_TOOLONG));
BENCHMARK_CAPTURE(BM_BuildLharcCmd, no_destination, LharcCase{kRecurseAdd, "", "tmp", CMD_NODEST, ""});

}  // namespace
