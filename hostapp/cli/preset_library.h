// The presets that come with the program, found by name: `--preset
// teal-orange` opens <program folder>/../share/tintora/presets/teal-orange.json,
// in the build tree and in an installed tree alike.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tintora::cli {

// The library's folder, beside the program's bin/ folder.
std::filesystem::path PresetLibraryFolder();

// A name the library may hold: letters a-z, digits and '-', so that it can
// never reach outside the folder (no '/', no "..", no extension).
bool IsPresetName(std::string_view value);

// The names of the library's presets, sorted; empty when there is no
// library.
std::vector<std::string> PresetNames(const std::filesystem::path& folder);

struct PresetLookup {
  std::string path;   // the file to open
  std::string error;  // non-empty: why there is none
};

// A --preset value: an existing file is opened as it is; otherwise a
// preset name is looked up in `folder`, and a name it does not hold is an
// error listing those it does. Any other value is kept as a path, for the
// reader to say what is wrong with it.
PresetLookup FindPreset(const std::string& value, const std::filesystem::path& folder);

}  // namespace tintora::cli
