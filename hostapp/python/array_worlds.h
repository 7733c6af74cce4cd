// Images as numpy holds them (C-ordered rows of interleaved R, G, B and
// perhaps A, of one sample type) moved into and out of host worlds with the
// conversions an image file of that sample type gets (image_io_samples.h),
// so that an array renders exactly as a file holding it does.
#pragma once

#include <cstdint>

#include "host/effect_interface.h"
#include "runtime/core/world.h"

namespace tintora::python {

enum class ArraySamples { UInt8, UInt16, Float };

struct ArrayImage {
  void* data = nullptr;
  int32_t height = 0;
  int32_t width = 0;
  int32_t channels = 3;  // 3 (RGB) or 4 (RGBA)
  ArraySamples samples = ArraySamples::UInt8;
  // RGBA whose colour is multiplied by alpha (premultiplied_samples.h): the
  // world takes it divided, and the image gets it multiplied again, keeping
  // the colour it holds where alpha is 0.
  bool premultiplied = false;
};

// Makes `world` one of `rows` rows of the image's width at the depth a file
// of the same samples is processed at (8, 16, or 32 bits for float); a world
// of that size and depth already is kept. 0 or the world's error.
int32_t PrepareWorld(const ArrayImage& image, int32_t rows, host::OwnedWorld& world);

// Bytes of one pixel of such a world.
int32_t BytesPerWorldPixel(const ArrayImage& image);

// Rows top..bottom of a world prepared for the image from the image's rows
// firstRow + top on; opaque alpha when the image has none. On the calling
// thread alone: for a render that converts rows in its own pass.
void FillRows(const ArrayImage& image, int32_t firstRow, const EffectWorld& world, int32_t top,
              int32_t bottom);

// Rows top..bottom of the world into the image's rows firstRow + top on;
// alpha only when the image has it. Where a premultiplied image's alpha is 0
// its colour is left as it is (the input's, put there by CopyRows).
void ReadRows(const EffectWorld& world, int32_t top, int32_t bottom, const ArrayImage& image,
              int32_t firstRow);

// Rows first..first + rows of one image into another of the same shape.
void CopyRows(const ArrayImage& from, const ArrayImage& to, int32_t first, int32_t rows);

// An image's values as float32 (1.0 full intensity), converted as a file of
// its samples is read at 32 bits, and back, rounded as such a file is
// written: colour conversions work in float whatever the array holds.
void FloatValues(const ArrayImage& image, float* values);
void StoreFloatValues(const float* values, const ArrayImage& image);

}  // namespace tintora::python
