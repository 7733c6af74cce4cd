/*
 * Turns one subimage of an image file into a world to render, and a rendered world back into an
 * image file. ReadImage takes the first subimage with the wanted colour channels and keeps the
 * whole decoded file in the info it returns. Given that info as options.source,
 * WriteImageWithNotes copies the file, stores the world in the same subimage and has
 * WriteImageFile encode the result; with no file to start from it builds a plain RGBA one. Both
 * report failure as text in `error`.
 */
#include "runtime/images/image_io.h"

#include <filesystem>
#include <system_error>

#include "runtime/images/subimage_update.h"

namespace tintora::host {
namespace {

std::string Quoted(const std::string& text) {
  return "\"" + text + "\"";
}

// Compares the files themselves, not the spelling of their paths, so a link to the input counts as
// the input. An output that does not exist yet gives an error or no match, hence false, and may be
// written.
bool SameFile(const std::string& a, const std::string& b) {
  std::error_code error;
  return std::filesystem::equivalent(a, b, error) && !error;
}

// Rows may be padded but not shorter than their pixels: 100 pixels of 16 bytes need rowBytes of at
// least 1600. The product is taken in 64 bits so that a wide world cannot overflow it.
bool SoundWorld(const EffectWorld& world) {
  return world.data != nullptr && PixelBytesOf(world.pixelFormat) != 0 && world.width > 0 &&
         world.height > 0 &&
         world.rowBytes >= int64_t{world.width} * PixelBytesOf(world.pixelFormat);
}

// A file of one RGBA image of the world's size, for worlds of no file. Its
// values are written as they are: the file is taken to be of the output's
// format already, so that its colour is not made straight or premultiplied.
ImageFile RgbaFileFor(const EffectWorld& world, OIIO::TypeDesc format, const std::string& path) {
  ImageLevel level;
  level.spec = OIIO::ImageSpec(world.width, world.height, 4, format);
  level.spec.alpha_channel = 3;
  level.pixels.assign(static_cast<size_t>(LevelBytes(level.spec)), 0);
  ImageFile file;
  if (auto output = OIIO::ImageOutput::create(path)) file.format = output->format_name();
  // Clears the error a failed create leaves pending, so that it is not reported by a later,
  // unrelated call. The format name then stays empty.
  OIIO::geterror();
  file.subimages.push_back(ImageSubimage{{std::move(level)}});
  return file;
}

}  // namespace

ImageReadResult ReadImage(const std::string& path, const ReadImageOptions& options) {
  ImageReadResult result;
  if (options.depth != 0 && options.depth != 8 && options.depth != 16 && options.depth != 32) {
    result.error = "cannot read " + Quoted(path) + ": processing depth " +
                   std::to_string(options.depth) + " is not 8, 16 or 32";
    return result;
  }
  ImageFileResult read = ReadImageFile(path, options.limits);
  if (!read.error.empty()) {
    result.error = read.error;
    return result;
  }
  // When no subimage fits, the reason given is that of the first one.
  std::string firstError;
  for (size_t s = 0; s < read.file.subimages.size(); ++s) {
    const ImageLevel& level = read.file.subimages[s].levels.front();
    ColourChannelsResult found = FindColourChannels(level.spec, options.layer);
    if (!found.error.empty()) {
      if (firstError.empty()) firstError = found.error;
      continue;
    }
    found.channels.premultiplied =
        TakesPremultiplied(options.alpha, read.file.subimages[s].premultiplied);
    // Recorded in the file as well, because WriteImageFile is handed the file and not these
    // channels.
    read.file.subimages[s].premultiplied = found.channels.premultiplied;
    ImageFileInfo& info = result.info;
    info.path = path;
    info.width = level.spec.width;
    info.height = level.spec.height;
    info.channels = found.channels;
    info.hasAlpha = found.channels.alpha >= 0;
    info.samples = SamplesOf(level.spec, found.channels);
    info.subimage = int32_t(s);
    const int32_t depth = options.depth != 0 ? options.depth : DepthOf(info.samples);
    if (ExtractWorld(level, found.channels, depth, result.world) != ErrNone) {
      result.error = "cannot read " + Quoted(path) + ": not enough memory for a world of its size";
      return result;
    }
    // Comes last because `level` refers into read.file. On the error returns above, info.file is
    // still null.
    info.file = std::make_shared<const ImageFile>(std::move(read.file));
    return result;
  }
  result.error = "cannot read " + Quoted(path) + ": " + firstError;
  return result;
}

WriteImageResult WriteImageWithNotes(const EffectWorld& world, const std::string& path,
                                     const WriteImageOptions& options) {
  WriteImageResult result;
  const std::string name = Quoted(path);
  if (!SoundWorld(world)) {
    result.error = "cannot write " + name + ": there is no image to write";
    return result;
  }
  if (options.depth != 0 && options.depth != 8 && options.depth != 16 && options.depth != 32) {
    result.error = "cannot write " + name + ": output depth " + std::to_string(options.depth) +
                   " is not 8, 16 or 32";
    return result;
  }
  const ImageFileInfo* source = options.source;
  if (source != nullptr && !options.force && SameFile(path, source->path)) {
    result.error = "will not write " + name + " over the input file it was read from";
    return result;
  }
  ImageFile file;
  ColourChannels channels{0, 1, 2, 3, false};
  int32_t subimage = 0;
  OIIO::TypeDesc format = FileFormatForBits(options.depth);
  if (source != nullptr && source->file != nullptr) {
    // A full copy, pixels included: the source is shared and const, and may be written again with
    // another render.
    file = *source->file;
    channels = source->channels;
    subimage = source->subimage;
    const OIIO::ImageSpec& spec = file.subimages[size_t(subimage)].levels.front().spec;
    if (spec.width != world.width || spec.height != world.height) {
      result.error = "cannot write " + name + ": the image is not the size of its source";
      return result;
    }
  } else {
    // Depth 0 means "as the source", and here there is none, so the world's own bit depth decides.
    if (format == OIIO::TypeUnknown)
      format = FileFormatForBits(BitsPerChannelOf(world.pixelFormat));
    file = RgbaFileFor(world, format, path);
  }
  SubimageUpdate update;
  update.format = format;
  update.mixedTypesHeld = FormatHoldsMixedTypes(path);
  std::string note = StoreRenderedWorld(world, channels, file.subimages[size_t(subimage)], update);
  if (!note.empty()) result.notes.push_back(note);
  ImageWriteResult written = WriteImageFile(file, path, options.encoding);
  // Notes are returned even when the write failed, the one on storing the world first.
  result.error = written.error;
  result.notes.insert(result.notes.end(), written.notes.begin(), written.notes.end());
  return result;
}

std::string WriteImage(const EffectWorld& world, const std::string& path,
                       const WriteImageOptions& options) {
  // Drops the notes; callers that must tell what the format could not hold need
  // WriteImageWithNotes.
  return WriteImageWithNotes(world, path, options).error;
}

}  // namespace tintora::host
