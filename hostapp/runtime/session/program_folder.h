// Where the running program is: the plug-in and the preset library are
// found relative to it, so an installed tree works under any prefix.
#pragma once

#include <filesystem>

namespace tintora::host {

// The folder of /proc/self/exe; empty when it cannot be read.
std::filesystem::path ProgramFolder();

// The library of looks, at its place in the layout from the program's folder.
std::filesystem::path PresetLibraryFolder();

}  // namespace tintora::host
