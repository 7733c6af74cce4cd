/*
 * Turns effect worlds into 8-bit pictures for a browser and compares such pictures. ScaleWorld
 * shrinks a whole world and CropWorld cuts out and averages a part, both into a new world of the
 * same depth. ToRgba8 makes RGBA bytes of a world, taking colour through a view in parallel bands
 * if one is given that changes something. HeatMap and EncodePng work on those RGBA pictures alone.
 * The functions keep no state between calls; failures come back as text or as an empty result.
 */
#include "studio/preview_image.h"

#include <OpenImageIO/filesystem.h>
#include <OpenImageIO/imagebuf.h>
#include <OpenImageIO/imagebufalgo.h>
#include <OpenImageIO/imageio.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "runtime/core/row_bands.h"

namespace tintora::studio {
namespace {

OIIO::TypeDesc ChannelTypeOf(int32_t bits) {
  if (bits == 8) return OIIO::TypeDesc::UINT8;
  // OpenImageIO takes 65535 as full while these worlds take 32768. A box mean is linear, so the
  // factor cancels when the result is written back.
  if (bits == 16) return OIIO::TypeDesc::UINT16;
  return OIIO::TypeDesc::FLOAT;
}

// The world's pixels seen by OpenImageIO in place; the channel order (A, R,
// G, B) does not matter to filtering.
OIIO::ImageBuf WrapWorld(const EffectWorld& world) {
  const int32_t bits = host::BitsPerChannelOf(world.pixelFormat);
  OIIO::ImageSpec spec(world.width, world.height, 4, ChannelTypeOf(bits));
  // The buffer neither copies nor owns the pixels, so the world must outlive it. Passing rowBytes
  // as the stride allows for padding at the row ends.
  return OIIO::ImageBuf(spec, world.data, OIIO::AutoStride, world.rowBytes);
}

uint8_t From16(uint16_t value) {
  // Without the clamp, values above 32768 would give more than 255 and wrap in the narrowing
  // below.
  const uint32_t clamped = std::min<uint32_t>(value, 32768);
  // Adding half the divisor rounds to nearest: 16384 is 127.5 steps and becomes 128.
  return uint8_t((clamped * 255 + 16384) / 32768);
}

uint8_t FromFloat(float value) {
  if (!(value > 0.0f)) return 0;  // NaN too
  if (value >= 1.0f) return 255;
  return uint8_t(std::lround(double(value) * 255.0));
}

// Enough pixels per band to repay handing it to another core.
constexpr int64_t ViewedPixelsPerBand = 1 << 14;

// A channel as the 0..1 value a conversion takes, and its alpha as shown.
float Unit(uint8_t value) {
  return float(value) / 255.0f;
}
float Unit(uint16_t value) {
  return float(value) / 32768.0f;
}
// Not clamped: values outside 0..1 reach the view as they are, and FromFloat clamps what comes out
// of it.
float Unit(float value) {
  return value;
}
// The type of the pixel's alpha field picks the overload, so Viewed needs one body for all depths.
uint8_t AlphaShown(uint8_t value) {
  return value;
}
uint8_t AlphaShown(uint16_t value) {
  return From16(value);
}
uint8_t AlphaShown(float value) {
  return FromFloat(value);
}

// The mean of each block of `scale` x `scale` pixels; rounded for integer
// channels so that the same sums give the same bytes everywhere.
template <class Pixel>
void AverageBlocks(const EffectWorld& source, const Region& region, host::OwnedWorld& target) {
  using Channel = decltype(Pixel::red);
  constexpr bool Integer = std::is_integral_v<Channel>;
  const EffectWorld& out = *target.record();
  for (int32_t oy = 0; oy < out.height; ++oy) {
    auto* outRow = reinterpret_cast<Pixel*>(target.RowBytes(oy));
    const int32_t y0 = region.y + oy * region.scale;
    // The last block stops at the region's edge, so pixels beyond the region never enter a mean.
    const int32_t y1 = std::min(y0 + region.scale, region.y + region.height);
    for (int32_t ox = 0; ox < out.width; ++ox) {
      const int32_t x0 = region.x + ox * region.scale;
      const int32_t x1 = std::min(x0 + region.scale, region.x + region.width);
      // A double holds these integer sums exactly: even 64 x 64 values of 65535 stay far below
      // 2^53.
      double sum[4] = {0, 0, 0, 0};
      for (int32_t y = y0; y < y1; ++y) {
        const auto* row = reinterpret_cast<const Pixel*>(static_cast<const uint8_t*>(source.data) +
                                                         ptrdiff_t(y) * source.rowBytes);
        for (int32_t x = x0; x < x1; ++x) {
          sum[0] += double(row[x].alpha);
          sum[1] += double(row[x].red);
          sum[2] += double(row[x].green);
          sum[3] += double(row[x].blue);
        }
      }
      // Counts the pixels really summed, not scale x scale. CropWorld rounds the output size up,
      // so every block has at least one.
      const double count = double(y1 - y0) * double(x1 - x0);
      const auto mean = [&](double total) {
        if constexpr (Integer) {
          // Integer rounding to nearest, halves upwards: a total of 10 over 4 pixels gives (20 +
          // 4) / 8 = 3.
          return Channel((int64_t(total) * 2 + int64_t(count)) / (int64_t(count) * 2));
        } else {
          return Channel(total / count);
        }
      };
      Pixel& pixel = outRow[ox];
      pixel.alpha = mean(sum[0]);
      pixel.red = mean(sum[1]);
      pixel.green = mean(sum[2]);
      pixel.blue = mean(sum[3]);
    }
  }
}

template <class Pixel, class Convert>
void ConvertRows(const EffectWorld& world, Convert convert, Rgba8Image& image) {
  for (int32_t y = 0; y < world.height; ++y) {
    const auto* row = reinterpret_cast<const Pixel*>(static_cast<const uint8_t*>(world.data) +
                                                     ptrdiff_t(y) * world.rowBytes);
    // Picture rows are packed, four bytes a pixel, while world rows lie rowBytes apart. ToRgba8
    // must have sized the pixels beforehand, as nothing here grows them.
    uint8_t* out = image.pixels.data() + size_t(y) * size_t(world.width) * 4;
    for (int32_t x = 0; x < world.width; ++x, out += 4) {
      out[0] = convert(row[x].red);
      out[1] = convert(row[x].green);
      out[2] = convert(row[x].blue);
      out[3] = convert(row[x].alpha);
    }
  }
}

// Each row's red, green and blue through the view, bands of rows shared out
// over the cores (a tone curve costs far more than the rest of a picture);
// alpha is coverage, not light, and is shown as it is.
template <class Pixel>
Rgba8Image Viewed(const EffectWorld& world, const host::ColourProcessor& view, Rgba8Image image) {
  // A world 1920 wide gets 16384 / 1920 = 8 rows to a band; one wider than 16384 still gets 1.
  const int64_t rowsPerBand = std::max<int64_t>(1, ViewedPixelsPerBand / world.width);
  host::ForEachRowBand(world.height, rowsPerBand, [&](int64_t begin, int64_t end) {
    // Each band has its own row buffer and writes only its own rows of the picture, so bands can
    // run at once without a lock.
    std::vector<float> rgb(size_t(world.width) * 3);
    for (int64_t y = begin; y < end; ++y) {
      const auto* row = reinterpret_cast<const Pixel*>(static_cast<const uint8_t*>(world.data) +
                                                       ptrdiff_t(y) * world.rowBytes);
      for (int32_t x = 0; x < world.width; ++x) {
        rgb[size_t(x) * 3] = Unit(row[x].red);
        rgb[size_t(x) * 3 + 1] = Unit(row[x].green);
        rgb[size_t(x) * 3 + 2] = Unit(row[x].blue);
      }
      view.ApplyRgb(rgb.data(), world.width, 3 * sizeof(float));
      uint8_t* out = image.pixels.data() + size_t(y) * size_t(world.width) * 4;
      for (int32_t x = 0; x < world.width; ++x, out += 4) {
        // A view may return values outside 0..1 or NaN; FromFloat brings them all into a byte.
        for (int c = 0; c < 3; ++c) out[c] = FromFloat(rgb[size_t(x) * 3 + size_t(c)]);
        out[3] = AlphaShown(row[x].alpha);
      }
    }
  });
  return image;
}

// Dark red for the smallest change, white for the largest; the square root
// makes small changes stand out from the dimmed, unchanged pixels.
void HeatColour(int32_t change, uint8_t* out) {
  // A change of 64 gives level 128 and ramp 480, which is (255, 225, 0). A change of 1 gives level
  // 16 and ramp 144, a dark red of (144, 0, 0).
  const int32_t level = int32_t(std::lround(std::sqrt(change / 255.0) * 255.0));
  const int32_t ramp = 96 + level * 3;  // 96 .. 861 over red, green, blue
  out[0] = uint8_t(std::clamp(ramp, 0, 255));
  out[1] = uint8_t(std::clamp(ramp - 255, 0, 255));
  out[2] = uint8_t(std::clamp(ramp - 510, 0, 255));
  out[3] = 255;
}

}  // namespace

void PreviewSize(int32_t width, int32_t height, int32_t longestSide, int32_t* previewWidth,
                 int32_t* previewHeight) {
  const int32_t longest = std::max(width, height);
  if (longest <= longestSide) {
    *previewWidth = width;
    *previewHeight = height;
    return;
  }
  // 4000x3000 with a longest side of 1024 gives a scale of 0.256 and 1024x768. The floor of 1
  // matters for thin images: 5000x2 at 100 would round to a height of 0.
  const double scale = double(longestSide) / double(longest);
  *previewWidth = std::max<int32_t>(1, int32_t(std::lround(width * scale)));
  *previewHeight = std::max<int32_t>(1, int32_t(std::lround(height * scale)));
}

std::string ScaleWorld(const EffectWorld& source, int32_t longestSide, host::OwnedWorld* out) {
  if (source.data == nullptr || source.width < 1 || source.height < 1 || longestSide < 1) {
    return "there is no image to scale";
  }
  int32_t width = 0;
  int32_t height = 0;
  PreviewSize(source.width, source.height, longestSide, &width, &height);
  // Built apart and moved into `out` only at the end, so an error leaves the caller's world as it
  // was.
  host::OwnedWorld scaled;
  const int32_t made = host::OwnedWorld::Make(width, height, source.pixelFormat, scaled);
  if (made != 0) return "the preview image could not be made (error " + std::to_string(made) + ")";
  EffectWorld& target = *scaled.record();
  // True just when the source already fits, since PreviewSize otherwise shortens the longer side.
  if (width == source.width && height == source.height) {
    // Only the pixels of a row are copied, because source and copy may be padded differently.
    const size_t rowBytes = size_t(host::PixelBytesOf(source.pixelFormat)) * size_t(width);
    for (int32_t y = 0; y < height; ++y) {
      std::memcpy(scaled.RowBytes(y),
                  static_cast<const uint8_t*>(source.data) + ptrdiff_t(y) * source.rowBytes,
                  rowBytes);
    }
  } else {
    const OIIO::ImageBuf from = WrapWorld(source);
    OIIO::ImageBuf to = WrapWorld(target);
    // `to` wraps the memory of `scaled`, so the resize writes straight into the world handed back.
    // A filter width of 0 selects the filter's default.
    if (!OIIO::ImageBufAlgo::resize(to, from, "box", 0.0f, to.roi())) {
      return "the image could not be scaled: " + to.geterror();
    }
  }
  *out = std::move(scaled);
  return "";
}

std::string CropWorld(const EffectWorld& source, const Region& region, host::OwnedWorld* out) {
  if (source.data == nullptr || source.width < 1 || source.height < 1) {
    return "there is no image to crop";
  }
  // Compared by subtraction because x + width could overflow. A region wider than the source makes
  // the difference negative, and an x of 0 or more then exceeds it.
  if (region.width < 1 || region.height < 1 || region.x < 0 || region.y < 0 ||
      region.x > source.width - region.width || region.y > source.height - region.height) {
    return "the region " + std::to_string(region.width) + "x" + std::to_string(region.height) +
           " at " + std::to_string(region.x) + "," + std::to_string(region.y) +
           " is not inside the " + std::to_string(source.width) + "x" +
           std::to_string(source.height) + " image";
  }
  if (region.scale < 1 || region.scale > 64) {
    return "the scale is 1 to 64, not " + std::to_string(region.scale);
  }
  // Rounds up so that leftover pixels get a block of their own: a width of 10 at scale 4 gives 3
  // columns, the last averaging 2 source columns.
  const int32_t width = (region.width + region.scale - 1) / region.scale;
  const int32_t height = (region.height + region.scale - 1) / region.scale;
  host::OwnedWorld cropped;
  const int32_t made = host::OwnedWorld::Make(width, height, source.pixelFormat, cropped);
  if (made != 0) return "the region could not be made (error " + std::to_string(made) + ")";
  switch (host::BitsPerChannelOf(source.pixelFormat)) {
    case 8:
      AverageBlocks<Pixel8>(source, region, cropped);
      break;
    case 16:
      AverageBlocks<Pixel16>(source, region, cropped);
      break;
    default:
      AverageBlocks<PixelFloat>(source, region, cropped);
  }
  *out = std::move(cropped);
  return "";
}

Rgba8Image ToRgba8(const EffectWorld& world, const host::ColourProcessor* view) {
  Rgba8Image image;
  if (world.data == nullptr || world.width < 1 || world.height < 1) return image;
  image.width = world.width;
  image.height = world.height;
  // Sized in full here, because ConvertRows and Viewed both write through raw pointers.
  image.pixels.assign(size_t(world.width) * size_t(world.height) * 4, 0);
  // A view that changes nothing takes the direct path, which leaves 8-bit channels exactly as they
  // are and needs no float buffer.
  const bool viewed = view != nullptr && !view->IsNoOp();
  switch (host::BitsPerChannelOf(world.pixelFormat)) {
    case 8:
      if (viewed) return Viewed<Pixel8>(world, *view, std::move(image));
      ConvertRows<Pixel8>(
          world, [](uint8_t v) { return v; }, image);
      break;
    case 16:
      if (viewed) return Viewed<Pixel16>(world, *view, std::move(image));
      ConvertRows<Pixel16>(world, From16, image);
      break;
    case 32:
      if (viewed) return Viewed<PixelFloat>(world, *view, std::move(image));
      ConvertRows<PixelFloat>(world, FromFloat, image);
      break;
    default:
      // An unknown depth gives an empty picture, not a zeroed one of the right size, and EncodePng
      // turns that into empty text.
      image = Rgba8Image{};
  }
  return image;
}

Difference HeatMap(const Rgba8Image& before, const Rgba8Image& after, ChangeShown shown) {
  Difference result;
  if (before.width != after.width || before.height != after.height ||
      before.pixels.size() != after.pixels.size()) {
    // changedPixels is 0 here as well, so a caller has to look at the heat map's size to tell
    // pictures that cannot be compared from equal ones.
    return result;
  }
  result.heatMap.width = before.width;
  result.heatMap.height = before.height;
  result.heatMap.pixels.resize(before.pixels.size());
  for (size_t i = 0; i < before.pixels.size(); i += 4) {
    const uint8_t* b = &before.pixels[i];
    const uint8_t* a = &after.pixels[i];
    uint8_t* out = &result.heatMap.pixels[i];
    int32_t change = 0;
    // The largest of the four differences, not their sum, so it stays within 0..255. A pixel that
    // differs in alpha alone counts as changed.
    for (int c = 0; c < 4; ++c) change = std::max(change, std::abs(int32_t(a[c]) - int32_t(b[c])));
    if (shown == ChangeShown::Grey) {
      out[0] = out[1] = out[2] = uint8_t(change);
      out[3] = 255;
    } else if (change == 0) {
      // The weights 2, 5 and 1 add up to 8, so dividing by 40 leaves a fifth of the brightness:
      // white becomes 51.
      const uint8_t grey = uint8_t((int32_t(b[0]) * 2 + int32_t(b[1]) * 5 + int32_t(b[2])) / 40);
      out[0] = out[1] = out[2] = grey;
      out[3] = 255;
    } else {
      HeatColour(change, out);
    }
    if (change == 0) continue;
    ++result.changedPixels;
    result.largest = std::max(result.largest, change);
  }
  return result;
}

std::string EncodePng(const Rgba8Image& image) {
  if (image.width < 1 || image.height < 1) return "";
  std::vector<unsigned char> bytes;
  // The proxy writes into `bytes` by reference. Both are declared before `output`, so they are
  // still there when it is destroyed.
  OIIO::Filesystem::IOVecOutput proxy(bytes);
  // The name only selects the PNG writer by its extension; the proxy takes the data and no file is
  // made.
  auto output = OIIO::ImageOutput::create("preview.png", &proxy);
  if (output == nullptr) return "";
  OIIO::ImageSpec spec(image.width, image.height, 4, OIIO::TypeDesc::UINT8);
  // Fast to make and exact: the page shows a new picture on every edit.
  spec.attribute("png:compressionLevel", 1);
  // Colour and alpha go into the file as they are, never divided by alpha.
  spec.attribute("oiio:UnassociatedAlpha", 1);
  // Each step runs only if the one before it succeeded. close writes the end of the file, so
  // `bytes` is complete only after it.
  if (!output->open("preview.png", spec) ||
      !output->write_image(OIIO::TypeDesc::UINT8, image.pixels.data()) || !output->close()) {
    return "";
  }
  // Built from the whole range because PNG data contains zero bytes, at which a C string would
  // end.
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace tintora::studio
