// The command a stand-in was started with: the exact line the runtime gives in
// TAZLE_COMMAND_LINE, or the program's arguments when it is started by hand. A password switch
// ("-s" and the password) is wiped from the visible arguments and from the environment at once.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "kernel/handover.h"

namespace tz::arc {

using handover::kCommandLineVariable;

enum class PasswordSwitch { None, DashS };

struct Command {
    std::vector<std::string> words;  // without the program name
    bool fromEnvironment = false;
};

// Splits a DOS command line at blanks (there is no quoting); empty words are dropped.
std::vector<std::string> splitAtBlanks(std::string_view line);

// "-s..." or "-S..." with at least one character after the switch letter.
bool isPasswordWord(std::string_view word);

// The word as it may be shown: a password replaced by as many '*'.
std::string shownWord(std::string_view word);

// Throws Failure(BadSwitches) for a password that zip and unzip cannot take: they read it as
// one line of at most 79 characters, and a terminal would act on control characters.
void checkPassword(const std::string& password);

// A word that names a drive or starts at a root ("C:\\ARC\\X", "\\DOS").
bool isAbsoluteDosPath(std::string_view word);

// Throws Failure(BadSwitches) when a mask (the word at `maskIndex` of `words`, counted from 0
// after the program name) lies outside the current directory, naming the word by its number.
// When the archive (`archiveIndex`) is a bare word right after a password switch, the blank that
// split the password is the likely cause, and the message says so without showing that word.
void checkRelativeMask(const std::vector<std::string>& words, std::size_t maskIndex, std::size_t archiveIndex);

// Overwrites, in place, the password of every password word in `text` (words split at blanks).
void wipePasswords(char* text, PasswordSwitch passwords);

// Reads the command (see above), wipes passwords from argv and from the environment's copy of
// the line, and removes TAZLE_COMMAND_LINE from the environment so that no child sees it.
Command takeCommand(int argc, char** argv, PasswordSwitch passwords);

}  // namespace tz::arc
