/*
 * Keeps the studio's files to plain names in one folder. PrepareOutputFolder makes the folder and
 * finds its real path, which OutputFolder::Open turns into a held descriptor. ResolveOutputName
 * checks a name and looks it up relative to that descriptor; PlainFileNames puts each directory
 * entry through the same check, so both follow one set of rules.
 */
#include "studio/output_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "runtime/core/messages.h"

namespace tintora::studio {
namespace {

bool IsUtf8(const std::string& text) {
  for (size_t at = 0, length = 0; at < text.size(); at += length) {
    length = host::Utf8Length(text, at);
    // A length of 0 must end the loop here: added to `at`, it would never move on.
    if (length == 0) return false;
  }
  return true;
}

std::string NameError(const std::string& name) {
  if (name.empty()) return "a file name is needed";
  if (name.size() > 255) return "the file name is longer than 255 bytes";
  if (name == "." || name == "..") return "\"" + name + "\" is not a file name";
  // Unsigned, because bytes of multi-byte characters could be negative as plain char and pass for
  // control characters.
  for (unsigned char c : name) {
    if (c == '/' || c == '\\') return "the file name may not contain a folder separator";
    if (c < 0x20 || c == 0x7f) return "the file name may not contain control characters";
  }
  if (!IsUtf8(name)) return "the file name is not valid UTF-8";
  return "";
}

}  // namespace

std::unique_ptr<OutputFolder> OutputFolder::Open(const std::filesystem::path& folder,
                                                 std::string* error) {
  const int handle = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (handle < 0) {
    *error = folder.string() + ": the output folder cannot be opened: " + std::strerror(errno);
    return nullptr;
  }
  // The constructor is private, so make_unique cannot reach it.
  return std::unique_ptr<OutputFolder>(new OutputFolder(folder, handle));
}

// A writePath names this descriptor by its number, so it must not be used once the folder object
// is gone.
OutputFolder::~OutputFolder() {
  close(handle_);
}

OutputPath ResolveOutputName(const OutputFolder& folder, const std::string& name) {
  OutputPath result;
  result.error = NameError(name);
  if (!result.error.empty()) return result;
  struct stat status {};
  // Without AT_SYMLINK_NOFOLLOW the status would be that of the link's target, and the link test
  // below could never be true.
  if (fstatat(folder.Handle(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
    if (S_ISLNK(status.st_mode)) {
      result.error = "\"" + name + "\" is a link; the studio writes only plain files";
      return result;
    }
    if (!S_ISREG(status.st_mode)) {
      result.error = "\"" + name + "\" exists and is not a plain file";
      return result;
    }
    result.exists = true;
  }
  result.path = folder.Path() / name;
  // The kernel resolves this to the folder the handle holds, wherever it is
  // now, and the writer creates and renames only within it.
  result.writePath = "/proc/self/fd/" + std::to_string(folder.Handle()) + "/" + name;
  return result;
}

std::vector<std::string> PlainFileNames(const OutputFolder& folder) {
  std::vector<std::string> names;
  // A handle of its own: closedir closes it, and the reading position is
  // not shared with other listings.
  const int listed = openat(folder.Handle(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listed < 0) return names;
  DIR* entries = fdopendir(listed);
  if (entries == nullptr) {
    // fdopendir takes over the descriptor only when it succeeds.
    close(listed);
    return names;
  }
  while (const dirent* entry = readdir(entries)) {
    const std::string name = entry->d_name;
    const OutputPath resolved = ResolveOutputName(folder, name);
    // `exists` is false here if the entry vanished after readdir returned it.
    if (resolved.error.empty() && resolved.exists) names.push_back(name);
  }
  closedir(entries);
  // readdir promises no order.
  std::sort(names.begin(), names.end());
  return names;
}

std::string PrepareOutputFolder(const std::string& given, std::filesystem::path* folder) {
  std::error_code error;
  std::filesystem::create_directories(given, error);
  if (error) return given + ": the output folder could not be made: " + error.message();
  // canonical fails on a missing path, so the folder has to be made first.
  const std::filesystem::path real = std::filesystem::canonical(given, error);
  if (error) return given + ": " + error.message();
  if (!std::filesystem::is_directory(real, error)) return given + ": not a folder";
  *folder = real;
  return "";
}

}  // namespace tintora::studio
