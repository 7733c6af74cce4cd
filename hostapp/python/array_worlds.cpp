#include "array_worlds.h"

#include <cstddef>

#include "runtime/core/image_io_samples.h"
#include "runtime/core/premultiplied_samples.h"
#include "runtime/core/row_bands.h"

namespace tintora::python {

namespace {

using host::FloatSamples;
using host::UInt16Samples;
using host::UInt8Samples;

// Rows are converted in bands on every core, as the program converts a file's.
constexpr int64_t RowsPerBand = 32;

// Values from the image's first to row y's first.
size_t RowStart(const ArrayImage& image, int64_t y) {
  return size_t(y) * size_t(image.width) * size_t(image.channels);
}

template <class Samples>
int32_t FillRows(const ArrayImage& image, int32_t firstRow, int32_t rows, host::OwnedWorld& world) {
  const uint32_t format = host::PixelFormatForBits(Samples::Bits);
  const EffectWorld& held = *world.record();
  if (held.width != image.width || held.height != rows || held.pixelFormat != format) {
    if (const int32_t error = host::OwnedWorld::Make(image.width, rows, format, world);
        error != 0) {
      return error;
    }
  }
  const bool hasAlpha = image.channels == 4;
  const bool premultiplied = hasAlpha && image.premultiplied;
  host::ForEachRowBand(rows, RowsPerBand, [&](int64_t begin, int64_t end) {
    for (int64_t y = begin; y < end; ++y) {
      const auto* in =
          static_cast<const typename Samples::Value*>(image.data) + RowStart(image, firstRow + y);
      auto* row = world.Row<typename Samples::Pixel>(int32_t(y));
      for (int32_t x = 0; x < image.width; ++x, in += image.channels) {
        if (premultiplied) {
          host::StraightFromPremultiplied(in, row[x]);
        } else {
          row[x].red = Samples::ToHost(in[0]);
          row[x].green = Samples::ToHost(in[1]);
          row[x].blue = Samples::ToHost(in[2]);
        }
        row[x].alpha = hasAlpha ? Samples::ToHost(in[3]) : Samples::Opaque;
      }
    }
  });
  return 0;
}

template <class Samples>
void ReadRows(const EffectWorld& world, const ArrayImage& image, int32_t firstRow) {
  const bool hasAlpha = image.channels == 4;
  const bool premultiplied = hasAlpha && image.premultiplied;
  host::ForEachRowBand(world.height, RowsPerBand, [&](int64_t begin, int64_t end) {
    for (int64_t y = begin; y < end; ++y) {
      auto* out = static_cast<typename Samples::Value*>(image.data) + RowStart(image, firstRow + y);
      const auto* row = reinterpret_cast<const typename Samples::Pixel*>(
          static_cast<const uint8_t*>(world.data) + ptrdiff_t(y) * world.rowBytes);
      for (int32_t x = 0; x < image.width; ++x, out += image.channels) {
        if (premultiplied) {
          host::PremultipliedFromStraight(row[x], out);
        } else {
          out[0] = Samples::ToFile(row[x].red);
          out[1] = Samples::ToFile(row[x].green);
          out[2] = Samples::ToFile(row[x].blue);
        }
        if (hasAlpha) out[3] = Samples::ToFile(row[x].alpha);
      }
    }
  });
}

}  // namespace

int32_t FillWorld(const ArrayImage& image, int32_t firstRow, int32_t rows,
                  host::OwnedWorld& world) {
  switch (image.samples) {
    case ArraySamples::UInt8:
      return FillRows<UInt8Samples>(image, firstRow, rows, world);
    case ArraySamples::UInt16:
      return FillRows<UInt16Samples>(image, firstRow, rows, world);
    default:
      return FillRows<FloatSamples>(image, firstRow, rows, world);
  }
}

void ReadWorld(const EffectWorld& world, const ArrayImage& image, int32_t firstRow) {
  switch (image.samples) {
    case ArraySamples::UInt8:
      return ReadRows<UInt8Samples>(world, image, firstRow);
    case ArraySamples::UInt16:
      return ReadRows<UInt16Samples>(world, image, firstRow);
    default:
      return ReadRows<FloatSamples>(world, image, firstRow);
  }
}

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
        static_cast<float*>(image.data)[i] = values[i];
    }
  }
}

}  // namespace tintora::python
