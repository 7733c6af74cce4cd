#include "tintora_files.h"

#include <cstdlib>
#include <system_error>

#include "runtime/session/program_folder.h"
#include "tintora_layout.h"

namespace tintora::gimp {

TintoraFiles FindTintoraFiles() {
  // ProgramFolder() is this plug-in's own folder: GIMP runs it as a program.
  const std::filesystem::path folder =
      (host::ProgramFolder() / layout::GimpPlugInToProgram).lexically_normal();
  TintoraFiles files;
  files.program = (folder / "tintora").string();
  files.looks = (folder / layout::ProgramToLooks).lexically_normal().string();
  if (const char* fromEnvironment = std::getenv("TINTORA_PLUGIN");
      fromEnvironment != nullptr && *fromEnvironment != '\0') {
    files.plugin = fromEnvironment;
    return files;
  }
  // Beside the program in the build tree, in its place of the layout when
  // installed.
  const std::filesystem::path beside = folder / layout::PluginFile;
  const std::filesystem::path installed =
      (folder / layout::ProgramToPlugin / layout::PluginFile).lexically_normal();
  std::error_code error;
  files.plugin = std::filesystem::exists(beside, error) ? beside.string() : installed.string();
  return files;
}

}  // namespace tintora::gimp
