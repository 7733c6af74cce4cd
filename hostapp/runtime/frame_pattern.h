// File-name patterns for frame sequences ("shot.%04d.exr") and frame ranges
// ("1-100", "7"). Patterns are expanded here, never handed to a printf-style
// function, so a name cannot smuggle in other directives.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tintora::host {

// A pattern split at its frame directive. Understood directives: "%d",
// "%0Nd" (N from 1 to 9, zero-padded to N characters as printf would) and
// "%%" for a literal percent sign; at most one frame directive.
struct FramePattern {
  std::string prefix;
  std::string suffix;
  bool hasFrame = false;
  int width = 0;  // minimum digits, zero-padded; 0 for "%d"
};

struct FramePatternResult {
  FramePattern pattern;
  std::string error;  // empty on success
};

FramePatternResult ParseFramePattern(std::string_view text);

// The file name of `frame`; a pattern without a frame directive names the
// same file for every frame.
std::string ExpandFramePattern(const FramePattern& pattern, int32_t frame);

struct FrameRange {
  int32_t first = 0;
  int32_t last = 0;  // inclusive, not below first
};

struct FrameRangeResult {
  FrameRange range;
  std::string error;  // empty on success
};

// "A" or "A-B" with non-negative decimal numbers and A <= B.
FrameRangeResult ParseFrameRange(std::string_view text);

}  // namespace tintora::host
