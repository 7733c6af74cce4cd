/*
 * Converts bands of rows between raw pipe frames and the worlds the effect works on, in both
 * directions. FillWorld and StoreWorld choose the sample type at run time, then the pixel type by
 * depth, then the pixel step, and end in FillRows or StoreRows, where all three are template
 * arguments. ChannelsOf hides whether a frame is planar or interleaved, so the row loops are the
 * same for both. World rows count from 0 and frame rows from firstRow, which lets a frame be
 * handled in parts.
 */
#include "pipe_frames.h"

#include <bit>
#include <cstddef>

#include "runtime/core/image_io_samples.h"
#include "runtime/core/premultiplied_samples.h"
#include "runtime/core/row_bands.h"

namespace tintora::cli {

namespace {

// The formats are little-endian, as the machines the program runs on.
static_assert(std::endian::native == std::endian::little);

// Rows are converted in bands on every core, as a file's are.
constexpr int64_t RowsPerBand = 16;

// Where the frame keeps each channel of row y, red, green, blue, alpha, and
// the step from one pixel to the next.
template <class Value>
struct RowChannels {
  // Alpha stays null for three-channel formats, so it may be followed only where the frame has
  // alpha.
  Value* channel[4] = {};
  ptrdiff_t step = 0;
};

template <class Value>
RowChannels<Value> ChannelsOf(const RawFrame& frame, int32_t y) {
  RowChannels<Value> row;
  // Offsets below count samples, not bytes, so Value has to match the format's sample type.
  Value* const data = reinterpret_cast<Value*>(frame.data);
  const ptrdiff_t width = frame.size.width;
  const int32_t channels = frame.format->channels;
  if (frame.format->planar) {
    // One plane holds width * height samples. In a 4x2 frame it holds 8, so red in row 1 starts at
    // 2 * 8 + 1 * 4 = 20.
    const ptrdiff_t plane = width * frame.size.height;
    // Planes G, B, R, A: red is the third.
    constexpr int PlaneOf[4] = {2, 0, 1, 3};
    for (int c = 0; c < channels; ++c) row.channel[c] = data + PlaneOf[c] * plane + y * width;
    row.step = 1;
  } else {
    // Channel c of row y starts at y * width * channels + c. With three channels and a width of 4,
    // green in row 1 starts at sample 13 and the next pixel's green is at 16.
    for (int c = 0; c < channels; ++c) row.channel[c] = data + y * width * channels + c;
    row.step = channels;
  }
  return row;
}

// `Step` is the frame's step from pixel to pixel, known to the compiler so
// that the plain cases' loops are vectorised.
template <class Value, class Pixel, int Step>
void FillRows(const RawFrame& frame, int32_t firstRow, int32_t rows, host::OwnedWorld& world) {
  // Colour counts as premultiplied only when there is an alpha to divide by; the frame's flag
  // alone is not enough.
  const bool hasAlpha = frame.format->channels == 4;
  const bool premultiplied = hasAlpha && frame.premultiplied;
  const int32_t width = frame.size.width;
  // Each band writes only its own world rows and reads the matching frame rows, so bands do not
  // depend on one another.
  host::ForEachRowBand(rows, RowsPerBand, [&](int64_t begin, int64_t end) {
    for (int64_t y = begin; y < end; ++y) {
      const RowChannels<Value> in = ChannelsOf<Value>(frame, firstRow + int32_t(y));
      const Value* const red = in.channel[0];
      const Value* const green = in.channel[1];
      const Value* const blue = in.channel[2];
      const Value* const alpha = in.channel[3];
      Pixel* row = world.Row<Pixel>(int32_t(y));
      if (premultiplied) {
        for (int32_t x = 0; x < width; ++x) {
          const ptrdiff_t at = ptrdiff_t{x} * Step;
          // The four samples are gathered in the order red, green, blue, alpha whatever the
          // frame's layout, and the colour is converted together because it depends on alpha.
          // Alpha itself is converted separately on the next line but one.
          const Value stored[4] = {red[at], green[at], blue[at], alpha[at]};
          host::StraightFromPremultiplied(stored, row[x]);
          host::ToHost(alpha[at], row[x].alpha);
        }
      } else if (hasAlpha) {
        for (int32_t x = 0; x < width; ++x) {
          const ptrdiff_t at = ptrdiff_t{x} * Step;
          host::ToHost(red[at], row[x].red);
          host::ToHost(green[at], row[x].green);
          host::ToHost(blue[at], row[x].blue);
          host::ToHost(alpha[at], row[x].alpha);
        }
      } else {
        for (int32_t x = 0; x < width; ++x) {
          const ptrdiff_t at = ptrdiff_t{x} * Step;
          host::ToHost(red[at], row[x].red);
          host::ToHost(green[at], row[x].green);
          host::ToHost(blue[at], row[x].blue);
          // The frame has no alpha to copy, so each pixel is made opaque at the world's depth.
          row[x].alpha = host::OpaqueOf(row[x]);
        }
      }
    }
  });
}

// The reverse of FillRows. The world's height sets how many rows are stored and the frame's width
// how many pixels in each, so the world must be at least that wide and its rows must fit in the
// frame below firstRow.
template <class Value, class Pixel, int Step>
void StoreRows(const EffectWorld& world, RawFrame& frame, int32_t firstRow) {
  const bool hasAlpha = frame.format->channels == 4;
  const bool premultiplied = hasAlpha && frame.premultiplied;
  const int32_t width = frame.size.width;
  host::ForEachRowBand(world.height, RowsPerBand, [&](int64_t begin, int64_t end) {
    for (int64_t y = begin; y < end; ++y) {
      const RowChannels<Value> out = ChannelsOf<Value>(frame, firstRow + int32_t(y));
      Value* const red = out.channel[0];
      Value* const green = out.channel[1];
      Value* const blue = out.channel[2];
      Value* const alpha = out.channel[3];
      // rowBytes is a distance in bytes and may include padding, so the row is found through a
      // byte pointer before the cast to Pixel.
      const Pixel* row = reinterpret_cast<const Pixel*>(static_cast<const uint8_t*>(world.data) +
                                                        ptrdiff_t(y) * world.rowBytes);
      if (premultiplied) {
        for (int32_t x = 0; x < width; ++x) {
          const ptrdiff_t at = ptrdiff_t{x} * Step;
          // Left as read where alpha is 0: the frame is rendered in place.
          Value stored[4] = {red[at], green[at], blue[at], alpha[at]};
          host::PremultipliedFromStraight(row[x], stored);
          // Only the three colours are copied back from `stored`; alpha is written from the
          // world's own value below.
          red[at] = stored[0];
          green[at] = stored[1];
          blue[at] = stored[2];
          host::ToFile(row[x].alpha, alpha[at]);
        }
      } else {
        for (int32_t x = 0; x < width; ++x) {
          const ptrdiff_t at = ptrdiff_t{x} * Step;
          host::ToFile(row[x].red, red[at]);
          host::ToFile(row[x].green, green[at]);
          host::ToFile(row[x].blue, blue[at]);
          // Without alpha in the format the pointer is null and the world's alpha is dropped.
          if (hasAlpha) host::ToFile(row[x].alpha, alpha[at]);
        }
      }
    }
  });
}

// The rows with the frame's step from pixel to pixel: 1 in planes, else its
// channel count.
template <class Value, class Pixel>
void FillStepped(const RawFrame& frame, int32_t firstRow, int32_t rows, host::OwnedWorld& world) {
  // Turns the step known at run time into a template argument. Planar frames are tested first,
  // because their step is 1 whether they have three channels or four.
  if (frame.format->planar) return FillRows<Value, Pixel, 1>(frame, firstRow, rows, world);
  if (frame.format->channels == 3) return FillRows<Value, Pixel, 3>(frame, firstRow, rows, world);
  // What remains is four interleaved channels. A format with another channel count would need a
  // case of its own here and in StoreStepped.
  FillRows<Value, Pixel, 4>(frame, firstRow, rows, world);
}

template <class Value, class Pixel>
void StoreStepped(const EffectWorld& world, RawFrame& frame, int32_t firstRow) {
  if (frame.format->planar) return StoreRows<Value, Pixel, 1>(world, frame, firstRow);
  if (frame.format->channels == 3) return StoreRows<Value, Pixel, 3>(world, frame, firstRow);
  StoreRows<Value, Pixel, 4>(world, frame, firstRow);
}

// The rows at the world's depth.
template <class Value>
void FillAs(const RawFrame& frame, int32_t depth, int32_t firstRow, int32_t rows,
            host::OwnedWorld& world) {
  // Any depth other than 8 or 16 is handled as float, so the depth must agree with the pixel
  // format the world was made with.
  if (depth == 8) return FillStepped<Value, Pixel8>(frame, firstRow, rows, world);
  if (depth == 16) return FillStepped<Value, Pixel16>(frame, firstRow, rows, world);
  FillStepped<Value, PixelFloat>(frame, firstRow, rows, world);
}

template <class Value>
void StoreAs(const EffectWorld& world, RawFrame& frame, int32_t firstRow) {
  // The depth is read from the world itself, so the pixel type always follows the format the world
  // declares.
  const int32_t depth = host::BitsPerChannelOf(world.pixelFormat);
  if (depth == 8) return StoreStepped<Value, Pixel8>(world, frame, firstRow);
  if (depth == 16) return StoreStepped<Value, Pixel16>(world, frame, firstRow);
  StoreStepped<Value, PixelFloat>(world, frame, firstRow);
}

}  // namespace

// Fills the world with `rows` frame rows starting at firstRow and returns 0, or the error from
// making the world, in which case no rows are converted. The caller must keep firstRow + rows
// within the frame's height, as the rows are read without a check.
int32_t FillWorld(const RawFrame& frame, int32_t depth, int32_t firstRow, int32_t rows,
                  host::OwnedWorld& world) {
  const uint32_t format = host::PixelFormatForBits(depth);
  const EffectWorld& held = *world.record();
  // The world is reused while width, row count and format all match, which saves an allocation per
  // call. A call for fewer rows, such as a shorter last band, makes a new one, because StoreRows
  // takes its row count from the height.
  if (held.width != frame.size.width || held.height != rows || held.pixelFormat != format) {
    if (const int32_t error = host::OwnedWorld::Make(frame.size.width, rows, format, world);
        error != 0) {
      return error;
    }
  }
  // The sample type comes from the pipe format and the pixel type from the depth, independently,
  // so 8-bit frames can fill a float world.
  switch (frame.format->samples) {
    case PipeSamples::UInt8:
      FillAs<uint8_t>(frame, depth, firstRow, rows, world);
      break;
    case PipeSamples::UInt16:
      FillAs<uint16_t>(frame, depth, firstRow, rows, world);
      break;
    case PipeSamples::Float:
      FillAs<float>(frame, depth, firstRow, rows, world);
      break;
  }
  return 0;
}

// Writes into the frame's own buffer from firstRow on and leaves its other rows as they are. The
// sample type comes from the frame, so the result has the layout that was read, whatever depth the
// world has.
void StoreWorld(const EffectWorld& world, RawFrame& frame, int32_t firstRow) {
  switch (frame.format->samples) {
    case PipeSamples::UInt8:
      return StoreAs<uint8_t>(world, frame, firstRow);
    case PipeSamples::UInt16:
      return StoreAs<uint16_t>(world, frame, firstRow);
    case PipeSamples::Float:
      return StoreAs<float>(world, frame, firstRow);
  }
}

}  // namespace tintora::cli
