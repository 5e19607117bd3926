// The PKZIP command over any settings record, destination, archive name, password and mask texts,
// short and long: the whole command as its pieces give it, or a refusal.
#include "command_check.h"
#include "tzlpkz.h"

#include <cstdint>

namespace {

std::string Expected(const config& c, const std::string& dst, const std::string& zip, const std::string& pass,
                     const std::string& excl, const std::string& incl, std::size_t* passAt, bool* withPass) {
    std::string s = "pkzip ";
    if (c.pkz_path)
        s += "-p ";
    if (c.pkz_recur)
        s += "-r ";
    s += c.pkz_files == 100 ? "-a " : c.pkz_files == 101 ? "-i " : c.pkz_files == 102 ? "-u " : "";
    s += c.pkz_date == 120 ? "-k " : c.pkz_date == 121 ? "-o " : "";
    s += c.pkz_comp == 111 ? "-es " : c.pkz_comp == 112 ? "-ex " : "";
    s += excl;
    *withPass = c.pkz_scramble != 0 && !pass.empty();
    if (*withPass) {
        s += "-s";
        *passAt = s.size();
        s += pass + " ";
    }
    s += dst;
    if (!dst.empty() && dst.back() != '\\')
        s += "\\";
    s += zip + " ";
    if (!incl.empty())
        s += incl + " ";
    return s;
}

SHORT Mode(FuzzedDataProvider& in, SHORT first, SHORT count) {
    // Mostly the dialog's ids, sometimes anything a settings file written elsewhere may hold.
    if (in.ConsumeBool())
        return static_cast<SHORT>(first + in.ConsumeIntegralInRange<SHORT>(-1, count));
    return in.ConsumeIntegral<SHORT>();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    config c{};
    c.pkz_path = in.ConsumeBool() ? in.ConsumeIntegral<SHORT>() : 0;
    c.pkz_recur = in.ConsumeBool() ? in.ConsumeIntegral<SHORT>() : 0;
    c.pkz_files = Mode(in, 100, 3);
    c.pkz_date = Mode(in, 120, 4);
    c.pkz_comp = Mode(in, 110, 3);
    c.pkz_scramble = in.ConsumeBool() ? in.ConsumeIntegral<SHORT>() : 0;
    int cbMsg = in.ConsumeIntegralInRange<int>(0, 200);
    std::string dst = tzfuzz::ConsumeText(in, 200);
    std::string zip = tzfuzz::ConsumeText(in, 40);
    std::string pass = tzfuzz::ConsumeText(in, 40);
    std::string excl = tzfuzz::ConsumeText(in, 200);
    std::string incl = tzfuzz::ConsumeText(in, 200);

    tzfuzz::ExactText tDst(dst), tZip(zip), tPass(pass), tExcl(excl), tIncl(incl);
    auto built = tzfuzz::BuildBoth([&](LPSTR lpCmd) {
        return BuildZipCmd(lpCmd, &c, tDst.c_str(), tZip.c_str(), tPass.c_str(), tExcl.c_str(), tIncl.c_str());
    });

    std::size_t passAt = 0;
    bool withPass = false;
    std::string expected = Expected(c, dst, zip, pass, excl, incl, &passAt, &withPass);
    std::string inputs = "record " + std::to_string(c.pkz_path) + " " + std::to_string(c.pkz_recur) + " " +
                         std::to_string(c.pkz_files) + " " + std::to_string(c.pkz_date) + " " +
                         std::to_string(c.pkz_comp) + " " + std::to_string(c.pkz_scramble) + "\ndst " +
                         tzfuzz::shown(dst) + "\nzip " + tzfuzz::shown(zip) + "\npass " + tzfuzz::shown(pass) +
                         "\nexcl " + tzfuzz::shown(excl) + "\nincl " + tzfuzz::shown(incl);
    if (dst.empty() && built.result != CMD_OK && built.result != CMD_TOOLONG) {
        // An empty destination may be refused: the archive would have no directory.
        FUZZ_CHECK(built.command.empty(), inputs + "\na refusal leaves the command empty");
        return 0;
    }
    if (c.pkz_scramble != 0 && pass.find(' ') != std::string::npos) {
        // A password with a blank would reach pkzip as two words: refused.
        FUZZ_CHECK(built.result == CMD_PASSBLANK && built.command.empty(), inputs);
        return 0;
    }
    tzfuzz::CheckCommand(built, CMD_OK, CMD_TOOLONG, expected, withPass ? pass : "", passAt, inputs);
    if (built.result == CMD_OK)
        tzfuzz::CheckFailureMessage(built.command, cbMsg);
    return 0;
}
