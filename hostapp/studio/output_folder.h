// The one folder the studio writes into. The page names files only by a
// plain name; nothing it sends can reach outside the folder.
#pragma once

#include <filesystem>
#include <string>

namespace tintora::studio {

struct OutputPath {
  std::filesystem::path path;
  std::string error;  // empty when `path` may be written
};

// `name` must be a plain file name: not empty, at most 255 bytes, no "/" or
// "\", no control characters, not "." or "..". An existing entry of that name
// must be a regular file, not a link and not a folder. `folder` is taken as
// it is (the caller made it absolute and real).
OutputPath ResolveOutputName(const std::filesystem::path& folder, const std::string& name);

// The folder made if missing, absolute and with links resolved; empty text
// on success.
std::string PrepareOutputFolder(const std::string& given, std::filesystem::path* folder);

}  // namespace tintora::studio
