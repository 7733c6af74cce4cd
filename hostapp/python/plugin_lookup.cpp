/*
 * Finds the plug-in, the preset library and the colour config relative to the folder this module
 * was loaded from. ModuleDirectory supplies that folder, and each finder tries the build tree's
 * layout before the installed one. Only FindPlugin reports a failure; the other two fall back to
 * the installed path unchecked, so a missing one shows up when it is opened.
 */
#include "plugin_lookup.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "tintora_layout.h"

namespace tintora::python {

PluginSearch FindPlugin(const std::string& moduleDir) {
  // The variable wins over both layouts and its path is not checked here. Set but empty, it counts
  // as unset.
  if (const char* fromEnvironment = std::getenv("TINTORA_PLUGIN");
      fromEnvironment != nullptr && *fromEnvironment != '\0') {
    return {fromEnvironment, {}};
  }
  const std::filesystem::path dir(moduleDir);
  const std::filesystem::path candidates[] = {
      dir / layout::BuiltModuleToProgram / layout::PluginFile,
      dir / layout::ModuleToProgram / layout::ProgramToPlugin / layout::PluginFile};
  std::string tried;
  for (const std::filesystem::path& candidate : candidates) {
    const std::string path = candidate.lexically_normal().string();
    std::error_code error;
    // With an error code the test does not throw on a folder it cannot read: the candidate counts
    // as absent and joins the list in the message.
    if (std::filesystem::is_regular_file(path, error)) return {path, {}};
    tried += (tried.empty() ? "" : ", ") + path;
  }
  return {
      {},
      "no tintora.plugin found (looked for " + tried + "); pass plugin=PATH or set TINTORA_PLUGIN"};
}

std::string FindPresetLibrary(const std::string& moduleDir) {
  const std::filesystem::path dir(moduleDir);
  const std::filesystem::path built =
      (dir / layout::BuiltModuleToProgram / layout::ProgramToLooks).lexically_normal();
  const std::filesystem::path installed =
      (dir / layout::ModuleToProgram / layout::ProgramToLooks).lexically_normal();
  std::error_code error;
  return (std::filesystem::is_directory(built, error) ? built : installed).string();
}

std::string FindShippedColourConfig(const std::string& moduleDir) {
  const std::filesystem::path dir(moduleDir);
  const std::filesystem::path built =
      (dir / layout::BuiltModuleToProgram / layout::ProgramToColour / layout::ColourConfigFile)
          .lexically_normal();
  const std::filesystem::path installed =
      (dir / layout::ModuleToProgram / layout::ProgramToColour / layout::ColourConfigFile)
          .lexically_normal();
  std::error_code error;
  return (std::filesystem::is_regular_file(built, error) ? built : installed).string();
}

std::string ModuleDirectory() {
  Dl_info info{};
  // The address of a function in this library lets the loader name the library's file.
  if (dladdr(reinterpret_cast<void*>(&ModuleDirectory), &info) == 0 || info.dli_fname == nullptr) {
    return ".";
  }
  std::error_code error;
  // The loader may give a relative name, which is resolved against the current directory.
  const std::filesystem::path file = std::filesystem::absolute(info.dli_fname, error);
  return error ? "." : file.parent_path().string();
}

}  // namespace tintora::python
