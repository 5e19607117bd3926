#include "common/program.h"
#include "pkunzip/pkunzip.h"

int main(int argc, char** argv) {
    return tz::arc::runProgram("pkunzip", tz::arc::PasswordSwitch::DashS, argc, argv, tz::arc::pkunzip::run);
}
