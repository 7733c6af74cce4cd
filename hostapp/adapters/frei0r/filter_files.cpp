/*
 * Finds the plug-in and the looks' folder by starting from the folder of the binary that holds
 * this code. The looks are settled before TINTORA_PLUGIN is read, so that variable replaces the
 * plug-in only. The search runs once, on the first call, and its answer, even an error, is kept
 * for the life of the process.
 */
#include "filter_files.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "tintora_layout.h"

namespace tintora::frei0r {

namespace {

std::filesystem::path FilterFolder() {
  Dl_info info{};
  // dladdr names the loaded file that contains a given address. Any function linked into the
  // filter would do; without an answer the current folder is used.
  if (dladdr(reinterpret_cast<void*>(&FindFilterFiles), &info) == 0 || info.dli_fname == nullptr) {
    return ".";
  }
  std::error_code error;
  const std::filesystem::path file = std::filesystem::absolute(info.dli_fname, error);
  return error ? "." : file.parent_path();
}

FilterFiles Find() {
  const std::filesystem::path dir = FilterFolder();
  // The build tree first: there the plug-in is beside the program.
  const std::filesystem::path programs[] = {dir / layout::BuiltFilterToProgram,
                                            dir / layout::FilterToProgram};
  FilterFiles files;
  std::error_code error;
  for (const std::filesystem::path& program : programs) {
    const std::filesystem::path looks = (program / layout::ProgramToLooks).lexically_normal();
    if (files.looks.empty() && std::filesystem::is_directory(looks, error)) {
      files.looks = looks.string();
    }
  }
  if (files.looks.empty()) {
    // With neither folder present the installed place is kept, so looks may name a folder that
    // does not exist.
    files.looks = (programs[1] / layout::ProgramToLooks).lexically_normal().string();
  }
  if (const char* fromEnvironment = std::getenv("TINTORA_PLUGIN");
      fromEnvironment != nullptr && *fromEnvironment != '\0') {
    files.plugin = fromEnvironment;
    return files;
  }
  const std::filesystem::path candidates[] = {
      programs[0] / layout::PluginFile, programs[1] / layout::ProgramToPlugin / layout::PluginFile};
  std::string tried;
  for (const std::filesystem::path& candidate : candidates) {
    const std::string path = candidate.lexically_normal().string();
    // The error_code form does not throw; a path that cannot be examined counts as not found.
    if (std::filesystem::is_regular_file(path, error)) {
      files.plugin = path;
      return files;
    }
    tried += (tried.empty() ? "" : ", ") + path;
  }
  files.error = "no tintora.plugin found (looked for " + tried + "); set TINTORA_PLUGIN";
  return files;
}

}  // namespace

const FilterFiles& FindFilterFiles() {
  static const FilterFiles files = Find();
  return files;
}

}  // namespace tintora::frei0r
