// A level taken from the decoder and handed to the encoder in runs of rows.
// The TIFF reader gathers the compressed strips of the rows it is asked for
// in a buffer of their size, and the writer copies the rows it is given and
// compresses them into another: a whole 4K 16-bit frame at once has them
// hold one and two more frames' worth (50 and 100 MB) beside the frame
// itself, for each frame a sequence has in flight.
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

// Reads level `level` of subimage `subimage` whole into `pixels`, in the
// spec's layout: scanline TIFF files in runs of strips as below, every other
// file at once. `progress` is asked between runs too; false when the read
// failed or `progress` stopped it.
bool ReadLevelPixels(OIIO::ImageInput& input, int subimage, int level, const OIIO::ImageSpec& spec,
                     unsigned char* pixels, OIIO::ProgressCallback progress, void* progressData,
                     int32_t stripsPerRun = 0);

// Writes the level's pixels (its spec's layout, handed over as `given`) to
// an output opened for it: scanline TIFF files in runs of strips, as many
// strips to a run as the image library has threads (0) or `stripsPerRun`;
// every other file whole.
bool WriteLevelPixels(OIIO::ImageOutput& output, const OIIO::ImageSpec& spec, OIIO::TypeDesc given,
                      const unsigned char* pixels, int32_t stripsPerRun = 0);

}  // namespace tintora::host
