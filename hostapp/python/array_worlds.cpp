/*
 * Converts rows of pixels between numpy-style arrays and host worlds, and whole images to and from
 * float. PrepareWorld first gives the world the right size and depth, FillRows loads it, and
 * ReadRows takes the rendered rows back. Each public function picks its conversion from the
 * image's sample type, and the world's pixel format comes from that same type, so a world must be
 * used with the kind of image it was prepared for.
 */
#include "array_worlds.h"

#include <cstddef>
#include <cstring>

#include "runtime/core/image_io_samples.h"
#include "runtime/core/premultiplied_samples.h"
#include "runtime/core/row_clones.h"

namespace tintora::python {

namespace {

using host::FloatSamples;
using host::UInt16Samples;
using host::UInt8Samples;

// Values from the image's first to row y's first.
size_t RowStart(const ArrayImage& image, int64_t y) {
  // Widened before multiplying, as the product can pass 32 bits: row 30000 of a 40000 wide RGBA
  // image starts at value 4,800,000,000. Given a number of rows, it also serves as the count of
  // values in them.
  return size_t(y) * size_t(image.width) * size_t(image.channels);
}

// The rows of straight colour, most of what a render converts: plain loops
// over unaliased rows, built for AVX2 too (row_clones.h).
template <class Samples, int Channels>
TINTORA_ROW_CLONES void StraightRowToWorld(const typename Samples::Value* __restrict in,
                                           typename Samples::Pixel* __restrict row, int32_t width) {
  for (int32_t x = 0; x < width; ++x, in += Channels) {
    // Channels is a template constant, so for RGB the fourth value is never read; in[3] would
    // belong to the next pixel.
    row[x].alpha = Channels == 4 ? Samples::ToHost(in[3]) : Samples::Opaque;
    row[x].red = Samples::ToHost(in[0]);
    row[x].green = Samples::ToHost(in[1]);
    row[x].blue = Samples::ToHost(in[2]);
  }
}

template <class Samples, int Channels>
TINTORA_ROW_CLONES void WorldRowToStraight(const typename Samples::Pixel* __restrict row,
                                           typename Samples::Value* __restrict out, int32_t width) {
  for (int32_t x = 0; x < width; ++x, out += Channels) {
    out[0] = Samples::ToFile(row[x].red);
    out[1] = Samples::ToFile(row[x].green);
    out[2] = Samples::ToFile(row[x].blue);
    // An RGB image has no place for alpha. Writing it would overwrite the next pixel's red, or run
    // past the array on the last pixel.
    if constexpr (Channels == 4) out[3] = Samples::ToFile(row[x].alpha);
  }
}

template <class Samples>
void FillRowsOf(const ArrayImage& image, int32_t firstRow, const EffectWorld& world, int32_t top,
                int32_t bottom) {
  using Value = typename Samples::Value;
  using Pixel = typename Samples::Pixel;
  const bool hasAlpha = image.channels == 4;
  const bool premultiplied = hasAlpha && image.premultiplied;
  for (int32_t y = top; y < bottom; ++y) {
    // World rows count from 0 and image rows from firstRow: with firstRow 100, world row 8 is
    // filled from image row 108.
    const Value* in = static_cast<const Value*>(image.data) + RowStart(image, firstRow + y);
    // Rows are stepped by rowBytes in bytes, before the cast to pixels, since a world's row may be
    // longer than its visible pixels.
    auto* row =
        reinterpret_cast<Pixel*>(static_cast<uint8_t*>(world.data) + ptrdiff_t(y) * world.rowBytes);
    if (premultiplied) {
      for (int32_t x = 0; x < image.width; ++x, in += 4) {
        host::StraightFromPremultiplied(in, row[x]);
        row[x].alpha = Samples::ToHost(in[3]);
      }
    } else if (hasAlpha) {
      StraightRowToWorld<Samples, 4>(in, row, image.width);
    } else {
      StraightRowToWorld<Samples, 3>(in, row, image.width);
    }
  }
}

template <class Samples>
void ReadRowsOf(const EffectWorld& world, int32_t top, int32_t bottom, const ArrayImage& image,
                int32_t firstRow) {
  using Value = typename Samples::Value;
  using Pixel = typename Samples::Pixel;
  const bool hasAlpha = image.channels == 4;
  const bool premultiplied = hasAlpha && image.premultiplied;
  for (int32_t y = top; y < bottom; ++y) {
    Value* out = static_cast<Value*>(image.data) + RowStart(image, firstRow + y);
    const auto* row = reinterpret_cast<const Pixel*>(static_cast<const uint8_t*>(world.data) +
                                                     ptrdiff_t(y) * world.rowBytes);
    if (premultiplied) {
      for (int32_t x = 0; x < image.width; ++x, out += 4) {
        // Needs the image's rows to hold the input's colour already, because pixels with zero
        // alpha keep what is there. With a separate output array, CopyRows therefore has to come
        // first.
        host::PremultipliedFromStraight(row[x], out);
        out[3] = Samples::ToFile(row[x].alpha);
      }
    } else if (hasAlpha) {
      WorldRowToStraight<Samples, 4>(row, out, image.width);
    } else {
      WorldRowToStraight<Samples, 3>(row, out, image.width);
    }
  }
}

// The one place that ties a sample type to its depth; the world's format and the byte size of a
// value both follow from it.
int32_t BitsOf(ArraySamples samples) {
  switch (samples) {
    case ArraySamples::UInt8:
      return UInt8Samples::Bits;
    case ArraySamples::UInt16:
      return UInt16Samples::Bits;
    default:
      return FloatSamples::Bits;
  }
}

size_t ValueBytes(ArraySamples samples) {
  return size_t(BitsOf(samples) / 8);
}

}  // namespace

int32_t PrepareWorld(const ArrayImage& image, int32_t rows, host::OwnedWorld& world) {
  const uint32_t format = host::PixelFormatForBits(BitsOf(image.samples));
  const EffectWorld& held = *world.record();
  // A world that is kept still holds its earlier pixels, so the rows to be rendered must be filled
  // again.
  if (held.width == image.width && held.height == rows && held.pixelFormat == format) return 0;
  return host::OwnedWorld::Make(image.width, rows, format, world);
}

int32_t BytesPerWorldPixel(const ArrayImage& image) {
  return host::PixelBytesOf(host::PixelFormatForBits(BitsOf(image.samples)));
}

void FillRows(const ArrayImage& image, int32_t firstRow, const EffectWorld& world, int32_t top,
              int32_t bottom) {
  // The type is chosen once per call, outside the row loops, so each loop is built for a single
  // sample type.
  switch (image.samples) {
    case ArraySamples::UInt8:
      return FillRowsOf<UInt8Samples>(image, firstRow, world, top, bottom);
    case ArraySamples::UInt16:
      return FillRowsOf<UInt16Samples>(image, firstRow, world, top, bottom);
    default:
      return FillRowsOf<FloatSamples>(image, firstRow, world, top, bottom);
  }
}

void ReadRows(const EffectWorld& world, int32_t top, int32_t bottom, const ArrayImage& image,
              int32_t firstRow) {
  switch (image.samples) {
    case ArraySamples::UInt8:
      return ReadRowsOf<UInt8Samples>(world, top, bottom, image, firstRow);
    case ArraySamples::UInt16:
      return ReadRowsOf<UInt16Samples>(world, top, bottom, image, firstRow);
    default:
      return ReadRowsOf<FloatSamples>(world, top, bottom, image, firstRow);
  }
}

void CopyRows(const ArrayImage& from, const ArrayImage& to, int32_t first, int32_t rows) {
  // Rendering in place needs no copy, and memcpy must not be given overlapping ranges.
  if (from.data == to.data) return;
  const size_t bytes = ValueBytes(from.samples);
  // Sizes are in bytes here: a 1920 wide RGB row of 16-bit samples is 5760 values, or 11520 bytes.
  // The value size is taken from the source alone, so both images must share sample type as well
  // as shape.
  std::memcpy(static_cast<uint8_t*>(to.data) + RowStart(to, first) * bytes,
              static_cast<const uint8_t*>(from.data) + RowStart(from, first) * bytes,
              RowStart(from, rows) * bytes);
}

// The buffer must have room for height * width * channels floats. Alpha is converted like any
// other value, and premultiplied colour is passed on undivided.
void FloatValues(const ArrayImage& image, float* values) {
  const size_t count = RowStart(image, image.height);
  for (size_t i = 0; i < count; ++i) {
    switch (image.samples) {
      case ArraySamples::UInt8:
        values[i] = host::UnitFromFile(static_cast<const uint8_t*>(image.data)[i]);
        break;
      case ArraySamples::UInt16:
        values[i] = host::UnitFromFile(static_cast<const uint16_t*>(image.data)[i]);
        break;
      default:
        values[i] = static_cast<const float*>(image.data)[i];
    }
  }
}

void StoreFloatValues(const float* values, const ArrayImage& image) {
  const size_t count = RowStart(image, image.height);
  for (size_t i = 0; i < count; ++i) {
    switch (image.samples) {
      case ArraySamples::UInt8:
        static_cast<uint8_t*>(image.data)[i] = host::FileFromUnit<uint8_t>(values[i]);
        break;
      case ArraySamples::UInt16:
        static_cast<uint16_t*>(image.data)[i] = host::FileFromUnit<uint16_t>(values[i]);
        break;
      default:
        // Float arrays take the values unrounded and unclamped, so results above 1.0 are kept.
        static_cast<float*>(image.data)[i] = values[i];
    }
  }
}

}  // namespace tintora::python
