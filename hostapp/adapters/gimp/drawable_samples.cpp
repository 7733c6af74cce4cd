/*
 * Works out which sample type, channel count and babl format suit a drawable, then converts
 * between such interleaved samples and host worlds. EncodingOf must run first, because FillWorld
 * and ReadWorld choose their template by the encoding it fills in. The two templates mirror each
 * other, and the sample traits supply the value type, the pixel type and the conversion each way.
 */
#include "drawable_samples.h"

#include <libgimp/gimp.h>

#include <cstddef>

#include "runtime/core/image_io_samples.h"

namespace tintora::gimp {

namespace {

using host::FloatSamples;
using host::UInt16Samples;
using host::UInt8Samples;

// S gives the file-side value type, the world's pixel type and the depth, so one loop serves all
// three sample types.
template <class S>
int32_t FillRows(int32_t channels, const void* pixels, int32_t width, int32_t rows,
                 host::OwnedWorld& world) {
  const uint32_t format = host::PixelFormatForBits(S::Bits);
  const EffectWorld& held = *world.record();
  if (held.width != width || held.height != rows || held.pixelFormat != format) {
    if (const int32_t error = host::OwnedWorld::Make(width, rows, format, world); error != 0) {
      return error;
    }
  }
  const auto* in = static_cast<const typename S::Value*>(pixels);
  // `in` runs on from row to row without a gap, so the caller's rows must be packed tightly; the
  // world's rows are looked up one by one.
  for (int32_t y = 0; y < rows; ++y) {
    auto* row = world.Row<typename S::Pixel>(y);
    for (int32_t x = 0; x < width; ++x, in += channels) {
      row[x].red = S::ToHost(in[0]);
      row[x].green = S::ToHost(in[1]);
      row[x].blue = S::ToHost(in[2]);
      // With three channels in[3] is the next pixel's red, and past the end of the buffer at the
      // last pixel, so it is read only when there are four.
      row[x].alpha = channels == 4 ? S::ToHost(in[3]) : S::Opaque;
    }
  }
  return 0;
}

template <class S>
void ReadRows(int32_t channels, const EffectWorld& world, void* pixels) {
  auto* out = static_cast<typename S::Value*>(pixels);
  for (int32_t y = 0; y < world.height; ++y) {
    // Steps by rowBytes rather than by the width, since a world's row may take more bytes than its
    // pixels do.
    const auto* row = reinterpret_cast<const typename S::Pixel*>(
        static_cast<const uint8_t*>(world.data) + ptrdiff_t(y) * world.rowBytes);
    for (int32_t x = 0; x < world.width; ++x, out += channels) {
      out[0] = S::ToFile(row[x].red);
      out[1] = S::ToFile(row[x].green);
      out[2] = S::ToFile(row[x].blue);
      if (channels == 4) out[3] = S::ToFile(row[x].alpha);
    }
  }
}

bool IsLinear(GimpPrecision precision) {
  switch (precision) {
    case GIMP_PRECISION_U8_LINEAR:
    case GIMP_PRECISION_U16_LINEAR:
    case GIMP_PRECISION_U32_LINEAR:
    case GIMP_PRECISION_HALF_LINEAR:
    case GIMP_PRECISION_FLOAT_LINEAR:
    case GIMP_PRECISION_DOUBLE_LINEAR:
      return true;
    // Any precision not listed counts as gamma-encoded and gets an R'G'B' format.
    default:
      return false;
  }
}

Samples SamplesOf(GimpPrecision precision) {
  switch (precision) {
    case GIMP_PRECISION_U8_LINEAR:
    case GIMP_PRECISION_U8_GAMMA:
      return Samples::UInt8;
    case GIMP_PRECISION_U16_LINEAR:
    case GIMP_PRECISION_U16_GAMMA:
      return Samples::UInt16;
    default:
      return Samples::Float;
  }
}

}  // namespace

int32_t DrawableEncoding::BytesPerPixel() const {
  // Four channels of 16 bits make 4 * 2 = 8 bytes.
  return channels * (bits / 8);
}

std::string EncodingOf(int32_t drawable, DrawableEncoding* encoding) {
  if (!gimp_drawable_is_rgb(drawable)) {
    return "the drawable is not RGB (convert the image with Image > Mode > RGB)";
  }
  const GimpPrecision precision = gimp_image_get_precision(gimp_item_get_image(drawable));
  encoding->samples = SamplesOf(precision);
  encoding->channels = gimp_drawable_has_alpha(drawable) ? 4 : 3;
  // Must agree with `samples`: the buffers are sized from these bits, while the templates step by
  // the sample type's own width.
  encoding->bits = encoding->samples == Samples::UInt8    ? 8
                   : encoding->samples == Samples::UInt16 ? 16
                                                          : 32;
  // A linear 16-bit image with alpha gives "RGBA u16", a gamma 8-bit one without alpha "R'G'B'
  // u8".
  const std::string model =
      std::string(IsLinear(precision) ? "RGB" : "R'G'B'") + (encoding->channels == 4 ? "A" : "");
  const char* type = encoding->samples == Samples::UInt8    ? " u8"
                     : encoding->samples == Samples::UInt16 ? " u16"
                                                            : " float";
  // In the drawable's own space, so that GEGL converts no colour.
  encoding->format =
      babl_format_with_space((model + type).c_str(), gimp_drawable_get_format(drawable));
  return "";
}

int32_t FillWorld(const DrawableEncoding& encoding, const void* pixels, int32_t width, int32_t rows,
                  host::OwnedWorld& world) {
  switch (encoding.samples) {
    case Samples::UInt8:
      return FillRows<UInt8Samples>(encoding.channels, pixels, width, rows, world);
    case Samples::UInt16:
      return FillRows<UInt16Samples>(encoding.channels, pixels, width, rows, world);
    default:
      return FillRows<FloatSamples>(encoding.channels, pixels, width, rows, world);
  }
}

// The world must have the depth the encoding names, since its rows are reinterpreted without a
// check, and `pixels` must hold width * height * BytesPerPixel() bytes.
void ReadWorld(const DrawableEncoding& encoding, const EffectWorld& world, void* pixels) {
  switch (encoding.samples) {
    case Samples::UInt8:
      return ReadRows<UInt8Samples>(encoding.channels, world, pixels);
    case Samples::UInt16:
      return ReadRows<UInt16Samples>(encoding.channels, world, pixels);
    default:
      return ReadRows<FloatSamples>(encoding.channels, world, pixels);
  }
}

}  // namespace tintora::gimp
