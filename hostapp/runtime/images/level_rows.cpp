/*
 * Moves a level's pixels between memory and an image file, in runs of whole strips for scanline
 * TIFF and in one call for the rest. Reading and writing share the same steps: find the strip
 * height, where 0 means all at once, split the rows into runs, then pass the runs to the library
 * from the top down. Rows in memory are contiguous and counted from 0, while the library counts
 * them from the spec's y.
 */
#include "runtime/images/level_rows.h"

#include <algorithm>
#include <string>

namespace tintora::host {

std::vector<RowRun> StripRuns(int32_t height, int32_t rowsPerStrip, int32_t stripsPerRun) {
  std::vector<RowRun> runs;
  if (height <= 0) return runs;
  // 64-bit, so that `first + step` cannot overflow near the largest heights. With 32 rows to a
  // strip and 2 strips to a run, height 100 gives 0-64 and 64-100, while height 90 would leave 26
  // rows over and gives the one run 0-90.
  const int64_t step = int64_t{std::max(rowsPerStrip, 1)} * std::max(stripsPerRun, 2);
  for (int64_t first = 0; first < height; first += step) {
    int64_t end = std::min<int64_t>(first + step, height);
    // What is left after this run would be a single strip: it joins this run.
    if (height - end <= rowsPerStrip) end = height;
    runs.push_back(RowRun{int32_t(first), int32_t(end)});
    // A run that took in the last strip ends beyond `first + step`; going on would hand out those
    // rows again.
    if (end == height) break;
  }
  return runs;
}

namespace {

// The strip height of a scanline TIFF level, or 0 for a level read or
// written whole. The writer takes at most the level's height, and 32 rows
// where none is said.
int32_t RowsPerStrip(const std::string& format, const OIIO::ImageSpec& spec) {
  if (format != "tiff" || spec.tile_width > 0 || spec.depth > 1) return 0;
  // A stated strip height of zero or less ends up as 0, which callers take as "all at once".
  return std::max(std::min(spec.get_int_attribute("tiff:RowsPerStrip", 32), spec.height), 0);
}

// Falls back to the library's thread count; `threads` stays 0 if the query fails, and the floor of
// 2 then applies.
int32_t StripsPerRun(int32_t given) {
  if (given > 0) return given;
  int threads = 0;
  OIIO::getattribute("threads", threads);
  return std::max(threads, 2);
}

}  // namespace

bool ReadLevelPixels(OIIO::ImageInput& input, int subimage, int level, const OIIO::ImageSpec& spec,
                     unsigned char* pixels, OIIO::ProgressCallback progress, void* progressData,
                     int32_t stripsPerRun) {
  const int32_t rowsPerStrip = RowsPerStrip(input.format_name(), spec);
  if (rowsPerStrip <= 0) {
    return input.read_image(subimage, level, 0, spec.nchannels, OIIO::TypeUnknown, pixels,
                            OIIO::AutoStride, OIIO::AutoStride, OIIO::AutoStride, progress,
                            progressData);
  }
  const size_t rowBytes = spec.scanline_bytes(true);
  for (const RowRun& run : StripRuns(spec.height, rowsPerStrip, StripsPerRun(stripsPerRun))) {
    // The callback gets the share of rows already read, 0 before the first run, and returns true
    // to stop.
    if (progress != nullptr && progress(progressData, float(run.first) / float(spec.height))) {
      return false;
    }
    if (!input.read_scanlines(subimage, level, spec.y + run.first, spec.y + run.end, spec.z, 0,
                              spec.nchannels, OIIO::TypeUnknown,
                              pixels + size_t(run.first) * rowBytes)) {
      return false;
    }
  }
  return true;
}

bool WriteLevelPixels(OIIO::ImageOutput& output, const OIIO::ImageSpec& spec, OIIO::TypeDesc given,
                      const unsigned char* pixels, int32_t stripsPerRun) {
  const int32_t rowsPerStrip = RowsPerStrip(output.format_name(), spec);
  if (rowsPerStrip <= 0) return output.write_image(given, pixels);
  // With TypeUnknown the pixels are in the spec's own channel types, which may differ in size;
  // otherwise every channel takes `given`, so four float channels make 16 bytes a pixel.
  const size_t rowBytes =
      size_t(spec.width) *
      (given == OIIO::TypeUnknown ? spec.pixel_bytes(true) : size_t(spec.nchannels) * given.size());
  for (const RowRun& run : StripRuns(spec.height, rowsPerStrip, StripsPerRun(stripsPerRun))) {
    if (!output.write_scanlines(spec.y + run.first, spec.y + run.end, spec.z, given,
                                pixels + size_t(run.first) * rowBytes)) {
      return false;
    }
  }
  return true;
}

}  // namespace tintora::host
