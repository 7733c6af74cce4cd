#include "files_library.h"

#include <dlfcn.h>
#include <malloc.h>

#include <cstring>
#include <string>

#include "runtime/session/program_folder.h"
#include "tintora_layout.h"
#include "tintora_version.h"

namespace tintora::cli {

namespace {

const FileCommands* LoadTable(const std::string& path, std::string* error) {
  // Opening the library loads the image library's hundreds of libraries,
  // and the loader's frees of its large temporaries would raise the
  // allocator's mmap threshold: a render's buffers of a few hundred KiB would
  // then stay in the threads' arenas, not go back to the system, 80 MiB more
  // at the peak of a 4K float file than the program linked to the image
  // library holds. The threshold is kept where it starts.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  // The library of this build is kept open for the rest of the process: its
  // runs leave threads and handlers of their own behind them.
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    // dlerror() names the file first; the message says it once.
    const char* said = dlerror();
    std::string reason = said != nullptr ? said : "it does not load";
    if (reason.starts_with(path + ": ")) reason.erase(0, path.size() + 2);
    *error = reason;
    return nullptr;
  }
  const auto entry = reinterpret_cast<FileCommandsFunction>(dlsym(library, FileCommandsEntry));
  if (entry == nullptr) {
    *error = std::string("it has no ") + FileCommandsEntry;
    dlclose(library);
    return nullptr;
  }
  const FileCommands* table = entry();
  if (table == nullptr || table->version == nullptr ||
      std::strcmp(table->version, VersionText) != 0) {
    *error = std::string("it is of tintora ") +
             (table != nullptr && table->version != nullptr ? table->version : "(unknown)") +
             ", the program of " + VersionText;
    dlclose(library);
    return nullptr;
  }
  return table;
}

}  // namespace

const FileCommands* OpenFilesLibrary(CommandResult* failure) {
  static const FileCommands* table = nullptr;
  if (table != nullptr) return table;
  const std::string path = host::PluginFolderFile(layout::FilesLibraryFile).string();
  std::string error;
  table = LoadTable(path, &error);
  if (table == nullptr) *failure = Failed("cannot load " + path + ": " + error);
  return table;
}

ProgramState CurrentProgramState() {
  return {CurrentVerbosity()};
}

}  // namespace tintora::cli
