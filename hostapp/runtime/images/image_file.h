// An image file held whole in memory as OpenImageIO reads it: every
// subimage (part, page), every MIP level, every channel in its own type, the
// data and display windows, tiling and every metadata attribute. The effect
// changes the colour channels of some levels; everything else is written
// back as it was read.
#pragma once

#include <OpenImageIO/imageio.h>

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/core/read_limits.h"
#include "runtime/images/pixel_bytes.h"

namespace tintora::host {

// One level of one subimage. `pixels` holds the data window, pixel after
// pixel, each channel in the type spec.channelformat(c) gives.
struct ImageLevel {
  OIIO::ImageSpec spec;
  std::vector<unsigned char> pixels;
};

struct ImageSubimage {
  std::vector<ImageLevel> levels;  // levels[0] is the full-resolution image
  // Whether its colour is stored multiplied by its alpha: as the header says
  // when read, as the render took it after. The writer labels (TIFF) or
  // converts (PNG, Targa) the alpha of the output by it.
  bool premultiplied = false;
};

struct ImageFile {
  std::string path;
  std::string format;       // OpenImageIO's name of the format read: "openexr", "png", ...
  int32_t jpegQuality = 0;  // for JPEG files, the quality their tables were made with
  std::vector<ImageSubimage> subimages;
};

// The formats read without --any-format: those compositing and finishing
// work exchanges.
bool IsStandardImageFormat(const std::string& format);

// OpenEXR stores premultiplied colour; TIFF says which in its ExtraSamples
// tag (read with oiio:UnassociatedAlpha, the reader reports unassociated alpha
// as "oiio:UnassociatedAlpha" 1), PNG and Targa are straight by definition,
// and a format that says nothing is taken as straight.
bool HeaderSaysPremultiplied(const std::string& format, const OIIO::ImageSpec& spec);

struct ImageReadLimits {
  int64_t maxPixels = DefaultMaxImagePixels;  // of any one image in the file
  int64_t maxSubimages = DefaultMaxSubimages;
  int64_t maxAttributes = DefaultMaxAttributes;  // of any one subimage's header
  // Refuses a file whose pixels, with the worlds a render makes of them,
  // would need more than this.
  int64_t maxMemoryBytes = 0;  // 0: DefaultMemoryBudget()
  bool anyFormat = false;      // read with any reader OpenImageIO has, by content
  // Bytes the caller's render holds for its largest image of width x height
  // on top of the file's own pixels; none given: two worlds of four floats
  // per pixel of the whole image.
  int64_t (*renderBytes)(int32_t width, int32_t height) = nullptr;
  // The caller encodes its output in memory while it still holds the file:
  // counted as EncodedBytesEstimate of every level, at this depth.
  bool countsEncodedOutput = false;
  int32_t outputBits = 0;  // bits per channel written; 0 as read
  // Asked between levels and as the reader goes: true gives up the read
  // (a signal came, and the frame will be dropped).
  bool (*stopRequested)() = nullptr;
};

// The most a level's encoded output is taken to hold: its pixels as stored,
// or at `outputBits` per channel where that is more (compression only makes
// it smaller).
int64_t EncodedBytesEstimate(const OIIO::ImageSpec& spec, int32_t outputBits);

struct ImageFileResult {
  ImageFile file;
  std::string error;  // empty on success, else one line naming the file
};

ImageFileResult ReadImageFile(const std::string& path, const ImageReadLimits& limits = {});

// How the output file is encoded; empty and 0 keep what the input had
// where the output format is the input's.
struct ImageEncoding {
  std::string compression;  // "zip", "dwaa:45", "piz", "lzw", ...
  int32_t quality = 0;      // 1..100 for JPEG and WebP
  // The layers rendered: a format of fixed channels (PNG, JPEG, DPX, ...)
  // takes the first of them that a subimage has as its colour when the
  // subimage has no R, G and B of its own.
  std::vector<std::string> layers;
};

struct ImageWriteResult {
  std::string error;               // empty on success
  std::vector<std::string> notes;  // what the output format could not hold, one line each
};

// Empty when `path`'s extension names a format written here; else why not
// ("OpenImageIO reads cineon files but cannot write them"), so that a plan
// can be refused before any file is read.
std::string WhyFormatNotWritten(const std::string& path);

// Encodes `image` in memory in the format of `path`'s extension and writes it
// with WriteFileSafely. Subimages, levels, channels, windows and metadata the
// format cannot hold are left out and named in `notes`.
ImageWriteResult WriteImageFile(const ImageFile& image, const std::string& path,
                                const ImageEncoding& encoding = {});

// Leaves out the attributes the image library derives from the pixels
// (maketx writes them into textures: their hash, by which the texture
// system takes two files for one, their average and constant colour), for
// an image whose pixels changed.
void ErasePixelDerivedAttributes(OIIO::ImageSpec& spec);

// Bytes of one level's pixels, checked against overflow; -1 when they do not
// fit in memory at all.
int64_t LevelBytes(const OIIO::ImageSpec& spec);

// Byte offset of channel `channel` within a pixel.
size_t ChannelOffset(const OIIO::ImageSpec& spec, int channel);

// The level rebuilt with the channels `sources` names (indices into the old
// channel list, or -1 for a new channel) under `names` in `formats`; values
// of kept channels are converted if their type changes, new channels are
// zero.
ImageLevel RelayoutLevel(const ImageLevel& level, const std::vector<int>& sources,
                         const std::vector<std::string>& names,
                         const std::vector<OIIO::TypeDesc>& formats);

}  // namespace tintora::host
