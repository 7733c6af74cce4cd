// A level handed to the encoder in runs of rows. The TIFF writer copies the
// rows it is given and compresses them into a buffer of their size: given
// a whole 4K 16-bit frame at once it holds two more frames' worth (100 MB)
// beside the frame itself, for each frame a sequence has in flight.
#pragma once

#include <OpenImageIO/imageio.h>

#include <cstdint>
#include <vector>

namespace tintora::host {

struct RowRun {
  int32_t first;  // rows of the level, from 0
  int32_t end;
};

// Runs of whole strips of `rowsPerStrip` rows, `stripsPerRun` to a run, the
// last strip of the level being cut by its end. The writer compresses a run
// of two strips or more itself, in parallel, and a run of one through
// libtiff's encoder: no run is of a single strip unless the level is, so
// that every strip is compressed as it is when the whole level is written.
std::vector<RowRun> StripRuns(int32_t height, int32_t rowsPerStrip, int32_t stripsPerRun);

// Writes the level's pixels (its spec's layout, handed over as `given`) to
// an output opened for it: scanline TIFF files in runs of strips, as many
// strips to a run as the image library has threads (0) or `stripsPerRun`;
// every other file whole.
bool WriteLevelPixels(OIIO::ImageOutput& output, const OIIO::ImageSpec& spec, OIIO::TypeDesc given,
                      const unsigned char* pixels, int32_t stripsPerRun = 0);

}  // namespace tintora::host
