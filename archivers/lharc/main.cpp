#include "common/program.h"
#include "lharc/lharc.h"

int main(int argc, char** argv) {
    return tz::arc::runProgram("lharc", tz::arc::PasswordSwitch::None, argc, argv, tz::arc::lharc::run);
}
