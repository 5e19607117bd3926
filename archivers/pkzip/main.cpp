#include "common/program.h"
#include "pkzip/pkzip.h"

int main(int argc, char** argv) {
    return tz::arc::runProgram("pkzip", tz::arc::PasswordSwitch::DashS, argc, argv, tz::arc::pkzip::run);
}
