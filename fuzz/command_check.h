// The checks every command builder's target makes: the command is the whole expected text when
// that fits 127 characters, else a refusal with an empty buffer; nothing is written past the
// 128 bytes; the password is where the builder says; the failure message hides it and fits its
// buffer, whatever that buffer's size.
#pragma once

#include "fuzz_support.h"
#include "frame.h"

#include <functional>
#include <string>

namespace tzfuzz {

struct Built {
    int result;
    std::string command;
};

// Runs build twice: into a guarded buffer and into a block of exactly BUFSIZE bytes, which must
// give the same.
inline Built BuildBoth(const std::function<int(LPSTR)>& build) {
    Guarded<BUFSIZE> guarded;
    int result = build(guarded.data);
    FUZZ_CHECK(guarded.intact(), "the command builder wrote past its 128 bytes");
    FUZZ_CHECK(guarded.terminated(), "the command is not zero-terminated");
    std::string command = guarded.data;

    auto exact = ExactBlock(BUFSIZE);
    int again = build(exact.get());
    FUZZ_CHECK(again == result && command == exact.get(), "two builds of the same pieces differ");
    return {result, command};
}

// expected: the whole command as the rules give it. password: the password piece, empty when
// none is written; passwordAt: where it stands in expected.
inline void CheckCommand(const Built& built, int okResult, int tooLong, const std::string& expected,
                         const std::string& password, std::size_t passwordAt, const std::string& inputs) {
    if (expected.size() <= static_cast<std::size_t>(BUFSIZE - 1)) {
        FUZZ_CHECK(built.result == okResult && built.command == expected,
                   inputs + "\nbuilt  " + shown(built.command) + " result " + std::to_string(built.result) +
                       "\nwanted " + shown(expected));
    } else {
        FUZZ_CHECK(built.result == tooLong && built.command.empty(),
                   inputs + "\na command of " + std::to_string(expected.size()) +
                       " characters must be refused; built " + shown(built.command) + " result " +
                       std::to_string(built.result));
        return;
    }

    if (password.empty()) {
        FUZZ_CHECK(iCmdPassword == -1, inputs + "\na password place without a password");
    } else {
        FUZZ_CHECK(
            iCmdPassword == static_cast<int>(passwordAt) && cbCmdPassword == static_cast<int>(password.size()),
            inputs + "\npassword at " + std::to_string(iCmdPassword) + " length " + std::to_string(cbCmdPassword));
    }
}

// The failure message of a start that failed, into a buffer of cbMsg bytes (0 to 200).
inline void CheckFailureMessage(const std::string& command, int cbMsg) {
    std::string masked = command.substr(0, BUFSIZE - 1);
    if (iCmdPassword >= 0)
        for (int i = iCmdPassword; i < iCmdPassword + cbCmdPassword && i < static_cast<int>(masked.size()); i++)
            masked[static_cast<std::size_t>(i)] = '*';
    std::string whole = "Could NOT run file " + masked;

    Guarded<200> msg;
    FormatRunFailure(msg.data, cbMsg, command.c_str(), iCmdPassword, cbCmdPassword);
    FUZZ_CHECK(msg.intact(), "the failure message was written past its buffer");
    for (int i = cbMsg; i < 200; i++)
        FUZZ_CHECK(static_cast<unsigned char>(msg.data[i]) == 0xCC,
                   "the failure message went past its " + std::to_string(cbMsg) + " bytes");
    if (cbMsg <= 0)
        return;
    std::string got(msg.data, strnlen(msg.data, static_cast<std::size_t>(cbMsg)));
    FUZZ_CHECK(got.size() < static_cast<std::size_t>(cbMsg), "the failure message is not terminated");
    FUZZ_CHECK(got == whole.substr(0, static_cast<std::size_t>(cbMsg) - 1),
               "message " + shown(got) + "\nwanted  " + shown(whole));
    if (cbMsg >= MSGBUFSIZE)
        FUZZ_CHECK(got == whole, "the message buffer of the frame's size must hold all of it");
}

}  // namespace tzfuzz
