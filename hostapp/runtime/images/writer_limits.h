// What each format's writer holds, as OpenImageIO's writers here really take
// it: the channel counts, sample types, subimages, MIP levels, tiles, windows
// and the meaning of alpha of every format written. A file is changed to fit
// (and the change said) before any writer sees it, since some writers end the
// process on what they cannot hold (DPX on two or more than four channels,
// WebP on a negative origin); a format not in the table is not written.
// tests/runtime_images/writer_limits_test.cpp hands every writer the shapes
// its row says it holds and reads them back.
#pragma once

#include <OpenImageIO/imageio.h>

#include <cstdint>
#include <string>

namespace tintora::host {

// How a format tells its channels apart: OpenEXR by their names; TIFF by
// their place (grey or red, green, blue, then alpha as its header marks it)
// and holds any others unnamed; the rest by place alone, nothing else.
enum class ChannelNaming { ByName, ByPlaceWithExtras, ByPlace };

// What the colour beside alpha is in the format's files.
enum class AlphaConvention {
  None,           // the format holds no alpha
  Straight,       // straight by definition, or the format says nothing
  Premultiplied,  // premultiplied by definition (OpenEXR)
  Labelled,       // the header says which (TIFF's ExtraSamples)
};

// Where a window may start.
enum class WindowPlace {
  None,         // no such window (a display window only as the data window)
  AtZero,       // only at 0,0
  NonNegative,  // at 0,0 or right of and below it
  Anywhere,
};

struct WriterLimits {
  const char* format;  // OpenImageIO's name
  ChannelNaming naming;
  uint32_t channelCounts;  // bit n: n channels held (AnyChannelCount: any number)
  AlphaConvention alpha;
  uint32_t types;                       // bit per OIIO::TypeDesc::BASETYPE held
  OIIO::TypeDesc::BASETYPE otherTypes;  // what any other type is written as
  bool mixedTypes;                      // channels of different types in one image
  bool subimages;
  bool mipLevels;
  bool tiles;
  WindowPlace dataOrigin;     // AtZero, NonNegative or Anywhere
  WindowPlace displayWindow;  // None: no display window apart from the data window
  // Pixels a side at most (0: no limit of the format's own): beyond it the
  // JPEG writer never returns and RLA's wraps the size around.
  int maxSide;
  // The writer keeps its own copy of the whole image, made as it opens, until
  // it closes (DPX's: a 4K frame's 50 MB beside the frame).
  bool keepsImage = false;
};

constexpr uint32_t AnyChannelCount = ~uint32_t{0};

// The row of OpenImageIO's format name ("openexr", "tiff", ...); nullptr for a
// format that is not written.
const WriterLimits* WriterLimitsOf(const std::string& format);

// The formats written, by OpenImageIO's names, for a message.
std::string WrittenFormats();

// Every row, for the test that tries them.
const WriterLimits* WriterRowsBegin();
const WriterLimits* WriterRowsEnd();

bool HoldsChannelCount(const WriterLimits& limits, int channels);

// The type a channel of `type` is written as.
OIIO::TypeDesc WrittenType(const WriterLimits& limits, OIIO::TypeDesc type);

// The held types, for a note: "uint8 or uint16".
std::string HeldTypes(const WriterLimits& limits);

}  // namespace tintora::host
