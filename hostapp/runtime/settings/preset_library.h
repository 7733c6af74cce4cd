// The looks found by name: `--preset teal-orange` opens teal-orange.json of
// the first folder that holds it among those TINTORA_LOOK_PATH names (a
// show's own looks) and then the library's folder (the program's
// ../share/tintora/presets, in the build tree and an installed tree alike).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tintora::host {

// The environment variable of the folders searched before the library,
// joined by ':'.
constexpr const char* LookPathVariable = "TINTORA_LOOK_PATH";

// A name the library may hold: letters a-z, digits and '-', so that it can
// never reach outside the folder (no '/', no "..", no extension).
bool IsPresetName(std::string_view value);

// The names of one folder's presets, sorted; empty when there is no such
// folder.
std::vector<std::string> PresetNames(const std::filesystem::path& folder);

// The folders looks are found in, in order: TINTORA_LOOK_PATH's (empty
// entries left out), then `library`.
std::vector<std::filesystem::path> LookFolders(const std::filesystem::path& library);

struct LibraryLook {
  std::string name;
  std::string description;
  std::string error;   // why the file does not read as a preset, if it does not
  std::string folder;  // where it was found
};
// Every look of one folder with its description.
std::vector<LibraryLook> LibraryLooks(const std::filesystem::path& folder);
// Every look found by name, sorted by name: of the looks of one name, the
// one the first folder holds.
std::vector<LibraryLook> FindableLooks(const std::filesystem::path& library);

// The file of the look `name` (a preset name), empty when no folder holds it.
std::string FindLook(const std::string& name, const std::filesystem::path& library);

struct PresetLookup {
  std::string path;   // the file to open
  std::string error;  // non-empty: why there is none
};

// A --preset value: an existing file is opened as it is; otherwise a
// preset name is looked up in the look folders. A name no folder holds, or
// a file that is not there, is an error saying so, with the nearest look
// names when some are close ("Teal-Orange", "teal-orange.json" and
// "teal-ornage" are all near teal-orange).
PresetLookup FindPreset(const std::string& value, const std::filesystem::path& library);

}  // namespace tintora::host
