// Image files in and out of host worlds through OpenImageIO. Files are RGBA
// (or grey, or without alpha), worlds ARGB; channel values travel exactly as
// the file stores them, never premultiplied or divided by alpha. Failures are
// returned as texts naming the file, never thrown.
#pragma once

#include <OpenImageIO/paramlist.h>

#include <cstdint>
#include <string>

#include "runtime/world.h"

namespace tintora::host {

// Enough for 16K by 8K; a header claiming more is refused before anything is
// allocated.
constexpr int64_t DefaultMaxImagePixels = int64_t{1} << 27;

// How a file stores its channel values.
enum class FileSamples { UInt8, UInt16, Half, Float };

// What ReadImage learnt about a file, and what a later WriteImage carries over
// from it.
struct ImageFileInfo {
  std::string path;
  int32_t width = 0;
  int32_t height = 0;
  int32_t channels = 0;   // as stored; beyond four only the first four are read
  bool hasAlpha = false;  // 2 channels (grey and alpha) or 4 and more
  FileSamples samples = FileSamples::UInt8;
  // Resolution, colour space and descriptive attributes, carried to outputs.
  OIIO::ParamValueList metadata;
};

struct ReadImageOptions {
  // Bits per channel of the world: 0 chooses by the file (8-bit files at 8,
  // 16-bit at 16, half and float at 32; other integer kinds are read as 16);
  // otherwise 8, 16 or 32.
  int32_t depth = 0;
  int64_t maxPixels = DefaultMaxImagePixels;
};

struct ImageReadResult {
  OwnedWorld world;
  ImageFileInfo info;
  std::string error;  // empty on success
};

// Files without alpha get opaque alpha (255, 32768 or 1.0); grey files are
// spread into red, green and blue.
ImageReadResult ReadImage(const std::string& path, const ReadImageOptions& options = {});

struct WriteImageOptions {
  // Bits per channel in the file: 8, 16 or 32 (float); 0 keeps the source
  // file's kind when there is a source, else follows the world's depth.
  int32_t depth = 0;
  // The file the world came from: its metadata is carried over, and alpha is
  // written only if it had alpha. Without a source alpha is always written
  // (where the format can hold it). Grey sources are written as RGB.
  const ImageFileInfo* source = nullptr;
  // Allows writing over the source file.
  bool force = false;
};

// The format follows the file name's extension. The file is written beside
// its final name and renamed into place, so a failure leaves no partial file.
// Returns an empty text on success, else the error.
std::string WriteImage(const EffectWorld& world, const std::string& path,
                       const WriteImageOptions& options = {});

}  // namespace tintora::host
