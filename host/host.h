// The reference host file manager: two panels (source and destination), a row of twelve buttons
// bound to the hot key matrix, and the host contract with the system's front-ends and libraries.
// It runs as the program module "TAZLE", built into the tazle program.
#pragma once

#include <filesystem>
#include <string>

#include "tzhotkey.h"
#include "tzmodule.h"

namespace tz::host {

// Control ids of the host's dialog window.
inline constexpr int kSourcePath = 300;
inline constexpr int kSourceList = 301;  // the file list the front-ends read
inline constexpr int kDestinationPath = 310;
inline constexpr int kDestinationList = 311;
inline constexpr int kStatus = 320;
inline constexpr int kFirstButton = HK_NOTIFY;  // button j of the row: the hot key notification of entry j
inline constexpr int kFirstHotKeyText = 1400;   // the hot key text under button j: 1400 + j
inline constexpr int kSetHotKey = 1381;         // the next button chosen gets its hot key programmed
inline constexpr int kPreviousRow = 1382;
inline constexpr int kNextRow = 1383;
inline constexpr int kQuit = 1384;
inline constexpr int kSwap = 1385;
inline constexpr int kKeyBar = 1386;  // the panels' keys, between Swap and Quit

struct HostConfig {
    std::string source;  // DOS paths
    std::string destination;
    std::filesystem::path settingsFile;
};

void setHostConfig(HostConfig config);
const ModuleDescriptor& hostDescriptor();

}  // namespace tz::host
