// One image of a file as a host world, and back. ReadImage takes the first
// subimage with colour channels of a file read whole (image_file.h);
// WriteImage writes the file it came from again with the world in that
// subimage's colour channels, every other channel, subimage and attribute
// as read. Failures are returned as texts naming the file, never thrown.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runtime/core/alpha_mode.h"
#include "runtime/core/world.h"
#include "runtime/images/image_channels.h"
#include "runtime/images/image_file.h"

namespace tintora::host {

// What ReadImage learnt about a file, and what a later WriteImage writes
// back from it.
struct ImageFileInfo {
  std::string path;
  int32_t width = 0;
  int32_t height = 0;
  bool hasAlpha = false;  // the file's alpha channel is among the colour channels
  FileSamples samples = FileSamples::UInt8;
  std::shared_ptr<const ImageFile> file;
  int32_t subimage = 0;
  ColourChannels channels;
};

struct ReadImageOptions {
  // Bits per channel of the world: 0 chooses by the file (8-bit files at 8,
  // 16-bit at 16, half and float at 32; other integer kinds are read as 16);
  // otherwise 8, 16 or 32.
  int32_t depth = 0;
  std::string layer;  // colour channels LAYER.R, LAYER.G, LAYER.B
  // Premultiplied colour comes into the world divided by alpha, and goes
  // back into the file (WriteImage with this source) multiplied again.
  AlphaMode alpha = AlphaMode::Auto;
  ImageReadLimits limits;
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
  // Bits per channel of the colour channels in the file: 8, 16 or 32 (float);
  // 0 keeps the source file's type when there is a source, else follows the
  // world's depth.
  int32_t depth = 0;
  // The file the world came from: written again with the world in place of
  // its colour channels. Without a source the file holds RGBA.
  const ImageFileInfo* source = nullptr;
  ImageEncoding encoding;
  // Allows writing over the source file.
  bool force = false;
};

struct WriteImageResult {
  std::string error;
  std::vector<std::string> notes;  // what the output could not hold, one line each
};

// The format follows the file name's extension. Returns an empty text on
// success, else the error; notes are dropped (WriteImageWithNotes keeps them).
std::string WriteImage(const EffectWorld& world, const std::string& path,
                       const WriteImageOptions& options = {});
WriteImageResult WriteImageWithNotes(const EffectWorld& world, const std::string& path,
                                     const WriteImageOptions& options = {});

}  // namespace tintora::host
