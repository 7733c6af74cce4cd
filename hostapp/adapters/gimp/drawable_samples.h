// A drawable's pixels as GIMP stores them, read through GEGL in the image's
// own encoding (R'G'B' for a gamma image, linear RGB for a linear one, with
// alpha when the drawable has it, in the image's colour space), and moved
// into and out of host worlds with the conversions a file of that sample type
// gets (image_io_samples.h): an 8-bit layer renders as an 8-bit PNG does, a
// 16-bit layer as a 16-bit PNG, a float layer as a float EXR.
#pragma once

#include <babl/babl.h>

#include <cstdint>
#include <string>

#include "host/effect_interface.h"
#include "runtime/core/world.h"

namespace tintora::gimp {

enum class Samples { UInt8, UInt16, Float };

struct DrawableEncoding {
  const Babl* format = nullptr;  // what GEGL reads and writes
  Samples samples = Samples::UInt8;
  int32_t channels = 4;  // 3 (RGB) or 4 (RGBA)
  int32_t bits = 8;      // the world's depth: 8, 16 or 32
  int32_t BytesPerPixel() const;
};

// The drawable's encoding; an error for a drawable that is not RGB. 32-bit
// integer, half and double images are read and written as float (GEGL
// converts them back as it stores them).
std::string EncodingOf(int32_t drawable, DrawableEncoding* encoding);

// `rows` rows of `width` pixels, interleaved as `encoding` says, into
// `world` (made, or reused when it has that size and depth); opaque alpha
// when there is none. 0 or the world's error.
int32_t FillWorld(const DrawableEncoding& encoding, const void* pixels, int32_t width, int32_t rows,
                  host::OwnedWorld& world);

// The world's rows back into interleaved pixels; alpha only when the
// encoding has it.
void ReadWorld(const DrawableEncoding& encoding, const EffectWorld& world, void* pixels);

}  // namespace tintora::gimp
