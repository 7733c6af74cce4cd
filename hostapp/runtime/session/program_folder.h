// Where the running program is: the plug-in, the preset library and the
// colour config are found relative to it, so an installed tree works under
// any prefix.
#pragma once

#include <filesystem>

namespace tintora::host {

// The folder of /proc/self/exe; empty when it cannot be read.
std::filesystem::path ProgramFolder();

// A file of the plug-in's folder (the plug-in, the program's files library):
// beside the program in the build tree, at its place in the layout when
// installed; the one beside the program when neither is there.
std::filesystem::path PluginFolderFile(const char* name);

// The library of looks, at its place in the layout from the program's folder.
std::filesystem::path PresetLibraryFolder();

// The colour config Tintora ships, at its place in the layout.
std::filesystem::path ShippedColourConfig();

}  // namespace tintora::host
