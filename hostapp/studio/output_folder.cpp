#include "studio/output_folder.h"

#include <system_error>

namespace tintora::studio {

OutputPath ResolveOutputName(const std::filesystem::path& folder, const std::string& name) {
  OutputPath result;
  if (name.empty()) {
    result.error = "a file name is needed";
    return result;
  }
  if (name.size() > 255) {
    result.error = "the file name is longer than 255 bytes";
    return result;
  }
  if (name == "." || name == "..") {
    result.error = "\"" + name + "\" is not a file name";
    return result;
  }
  for (unsigned char c : name) {
    if (c == '/' || c == '\\') {
      result.error = "the file name may not contain a folder separator";
      return result;
    }
    if (c < 0x20 || c == 0x7f) {
      result.error = "the file name may not contain control characters";
      return result;
    }
  }
  const std::filesystem::path path = folder / name;
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::symlink_status(path, error);
  if (!error && std::filesystem::exists(status)) {
    if (std::filesystem::is_symlink(status)) {
      result.error = "\"" + name + "\" is a link; the studio writes only plain files";
      return result;
    }
    if (!std::filesystem::is_regular_file(status)) {
      result.error = "\"" + name + "\" exists and is not a plain file";
      return result;
    }
  }
  result.path = path;
  return result;
}

std::string PrepareOutputFolder(const std::string& given, std::filesystem::path* folder) {
  std::error_code error;
  std::filesystem::create_directories(given, error);
  if (error) return given + ": the output folder could not be made: " + error.message();
  const std::filesystem::path real = std::filesystem::canonical(given, error);
  if (error) return given + ": " + error.message();
  if (!std::filesystem::is_directory(real, error)) return given + ": not a folder";
  *folder = real;
  return "";
}

}  // namespace tintora::studio
