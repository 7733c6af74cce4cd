// The channels of an image level that the effect works on, found by name,
// and their values moved between the level and a host world (ARGB) with the
// exact conversions of image_io_samples.h. Every other channel stays in the
// level untouched.
#pragma once

#include <OpenImageIO/imageio.h>

#include <cstdint>
#include <string>

#include "runtime/core/world.h"
#include "runtime/images/image_file.h"

namespace tintora::host {

// How the colour channels store their values.
enum class FileSamples { UInt8, UInt16, Half, Float };

// Indices into the level's channels; alpha -1 when there is none. A grey
// level has red, green and blue on its one grey channel.
struct ColourChannels {
  int red = -1;
  int green = -1;
  int blue = -1;
  int alpha = -1;
  bool grey = false;
  // The colour is stored multiplied by alpha: the world takes it divided
  // (in float) and the level gets it multiplied again. Where alpha is 0 the
  // colour is not divided, and stays in the level as it was.
  bool premultiplied = false;
  // Float colour is held to 0..1 as it is stored multiplied again, pixels of
  // alpha 0 too, so that a clamped render is in range wherever it is read.
  bool clampColour = false;
};

struct ColourChannelsResult {
  ColourChannels channels;
  std::string error;  // why there are none, naming the layers there are
};

// R, G and B (or LAYER.R, LAYER.G and LAYER.B) and the file's alpha channel
// (LAYER.A for a layer; else "A" or the channel the reader marks as alpha,
// never one that only happens to come fourth). Without a layer, a level of a
// grey channel "Y" (and alpha) is grey.
ColourChannelsResult FindColourChannels(const OIIO::ImageSpec& spec, const std::string& layer);

// The kind of the red channel's values; integer kinds other than 8 bits are
// read as 16, double as float.
FileSamples SamplesOf(const OIIO::ImageSpec& spec, const ColourChannels& channels);

// Bits per channel a world made from these samples has unless told.
int32_t DepthOf(FileSamples samples);

// Makes `world` (8, 16 or 32 bits per channel) of the level's colour channels
// in `rows` rows from `firstRow` (every row for -1); opaque alpha where the
// level has none. A world of that size and depth already is reused. Returns an
// error code of the world (ErrOutOfMemory, ...) or ErrNone.
int32_t ExtractWorld(const ImageLevel& level, const ColourChannels& channels, int32_t depth,
                     OwnedWorld& world, int32_t firstRow = 0, int32_t rows = -1);

// Writes the world's red, green, blue and (where the level has one) alpha into
// the level's colour channels from `firstRow` on, converted to their type.
void StoreWorld(const EffectWorld& world, const ColourChannels& channels, ImageLevel& level,
                int32_t firstRow = 0);

// The same in steps, for a render that converts rows in its own pass
// (row_stages.h): a world of `rows` rows of the level's width at `depth`
// (one of that size and depth already is kept), then rows top..bottom of it
// from or into the level's rows firstRow + top on, on the calling thread
// alone, several threads at once for different rows.
int32_t PrepareWorld(const ImageLevel& level, int32_t depth, int32_t rows, OwnedWorld& world);
void ExtractWorldRows(const ImageLevel& level, const ColourChannels& channels, int32_t firstRow,
                      const EffectWorld& world, int32_t top, int32_t bottom);
void StoreWorldRows(const EffectWorld& world, int32_t top, int32_t bottom,
                    const ColourChannels& channels, ImageLevel& level, int32_t firstRow);

// A grey level rebuilt with R, G and B in place of its grey channel, the rest
// kept; `channels` is updated to the new indices.
ImageLevel ExpandGrey(const ImageLevel& level, ColourChannels& channels);

// The level with its colour and alpha channels stored as `format` (8, 16 bits
// or float) and every other channel as it was, in formats that hold mixed
// types; in others every channel takes the new type.
ImageLevel WithColourFormat(const ImageLevel& level, const ColourChannels& channels,
                            OIIO::TypeDesc format, bool mixedTypesHeld);

}  // namespace tintora::host
