// TZLULHA: the building of the UNLHARC command, from the worked examples to a command of the full
// 127 characters, and the two refusals.
#include <string>

#include "command_bench.h"
#include "tzlulha.h"

namespace {

struct UnlharcCase {
    config cfg;
    std::string src, dst, arc;
    int nResult;
    std::string cmd;
};

void BM_BuildUnlharcCmd(benchmark::State& state, UnlharcCase c) {
    febench::RunBuilder(
        state, [&](LPSTR lpCmd) { return BuildUnlharcCmd(lpCmd, &c.cfg, c.src.c_str(), c.dst.c_str(), c.arc.c_str()); },
        c.nResult, c.cmd);
}

// "/r " and a 19-character name, with a source of 44 characters and a destination of `cbDst`.
UnlharcCase LongPaths(std::size_t cbDst, int nResult) {
    std::string src = "C:\\" + std::string(41, 'S');
    std::string dst = "D:\\" + std::string(cbDst - 3, 'D');
    std::string cmd = "lharc e /r -x -p " + src + "\\ABCDEFGHIJKLMNOPQRS " + dst + "\\";
    return {{1}, src, dst, "ABCDEFGHIJKLMNOPQRS", nResult, nResult == CMD_OK ? cmd : ""};
}

BENCHMARK_CAPTURE(BM_BuildUnlharcCmd, first_worked_example,
                  UnlharcCase{
                      {0}, "C:\\DL", "D:\\WORK", "GAME.LZH", CMD_OK, "lharc e -x -p C:\\DL\\GAME.LZH D:\\WORK\\"});
BENCHMARK_CAPTURE(BM_BuildUnlharcCmd, create_directories,
                  UnlharcCase{
                      {1}, "C:\\DL", "D:\\WORK", "GAME.LZH", CMD_OK, "lharc e /r -x -p C:\\DL\\GAME.LZH D:\\WORK\\"});
BENCHMARK_CAPTURE(BM_BuildUnlharcCmd, long_paths_127_chars, LongPaths(44, CMD_OK));
BENCHMARK_CAPTURE(BM_BuildUnlharcCmd, long_paths_too_long, LongPaths(45, CMD_TOOLONG));
BENCHMARK_CAPTURE(BM_BuildUnlharcCmd, no_source, UnlharcCase{{0}, "", "D:\\WORK", "GAME.LZH", CMD_NOSOURCE, ""});

}  // namespace
