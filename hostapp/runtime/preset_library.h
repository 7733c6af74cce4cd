// The looks that come with the program, found by name: `--preset
// teal-orange` opens teal-orange.json of the library's folder (the program's
// ../share/tintora/presets, in the build tree and an installed tree alike).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tintora::host {

// A name the library may hold: letters a-z, digits and '-', so that it can
// never reach outside the folder (no '/', no "..", no extension).
bool IsPresetName(std::string_view value);

// The names of the library's presets, sorted; empty when there is no
// library.
std::vector<std::string> PresetNames(const std::filesystem::path& folder);

struct LibraryLook {
  std::string name;
  std::string description;
  std::string error;  // why the file does not read as a preset, if it does not
};
// Every look of the library with its description.
std::vector<LibraryLook> LibraryLooks(const std::filesystem::path& folder);

struct PresetLookup {
  std::string path;   // the file to open
  std::string error;  // non-empty: why there is none
};

// A --preset value: an existing file is opened as it is; otherwise a
// preset name is looked up in `folder`, and a name it does not hold is an
// error listing those it does. Any other value is kept as a path, for the
// reader to say what is wrong with it.
PresetLookup FindPreset(const std::string& value, const std::filesystem::path& folder);

}  // namespace tintora::host
