/*
 * Reads image files through OpenImageIO into newly made host worlds and writes worlds back out. In
 * both directions a byte buffer of packed rows sits between library and world: its value type
 * comes from ReadTypeOf, and two template layers pick the file type and then the pixel type, so
 * each channel passes through one conversion. The ImageFileInfo filled while reading can be handed
 * to a later write, where it decides sample kind, alpha and metadata. Failures end either path
 * early with a one-line text.
 */
#include "runtime/image_io.h"

#include <OpenImageIO/imageio.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <new>
#include <system_error>
#include <vector>

#include "runtime/image_io_samples.h"

namespace tintora::host {
namespace {

namespace fs = std::filesystem;

// Attributes that describe the picture rather than its encoding in one
// particular format, and so make sense in any output file.
constexpr const char* CarriedAttributes[] = {
    "XResolution",     "YResolution", "ResolutionUnit", "PixelAspectRatio",
    "oiio:ColorSpace", "oiio:Gamma",  "ICCProfile",     "ImageDescription",
    "Copyright",       "Artist",      "DateTime",
};

std::string Quoted(const std::string& text) {
  return "\"" + text + "\"";
}

// OpenImageIO keeps a pending error per thread and complains at exit about
// any left unread, so every failure reads it, even when it adds nothing.
// The library's first complaint: errors are reported on one line, and the
// first names the cause; the rest mostly follow from it.
std::string Detail(std::string message) {
  // Without a newline, find gives npos and substr keeps the whole text. "bad strip 3 \nread
  // failed" ends up as ": bad strip 3".
  message = message.substr(0, message.find('\n'));
  while (!message.empty() && message.back() == ' ') message.pop_back();
  // The separator is part of the result, so callers can append it unconditionally and an empty
  // message adds nothing.
  return message.empty() ? std::string() : ": " + message;
}

// Host channel types and the values of full opacity.
inline void ToHost(uint8_t v, uint8_t& h) {
  // The pair of argument types selects the overload, which lets the templates below make the same
  // call for all nine combinations. The target is a non-const reference, so its type has to match
  // the pixel's field exactly.
  h = Host8FromFile8(v);
}
inline void ToHost(uint16_t v, uint8_t& h) {
  h = Host8FromFile16(v);
}
inline void ToHost(float v, uint8_t& h) {
  h = Host8FromFileFloat(v);
}
inline void ToHost(uint8_t v, uint16_t& h) {
  h = Host16FromFile8(v);
}
inline void ToHost(uint16_t v, uint16_t& h) {
  h = Host16FromFile16(v);
}
inline void ToHost(float v, uint16_t& h) {
  h = Host16FromFileFloat(v);
}
inline void ToHost(uint8_t v, float& h) {
  h = HostFloatFromFile8(v);
}
inline void ToHost(uint16_t v, float& h) {
  h = HostFloatFromFile16(v);
}
inline void ToHost(float v, float& h) {
  h = HostFloatFromFileFloat(v);
}

// The same scheme in the other direction, with the file value as the target.
inline void ToFile(uint8_t h, uint8_t& v) {
  v = File8FromHost8(h);
}
inline void ToFile(uint8_t h, uint16_t& v) {
  v = File16FromHost8(h);
}
inline void ToFile(uint8_t h, float& v) {
  v = FileFloatFromHost8(h);
}
inline void ToFile(uint16_t h, uint8_t& v) {
  v = File8FromHost16(h);
}
inline void ToFile(uint16_t h, uint16_t& v) {
  v = File16FromHost16(h);
}
inline void ToFile(uint16_t h, float& v) {
  v = FileFloatFromHost16(h);
}
inline void ToFile(float h, uint8_t& v) {
  v = File8FromHostFloat(h);
}
inline void ToFile(float h, uint16_t& v) {
  v = File16FromHostFloat(h);
}
inline void ToFile(float h, float& v) {
  v = FileFloatFromHostFloat(h);
}

// The argument serves only to choose the overload by pixel type; its value is never looked at, so
// a pixel not yet filled in will do.
constexpr uint8_t OpaqueOf(const Pixel8&) {
  return 255;
}
constexpr uint16_t OpaqueOf(const Pixel16&) {
  return Host16Max;
}
constexpr float OpaqueOf(const PixelFloat&) {
  return 1.0f;
}

// Rows are found by rowBytes, not by width times pixel size, because a world's rows may end in
// padding. The arithmetic is done on bytes before the cast to Pixel.
template <class Pixel>
Pixel* WorldRow(const EffectWorld& world, int32_t y) {
  return reinterpret_cast<Pixel*>(static_cast<uint8_t*>(world.data) +
                                  static_cast<ptrdiff_t>(y) * world.rowBytes);
}

// `samples` holds `channels` (1 to 4) values per pixel, rows packed.
template <class FileValue, class Pixel>
void SamplesToWorld(const FileValue* samples, int32_t channels, const EffectWorld& world) {
  const bool grey = channels < 3;
  // Index of the alpha value within a pixel, or -1 for none: 2 channels give 1, 4 give 3, while 1
  // and 3 give -1.
  const int32_t alpha = channels == 2 ? 1 : channels == 4 ? 3 : -1;
  for (int32_t y = 0; y < world.height; ++y) {
    Pixel* row = WorldRow<Pixel>(world, y);
    // The cast comes first so that the whole product is computed in size_t: row 30000 of a 30000
    // wide, four-channel image starts at value 3,600,000,000, beyond int32.
    const FileValue* in = samples + static_cast<size_t>(y) * world.width * channels;
    for (int32_t x = 0; x < world.width; ++x, in += channels) {
      Pixel& pixel = row[x];
      ToHost(in[0], pixel.red);
      // Grey input repeats its first value in green and blue. For grey with alpha, in[1] is the
      // alpha and must not end up in green.
      ToHost(in[grey ? 0 : 1], pixel.green);
      ToHost(in[grey ? 0 : 2], pixel.blue);
      if (alpha >= 0) {
        ToHost(in[alpha], pixel.alpha);
      } else {
        pixel.alpha = OpaqueOf(pixel);
      }
    }
  }
}

// `channels` is 3 (alpha dropped) or 4.
template <class Pixel, class FileValue>
void WorldToSamples(const EffectWorld& world, int32_t channels, FileValue* samples) {
  for (int32_t y = 0; y < world.height; ++y) {
    const Pixel* row = WorldRow<Pixel>(world, y);
    FileValue* out = samples + static_cast<size_t>(y) * world.width * channels;
    for (int32_t x = 0; x < world.width; ++x, out += channels) {
      ToFile(row[x].red, out[0]);
      ToFile(row[x].green, out[1]);
      ToFile(row[x].blue, out[2]);
      if (channels == 4) ToFile(row[x].alpha, out[3]);
    }
  }
}

// FileValue must be the type the buffer was filled with, since the bytes are merely reinterpreted.
// Any depth other than 8 or 16 is treated as float.
template <class FileValue>
void FillWorld(const std::vector<unsigned char>& buffer, int32_t channels,
               const EffectWorld& world) {
  const auto* samples = reinterpret_cast<const FileValue*>(buffer.data());
  switch (BitsPerChannelOf(world.pixelFormat)) {
    case 8:
      return SamplesToWorld<FileValue, Pixel8>(samples, channels, world);
    case 16:
      return SamplesToWorld<FileValue, Pixel16>(samples, channels, world);
    default:
      return SamplesToWorld<FileValue, PixelFloat>(samples, channels, world);
  }
}

// Counterpart of FillWorld; the caller must already have sized the buffer for width * height *
// channels values of FileValue, as nothing here grows it.
template <class FileValue>
void FillSamples(const EffectWorld& world, int32_t channels, std::vector<unsigned char>& buffer) {
  auto* samples = reinterpret_cast<FileValue*>(buffer.data());
  switch (BitsPerChannelOf(world.pixelFormat)) {
    case 8:
      return WorldToSamples<Pixel8, FileValue>(world, channels, samples);
    case 16:
      return WorldToSamples<Pixel16, FileValue>(world, channels, samples);
    default:
      return WorldToSamples<PixelFloat, FileValue>(world, channels, samples);
  }
}

// Double joins float, and every type not listed, such as signed or 32-bit integers, falls to
// UInt16, leaving OpenImageIO to convert it during the read.
FileSamples SamplesOf(OIIO::TypeDesc format) {
  switch (format.basetype) {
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

// The type a file's values are read in, so that they reach the conversions
// above exactly as stored.
OIIO::TypeDesc ReadTypeOf(FileSamples samples) {
  // Half lands in the default and is handled as float, which represents every half value exactly,
  // so no separate conversions for half are needed.
  switch (samples) {
    case FileSamples::UInt8:
      return OIIO::TypeDesc::UINT8;
    case FileSamples::UInt16:
      return OIIO::TypeDesc::UINT16;
    default:
      return OIIO::TypeDesc::FLOAT;
  }
}

int32_t DepthOf(FileSamples samples) {
  switch (samples) {
    case FileSamples::UInt8:
      return 8;
    case FileSamples::UInt16:
      return 16;
    default:
      return 32;
  }
}

// Compares the files themselves rather than the spelling of their paths, so links and relative
// names are recognised. If the output does not exist yet, the answer is false.
bool SameFile(const std::string& a, const std::string& b) {
  std::error_code error;
  return fs::equivalent(a, b, error) && !error;
}

// A name in the output's folder that no other writer uses, with the output's
// extension so that format plug-ins that look at it are not misled.
std::string TemporaryNameFor(const std::string& path) {
  // The process id separates processes and the atomic counter separates calls and threads within
  // one. For process 812, a first write to "out/shot.exr" uses "out/.shot.tmp-812-0.exr".
  static std::atomic<uint64_t> counter{0};
  const fs::path target(path);
  const std::string name = "." + target.stem().string() + ".tmp-" + std::to_string(getpid()) + "-" +
                           std::to_string(counter++) + target.extension().string();
  return (target.parent_path() / name).string();
}

void RemoveQuietly(const std::string& path) {
  std::error_code ignored;
  fs::remove(path, ignored);
}

}  // namespace

// Checks run from cheap to costly, and the world is made only after all pixels have been read, so
// a damaged file never allocates one. Info may already be filled in when a later step fails; error
// is what tells success.
ImageReadResult ReadImage(const std::string& path, const ReadImageOptions& options) {
  ImageReadResult result;
  const std::string name = Quoted(path);
  if (options.depth != 0 && options.depth != 8 && options.depth != 16 && options.depth != 32) {
    result.error = "cannot read " + name + ": processing depth " + std::to_string(options.depth) +
                   " is not 8, 16 or 32";
    return result;
  }
  // Passing an error_code selects the overloads that report failure by return value instead of
  // throwing.
  std::error_code status;
  if (!fs::exists(path, status)) {
    result.error = "cannot read " + name + ": no such file";
    return result;
  }
  if (fs::is_directory(path, status)) {
    result.error = "cannot read " + name + ": it is a folder, not an image file";
    return result;
  }

  // By default OpenImageIO multiplies colour by alpha for files that store it unmultiplied. This
  // hint turns that off; otherwise a red of 200 under alpha 128 would arrive as about 100.
  OIIO::ImageSpec config;
  config.attribute("oiio:UnassociatedAlpha", 1);
  auto input = OIIO::ImageInput::open(path, &config);
  if (!input) {
    result.error = "cannot read " + name + ": not an image file in a known format, or unreadable" +
                   Detail(OIIO::geterror());
    return result;
  }
  const OIIO::ImageSpec& spec = input->spec();
  if (spec.width <= 0 || spec.height <= 0 || spec.nchannels <= 0 || spec.depth > 1) {
    result.error = "cannot read " + name + ": the file holds no flat image";
    return result;
  }
  // Widened before multiplying, since 60000 by 60000 already overflows int32. The limit is
  // inclusive: 16384 by 8192 is exactly the default 134,217,728 and passes.
  const int64_t pixels = int64_t{spec.width} * spec.height;
  if (pixels > options.maxPixels) {
    result.error = "cannot read " + name + ": " + std::to_string(spec.width) + "x" +
                   std::to_string(spec.height) + " is larger than the limit of " +
                   std::to_string(options.maxPixels) + " pixels";
    return result;
  }

  ImageFileInfo& info = result.info;
  info.path = path;
  info.width = spec.width;
  info.height = spec.height;
  info.channels = spec.nchannels;
  // Decided by channel count alone, in step with SamplesToWorld, which takes the fourth value as
  // alpha once the count is capped at four.
  info.hasAlpha = spec.nchannels == 2 || spec.nchannels >= 4;
  info.samples = SamplesOf(spec.format);
  for (const char* attribute : CarriedAttributes) {
    if (const OIIO::ParamValue* value = spec.find_attribute(attribute)) {
      info.metadata.push_back(*value);
    }
  }

  const int32_t depth = options.depth != 0 ? options.depth : DepthOf(info.samples);
  const int32_t channels = std::min(spec.nchannels, 4);
  const OIIO::TypeDesc readType = ReadTypeOf(info.samples);
  std::vector<unsigned char> buffer;
  try {
    // At the default limit, four float channels need 134,217,728 * 4 * 4 bytes, or 2 GiB, so
    // running out of memory is an expected outcome and is reported as an ordinary error.
    buffer.resize(static_cast<size_t>(pixels) * channels * readType.size());
  } catch (const std::bad_alloc&) {
    result.error = "cannot read " + name + ": not enough memory for its pixels";
    return result;
  }
  // Some readers give up on a damaged strip, leave its pixels zero and still
  // report success: only their error text tells.
  const bool read = input->read_image(0, 0, 0, channels, readType, buffer.data());
  const std::string problems = input->geterror();
  if (!read || !problems.empty()) {
    result.error =
        "cannot read " + name + ": the pixels are damaged or cut short" + Detail(problems);
    return result;
  }
  input->close();
  // The pixels are already in the buffer, so anything close complained about is read only to clear
  // it.
  input->geterror();

  const int32_t made =
      OwnedWorld::Make(spec.width, spec.height, PixelFormatForBits(depth), result.world);
  if (made != ErrNone) {
    result.error = "cannot read " + name + ": not enough memory for a world of its size";
    return result;
  }
  // The cases must agree with ReadTypeOf, which chose the buffer's value type; Half and Float
  // share the default because both were read as float.
  switch (info.samples) {
    case FileSamples::UInt8:
      FillWorld<uint8_t>(buffer, channels, *result.world.record());
      break;
    case FileSamples::UInt16:
      FillWorld<uint16_t>(buffer, channels, *result.world.record());
      break;
    default:
      FillWorld<float>(buffer, channels, *result.world.record());
      break;
  }
  return result;
}

// All checks and conversions come before the temporary file is opened, so a refusal on those
// grounds touches nothing on disk.
std::string WriteImage(const EffectWorld& world, const std::string& path,
                       const WriteImageOptions& options) {
  const std::string name = Quoted(path);
  // A row must hold at least width pixels: 1920 pixels of four one-byte channels need a rowBytes
  // of 7680 or more. Larger values are accepted as padding, negative ones are refused.
  if (world.data == nullptr || PixelBytesOf(world.pixelFormat) == 0 || world.width <= 0 ||
      world.height <= 0 ||
      world.rowBytes < int64_t{world.width} * PixelBytesOf(world.pixelFormat)) {
    return "cannot write " + name + ": there is no image to write";
  }
  FileSamples samples;
  switch (options.depth) {
    case 0:
      // The source's kind wins over the world's depth, so a half file processed at 32 bits is
      // written as half again, whereas an explicit depth of 32 always gives full float.
      samples = options.source != nullptr                   ? options.source->samples
                : BitsPerChannelOf(world.pixelFormat) == 8  ? FileSamples::UInt8
                : BitsPerChannelOf(world.pixelFormat) == 16 ? FileSamples::UInt16
                                                            : FileSamples::Float;
      break;
    case 8:
      samples = FileSamples::UInt8;
      break;
    case 16:
      samples = FileSamples::UInt16;
      break;
    case 32:
      samples = FileSamples::Float;
      break;
    default:
      return "cannot write " + name + ": output depth " + std::to_string(options.depth) +
             " is not 8, 16 or 32";
  }
  if (options.source != nullptr && !options.force && SameFile(path, options.source->path)) {
    return "will not write " + name + " over the input file it was read from";
  }

  auto output = OIIO::ImageOutput::create(path);
  if (!output) {
    return "cannot write " + name + ": no known image format has its extension" +
           Detail(OIIO::geterror());
  }
  // A grey source with alpha therefore becomes four channels and a plain grey one three. Formats
  // unable to hold alpha get three whatever the source had.
  bool alpha = options.source == nullptr || options.source->hasAlpha;
  if (!output->supports("alpha")) alpha = false;
  const int32_t channels = alpha ? 4 : 3;

  // Values are converted here, exactly; OpenImageIO only narrows float to
  // half for half files.
  const OIIO::TypeDesc bufferType = ReadTypeOf(samples);
  const OIIO::TypeDesc fileType =
      samples == FileSamples::Half ? OIIO::TypeDesc(OIIO::TypeDesc::HALF) : bufferType;
  std::vector<unsigned char> buffer;
  try {
    buffer.resize(static_cast<size_t>(world.width) * world.height * channels * bufferType.size());
  } catch (const std::bad_alloc&) {
    return "cannot write " + name + ": not enough memory to convert the pixels";
  }
  switch (samples) {
    case FileSamples::UInt8:
      FillSamples<uint8_t>(world, channels, buffer);
      break;
    case FileSamples::UInt16:
      FillSamples<uint16_t>(world, channels, buffer);
      break;
    default:
      FillSamples<float>(world, channels, buffer);
      break;
  }

  OIIO::ImageSpec spec(world.width, world.height, channels, fileType);
  if (options.source != nullptr) {
    for (const OIIO::ParamValue& value : options.source->metadata)
      spec.extra_attribs.add_or_replace(value);
  }
  // Declares the colours as not multiplied by alpha. Without it the library assumes they are, and
  // divides by alpha for formats that store them unmultiplied. Set after the carried metadata so
  // that nothing there can override it.
  spec.attribute("oiio:UnassociatedAlpha", 1);

  const std::string temporary = TemporaryNameFor(path);
  if (!output->open(temporary, spec)) {
    const std::string detail = Detail(output->geterror());
    RemoveQuietly(temporary);
    return "cannot write " + name + ": the file cannot be created" + detail;
  }
  const bool written = output->write_image(bufferType, buffer.data());
  // Closed even after a failed write, and its result counts too, because a writer may hold data
  // back until then and fail only while flushing it.
  const bool closed = output->close();
  if (!written || !closed) {
    const std::string detail = Detail(output->geterror());
    RemoveQuietly(temporary);
    return "cannot write " + name + ": writing failed" + detail;
  }
  std::error_code renamed;
  // Both names are in one folder, so the rename replaces an existing output in a single step;
  // until it succeeds, the earlier file stays as it was.
  fs::rename(temporary, path, renamed);
  if (renamed) {
    RemoveQuietly(temporary);
    return "cannot write " + name + ": " + renamed.message();
  }
  return std::string();
}

}  // namespace tintora::host
