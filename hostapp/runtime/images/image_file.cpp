#include "runtime/images/image_file.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <filesystem>
#include <functional>
#include <limits>
#include <new>
#include <system_error>

#include "runtime/core/render_bands.h"
#include "runtime/core/safe_write.h"
#include "runtime/images/alpha_association.h"
#include "runtime/images/header_checks.h"
#include "runtime/images/image_channels.h"
#include "runtime/images/jpeg_markers.h"
#include "runtime/images/jpeg_quality.h"
#include "runtime/images/level_rows.h"
#include "runtime/images/writer_limits.h"

namespace tintora::host {
namespace {

namespace fs = std::filesystem;

constexpr const char* StandardFormats[] = {"openexr", "tiff",   "png",   "jpeg",
                                           "dpx",     "cineon", "targa", "hdr"};

// No tile of a sound file comes near this; a header claiming more is damaged
// or hostile, and the reader would allocate it before any pixel is checked.
constexpr int64_t MaxTileBytes = int64_t{256} << 20;

std::string Quoted(const std::string& text) {
  return "\"" + text + "\"";
}

// The library's first complaint: errors are reported on one line, and the
// first names the cause; the rest mostly follow from it. It keeps a pending
// error per thread and complains at exit about any left unread, so every
// failure reads it, even when it adds nothing.
std::string Detail(std::string message) {
  message = message.substr(0, message.find('\n'));
  while (!message.empty() && message.back() == ' ') message.pop_back();
  return message.empty() ? std::string() : ": " + message;
}

std::string Megabytes(int64_t bytes) {
  return std::to_string((bytes + (1 << 20) - 1) >> 20) + " MB";
}

// The format OpenImageIO reads files of this extension with, or "".
std::string FormatOfExtension(const std::string& path) {
  std::string extension = fs::path(path).extension().string();
  if (extension.size() < 2) return "";
  extension = OIIO::Strutil::lower(extension.substr(1));
  std::string list;
  OIIO::getattribute("extension_list", list);
  for (const auto& entry : OIIO::Strutil::splitsv(list, ";")) {
    const size_t colon = entry.find(':');
    if (colon == std::string::npos) continue;
    for (const auto& known : OIIO::Strutil::splitsv(entry.substr(colon + 1), ",")) {
      if (known == extension) return std::string(entry.substr(0, colon));
    }
  }
  return "";
}

std::unique_ptr<OIIO::ImageInput> OpenInput(const std::string& path, const ImageReadLimits& limits,
                                            std::string* error) {
  OIIO::ImageSpec config;
  config.attribute("oiio:UnassociatedAlpha", 1);
  const std::string format = FormatOfExtension(path);
  if (format.empty() && !limits.anyFormat) {
    *error = "its extension names no image format read here (--any-format tries every reader)";
    return nullptr;
  }
  if (!format.empty() && !limits.anyFormat && !IsStandardImageFormat(format)) {
    *error = format + " files are read only with --any-format";
    return nullptr;
  }
  std::unique_ptr<OIIO::ImageInput> input;
  if (format.empty()) {
    input = OIIO::ImageInput::open(path, &config);
    if (!input) *error = "no reader knows its content" + Detail(OIIO::geterror());
    return input;
  }
  input = OIIO::ImageInput::create(format, false);
  if (!input) {
    *error = "the " + format + " reader is not available" + Detail(OIIO::geterror());
    return nullptr;
  }
  OIIO::ImageSpec spec;
  if (!input->open(path, spec, config)) {
    *error = "not an image file of the " + std::string(input->format_name()) + " format" +
             Detail(input->geterror());
    OIIO::geterror();
    return nullptr;
  }
  return input;
}

std::string CheckLevel(const OIIO::ImageSpec& spec) {
  if (spec.deep) return "it holds deep data, which is not read here";
  if (spec.width <= 0 || spec.height <= 0 || spec.nchannels <= 0) return "it holds no image";
  if (spec.depth > 1) return "it holds a volume, not a flat image";
  if (spec.tile_width > 0) {
    const int64_t tile = int64_t{spec.tile_width} * std::max(spec.tile_height, 1) *
                         std::max(spec.tile_depth, 1) *
                         static_cast<int64_t>(spec.pixel_bytes(true));
    if (tile > MaxTileBytes || spec.tile_width > 65536 || spec.tile_height > 65536) {
      return "its tiles of " + std::to_string(spec.tile_width) + "x" +
             std::to_string(spec.tile_height) + " are larger than any sound file's";
    }
  }
  if (LevelBytes(spec) < 0) return "its pixels would not fit in memory";
  return "";
}

std::string Where(int subimage, int level) {
  std::string where;
  if (subimage > 0) where += " subimage " + std::to_string(subimage);
  if (level > 0) where += " level " + std::to_string(level);
  return where.empty() ? where : where.substr(1) + ": ";
}

}  // namespace

bool IsStandardImageFormat(const std::string& format) {
  return std::find(std::begin(StandardFormats), std::end(StandardFormats), format) !=
         std::end(StandardFormats);
}

bool HeaderSaysPremultiplied(const std::string& format, const OIIO::ImageSpec& spec) {
  const WriterLimits* limits = WriterLimitsOf(format);
  if (limits == nullptr) return false;
  if (limits->alpha == AlphaConvention::Premultiplied) return true;
  return limits->alpha == AlphaConvention::Labelled &&
         spec.get_int_attribute("oiio:UnassociatedAlpha", 0) == 0 &&
         spec.get_int_attribute("tiff:UnassociatedAlpha", 0) == 0;
}

void ErasePixelDerivedAttributes(OIIO::ImageSpec& spec) {
  for (const char* name : {"oiio:SHA-1", "oiio:AverageColor", "oiio:ConstantColor"}) {
    spec.erase_attribute(name);
  }
}

int64_t LevelBytes(const OIIO::ImageSpec& spec) {
  if (spec.width < 0 || spec.height < 0 || spec.depth < 0) return -1;
  const uint64_t pixels =
      uint64_t(spec.width) * uint64_t(spec.height) * uint64_t(std::max(spec.depth, 1));
  const uint64_t pixelBytes = spec.pixel_bytes(true);
  if (pixelBytes != 0 && pixels > uint64_t(std::numeric_limits<int64_t>::max()) / pixelBytes) {
    return -1;
  }
  return static_cast<int64_t>(pixels * pixelBytes);
}

int64_t EncodedBytesEstimate(const OIIO::ImageSpec& spec, int32_t outputBits) {
  const int64_t stored = LevelBytes(spec);
  if (outputBits <= 0 || stored < 0) return stored;
  const int64_t pixels = stored / std::max<int64_t>(int64_t(spec.pixel_bytes(true)), 1);
  return std::max(stored, pixels * spec.nchannels * (outputBits / 8));
}

size_t ChannelOffset(const OIIO::ImageSpec& spec, int channel) {
  return spec.pixel_bytes(0, channel, true);
}

ImageLevel RelayoutLevel(const ImageLevel& level, const std::vector<int>& sources,
                         const std::vector<std::string>& names,
                         const std::vector<OIIO::TypeDesc>& formats) {
  ImageLevel out;
  out.spec = level.spec;
  out.spec.nchannels = static_cast<int>(sources.size());
  out.spec.channelnames = names;
  out.spec.channelformats = formats;
  out.spec.alpha_channel = -1;
  out.spec.z_channel = -1;
  for (size_t c = 0; c < sources.size(); ++c) {
    if (sources[c] >= 0 && sources[c] == level.spec.alpha_channel) out.spec.alpha_channel = int(c);
    if (sources[c] >= 0 && sources[c] == level.spec.z_channel) out.spec.z_channel = int(c);
  }
  // One type for every channel is kept as the plain format, as readers give it.
  const bool uniform = std::all_of(formats.begin(), formats.end(),
                                   [&](OIIO::TypeDesc f) { return f == formats.front(); });
  if (!formats.empty()) out.spec.format = formats.front();
  if (uniform) out.spec.channelformats.clear();
  out.pixels.assign(static_cast<size_t>(LevelBytes(out.spec)), 0);

  const size_t pixels = size_t(level.spec.width) * level.spec.height;
  const size_t inStride = level.spec.pixel_bytes(true);
  const size_t outStride = out.spec.pixel_bytes(true);
  for (size_t c = 0; c < sources.size(); ++c) {
    if (sources[c] < 0) continue;
    const OIIO::TypeDesc from = level.spec.channelformat(sources[c]);
    const OIIO::TypeDesc to = out.spec.channelformat(int(c));
    const unsigned char* in = level.pixels.data() + ChannelOffset(level.spec, sources[c]);
    unsigned char* dst = out.pixels.data() + ChannelOffset(out.spec, int(c));
    if (from == to) {
      for (size_t p = 0; p < pixels; ++p)
        std::memcpy(dst + p * outStride, in + p * inStride, from.size());
    } else {
      OIIO::convert_image(1, level.spec.width, level.spec.height, 1, in, from, inStride,
                          inStride * level.spec.width, OIIO::AutoStride, dst, to, outStride,
                          outStride * level.spec.width, OIIO::AutoStride);
    }
  }
  return out;
}

ImageFileResult ReadImageFile(const std::string& path, const ImageReadLimits& limits) {
  ImageFileResult result;
  const std::string name = Quoted(path);
  auto fail = [&](const std::string& reason) {
    result.error = "cannot read " + name + ": " + reason;
    result.file = ImageFile();
    return std::move(result);
  };
  std::error_code status;
  if (!fs::exists(path, status)) return fail("no such file");
  if (fs::is_directory(path, status)) return fail("it is a folder, not an image file");
  const int64_t budget = limits.maxMemoryBytes > 0 ? limits.maxMemoryBytes : DefaultMemoryBudget();
  // The library's own limits stop a reader before it allocates for a header
  // that claims more than the budget.
  OIIO::attribute("limits:imagesize_MB", int(std::clamp<int64_t>(budget >> 20, 1, 1 << 30)));
  OIIO::attribute("limits:channels", 1024);

  try {
    // Before the reader opens it: some damaged DPX and OpenEXR headers end
    // the process from inside the reader or have it allocate gigabytes.
    if (std::string problem = CheckHeaderBeforeReading(path, limits.maxPixels, MaxTileBytes,
                                                       limits.maxSubimages, limits.maxAttributes);
        !problem.empty()) {
      return fail(problem);
    }
    std::string error;
    std::unique_ptr<OIIO::ImageInput> input = OpenInput(path, limits, &error);
    if (!input) return fail(error);
    ImageFile& file = result.file;
    file.path = path;
    file.format = input->format_name();

    // The headers first, so that nothing is allocated for a file that would
    // not fit.
    // The subimages are rendered one after another: the worlds of the
    // largest one are made once.
    int64_t fileBytes = 0;
    int64_t encodedBytes = 0;
    int64_t largestImage = 0;
    int64_t largestRender = 0;
    for (int s = 0; input->seek_subimage(s, 0); ++s) {
      if (s >= limits.maxSubimages) {
        return fail("it holds more than " + std::to_string(limits.maxSubimages) +
                    " subimages (pages, parts), the limit of --max-subimages");
      }
      ImageSubimage& subimage = file.subimages.emplace_back();
      for (int m = 0; input->seek_subimage(s, m); ++m) {
        const OIIO::ImageSpec& spec = input->spec();
        if (std::string problem = CheckLevel(spec); !problem.empty()) {
          return fail(Where(s, m) + problem);
        }
        if (int64_t(spec.extra_attribs.size()) > limits.maxAttributes) {
          return fail(Where(s, m) + "its header holds " +
                      std::to_string(spec.extra_attribs.size()) +
                      " attributes, more than the limit of " +
                      std::to_string(limits.maxAttributes) + " (--max-attributes)");
        }
        if (m == 0 && int64_t(spec.width) * spec.height > limits.maxPixels) {
          return fail(Where(s, m) + std::to_string(spec.width) + "x" + std::to_string(spec.height) +
                      " is larger than the limit of " + std::to_string(limits.maxPixels) +
                      " pixels");
        }
        if (m == 0) subimage.premultiplied = HeaderSaysPremultiplied(file.format, spec);
        subimage.levels.push_back(ImageLevel{spec, {}});
        fileBytes += LevelBytes(spec);
        if (limits.countsEncodedOutput)
          encodedBytes += EncodedBytesEstimate(spec, limits.outputBits);
        if (m == 0) {
          largestImage = std::max(largestImage, int64_t(spec.width) * spec.height);
          if (limits.renderBytes != nullptr) {
            largestRender = std::max(largestRender, limits.renderBytes(spec.width, spec.height));
          }
        }
        // Checked as it grows, so that a file of endless subimages stops early.
        if (fileBytes > budget) break;
      }
      if (fileBytes > budget) break;
    }
    const int64_t renderBytes =
        limits.renderBytes != nullptr ? largestRender : largestImage * RenderWorldBytesPerPixel;
    const int64_t needed = fileBytes + encodedBytes + renderBytes;
    if (needed > budget) {
      return fail("it needs " + std::string(fileBytes > budget ? "more than " : "about ") +
                  Megabytes(needed) + " to render, more than the " + Megabytes(budget) +
                  " memory limit (--max-memory)");
    }
    input->geterror();
    if (file.subimages.empty()) return fail("it holds no image" + Detail(input->geterror()));

    // The reader's progress callback: true stops it.
    OIIO::ProgressCallback progress = nullptr;
    if (limits.stopRequested != nullptr) {
      progress = [](void* given, float) {
        return static_cast<const ImageReadLimits*>(given)->stopRequested();
      };
    }
    void* progressData = const_cast<ImageReadLimits*>(&limits);
    const auto stopped = [&] { return limits.stopRequested != nullptr && limits.stopRequested(); };
    for (size_t s = 0; s < file.subimages.size(); ++s) {
      for (size_t m = 0; m < file.subimages[s].levels.size(); ++m) {
        if (stopped()) return fail("the read was stopped");
        ImageLevel& level = file.subimages[s].levels[m];
        // Not zeroed (pixel_bytes.h): the reader writes every byte, and a
        // read that does not (stopped, failed, cut short) refuses the whole
        // file, so no byte it left reaches a render or an output.
        try {
          level.pixels.resize(static_cast<size_t>(LevelBytes(level.spec)));
        } catch (const std::bad_alloc&) {
          return fail(Where(int(s), int(m)) + "not enough memory for its pixels");
        }
        // Some readers give up on a damaged strip, leave its pixels unwritten
        // and still report success: only their error text tells.
        const bool read = ReadLevelPixels(*input, int(s), int(m), level.spec, level.pixels.data(),
                                          progress, progressData);
        const std::string problems = input->geterror();
        if (stopped()) return fail("the read was stopped");
        if (!read || !problems.empty()) {
          return fail(Where(int(s), int(m)) + "the pixels are damaged or cut short" +
                      Detail(problems));
        }
      }
    }
    input->close();
    input->geterror();
    if (file.format == "jpeg") file.jpegQuality = JpegQualityOfFile(path);
    return result;
  } catch (const std::exception& e) {
    OIIO::geterror();
    return fail(std::string("the image library failed: ") + e.what());
  } catch (...) {
    OIIO::geterror();
    return fail("the image library failed");
  }
}

namespace {

// The channels a format of channels by place takes as its colour and alpha:
// the level's own (R, G, B or Y, and its alpha), else those of the first of
// `layers` it has.
struct PlacedChannels {
  std::vector<int> colour;  // empty: none
  int alpha = -1;
  std::string layer;  // when a layer's
};

PlacedChannels PlacedChannelsOf(const OIIO::ImageSpec& spec,
                                const std::vector<std::string>& layers) {
  PlacedChannels placed;
  std::vector<std::string> candidates = {""};
  candidates.insert(candidates.end(), layers.begin(), layers.end());
  for (const std::string& layer : candidates) {
    const ColourChannelsResult found = FindColourChannels(spec, layer);
    if (!found.error.empty()) continue;
    const ColourChannels& c = found.channels;
    placed.colour = c.grey ? std::vector<int>{c.red} : std::vector<int>{c.red, c.green, c.blue};
    placed.alpha = c.alpha;
    placed.layer = layer;
    break;
  }
  return placed;
}

OIIO::TypeDesc CommonFormat(const OIIO::ImageSpec& spec) {
  OIIO::TypeDesc common = spec.channelformat(0);
  for (int c = 1; c < spec.nchannels; ++c) {
    const OIIO::TypeDesc f = spec.channelformat(c);
    const bool floating = f.is_floating_point(), commonFloating = common.is_floating_point();
    if ((floating && !commonFloating) || (floating == commonFloating && f.size() > common.size())) {
      common = f;
    }
  }
  return common;
}

std::string ChannelList(const OIIO::ImageSpec& spec, const std::vector<int>& channels) {
  std::string list;
  for (int c : channels) list += (list.empty() ? "" : ", ") + std::string(spec.channel_name(c));
  return list;
}

// What a format of channels by place holds, in a note.
std::string HeldChannels(const WriterLimits& limits) {
  return limits.alpha != AlphaConvention::None ? "grey or R, G, B, and alpha" : "grey or R, G, B";
}

std::string At(int x, int y) {
  return std::to_string(x) + "," + std::to_string(y);
}

bool Holds(WindowPlace place, int x, int y) {
  switch (place) {
    case WindowPlace::None:
      return false;
    case WindowPlace::AtZero:
      return x == 0 && y == 0;
    case WindowPlace::NonNegative:
      return x >= 0 && y >= 0;
    case WindowPlace::Anywhere:
      return true;
  }
  return false;
}

// The data window and the display window as the format holds them: a
// window it cannot hold is moved to 0,0 (the data window) or left out (the
// display window), and named; what it holds is kept and not mentioned.
void FitWindows(OIIO::ImageSpec& out, const WriterLimits& limits, const std::string& format,
                const std::function<void(const std::string&)>& note) {
  const bool separateDisplay = out.full_x != out.x || out.full_y != out.y ||
                               out.full_width != out.width || out.full_height != out.height;
  if (!Holds(limits.dataOrigin, out.x, out.y)) {
    const bool negativeOnly = limits.dataOrigin == WindowPlace::NonNegative;
    note(format + " holds no " + (negativeOnly ? "negative " : "") +
         "data window origin: the image at " + At(out.x, out.y) + " is written at 0,0");
    out.x = out.y = 0;
  }
  if (separateDisplay && !Holds(limits.displayWindow, out.full_x, out.full_y)) {
    note(format +
         (limits.displayWindow == WindowPlace::None
              ? " holds no display window apart from the data window"
              : " holds a display window only at 0,0") +
         ": the display window " + std::to_string(out.full_width) + "x" +
         std::to_string(out.full_height) + " at " + At(out.full_x, out.full_y) + " left out");
  }
  if (!separateDisplay || !Holds(limits.displayWindow, out.full_x, out.full_y)) {
    out.full_x = out.x;
    out.full_y = out.y;
    out.full_width = out.width;
    out.full_height = out.height;
  }
}

// The colour channels of a level about to be written and its alpha, for
// making its colour straight or premultiplied.
std::vector<int> ColourOf(const OIIO::ImageSpec& spec, int alpha) {
  const ColourChannelsResult found = FindColourChannels(spec, "");
  if (!found.error.empty() || found.channels.alpha != alpha) return {};
  const ColourChannels& c = found.channels;
  return c.grey ? std::vector<int>{c.red} : std::vector<int>{c.red, c.green, c.blue};
}

// Whether values of `stored` lose precision or range as `written`.
bool Narrows(OIIO::TypeDesc stored, OIIO::TypeDesc written) {
  return written.size() < stored.size() ||
         (stored.is_floating_point() && !written.is_floating_point());
}

// The level as the output format can hold it; what it cannot is said in
// `notes` (once per kind of loss). Colour goes into a file of another format
// straight or premultiplied as that format's files hold it; a file written
// in its own format keeps the colour as it holds it, whatever --alpha said it
// means. Empty `error` on success.
ImageLevel Prepare(const ImageLevel& level, bool premultiplied, bool sameFormat,
                   const WriterLimits& limits, const std::vector<std::string>& layers,
                   std::vector<std::string>* notes, std::string* error) {
  const OIIO::ImageSpec& spec = level.spec;
  const std::string format = limits.format;
  auto note = [&](const std::string& text) {
    if (std::find(notes->begin(), notes->end(), text) == notes->end()) notes->push_back(text);
  };
  if (limits.maxSide > 0 && (spec.width > limits.maxSide || spec.height > limits.maxSide)) {
    *error = format + " holds at most " + std::to_string(limits.maxSide) + " pixels a side, not " +
             std::to_string(spec.width) + "x" + std::to_string(spec.height);
    return {};
  }
  const ChannelNaming naming = limits.naming;
  const bool alphaHeld = limits.alpha != AlphaConvention::None;
  std::vector<int> kept;
  std::vector<std::string> names;
  int alpha = -1;               // in `kept`
  std::vector<int> colourKept;  // the colour channels among `kept`, in the level
  if (naming == ChannelNaming::ByName) {
    for (int c = 0; c < spec.nchannels; ++c) {
      kept.push_back(c);
      names.push_back(spec.channel_name(c));
    }
    alpha = spec.alpha_channel;
  } else {
    const PlacedChannels placed = PlacedChannelsOf(spec, layers);
    if (placed.colour.empty() && naming == ChannelNaming::ByPlace) {
      std::vector<int> all(size_t(spec.nchannels));
      for (int c = 0; c < spec.nchannels; ++c) all[size_t(c)] = c;
      *error = format + " holds only " + HeldChannels(limits) +
               ", and the image has no colour channels (its channels are " +
               ChannelList(spec, all) + ")";
      return {};
    }
    kept = colourKept = placed.colour;
    if (kept.size() == 1) names = {"Y"};
    if (kept.size() == 3) names = {"R", "G", "B"};
    if (!placed.layer.empty()) {
      note(format + " holds one colour layer: " + ChannelList(spec, kept) + " written as " +
           (kept.size() == 1 ? "Y" : "R, G, B"));
    }
    const int withAlpha = int(kept.size()) + (placed.alpha >= 0 && alphaHeld ? 1 : 0);
    if (kept.size() == 1 && !HoldsChannelCount(limits, withAlpha) &&
        HoldsChannelCount(limits, withAlpha + 2)) {
      note(format + " holds no grey image" + (withAlpha == 2 ? " with alpha" : "") + ": " +
           ChannelList(spec, kept) + " written as R, G and B");
      kept = {kept[0], kept[0], kept[0]};
      names = {"R", "G", "B"};
    }
    if (placed.alpha >= 0 && !alphaHeld) {
      note(format + " holds no alpha: channel " + std::string(spec.channel_name(placed.alpha)) +
           " left out");
    } else if (placed.alpha >= 0) {
      alpha = int(kept.size());
      kept.push_back(placed.alpha);
      names.push_back("A");
    }
    std::vector<int> others;
    for (int c = 0; c < spec.nchannels; ++c) {
      if (std::find(kept.begin(), kept.end(), c) == kept.end() && c != placed.alpha) {
        others.push_back(c);
      }
    }
    if (naming == ChannelNaming::ByPlace && !others.empty()) {
      note(format + " holds only " + HeldChannels(limits) + ": " + ChannelList(spec, others) +
           " left out");
    } else if (!others.empty()) {
      // The reader names them by their place; a name that is that already
      // (a TIFF read and written again) loses nothing.
      std::vector<int> renamed;
      std::string list;
      for (int c : others) {
        const std::string readBack = "channel" + std::to_string(kept.size());
        kept.push_back(c);
        names.push_back(spec.channel_name(c));
        if (names.back() == readBack) continue;
        renamed.push_back(c);
        list += (list.empty() ? "" : ", ") + readBack;
      }
      if (!renamed.empty()) {
        note(format + " keeps no channel names: " + ChannelList(spec, renamed) +
             " written unnamed, read back as " + list);
      }
    }
  }
  if (!HoldsChannelCount(limits, int(kept.size()))) {
    *error = format + " cannot hold an image of " + std::to_string(kept.size()) + " channels";
    return {};
  }
  bool mixed = false;
  for (int c : kept) mixed |= spec.channelformat(c) != spec.channelformat(kept.front());
  const bool oneType = mixed && !limits.mixedTypes;
  const OIIO::TypeDesc common = WrittenType(limits, CommonFormat(spec));
  if (oneType) {
    note(format + " holds one type for all channels: every channel written as " +
         std::string(common.c_str()));
  }
  std::vector<OIIO::TypeDesc> formats;
  bool retyped = false;
  bool relayout = int(kept.size()) != spec.nchannels;
  for (size_t c = 0; c < kept.size(); ++c) {
    const OIIO::TypeDesc stored = spec.channelformat(kept[c]);
    const OIIO::TypeDesc written = oneType ? common : WrittenType(limits, stored);
    if (!oneType && Narrows(stored, written)) {
      note(format + " holds " + HeldTypes(limits) + " channels: " + std::string(stored.c_str()) +
           " written as " + std::string(written.c_str()));
    }
    formats.push_back(written);
    retyped |= written != stored;
    relayout |= kept[c] != int(c) || written != stored;
  }
  // Colour made straight or premultiplied is converted in float and reaches
  // the output's type from there.
  const AlphaConvention convention = limits.alpha;
  const bool toPremultiplied = convention == AlphaConvention::Premultiplied && !premultiplied;
  const bool toStraight = convention == AlphaConvention::Straight && premultiplied;
  if (naming == ChannelNaming::ByName && alpha >= 0) colourKept = ColourOf(spec, alpha);
  const bool converts =
      alpha >= 0 && !sameFormat && !colourKept.empty() && (toPremultiplied || toStraight);
  ImageLevel converted;
  if (converts) {
    converted = WithAlphaAssociation(level, colourKept, kept[size_t(alpha)], toPremultiplied);
  }
  ImageLevel prepared;
  if (relayout || converts) {
    prepared = RelayoutLevel(converts ? converted : level, kept, names, formats);
  } else {
    prepared.spec = spec;
  }
  OIIO::ImageSpec& out = prepared.spec;
  if (naming != ChannelNaming::ByName) {
    // Only the channel taken as alpha is marked so: TIFF marks any other
    // extra channel as unspecified data.
    out.alpha_channel = alpha;
    out.z_channel = -1;
  }
  // Values converted to another type or made straight or premultiplied are
  // other pixels than those the attributes were derived from.
  if (converts || retyped) ErasePixelDerivedAttributes(out);
  FitWindows(out, limits, format, note);
  if (!limits.tiles) out.tile_width = out.tile_height = out.tile_depth = 0;
  if (converts) {
    note(format + (toPremultiplied ? " holds premultiplied colour: the straight colour is "
                                     "multiplied by alpha"
                                   : " holds straight colour: the premultiplied colour is "
                                     "divided by alpha"));
  }
  // Tells the writer what the colour is: TIFF marks its alpha associated or
  // not by it, and no other writer then changes it.
  const bool writtenPremultiplied = converts ? toPremultiplied : premultiplied;
  out.erase_attribute("tiff:UnassociatedAlpha");
  if (writtenPremultiplied && alpha >= 0) {
    out.erase_attribute("oiio:UnassociatedAlpha");
  } else {
    out.attribute("oiio:UnassociatedAlpha", 1);
  }
  return prepared;
}

void SetEncoding(OIIO::ImageSpec& spec, const ImageFile& image, const std::string& format,
                 const ImageEncoding& encoding) {
  const bool sameFormat = format == image.format;
  if (!sameFormat) {
    // Encoding choices of another format mean nothing here, or something else.
    for (const char* attribute : {"compression", "Compression", "CompressionQuality",
                                  "oiio:BitsPerSample", "openexr:dwaCompressionLevel"}) {
      spec.erase_attribute(attribute);
    }
  }
  if (!encoding.compression.empty()) {
    spec.attribute("compression", encoding.compression);
  } else if (sameFormat) {
    // The EXR writer takes a DWA level only as part of the compression's
    // name, and the reader gives it apart.
    const std::string compression = spec.get_string_attribute("compression");
    const int level =
        int(std::lround(spec.get_float_attribute("openexr:dwaCompressionLevel", 0.0f)));
    if (compression.starts_with("dwa") && compression.find(':') == std::string::npos && level > 0) {
      spec.attribute("compression", compression + ":" + std::to_string(level));
    }
  }
  if (encoding.quality > 0) {
    spec.attribute("CompressionQuality", encoding.quality);
  } else if (sameFormat && image.jpegQuality > 0) {
    spec.attribute("CompressionQuality", image.jpegQuality);
  }
  spec.erase_attribute("oiio:subimages");
  // The IPTC encoder of the JPEG and TIFF writers ends the process on an
  // empty text among the attributes it takes (IPTC:*, Software, Artist, ...);
  // an empty text says nothing, so for them it is left out.
  if (format != "jpeg" && format != "tiff") return;
  std::vector<std::string> empty;
  for (const OIIO::ParamValue& value : spec.extra_attribs) {
    if (value.type().basetype != OIIO::TypeDesc::STRING) continue;
    for (int i = 0; i < value.nvalues(); ++i) {
      if (value.get_ustring(i).empty()) {
        empty.push_back(value.name().string());
        break;
      }
    }
  }
  for (const std::string& name : empty) spec.erase_attribute(name);
}

// The encoder writes into an anonymous in-memory file, named to it through
// /proc, and the bytes are then written out by WriteFileSafely: no writer
// ever touches the destination folder, and a full disk or a codec's failure
// cannot leave a partial file. (The library's memory proxy would do the same,
// but its TIFF and multi-part OpenEXR writers drop subimages or bypass it.)
// The DPX writer allocates the padding a header asks for after each line and
// after the image; a damaged header's padding (4294967040 bytes, read as a
// negative size) would have it allocate without bound. Padding holds no
// pixels, so an impossible one is left out, and said.
constexpr int64_t MaxDpxPadding = int64_t{1} << 20;

void DropImpossibleDpxPadding(OIIO::ImageSpec& spec, std::vector<std::string>* notes) {
  for (const char* name : {"dpx:EndOfImagePadding", "dpx:EndOfLinePadding"}) {
    const OIIO::ParamValue* value = spec.find_attribute(name);
    if (value == nullptr) continue;
    const int64_t padding = value->get_int();
    if (padding >= 0 && padding <= MaxDpxPadding) continue;
    notes->push_back(std::string(name) + " " + value->get_string() +
                     " left out: more padding than a DPX file can be written with");
    spec.erase_attribute(name);
  }
}

class EncodeTarget {
 public:
  EncodeTarget() : fd_(memfd_create("tintora-encode", MFD_CLOEXEC)) {}
  ~EncodeTarget() {
    if (fd_ >= 0) close(fd_);
  }
  EncodeTarget(const EncodeTarget&) = delete;
  EncodeTarget& operator=(const EncodeTarget&) = delete;

  bool usable() const { return fd_ >= 0; }
  std::string name() const { return "/proc/self/fd/" + std::to_string(fd_); }
  int fd() const { return fd_; }
  off_t size() const { return lseek(fd_, 0, SEEK_END); }

 private:
  int fd_;
};

std::string WhyNoWriter(const std::string& path) {
  // A format read here but with no writer (Cineon) has a known extension.
  const std::string readOnly = FormatOfExtension(path);
  if (!readOnly.empty()) return "OpenImageIO reads " + readOnly + " files but cannot write them";
  return "no known image format has its extension" + Detail(OIIO::geterror());
}

std::string NotWrittenHere(const std::string& format) {
  return format + " files are not written here (the formats written are " + WrittenFormats() + ")";
}

}  // namespace

std::string WhyFormatNotWritten(const std::string& path) {
  try {
    auto output = OIIO::ImageOutput::create(path);
    if (!output) return WhyNoWriter(path);
    if (WriterLimitsOf(output->format_name()) == nullptr) {
      return NotWrittenHere(output->format_name());
    }
  } catch (const std::exception& error) {
    return error.what();
  }
  return "";
}

ImageWriteResult WriteImageFile(const ImageFile& image, const std::string& path,
                                const ImageEncoding& encoding) {
  ImageWriteResult result;
  const std::string name = Quoted(path);
  auto fail = [&](const std::string& reason) {
    OIIO::geterror();
    result.error = "cannot write " + name + ": " + reason;
    return result;
  };
  if (image.subimages.empty() || image.subimages.front().levels.empty()) {
    return fail("there is no image to write");
  }
  try {
    auto output = OIIO::ImageOutput::create(path);
    if (!output) return fail(WhyNoWriter(path));
    const std::string format = output->format_name();
    const WriterLimits* limits = WriterLimitsOf(format);
    if (limits == nullptr) return fail(NotWrittenHere(format));

    // A format of channels by place alone takes the subimages that have a
    // colour for it.
    std::vector<size_t> chosen;
    std::vector<std::string> colourless;
    for (size_t s = 0; s < image.subimages.size(); ++s) {
      const OIIO::ImageSpec& top = image.subimages[s].levels.front().spec;
      if (limits->naming == ChannelNaming::ByPlace &&
          PlacedChannelsOf(top, encoding.layers).colour.empty()) {
        std::vector<int> all(size_t(top.nchannels));
        for (int c = 0; c < top.nchannels; ++c) all[size_t(c)] = c;
        colourless.push_back("subimage " + std::to_string(s) + " (" + ChannelList(top, all) + ")");
        continue;
      }
      chosen.push_back(s);
    }
    const bool noneFits = chosen.empty();
    if (noneFits) chosen.push_back(0);  // Prepare says why it cannot be written
    if (!colourless.empty() && !noneFits) {
      std::string list;
      for (const std::string& one : colourless) list += (list.empty() ? "" : ", ") + one;
      result.notes.push_back(format + " holds only " + HeldChannels(*limits) + ": " + list +
                             " left out");
    }
    if (chosen.size() > 1 && !limits->subimages) {
      result.notes.push_back(format + " holds one image: " + std::to_string(chosen.size() - 1) +
                             " further subimage(s) of the input left out");
      chosen.erase(chosen.begin() + 1, chosen.end());
    }
    const size_t subimages = chosen.size();
    std::vector<std::vector<ImageLevel>> levels(subimages);
    std::vector<OIIO::ImageSpec> specs;
    for (size_t s = 0; s < subimages; ++s) {
      const ImageSubimage& subimage = image.subimages[chosen[s]];
      const auto& source = subimage.levels;
      size_t count = source.size();
      if (count > 1 && !limits->mipLevels) {
        result.notes.push_back(format + " holds no MIP levels: only the full-size image written");
        count = 1;
      }
      for (size_t m = 0; m < count; ++m) {
        std::string problem;
        ImageLevel prepared = Prepare(source[m], subimage.premultiplied, format == image.format,
                                      *limits, encoding.layers, &result.notes, &problem);
        if (!problem.empty()) return fail(problem);
        SetEncoding(prepared.spec, image, format, encoding);
        if (format == "dpx") DropImpossibleDpxPadding(prepared.spec, &result.notes);
        levels[s].push_back(std::move(prepared));
      }
      specs.push_back(levels[s].front().spec);
    }
    if (format == "jpeg") {
      FitJpegMarkers(specs.front(), &result.notes);
      levels[0][0].spec = specs.front();
    }

    EncodeTarget target;
    if (!target.usable()) return fail("no memory to encode it in");
    const std::string encodeName = target.name();
    auto pixelsOf = [&](size_t s, size_t m) -> const unsigned char* {
      const ImageLevel& level = levels[s][m];
      return level.pixels.empty() ? image.subimages[chosen[s]].levels[m].pixels.data()
                                  : level.pixels.data();
    };
    bool ok = output->open(encodeName, int(subimages), specs.data());
    for (size_t s = 0; ok && s < subimages; ++s) {
      for (size_t m = 0; ok && m < levels[s].size(); ++m) {
        if (s > 0 || m > 0) {
          ok = output->open(
              encodeName, levels[s][m].spec,
              m == 0 ? OIIO::ImageOutput::AppendSubimage : OIIO::ImageOutput::AppendMIPLevel);
        }
        // A buffer of one type is handed over as that type, so that the
        // writer converts it if it stores another; mixed types only go to
        // writers that hold them as they are.
        const OIIO::ImageSpec& spec = levels[s][m].spec;
        const OIIO::TypeDesc given = spec.channelformats.empty() ? spec.format : OIIO::TypeUnknown;
        if (ok) ok = WriteLevelPixels(*output, spec, given, pixelsOf(s, m));
      }
    }
    const bool closed = output->close();
    if (!ok || !closed) return fail("encoding failed" + Detail(output->geterror()));
    // Some writers (tiled MIP-mapped OpenEXR) write the end of the file only
    // when they are destroyed.
    output.reset();
    if (target.size() <= 0) return fail("the encoder wrote nothing");
    result.error = WriteFileSafelyFrom(path, target.fd());
    return result;
  } catch (const std::exception& e) {
    return fail(std::string("the image library failed: ") + e.what());
  } catch (...) {
    return fail("the image library failed");
  }
}

}  // namespace tintora::host
