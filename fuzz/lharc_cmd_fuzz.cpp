// The LHARC adding command over any settings record, destination and archive name, short and
// long: the whole command as its pieces give it, or a refusal.
#include "command_check.h"
#include "tzllha.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    config c{};
    c.lha_recur = in.ConsumeBool() ? in.ConsumeIntegral<SHORT>() : 0;
    c.lha_selfx = in.ConsumeIntegral<SHORT>();
    c.lha_files =
        in.ConsumeBool() ? static_cast<SHORT>(in.ConsumeIntegralInRange<int>(99, 104)) : in.ConsumeIntegral<SHORT>();
    int cbMsg = in.ConsumeIntegralInRange<int>(0, 200);
    std::string dst = tzfuzz::ConsumeText(in, 200);
    std::string arc = tzfuzz::ConsumeText(in, 40);

    tzfuzz::ExactText tDst(dst), tArc(arc);
    auto built = tzfuzz::BuildBoth([&](LPSTR lpCmd) { return BuildLharcCmd(lpCmd, &c, tDst.c_str(), tArc.c_str()); });
    std::string inputs = "record " + std::to_string(c.lha_recur) + " " + std::to_string(c.lha_selfx) + " " +
                         std::to_string(c.lha_files) + "\ndst " + tzfuzz::shown(dst) + "\narc " + tzfuzz::shown(arc);

    if (dst.empty()) {
        FUZZ_CHECK(built.result == CMD_NODEST && built.command.empty(), inputs);
        return 0;
    }
    std::string s = "lharc ";
    switch (c.lha_files) {
        case 100:
            s += "a ";
            break;
        case 101:
            s += "f ";
            break;
        case 102:
            s += "u ";
            break;
        case 103:
            s += "m ";
            break;
        default:
            break;
    }
    if (c.lha_recur)
        s += "/r ";
    s += dst;
    if (dst.back() != '\\')
        s += "\\";
    s += arc + " ";

    tzfuzz::CheckCommand(built, CMD_OK, CMD_TOOLONG, s, "", 0, inputs);
    if (built.result == CMD_OK)
        tzfuzz::CheckFailureMessage(built.command, cbMsg);
    return 0;
}
