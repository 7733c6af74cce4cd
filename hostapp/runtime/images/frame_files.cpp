/*
 * Lists one folder and keeps the files whose names lead back to a frame of the pattern.
 * FrameOfName reads a number out of a name and then expands the pattern with it, so a name counts
 * when both directions agree. FindFramesOnDisk gathers the numbers in whatever order the folder
 * gives them and sorts them before it looks for gaps between neighbours. Its failures return
 * early, with the error set and no frames.
 */
#include "runtime/images/frame_files.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <system_error>

namespace tintora::host {
namespace {

namespace fs = std::filesystem;

// The frame `name` holds for the pattern whose file name is `stem` FRAME
// `suffix`, or -1.
int64_t FrameOfName(const std::string& name, const std::string& stem, const std::string& suffix,
                    const FramePattern& pattern) {
  // At least one character must be left between stem and suffix, so digits[0] below exists.
  if (name.size() <= stem.size() + suffix.size() || !name.starts_with(stem) ||
      !name.ends_with(suffix)) {
    return -1;
  }
  const std::string digits = name.substr(stem.size(), name.size() - stem.size() - suffix.size());
  int32_t frame = 0;
  const auto [end, status] = std::from_chars(digits.data(), digits.data() + digits.size(), frame);
  // The number must fill the whole text: "12b" stops early, a value beyond int32_t fails, and the
  // minus sign that from_chars accepts is turned away.
  if (status != std::errc() || end != digits.data() + digits.size() || digits[0] == '-') return -1;
  // Padding beyond the width, or a name without it, is another file.
  if (ExpandFramePattern(pattern, frame) != pattern.prefix + digits + pattern.suffix) return -1;
  return frame;
}

}  // namespace

FramesFound FindFramesOnDisk(const FramePattern& pattern, const std::string& display) {
  FramesFound found;
  if (pattern.suffix.find('/') != std::string::npos) {
    found.error = display +
                  ": the frame number is in a folder's name, so its frames cannot be "
                  "found on disk: give --frames";
    return found;
  }
  const fs::path prefix(pattern.prefix);
  // "shot." of "renders/shot.#.exr"; a prefix ending in '/' has no stem.
  const std::string stem = pattern.prefix.ends_with('/') ? "" : prefix.filename().string();
  const fs::path folder = pattern.prefix.ends_with('/') ? prefix : prefix.parent_path();
  std::error_code error;
  for (const fs::directory_entry& entry :
       fs::directory_iterator(folder.empty() ? fs::path(".") : folder, error)) {
    // An error code of its own, so that one unreadable entry is skipped without failing the whole
    // search.
    std::error_code kind;
    if (!entry.is_regular_file(kind)) continue;
    const int64_t frame =
        FrameOfName(entry.path().filename().string(), stem, pattern.suffix, pattern);
    if (frame >= 0) found.frames.push_back(int32_t(frame));
  }
  if (error) {
    found.error = display + ": cannot look for its frames in " +
                  (folder.empty() ? std::string(".") : folder.string()) + ": " + error.message();
    found.frames.clear();
    return found;
  }
  if (found.frames.empty()) {
    found.error = display + ": no frames of it found on disk (give --frames to name them)";
    return found;
  }
  std::sort(found.frames.begin(), found.frames.end());
  found.frames.erase(std::unique(found.frames.begin(), found.frames.end()), found.frames.end());
  for (size_t i = 1; i < found.frames.size(); ++i) {
    // Frames 1, 2 and 5 give 3 and 4 as missing.
    for (int64_t gap = int64_t{found.frames[i - 1]} + 1; gap < found.frames[i]; ++gap) {
      found.missing.push_back(int32_t(gap));
    }
  }
  return found;
}

}  // namespace tintora::host
