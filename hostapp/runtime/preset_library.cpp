/*
 * Finds and lists preset files in a folder by their bare names. PresetNames scans the folder;
 * FindPreset turns a command-line value into a path or an error that lists those names, and
 * LibraryLooks reads and parses each listed file for its description.
 */
#include "runtime/preset_library.h"

#include <algorithm>
#include <system_error>

#include "runtime/json_reading.h"
#include "runtime/preset_format.h"

namespace tintora::host {

namespace {

constexpr const char* PresetExtension = ".json";

std::string Listed(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

}  // namespace

bool IsPresetName(std::string_view value) {
  return !value.empty() && std::all_of(value.begin(), value.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
  });
}

std::vector<std::string> PresetNames(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  std::error_code failed;
  // A folder that cannot be opened yields the end iterator and sets `failed`, so the list stays
  // empty instead of an exception leaving here.
  for (const auto& entry : std::filesystem::directory_iterator(folder, failed)) {
    const std::filesystem::path& file = entry.path();
    const std::string stem = file.stem().string();
    if (file.extension() == PresetExtension && IsPresetName(stem) &&
        entry.is_regular_file(failed)) {
      names.push_back(stem);
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

PresetLookup FindPreset(const std::string& value, const std::filesystem::path& folder) {
  std::error_code failed;
  // Anything that exists under `value` wins over a library preset of the same name, and a value
  // such as "Teal.json" is not looked up in the folder.
  if (std::filesystem::exists(value, failed) || !IsPresetName(value)) return {value, {}};
  const std::filesystem::path file = folder / (value + PresetExtension);
  if (std::filesystem::is_regular_file(file, failed)) return {file.lexically_normal().string(), {}};
  const std::vector<std::string> names = PresetNames(folder);
  const std::string said = "no file or library preset named \"" + value + "\"; the library (" +
                           folder.lexically_normal().string() + ")";
  if (names.empty()) return {{}, said + " holds no presets"};
  return {{}, said + " holds: " + Listed(names)};
}

std::vector<LibraryLook> LibraryLooks(const std::filesystem::path& folder) {
  std::vector<LibraryLook> looks;
  for (const std::string& name : PresetNames(folder)) {
    LibraryLook look{name, {}, {}};
    const std::string path = (folder / (name + PresetExtension)).lexically_normal().string();
    std::string text;
    look.error = ReadTextFile(path, &text);
    // A file that cannot be read or parsed keeps its place in the list with its error, so one bad
    // file does not hide the others.
    if (look.error.empty()) {
      const ParseResult<Preset> read = ParsePreset(text, path);
      if (read.ok()) look.description = read.value->description;
      look.error = read.error;
    }
    looks.push_back(std::move(look));
  }
  return looks;
}

}  // namespace tintora::host
