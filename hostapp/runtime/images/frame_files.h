// The frames of a sequence found on disk, as image tools find them when a
// pattern is given without a range: the files of the pattern's folder whose
// names match it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/core/frame_pattern.h"

namespace tintora::host {

struct FramesFound {
  std::vector<int32_t> frames;   // sorted, each once
  std::vector<int32_t> missing;  // the frames between the first and the last that are not there
  std::string error;             // empty when at least one frame was found
};

// A file matches when its name is the prefix, a frame number of at least
// the pattern's width, and the suffix, and is the very name the pattern
// gives that number ("shot.01001.exr" is not frame 1001 of "shot.#.exr",
// whose name for it is "shot.1001.exr"). Only regular files (or links to
// them) count; `display` names the pattern in messages.
FramesFound FindFramesOnDisk(const FramePattern& pattern, const std::string& display);

}  // namespace tintora::host
