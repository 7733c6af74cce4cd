// How many frames of a sequence may be under way at once (read, rendered
// and written), chosen from the memory one frame holds once the first frame
// tells how large frames are.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/images/image_file.h"

namespace tintora::host {

// What one frame under way holds beside the rest.
struct FrameMemory {
  // Its decoded pixels and, while it is written, its encoded bytes (counted
  // at most as large as the pixels at the output's depth).
  int64_t held = 0;
  // The writer's own copy of the whole image, for a writer that keeps one
  // until it closes (DPX's, at the output's depth).
  int64_t writerCopy = 0;
  // The render's band worlds for the largest subimage: made once, on the
  // render thread, for every frame.
  int64_t bandWorlds = 0;
};

FrameMemory FrameMemoryOf(const ImageFile& file, int32_t outputBits, bool writerKeepsImage);

// Whether the writer of `path`'s format keeps a copy of the whole image
// until it closes.
bool WriterKeepsImage(const std::string& path);

// Frames under way by default hold no more than this together: past it more
// frames gain next to nothing (4K float OpenEXR took the same time with
// three as with four) and hold a large frame's memory more for each.
constexpr int64_t DefaultFramesInFlightBytes = int64_t{768} << 20;

// At most `most` frames, within `budget` (--max-memory) beside the band
// worlds, and never fewer than one. `chosen`: `most` is the user's
// --frames-in-flight, else the cores' count, which the default share above
// lowers (not under two, so that reading and writing still overlap the
// render). A writer's own copy counts toward both. DPX frames are given no
// smaller share of their own: two 4K frames in flight instead of four saved
// 184 MiB at 1.38 times the time, and a run that must be small has
// --frames-in-flight and --max-memory.
int FramesInFlight(const FrameMemory& frame, int64_t budget, int most, bool chosen);

}  // namespace tintora::host
