/*
 * Turns the size of one loaded image into a number of frames to run side by side. FrameMemoryOf
 * sums what each frame holds, and FramesInFlight divides the budget by that after setting aside
 * the band worlds, which are shared and so counted once.
 */
#include "runtime/images/frames_in_flight.h"

#include <algorithm>

#include "runtime/core/render_bands.h"
#include "runtime/images/writer_limits.h"

namespace tintora::host {

FrameMemory FrameMemoryOf(const ImageFile& file, int32_t outputBits, bool writerKeepsImage) {
  FrameMemory frame;
  for (const ImageSubimage& subimage : file.subimages) {
    for (const ImageLevel& level : subimage.levels) {
      const int64_t encoded = EncodedBytesEstimate(level.spec, outputBits);
      frame.held += int64_t(level.pixels.size()) + encoded;
      if (writerKeepsImage) frame.writerCopy += encoded;
    }
    const OIIO::ImageSpec& spec = subimage.levels.front().spec;
    // The largest subimage decides, not the sum.
    frame.bandWorlds = std::max(frame.bandWorlds, BandWorldBytes(spec.width, spec.height));
  }
  return frame;
}

bool WriterKeepsImage(const std::string& path) {
  auto output = OIIO::ImageOutput::create(path);
  // Reading the library's error clears it, so a path without a writer leaves none pending.
  OIIO::geterror();
  if (!output) return false;
  const WriterLimits* limits = WriterLimitsOf(output->format_name());
  return limits != nullptr && limits->keepsImage;
}

int FramesInFlight(const FrameMemory& frame, int64_t budget, int most, bool chosen) {
  most = std::max(most, 1);
  const int64_t perFrame = std::max<int64_t>(frame.held + frame.writerCopy, 1);
  // A budget of 1000 MiB with 200 of band worlds and 250 per frame gives 3; a budget below the
  // band worlds gives 1.
  int frames = int(std::clamp<int64_t>((budget - frame.bandWorlds) / perFrame, 1, most));
  if (chosen) return frames;
  return std::min(frames, int(std::clamp<int64_t>(DefaultFramesInFlightBytes / perFrame,
                                                  std::min(2, most), most)));
}

}  // namespace tintora::host
