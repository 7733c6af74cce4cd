/*
 * Finds presets by name in an ordered list of folders, and words the error when there is none.
 * LookFolders builds that list from the environment variable and the library, and both FindLook
 * and FindableLooks walk it in order, so the first folder that holds a name wins in each. For
 * listings, PresetNames gives the names of a folder and LibraryLooks parses each file for its
 * description or error. Nothing is kept between calls: the environment and the folders are read
 * afresh.
 */
#include "runtime/settings/preset_library.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <set>
#include <system_error>

#include "runtime/settings/json_reading.h"
#include "runtime/settings/preset_format.h"

namespace tintora::host {

namespace {

namespace fs = std::filesystem;

constexpr const char* PresetExtension = ".json";

std::string Listed(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

std::vector<std::string> AllNames(const std::vector<fs::path>& folders) {
  // The set sorts the names and merges one that several folders hold.
  std::set<std::string> names;
  for (const fs::path& folder : folders) {
    for (std::string& name : PresetNames(folder)) names.insert(std::move(name));
  }
  return {names.begin(), names.end()};
}

// Edits (insertions, deletions, changes) between two names.
size_t EditDistance(const std::string& a, const std::string& b) {
  // One row of the usual distance table is enough: after round i, row[j] is the distance between
  // the first i letters of `a` and the first j of `b`. Two swapped letters count as two edits, so
  // "teal-ornage" is 2 from "teal-orange".
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      // The old row[j] is the next column's diagonal, so it has to be saved before it is
      // overwritten.
      const size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// The names closest to what was typed, taken as a name: its file name
// without ".json", lower case, '_' and ' ' as '-'. None when even the
// closest needs more than a third of its letters changed.
std::vector<std::string> Nearest(const std::string& value, const std::vector<std::string>& names) {
  // Folders are dropped as well, so "shots/Teal_Orange.json" is compared as "teal-orange".
  std::string key = fs::path(value).filename().string();
  if (key.ends_with(PresetExtension))
    key.resize(key.size() - std::string_view(PresetExtension).size());
  for (char& c : key) {
    // tolower is undefined for negative values other than EOF, which a plain char can hold for a
    // non-ASCII letter; hence the cast.
    c = c == '_' || c == ' ' ? '-' : char(std::tolower(static_cast<unsigned char>(c)));
  }
  size_t best = std::max<size_t>(key.size() / 3, 1) + 1;
  std::vector<std::string> nearest;
  for (const std::string& name : names) {
    const size_t distance = EditDistance(key, name);
    // A closer name throws out those gathered so far, while names at the same distance stay
    // together in the order of `names`.
    if (distance < best) {
      best = distance;
      nearest.clear();
    }
    if (distance == best) nearest.push_back(name);
  }
  return nearest;
}

std::string NearestSaid(const std::string& value, const std::vector<std::string>& names) {
  const std::vector<std::string> nearest = Nearest(value, names);
  // The text brings its own leading "; ", so callers can append it unconditionally.
  if (nearest.empty()) return "";
  return nearest.size() == 1 ? "; the nearest look is " + nearest.front()
                             : "; the nearest looks are " + Listed(nearest);
}

// "the library (FOLDER)", or with a look path "TINTORA_LOOK_PATH (A, B) and
// the library (FOLDER)".
std::string WhereLooksAre(const std::vector<fs::path>& folders) {
  std::string path;
  // Stops short of the last folder, which is the library and is named separately below. The list
  // must not be empty; LookFolders sees to that.
  for (size_t i = 0; i + 1 < folders.size(); ++i) {
    path += (path.empty() ? "" : ", ") + folders[i].lexically_normal().string();
  }
  const std::string library = "the library (" + folders.back().lexically_normal().string() + ")";
  return path.empty() ? library : std::string(LookPathVariable) + " (" + path + ") and " + library;
}

}  // namespace

bool IsPresetName(std::string_view value) {
  // all_of is true for an empty range, so the empty name needs its own test.
  return !value.empty() && std::all_of(value.begin(), value.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
  });
}

std::vector<std::string> PresetNames(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code failed;
  // With the error code, a folder that cannot be opened gives an empty range instead of an
  // exception.
  for (const auto& entry : fs::directory_iterator(folder, failed)) {
    const fs::path& file = entry.path();
    const std::string stem = file.stem().string();
    // Names are held to the same rule as FindLook's, so "Teal.json" or "a.b.json" is not listed,
    // nor could it be found by name.
    if (file.extension() == PresetExtension && IsPresetName(stem) &&
        entry.is_regular_file(failed)) {
      names.push_back(stem);
    }
  }
  // Directory iteration has no set order.
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<fs::path> LookFolders(const fs::path& library) {
  std::vector<fs::path> folders;
  const char* path = std::getenv(LookPathVariable);
  for (std::string_view rest = path == nullptr ? "" : path; !rest.empty();) {
    const size_t colon = rest.find(':');
    // Without a colon the count is npos and the entry is all that remains. "a::b" gives a and b.
    const std::string_view entry = rest.substr(0, colon);
    // An empty path joined with a file name would be looked up in the current directory.
    if (!entry.empty()) folders.emplace_back(entry);
    rest = colon == std::string_view::npos ? "" : rest.substr(colon + 1);
  }
  // Last, so a look of the same name in an earlier folder is preferred, and the list is never
  // empty.
  folders.push_back(library);
  return folders;
}

std::string FindLook(const std::string& name, const fs::path& library) {
  if (!IsPresetName(name)) return {};
  for (const fs::path& folder : LookFolders(library)) {
    const fs::path file = folder / (name + PresetExtension);
    std::error_code failed;
    // An error counts as not found, and the search moves on to the next folder.
    if (fs::is_regular_file(file, failed)) return file.lexically_normal().string();
  }
  return {};
}

PresetLookup FindPreset(const std::string& value, const fs::path& library) {
  std::error_code failed;
  // Tried before the library, so a file in the current directory called "teal-orange" hides the
  // look of that name.
  if (fs::exists(value, failed)) return {value, {}};
  const std::vector<fs::path> folders = LookFolders(library);
  const std::vector<std::string> names = AllNames(folders);
  // Such a value can only have been meant as a path. `failed` is set when the test for existence
  // could not itself be made, and its message then replaces "no such file".
  if (!IsPresetName(value)) {
    if (value.empty()) return {value, {}};  // the reader says what is wrong with it
    return {{},
            "\"" + value + "\": " + (failed ? failed.message() : "no such file") +
                NearestSaid(value, names)};
  }
  if (std::string file = FindLook(value, library); !file.empty()) return {file, {}};
  const std::string said = "no file or library preset named \"" + value + "\"" +
                           NearestSaid(value, names) + "; " + WhereLooksAre(folders);
  if (names.empty()) return {{}, said + " holds no presets"};
  return {{}, said + (folders.size() > 1 ? " hold: " : " holds: ") + Listed(names)};
}

std::vector<LibraryLook> LibraryLooks(const fs::path& folder) {
  std::vector<LibraryLook> looks;
  for (const std::string& name : PresetNames(folder)) {
    LibraryLook look{name, {}, {}, folder.lexically_normal().string()};
    const std::string path = (folder / (name + PresetExtension)).lexically_normal().string();
    std::string text;
    // A file that cannot be read or parsed stays in the list, with the reason in `error` and no
    // description.
    look.error = ReadTextFile(path, &text);
    if (look.error.empty()) {
      const ParseResult<Preset> read = ParsePreset(text, path);
      if (read.ok()) look.description = read.value->description;
      look.error = read.error;
    }
    looks.push_back(std::move(look));
  }
  return looks;
}

std::vector<LibraryLook> FindableLooks(const fs::path& library) {
  std::vector<LibraryLook> looks;
  std::set<std::string> seen;
  for (const fs::path& folder : LookFolders(library)) {
    for (LibraryLook& look : LibraryLooks(folder)) {
      // insert() reports true only for a name not met before. A look that does not parse still
      // takes its name, matching FindLook, which goes by the file alone.
      if (seen.insert(look.name).second) looks.push_back(std::move(look));
    }
  }
  // Each folder's looks arrive sorted, but one folder's follow another's, so the joined list needs
  // sorting again.
  std::stable_sort(looks.begin(), looks.end(),
                   [](const LibraryLook& a, const LibraryLook& b) { return a.name < b.name; });
  return looks;
}

}  // namespace tintora::host
