// File-name patterns for frame sequences ("shot.%04d.exr") and frame ranges
// ("1-100", "7"). Patterns are expanded here, never handed to a printf-style
// function, so a name cannot smuggle in other directives.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tintora::host {

// A pattern split at its frame directive. Directives are read only in the
// file's name; its folders are taken as they are ("lit%04d/" is a folder's
// name). Understood directives: "%d", "%0Nd" (N from 1 to 9, zero-padded to N
// characters as printf would), "%%" for a literal percent sign, and a run of
// '#' (four digits each) and '@' (one digit each): "shot.#.exr" is
// "shot.%04d.exr", "shot.@@@.exr" is "shot.%03d.exr". At most one frame
// directive.
//
// A frame list written in the file's name right before the directive, as
// image tools write a sequence's range ("shot.1001-1012#.exr",
// "shot.1-99x2,120%04d.exr"), is taken apart as `frames`. It must hold a
// range or a list ('-' or ','), so that a digit that ends a name
// ("take2#.exr") stays part of the name.
struct FramePattern {
  std::string prefix;
  std::string suffix;
  bool hasFrame = false;
  int width = 0;       // minimum digits, zero-padded; 0 for "%d"
  std::string frames;  // the inline frame list, empty for none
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

// How many frames the range holds, up to 2^31 for 0-2147483647, more than an
// int32_t counts.
int64_t FrameCount(const FrameRange& range);

struct FrameRangeResult {
  FrameRange range;
  std::string error;  // empty on success
};

// "A" or "A-B" with decimal numbers from 0 to 2147483647 and A <= B; the
// error tells a negative or a too large number from one that is not a
// number at all.
FrameRangeResult ParseFrameRange(std::string_view text);

}  // namespace tintora::host
