#include "runtime/images/level_rows.h"

#include <algorithm>
#include <string>

namespace tintora::host {

std::vector<RowRun> StripRuns(int32_t height, int32_t rowsPerStrip, int32_t stripsPerRun) {
  std::vector<RowRun> runs;
  if (height <= 0) return runs;
  const int64_t step = int64_t{std::max(rowsPerStrip, 1)} * std::max(stripsPerRun, 2);
  for (int64_t first = 0; first < height; first += step) {
    int64_t end = std::min<int64_t>(first + step, height);
    // What is left after this run would be a single strip: it joins this run.
    if (height - end <= rowsPerStrip) end = height;
    runs.push_back(RowRun{int32_t(first), int32_t(end)});
    if (end == height) break;
  }
  return runs;
}

bool WriteLevelPixels(OIIO::ImageOutput& output, const OIIO::ImageSpec& spec, OIIO::TypeDesc given,
                      const unsigned char* pixels, int32_t stripsPerRun) {
  // The writer takes at most the level's height, and 32 rows where none is said.
  const int32_t rowsPerStrip =
      std::min(spec.get_int_attribute("tiff:RowsPerStrip", 32), spec.height);
  if (std::string(output.format_name()) != "tiff" || spec.tile_width > 0 || spec.depth > 1 ||
      rowsPerStrip <= 0) {
    return output.write_image(given, pixels);
  }
  if (stripsPerRun <= 0) {
    int threads = 0;
    OIIO::getattribute("threads", threads);
    stripsPerRun = std::max(threads, 2);
  }
  const size_t rowBytes =
      size_t(spec.width) *
      (given == OIIO::TypeUnknown ? spec.pixel_bytes(true) : size_t(spec.nchannels) * given.size());
  for (const RowRun& run : StripRuns(spec.height, rowsPerStrip, stripsPerRun)) {
    if (!output.write_scanlines(spec.y + run.first, spec.y + run.end, spec.z, given,
                                pixels + size_t(run.first) * rowBytes)) {
      return false;
    }
  }
  return true;
}

}  // namespace tintora::host
