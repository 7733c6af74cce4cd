// The one folder the studio writes into. The page names files only by a
// plain name; nothing it sends can reach outside the folder.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace tintora::studio {

// The folder held open from the start: every file is reached through this
// handle, so a link put in place of the folder later leads nowhere else.
class OutputFolder {
 public:
  // `folder` absolute and real (as PrepareOutputFolder makes it); null with
  // a message when it cannot be opened.
  static std::unique_ptr<OutputFolder> Open(const std::filesystem::path& folder,
                                            std::string* error);
  ~OutputFolder();
  OutputFolder(const OutputFolder&) = delete;
  OutputFolder& operator=(const OutputFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  int Handle() const { return handle_; }

 private:
  OutputFolder(std::filesystem::path path, int handle) : path_(std::move(path)), handle_(handle) {}

  std::filesystem::path path_;
  int handle_;
};

struct OutputPath {
  std::filesystem::path path;  // as the user knows the folder
  std::string writePath;       // the same file reached through the folder's handle
  bool exists = false;         // a plain file of that name is there
  std::string error;           // empty when the file may be written
};

// `name` must be a plain file name: valid UTF-8, not empty, at most 255
// bytes, no "/" or "\", no control characters, not "." or "..". An existing
// entry of that name must be a regular file, not a link and not a folder.
OutputPath ResolveOutputName(const OutputFolder& folder, const std::string& name);

// The plain files in the folder (no links, folders or others) whose names
// ResolveOutputName takes, sorted.
std::vector<std::string> PlainFileNames(const OutputFolder& folder);

// The folder made if missing, absolute and with links resolved; empty text
// on success.
std::string PrepareOutputFolder(const std::string& given, std::filesystem::path* folder);

}  // namespace tintora::studio
