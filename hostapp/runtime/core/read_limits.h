// How much of an input a host takes on by default: the pixels, subimages and
// header attributes of an image file, and the memory a render may hold. Known
// here, without the image library, so that a command that reads no file (a
// pipe of raw frames) and the options of one that does share one figure.
#pragma once

#include <cstdint>

namespace tintora::host {

// Enough for 16K by 8K.
constexpr int64_t DefaultMaxImagePixels = int64_t{1} << 27;

// A reader's time grows faster than the count of subimages (pages, parts)
// or of a header's attributes: 2,000 two-pixel TIFF pages take 20 s, 40,000
// OpenEXR attributes 12 s. No file of compositing or finishing work comes
// near these.
constexpr int64_t DefaultMaxSubimages = 256;
constexpr int64_t DefaultMaxAttributes = 4096;

// Half of the physical memory: room for the program and the rest of the
// machine.
int64_t DefaultMemoryBudget();

}  // namespace tintora::host
