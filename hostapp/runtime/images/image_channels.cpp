/*
 * Moves colour between a level, whose channels may lie in any order and type, and a world of
 * pixels at 8, 16 or 32 bits. FindColourChannels names the channels, SamplesOf picks the transfer
 * type from the file's samples, and the world's format picks the pixel type; the templates are
 * instantiated for each pairing. A level already laid out like the transfer rows is converted in
 * place, while others go through a row of four values per pixel kept by each thread. ExtractWorld
 * and StoreWorld split this over row bands, and the functions they call take ranges so that a
 * caller can bring its own bands.
 */
#include "runtime/images/image_channels.h"

#include <Imath/half.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <type_traits>
#include <vector>

#include "runtime/core/clamp_world.h"
#include "runtime/core/image_io_samples.h"
#include "runtime/core/premultiplied_samples.h"
#include "runtime/core/row_bands.h"
#include "runtime/core/row_clones.h"

namespace tintora::host {
namespace {

// The level's channel indices in world order (red, green, blue, alpha).
std::array<int, 4> WorldOrder(const ColourChannels& channels) {
  // The position in this array is the position in a transfer pixel. A missing channel is -1 and is
  // skipped by the callers; in a grey level the first three are the same index.
  return {channels.red, channels.green, channels.blue, channels.alpha};
}

// The pairs of channel and transfer types files mostly hold, converted here
// value by value with the rounding the image library's own conversion has
// (copies, and half to float and back by the half type's own rules); the
// library's general conversion, called on a strided channel, goes value by
// value through a generic path many times slower.
template <class Value>
bool CopyChannelToTransfer(const unsigned char* in, OIIO::TypeDesc from, size_t stride,
                           int32_t width, unsigned char* out) {
  // `out` already points at this channel's slot in the first pixel, so stepping by four values
  // reaches the same slot in the next one.
  auto* to = reinterpret_cast<Value*>(out);
  if (from == OIIO::BaseTypeFromC<Value>::value) {
    // Copied as bytes, since in a level of mixed types a sample need not lie at an address aligned
    // for its type.
    for (int32_t x = 0; x < width; ++x, in += stride) std::memcpy(&to[4 * x], in, sizeof(Value));
    return true;
  }
  // Half is widened only for float transfer, the type SamplesOf leads to for half files. Other
  // pairs return false with nothing written, and the caller falls back on the library.
  if constexpr (std::is_same_v<Value, float>) {
    if (from == OIIO::TypeDesc::HALF) {
      for (int32_t x = 0; x < width; ++x, in += stride) {
        uint16_t bits;
        std::memcpy(&bits, in, sizeof bits);
        to[4 * x] = imath_half_to_float(bits);
      }
      return true;
    }
  }
  return false;
}

// The way back: reads every fourth value and writes it a whole level pixel apart, leaving the
// bytes of the channels in between alone. It too returns false, before writing anything, for a
// pair it does not handle.
template <class Value>
bool CopyTransferToChannel(const unsigned char* in, OIIO::TypeDesc to, size_t stride, int32_t width,
                           unsigned char* out) {
  const auto* from = reinterpret_cast<const Value*>(in);
  if (to == OIIO::BaseTypeFromC<Value>::value) {
    for (int32_t x = 0; x < width; ++x, out += stride)
      std::memcpy(out, &from[4 * x], sizeof(Value));
    return true;
  }
  if constexpr (std::is_same_v<Value, float>) {
    if (to == OIIO::TypeDesc::HALF) {
      for (int32_t x = 0; x < width; ++x, out += stride) {
        const uint16_t bits = imath_float_to_half(from[4 * x]);
        std::memcpy(out, &bits, sizeof bits);
      }
      return true;
    }
  }
  return false;
}

bool CopyChannelToTransfer(const unsigned char* in, OIIO::TypeDesc from, size_t stride,
                           int32_t width, OIIO::TypeDesc transfer, unsigned char* out) {
  // Turns the type known at run time into the template's type. Anything but the two integer types
  // is taken as float, so `transfer` must be one of the three types the row buffers are made of.
  if (transfer == OIIO::TypeDesc::UINT8) {
    return CopyChannelToTransfer<uint8_t>(in, from, stride, width, out);
  }
  if (transfer == OIIO::TypeDesc::UINT16) {
    return CopyChannelToTransfer<uint16_t>(in, from, stride, width, out);
  }
  return CopyChannelToTransfer<float>(in, from, stride, width, out);
}

bool CopyTransferToChannel(const unsigned char* in, OIIO::TypeDesc transfer, OIIO::TypeDesc to,
                           size_t stride, int32_t width, unsigned char* out) {
  if (transfer == OIIO::TypeDesc::UINT8) {
    return CopyTransferToChannel<uint8_t>(in, to, stride, width, out);
  }
  if (transfer == OIIO::TypeDesc::UINT16) {
    return CopyTransferToChannel<uint16_t>(in, to, stride, width, out);
  }
  return CopyTransferToChannel<float>(in, to, stride, width, out);
}

// One row of the level's colour channels to or from four interleaved values
// of the transfer type.
void RowToTransfer(const ImageLevel& level, const ColourChannels& channels, int32_t y,
                   OIIO::TypeDesc transfer, unsigned char* row) {
  const OIIO::ImageSpec& spec = level.spec;
  const size_t stride = spec.pixel_bytes(true);
  // The row's offset is computed in size_t, because a large level can exceed what 32 bits hold.
  const unsigned char* pixels = level.pixels.data() + size_t(y) * spec.width * stride;
  const std::array<int, 4> order = WorldOrder(channels);
  for (size_t k = 0; k < 4; ++k) {
    // The slot of a missing channel keeps whatever the row buffer held before, so later steps must
    // not read alpha from it when the level has none.
    if (order[k] < 0) continue;
    const unsigned char* in = pixels + ChannelOffset(spec, order[k]);
    unsigned char* out = row + k * transfer.size();
    if (CopyChannelToTransfer(in, spec.channelformat(order[k]), stride, spec.width, transfer,
                              out)) {
      continue;
    }
    // The general route for the remaining types, such as a uint32 channel or a colour channel
    // whose type differs from red's. The result steps by four transfer values to land in the same
    // interleaved slots.
    OIIO::convert_image(1, spec.width, 1, 1, in, spec.channelformat(order[k]), stride,
                        OIIO::AutoStride, OIIO::AutoStride, out, transfer, 4 * transfer.size(),
                        OIIO::AutoStride, OIIO::AutoStride);
  }
}

void TransferToRow(const unsigned char* row, OIIO::TypeDesc transfer,
                   const ColourChannels& channels, int32_t y, ImageLevel& level) {
  const OIIO::ImageSpec& spec = level.spec;
  const size_t stride = spec.pixel_bytes(true);
  unsigned char* pixels = level.pixels.data() + size_t(y) * spec.width * stride;
  // All three colour indices of a grey level name one channel. Left so, green and blue would be
  // written over red and the level would end up holding blue.
  std::array<int, 4> order = WorldOrder(channels);
  // A grey level stores one of the three; the world's red, green and blue are
  // equal where the effect leaves them so, and red stands for them otherwise.
  if (channels.grey) order[1] = order[2] = -1;
  for (size_t k = 0; k < 4; ++k) {
    if (order[k] < 0) continue;
    const unsigned char* in = row + k * transfer.size();
    unsigned char* out = pixels + ChannelOffset(spec, order[k]);
    if (CopyTransferToChannel(in, transfer, spec.channelformat(order[k]), stride, spec.width,
                              out)) {
      continue;
    }
    OIIO::convert_image(1, spec.width, 1, 1, in, transfer, 4 * transfer.size(), OIIO::AutoStride,
                        OIIO::AutoStride, out, spec.channelformat(order[k]), stride,
                        OIIO::AutoStride, OIIO::AutoStride);
  }
}

// Takes colour as it stands, for levels that are straight or have no alpha.
template <class Value, class Pixel>
void TransferRowToWorld(const Value* in, bool hasAlpha, Pixel* row, int32_t width) {
  for (int32_t x = 0; x < width; ++x, in += 4) {
    ToHost(in[0], row[x].red);
    ToHost(in[1], row[x].green);
    ToHost(in[2], row[x].blue);
    if (hasAlpha) {
      ToHost(in[3], row[x].alpha);
    } else {
      // RowToTransfer wrote nothing into in[3] here; it may still hold a value of an earlier row.
      row[x].alpha = OpaqueOf(row[x]);
    }
  }
}

// Undoes the multiplication while it converts, and so needs a real alpha in in[3]: the callers
// choose it only when the level has an alpha channel.
template <class Value, class Pixel>
void PremultipliedRowToWorld(const Value* in, Pixel* row, int32_t width) {
  for (int32_t x = 0; x < width; ++x, in += 4) {
    StraightFromPremultiplied(in, row[x]);
    ToHost(in[3], row[x].alpha);
  }
}

template <class Pixel, class Value>
void WorldRowToTransfer(const Pixel* row, int32_t width, Value* out) {
  // All four values are written even when the level has no alpha; TransferToRow then skips the
  // fourth.
  for (int32_t x = 0; x < width; ++x, out += 4) {
    ToFile(row[x].red, out[0]);
    ToFile(row[x].green, out[1]);
    ToFile(row[x].blue, out[2]);
    ToFile(row[x].alpha, out[3]);
  }
}

// `out` holds the level's values before: where alpha is 0 its colour stays.
template <class Pixel, class Value>
void WorldRowToPremultiplied(const Pixel* row, int32_t width, Value* out) {
  for (int32_t x = 0; x < width; ++x, out += 4) {
    PremultipliedFromStraight(row[x], out);
    ToFile(row[x].alpha, out[3]);
  }
}

template <class Pixel>
Pixel* WorldRow(const EffectWorld& world, int32_t y) {
  // rowBytes counts bytes, so the step is taken on a byte pointer before the cast to pixels, and
  // in ptrdiff_t so that it does not overflow 32 bits.
  return reinterpret_cast<Pixel*>(static_cast<uint8_t*>(world.data) +
                                  static_cast<ptrdiff_t>(y) * world.rowBytes);
}

// Rows are converted in bands on all cores: the
// conversions are independent per row, and a whole frame's worth is too much
// for one core between a decode and an encode that both use them all.
constexpr int64_t RowsPerBand = 32;

// A level whose pixels hold only R, G, B (and A) in that order, of the
// transfer type: its rows go to and from the world in one pass, as plain
// loops over unaliased rows built for AVX2 too (row_clones.h). 0 when it is
// not such a level, else the values per pixel.
int InterleavedColour(const OIIO::ImageSpec& spec, const ColourChannels& channels,
                      OIIO::TypeDesc transfer) {
  if (channels.grey || channels.red != 0 || channels.green != 1 || channels.blue != 2) return 0;
  const int count = channels.alpha == 3 ? 4 : 3;
  // The count must match exactly, as the fast loops step by it: R, G, B, A and a depth channel
  // make five and give 0. With a count of three, an alpha index of 0 or more would name a colour
  // channel or one that is not there.
  if (spec.nchannels != count || (count == 3 && channels.alpha >= 0)) return 0;
  for (int c = 0; c < count; ++c) {
    // Half RGBA fails here, since its transfer type is float, and takes the way through the
    // transfer row.
    if (spec.channelformat(c) != transfer) return 0;
  }
  return count;
}

// The channel count is a template argument so that the step and the alpha branch are fixed when
// the loop is compiled. __restrict promises that the two rows do not overlap, so the level and the
// world must be separate memory.
template <class Value, class Pixel, int Channels>
TINTORA_ROW_CLONES void InterleavedRowToWorld(const Value* __restrict in, Pixel* __restrict row,
                                              int32_t width) {
  for (int32_t x = 0; x < width; ++x, in += Channels) {
    if constexpr (Channels == 4) {
      ToHost(in[3], row[x].alpha);
    } else {
      row[x].alpha = OpaqueOf(Pixel{});
    }
    ToHost(in[0], row[x].red);
    ToHost(in[1], row[x].green);
    ToHost(in[2], row[x].blue);
  }
}

template <class Pixel, class Value, int Channels>
TINTORA_ROW_CLONES void WorldRowToInterleaved(const Pixel* __restrict row, Value* __restrict out,
                                              int32_t width) {
  // With three channels the world's alpha is dropped and the step is three values; writing a
  // fourth would overwrite the next pixel's red.
  for (int32_t x = 0; x < width; ++x, out += Channels) {
    ToFile(row[x].red, out[0]);
    ToFile(row[x].green, out[1]);
    ToFile(row[x].blue, out[2]);
    if constexpr (Channels == 4) ToFile(row[x].alpha, out[3]);
  }
}

template <class Value>
const Value* LevelRow(const ImageLevel& level, int32_t y) {
  // Reading the row as an array of Value holds good only after InterleavedColour has confirmed
  // that each channel has that type and nothing else lies between them.
  return reinterpret_cast<const Value*>(level.pixels.data() + size_t(y) * level.spec.width *
                                                                  level.spec.pixel_bytes(true));
}

template <class Value>
Value* LevelRow(ImageLevel& level, int32_t y) {
  return reinterpret_cast<Value*>(level.pixels.data() +
                                  size_t(y) * level.spec.width * level.spec.pixel_bytes(true));
}

// One row of four transfer values per pixel, kept by each thread: rows are
// converted a few at a time in a render's own pass, too often to allocate
// each time.
template <class Value>
Value* TransferRow(int32_t width) {
  // Each transfer type has its own buffer in each thread. It grows to the widest row asked for and
  // keeps its old contents, so a caller must fill what it reads; a later call that grows it makes
  // earlier pointers invalid.
  thread_local std::vector<unsigned char> row;
  // 1920 pixels of float take 1920 * 4 * 4 = 30720 bytes.
  const size_t bytes = size_t(width) * 4 * sizeof(Value);
  if (row.size() < bytes) row.resize(bytes);
  return reinterpret_cast<Value*>(row.data());
}

// The colour of a row of four floats a pixel held to 0..1, alpha as it is.
void ClampColour(float* row, size_t values) {
  for (size_t i = 0; i < values; ++i) {
    if (i % 4 != 3) row[i] = ClampedToUnit(row[i]);
  }
}

// World rows top..bottom from the level's rows firstRow + top on.
template <class Value, class Pixel>
void ExtractRange(const ImageLevel& level, const ColourChannels& channels, int32_t firstRow,
                  const EffectWorld& world, int32_t top, int32_t bottom) {
  // Chooses the shortest route for the whole range, then repeats it for each row. World row y
  // comes from level row firstRow + y, so the offset applies to the level alone.
  const OIIO::TypeDesc transfer = OIIO::BaseTypeFromC<Value>::value;
  // Without alpha there is nothing to divide by, so a level marked premultiplied is then treated
  // as straight.
  const bool premultiplied = channels.premultiplied && channels.alpha >= 0;
  const int32_t width = level.spec.width;
  const int interleaved = InterleavedColour(level.spec, channels, transfer);
  if (premultiplied && interleaved == 4) {
    // The level's rows are laid out as the transfer rows are.
    for (int32_t y = top; y < bottom; ++y) {
      PremultipliedRowToWorld(LevelRow<Value>(level, firstRow + y), WorldRow<Pixel>(world, y),
                              width);
    }
    return;
  }
  if (!premultiplied) {
    switch (interleaved) {
      case 3:
        for (int32_t y = top; y < bottom; ++y) {
          InterleavedRowToWorld<Value, Pixel, 3>(LevelRow<Value>(level, firstRow + y),
                                                 WorldRow<Pixel>(world, y), width);
        }
        return;
      case 4:
        for (int32_t y = top; y < bottom; ++y) {
          InterleavedRowToWorld<Value, Pixel, 4>(LevelRow<Value>(level, firstRow + y),
                                                 WorldRow<Pixel>(world, y), width);
        }
        return;
      default:
        break;
    }
  }
  // Reached by levels with half samples, mixed types, extra channels, another channel order or
  // grey: each row is gathered into four values first and converted from there.
  Value* row = TransferRow<Value>(level.spec.width);
  for (int32_t y = top; y < bottom; ++y) {
    RowToTransfer(level, channels, firstRow + y, transfer, reinterpret_cast<unsigned char*>(row));
    if (premultiplied) {
      PremultipliedRowToWorld(row, WorldRow<Pixel>(world, y), level.spec.width);
    } else {
      TransferRowToWorld(row, channels.alpha >= 0, WorldRow<Pixel>(world, y), level.spec.width);
    }
  }
}

template <class Value, class Pixel>
void StoreRange(const EffectWorld& world, int32_t top, int32_t bottom,
                const ColourChannels& channels, int32_t firstRow, ImageLevel& level) {
  const OIIO::TypeDesc transfer = OIIO::BaseTypeFromC<Value>::value;
  const bool premultiplied = channels.premultiplied && channels.alpha >= 0;
  const size_t values = size_t(level.spec.width) * 4;
  const int32_t width = level.spec.width;
  // The same test as in ExtractRange, so a level goes back by the kind of route it came by.
  const int interleaved = InterleavedColour(level.spec, channels, transfer);
  if (premultiplied && interleaved == 4) {
    // Multiplied again straight into the level's rows, which hold the
    // colour that stays where alpha is 0.
    for (int32_t y = top; y < bottom; ++y) {
      Value* out = LevelRow<Value>(level, firstRow + y);
      WorldRowToPremultiplied(WorldRow<const Pixel>(world, y), width, out);
      // Integer samples cannot leave 0..1, so clamping is compiled for float alone. It comes after
      // the multiplication because it limits the colour the file will hold, not the straight
      // colour of the world.
      if constexpr (std::is_same_v<Value, float>) {
        if (channels.clampColour) ClampColour(out, values);
      }
    }
    return;
  }
  if (!premultiplied) {
    switch (interleaved) {
      case 3:
        for (int32_t y = top; y < bottom; ++y) {
          WorldRowToInterleaved<Pixel, Value, 3>(WorldRow<const Pixel>(world, y),
                                                 LevelRow<Value>(level, firstRow + y), width);
        }
        return;
      case 4:
        for (int32_t y = top; y < bottom; ++y) {
          WorldRowToInterleaved<Pixel, Value, 4>(WorldRow<const Pixel>(world, y),
                                                 LevelRow<Value>(level, firstRow + y), width);
        }
        return;
      default:
        break;
    }
  }
  Value* row = TransferRow<Value>(level.spec.width);
  for (int32_t y = top; y < bottom; ++y) {
    if (premultiplied) {
      // The level's present values are read first because WorldRowToPremultiplied leaves the
      // colour in the row where alpha is 0. Without this, such pixels would get the colour of
      // whichever row last used the buffer.
      RowToTransfer(level, channels, firstRow + y, transfer, reinterpret_cast<unsigned char*>(row));
      WorldRowToPremultiplied(WorldRow<const Pixel>(world, y), level.spec.width, row);
      if constexpr (std::is_same_v<Value, float>) {
        if (channels.clampColour) ClampColour(row, values);
      }
    } else {
      WorldRowToTransfer(WorldRow<const Pixel>(world, y), level.spec.width, row);
    }
    // Writes back the named channels alone, so a depth or other extra channel of the level keeps
    // its values.
    TransferToRow(reinterpret_cast<const unsigned char*>(row), transfer, channels, firstRow + y,
                  level);
  }
}

template <class Value>
void ExtractAtDepth(const ImageLevel& level, const ColourChannels& channels, int32_t firstRow,
                    const EffectWorld& world, int32_t top, int32_t bottom) {
  // The pixel type follows the world and Value follows the file, so the two depths may differ: an
  // 8-bit file read into a 16-bit world runs ExtractRange<uint8_t, Pixel16>. Formats other than 8
  // and 16 bits are handled as float pixels.
  switch (BitsPerChannelOf(world.pixelFormat)) {
    case 8:
      return ExtractRange<Value, Pixel8>(level, channels, firstRow, world, top, bottom);
    case 16:
      return ExtractRange<Value, Pixel16>(level, channels, firstRow, world, top, bottom);
    default:
      return ExtractRange<Value, PixelFloat>(level, channels, firstRow, world, top, bottom);
  }
}

template <class Value>
void StoreAtDepth(const EffectWorld& world, int32_t top, int32_t bottom,
                  const ColourChannels& channels, int32_t firstRow, ImageLevel& level) {
  switch (BitsPerChannelOf(world.pixelFormat)) {
    case 8:
      return StoreRange<Value, Pixel8>(world, top, bottom, channels, firstRow, level);
    case 16:
      return StoreRange<Value, Pixel16>(world, top, bottom, channels, firstRow, level);
    default:
      return StoreRange<Value, PixelFloat>(world, top, bottom, channels, firstRow, level);
  }
}

std::vector<std::string> LayersOf(const OIIO::ImageSpec& spec) {
  std::set<std::string> layers;
  for (int c = 0; c < spec.nchannels; ++c) {
    const std::string& name = spec.channel_name(c);
    // Cut at the last dot, so that nested names keep their whole path: "left.diffuse.R" belongs to
    // "left.diffuse". A name that begins with its only dot has no layer. The set gives each layer
    // once, in sorted order.
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) layers.insert(name.substr(0, dot));
  }
  return {layers.begin(), layers.end()};
}

}  // namespace

// Looks for R, G and B under the layer's prefix, then for a lone Y, and otherwise explains what
// the file offers instead. Success needs all three colours but not alpha, which stays -1 when
// absent, so callers test it before use.
ColourChannelsResult FindColourChannels(const OIIO::ImageSpec& spec, const std::string& layer) {
  ColourChannelsResult result;
  ColourChannels& found = result.channels;
  const std::string prefix = layer.empty() ? "" : layer + ".";
  found.red = spec.channelindex(prefix + "R");
  found.green = spec.channelindex(prefix + "G");
  found.blue = spec.channelindex(prefix + "B");
  if (layer.empty()) {
    // The index the spec declares comes first, as alpha may have another name than "A". One
    // outside the channel range is ignored in favour of a search by name.
    found.alpha = spec.alpha_channel >= 0 && spec.alpha_channel < spec.nchannels
                      ? spec.alpha_channel
                      : spec.channelindex("A");
  } else {
    found.alpha = spec.channelindex(prefix + "A");
  }
  if (found.red >= 0 && found.green >= 0 && found.blue >= 0) return result;
  const int grey = spec.channelindex("Y");
  // Y stands in only when none of the three colours is present and no layer was asked for. A file
  // with R and Y but no G is refused, since treating it as grey would ignore its R.
  if (layer.empty() && grey >= 0 && found.red < 0 && found.green < 0 && found.blue < 0) {
    found.red = found.green = found.blue = grey;
    found.grey = true;
    return result;
  }
  // Clears the indices found so far, so that a failed result does not carry half a set of
  // channels.
  found = ColourChannels();
  result.error = "it has no " + prefix + "R, " + prefix + "G and " + prefix + "B channels";
  const std::vector<std::string> layers = LayersOf(spec);
  if (!layers.empty()) {
    std::string list;
    for (const std::string& name : layers) list += (list.empty() ? "" : ", ") + name;
    result.error += "; its layers are " + list + " (choose one with --layer)";
  } else if (!layer.empty()) {
    result.error += "; it has no layers";
  }
  return result;
}

FileSamples SamplesOf(const OIIO::ImageSpec& spec, const ColourChannels& channels) {
  // Red speaks for the whole level, so `channels` must come from a successful search; a colour
  // channel of another type is converted on the way. Types not listed, such as uint32, travel as
  // 16-bit values and are held to that precision.
  switch (spec.channelformat(channels.red).basetype) {
    case OIIO::TypeDesc::UINT8:
      return FileSamples::UInt8;
    case OIIO::TypeDesc::HALF:
      return FileSamples::Half;
    case OIIO::TypeDesc::FLOAT:
    case OIIO::TypeDesc::DOUBLE:
      return FileSamples::Float;
    default:
      return FileSamples::UInt16;
  }
}

int32_t DepthOf(FileSamples samples) {
  switch (samples) {
    case FileSamples::UInt8:
      return 8;
    case FileSamples::UInt16:
      return 16;
    // Half and float both need a 32-bit world: 16 bits here means integer samples.
    default:
      return 32;
  }
}

int32_t PrepareWorld(const ImageLevel& level, int32_t depth, int32_t rows, OwnedWorld& world) {
  if (rows < 0 || rows > level.spec.height) return ErrParameter;
  // A world of the size already is kept: every pixel is written again.
  const EffectWorld& held = *world.record();
  if (held.width == level.spec.width && held.height == rows &&
      held.pixelFormat == PixelFormatForBits(depth)) {
    return ErrNone;
  }
  // This may replace the world's memory, so it has to finish before any band starts writing and
  // before a reference to the record is taken for them.
  return OwnedWorld::Make(level.spec.width, rows, PixelFormatForBits(depth), world);
}

// Fills world rows top up to but not including bottom from level rows shifted by firstRow: with
// firstRow 100, rows 0 to 32 come from level rows 100 to 131. The world must already have been
// sized by PrepareWorld. Calls for separate ranges write separate rows and use their own thread's
// buffer, so they can run at the same time. A range outside the world or the level leaves the
// world untouched.
void ExtractWorldRows(const ImageLevel& level, const ColourChannels& channels, int32_t firstRow,
                      const EffectWorld& world, int32_t top, int32_t bottom) {
  // Rows past the level's end are not there to take.
  if (firstRow < 0 || top < 0 || bottom > world.height ||
      int64_t{firstRow} + bottom > level.spec.height) {
    return;
  }
  // Half has no case of its own and goes through float, which represents every half value exactly.
  switch (SamplesOf(level.spec, channels)) {
    case FileSamples::UInt8:
      return ExtractAtDepth<uint8_t>(level, channels, firstRow, world, top, bottom);
    case FileSamples::UInt16:
      return ExtractAtDepth<uint16_t>(level, channels, firstRow, world, top, bottom);
    default:
      return ExtractAtDepth<float>(level, channels, firstRow, world, top, bottom);
  }
}

// The reverse of ExtractWorldRows, with the same shift between the rows. For premultiplied colour
// the level must still hold its earlier pixels, since those with alpha 0 keep their colour from
// there.
void StoreWorldRows(const EffectWorld& world, int32_t top, int32_t bottom,
                    const ColourChannels& channels, ImageLevel& level, int32_t firstRow) {
  // Rows past the level's end are not the level's to take.
  if (firstRow < 0 || top < 0 || bottom > world.height ||
      int64_t{firstRow} + bottom > level.spec.height) {
    return;
  }
  switch (SamplesOf(level.spec, channels)) {
    case FileSamples::UInt8:
      return StoreAtDepth<uint8_t>(world, top, bottom, channels, firstRow, level);
    case FileSamples::UInt16:
      return StoreAtDepth<uint16_t>(world, top, bottom, channels, firstRow, level);
    default:
      return StoreAtDepth<float>(world, top, bottom, channels, firstRow, level);
  }
}

int32_t ExtractWorld(const ImageLevel& level, const ColourChannels& channels, int32_t depth,
                     OwnedWorld& world, int32_t firstRow, int32_t rows) {
  // A negative count asks for all rows from firstRow on: 1080 rows with firstRow 1000 give 80. A
  // firstRow past the end leaves the count negative, and the next check refuses it.
  if (rows < 0) rows = level.spec.height - firstRow;
  if (firstRow < 0 || rows < 0 || int64_t{firstRow} + rows > level.spec.height) {
    return ErrParameter;
  }
  if (const int32_t made = PrepareWorld(level, depth, rows, world); made != ErrNone) return made;
  const EffectWorld& filled = *world.record();
  ForEachRowBand(rows, RowsPerBand, [&](int64_t begin, int64_t end) {
    ExtractWorldRows(level, channels, firstRow, filled, int32_t(begin), int32_t(end));
  });
  return ErrNone;
}

// Takes the whole world or nothing: when its last row would fall beyond the level, no row is
// stored. The level must already have its final size and channels, as this writes into existing
// pixels and does not resize them.
void StoreWorld(const EffectWorld& world, const ColourChannels& channels, ImageLevel& level,
                int32_t firstRow) {
  // Rows past the level's end are not the level's to take.
  if (firstRow < 0 || int64_t{firstRow} + world.height > level.spec.height) return;
  ForEachRowBand(world.height, RowsPerBand, [&](int64_t begin, int64_t end) {
    StoreWorldRows(world, int32_t(begin), int32_t(end), channels, level, firstRow);
  });
}

// Gives a grey level three colour channels of its own, so that a coloured result can be stored
// without losing green and blue. `channels` is rewritten to describe the level returned and no
// longer fits the one passed in.
ImageLevel ExpandGrey(const ImageLevel& level, ColourChannels& channels) {
  const OIIO::ImageSpec& spec = level.spec;
  const OIIO::TypeDesc grey = spec.channelformat(channels.red);
  // Green and blue start as the grey too: where premultiplied colour has
  // alpha 0, what the level holds stays.
  std::vector<int> sources = {channels.red, channels.red, channels.red};
  std::vector<std::string> names = {"R", "G", "B"};
  std::vector<OIIO::TypeDesc> formats = {grey, grey, grey};
  ColourChannels expanded{0, 1, 2, -1, false, channels.premultiplied, channels.clampColour};
  for (int c = 0; c < spec.nchannels; ++c) {
    // The grey channel has already been taken three times above; the others follow in their old
    // order.
    if (c == channels.red) continue;
    // The size before the push is the index alpha is about to get: for Y, Z, A the sources are Y,
    // Y, Y, Z, A and alpha moves from 2 to 4.
    if (c == channels.alpha) expanded.alpha = int(sources.size());
    sources.push_back(c);
    names.push_back(spec.channel_name(c));
    formats.push_back(spec.channelformat(c));
  }
  // Assigned after the loop, which still compares against the old indices.
  channels = expanded;
  return RelayoutLevel(level, sources, names, formats);
}

ImageLevel WithColourFormat(const ImageLevel& level, const ColourChannels& channels,
                            OIIO::TypeDesc format, bool mixedTypesHeld) {
  const OIIO::ImageSpec& spec = level.spec;
  std::vector<int> sources;
  std::vector<std::string> names;
  std::vector<OIIO::TypeDesc> formats;
  for (int c = 0; c < spec.nchannels; ++c) {
    const bool colour =
        c == channels.red || c == channels.green || c == channels.blue || c == channels.alpha;
    sources.push_back(c);
    names.push_back(spec.channel_name(c));
    // An output that holds one type for all channels needs the extra ones converted too. With half
    // colour, a float depth channel and a uint16 format, depth stays float when mixed types are
    // held and otherwise becomes uint16.
    formats.push_back(colour || !mixedTypesHeld ? format : spec.channelformat(c));
  }
  ImageLevel out = RelayoutLevel(level, sources, names, formats);
  // The depth now follows the type; a bit count of the old one would mislead
  // the writer.
  out.spec.erase_attribute("oiio:BitsPerSample");
  return out;
}

}  // namespace tintora::host
