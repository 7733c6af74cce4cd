#include "render_files.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <filesystem>
#include <system_error>

#include "render_interrupt.h"
#include "runtime/colour/colour_processor.h"
#include "runtime/core/clamp_world.h"
#include "runtime/core/render_bands.h"
#include "runtime/core/row_stages.h"
#include "runtime/core/world.h"
#include "runtime/images/image_channels.h"
#include "runtime/images/subimage_update.h"

namespace tintora::cli {

namespace {

std::string Quoted(const std::string& text) {
  return "\"" + text + "\"";
}

// The spaces the subimage is read, graded and written in, and the
// conversions between them; none without a config.
std::string PlanSubimageColour(const FileRenderOptions& options, const OIIO::ImageSpec& spec,
                               const host::ColourChannels& channels,
                               host::ColourConversion* colour) {
  if (options.colourConfig == nullptr) return "";
  host::ImageColourFacts facts;
  facts.attribute = spec.get_string_attribute("oiio:ColorSpace");
  const host::FileSamples samples = host::SamplesOf(spec, channels);
  facts.floatSamples = samples == host::FileSamples::Half || samples == host::FileSamples::Float;
  return host::PlanColourConversion(*options.colourConfig, options.colour, facts, colour);
}

// OpenImageIO 2.4 writes no oiio:ColorSpace into OpenEXR files, and reads
// every one back as "Linear".
bool KeepsColourSpaceLabel(const std::string& output) {
  auto writer = OIIO::ImageOutput::create(output);
  OIIO::geterror();
  return writer == nullptr || std::string(writer->format_name()) != "openexr";
}

// A converted output says the space it now holds.
void LabelColourSpace(const host::ColourConversion& colour, host::ImageSubimage& subimage) {
  for (host::ImageLevel& level : subimage.levels) {
    level.spec.attribute("oiio:ColorSpace", colour.spaces.output);
  }
}

// One band's conversions, made by the host's iteration in the render's own
// pass (row_stages.h) while the rows are in cache: the level's rows into the
// source world (and to the working space) just before the kernel reads
// them, the results back into the level just after.
struct BandPass {
  const host::ImageLevel* level;
  const host::ColourChannels* channels;
  const host::ColourChannels* stored;
  host::ImageLevel* into;
  int32_t first;  // the level's row at the worlds' row 0
  const EffectWorld* source;
  const EffectWorld* result;
  const host::ColourConversion* colour;  // null when nothing converts
  bool clamp;
  std::atomic<int64_t> rowsStored{0};
};

void ConvertRows(const host::ColourProcessor& processor, const EffectWorld& world) {
  for (int32_t y = 0; y < world.height; ++y) {
    auto* row = reinterpret_cast<PixelFloat*>(static_cast<uint8_t*>(world.data) +
                                              ptrdiff_t(y) * world.rowBytes);
    processor.ApplyRgb(&row->red, world.width, sizeof(PixelFloat));
  }
}

void ExtractBandRows(void* context, int32_t top, int32_t bottom) {
  const BandPass& pass = *static_cast<const BandPass*>(context);
  host::ExtractWorldRows(*pass.level, *pass.channels, pass.first, *pass.source, top, bottom);
  if (pass.colour != nullptr) {
    ConvertRows(*pass.colour->toWorking, host::WorldRows(*pass.source, top, bottom));
  }
}

void StoreBandRows(void* context, int32_t top, int32_t bottom) {
  BandPass& pass = *static_cast<BandPass*>(context);
  EffectWorld rows = host::WorldRows(*pass.result, top, bottom);
  if (pass.clamp) host::ClampFloatColours(rows);
  if (pass.colour != nullptr) ConvertRows(*pass.colour->fromWorking, rows);
  host::StoreWorldRows(*pass.result, top, bottom, *pass.stored, *pass.into, pass.first);
  pass.rowsStored += bottom - top;
}

// A band's two worlds, kept by the thread that renders for the next
// subimage or frame of the same width and depth: made anew each time they
// would be zeroed and paged in again, 32 MB a frame on the thread every
// frame of a sequence waits for.
struct BandWorlds {
  host::OwnedWorld source;
  host::OwnedWorld result;
};

BandWorlds& RenderThreadWorlds() {
  thread_local BandWorlds worlds;
  return worlds;
}

// Renders the subimage's top level into its colour channels, band by band:
// the effect works on each pixel alone, so a band renders as it would within
// the whole image, and the worlds stay small.
std::string RenderSubimage(host::Instance& instance, const std::string& input,
                           const std::string& output, int32_t index,
                           const host::ColourChannels& channels, const FileRenderOptions& options,
                           const host::SubimageUpdate& update, host::ImageSubimage& subimage,
                           std::vector<std::string>* notes) {
  const std::string where = Quoted(input) + (index > 0 ? " subimage " + std::to_string(index) : "");
  const host::ImageLevel& top = subimage.levels.front();
  host::ColourConversion colour;
  if (std::string error = PlanSubimageColour(options, top.spec, channels, &colour);
      !error.empty()) {
    return "cannot render " + where + ": " + error;
  }
  const bool converts = colour.Converts();
  if (converts && options.depth != 0 && options.depth != 32) {
    return "cannot render " + where + " at --depth " + std::to_string(options.depth) +
           ": it is converted from " + colour.spaces.input + " to " + colour.spaces.working +
           ", which renders at 32 (float); leave --depth out, or give --working " +
           colour.spaces.input + " to grade it as stored";
  }
  const int32_t depth = converts             ? 32
                        : options.depth != 0 ? options.depth
                                             : host::DepthOf(host::SamplesOf(top.spec, channels));
  const int32_t width = top.spec.width;
  const int32_t height = top.spec.height;
  const int32_t bandRows = host::BandRows(width, height);
  // --clamp holds the effect's results to 0..1 where the effect works, in
  // the working space; converted back they are what the conversion gives.
  host::ColourChannels stored = channels;
  if (converts) stored.clampColour = false;
  host::SubimageStore store = host::BeginSubimageStore(subimage, stored, update);
  BandWorlds& worlds = RenderThreadWorlds();
  int32_t error = host::PrepareWorld(top, depth, bandRows, worlds.source);
  if (error == 0) error = host::PrepareWorld(top, depth, bandRows, worlds.result);
  if (error != 0) {
    return "cannot render " + where + ": no world for its pixels (error " + std::to_string(error) +
           ")";
  }
  for (int32_t first = 0; first < height; first += bandRows) {
    const int32_t rows = std::min(bandRows, height - first);
    // The last band in the first rows of the worlds.
    EffectWorld source = host::WorldRows(*worlds.source.record(), 0, rows);
    EffectWorld result = host::WorldRows(*worlds.result.record(), 0, rows);
    BandPass pass{&top,         &channels, &store.channels, &host::StoreTopLevel(store, subimage),
                  first,        &source,   &result,         converts ? &colour : nullptr,
                  options.clamp};
    const host::RowStages stages{source.data, result.data, ExtractBandRows, StoreBandRows, &pass};
    host::FrameRender frame;
    frame.input = &source;
    frame.output = &result;
    frame.time = options.time;
    frame.path = options.path;
    host::Outcome outcome;
    // The mix blends the whole band with its source once the effect is
    // done, after the stages would have stored it: a mixed band is
    // converted in passes of its own around the render, below.
    if (instance.Mix() == 1.0) {
      const host::ScopedRowStages staged(stages);
      outcome = host::RenderFrameAt(instance, frame);
    }
    if (outcome.error == 0 && pass.rowsStored == 0) {
      // A mixed band, or a plug-in that renders without the host's
      // iteration: the band converted in passes of its own around the render.
      ExtractBandRows(&pass, 0, rows);
      outcome = host::RenderFrameAt(instance, frame);
      if (outcome.error == 0) StoreBandRows(&pass, 0, rows);
    }
    if (outcome.error != 0) {
      return "cannot render " + where + ": the effect failed with error " +
             std::to_string(outcome.error) + (outcome.ShowsMessage() ? ": " + outcome.message : "");
    }
    if (pass.rowsStored != rows) {
      return "cannot render " + where + ": the effect rendered " +
             std::to_string(pass.rowsStored.load()) + " of a band's " + std::to_string(rows) +
             " rows";
    }
  }
  host::FinishSubimageStore(store, subimage);
  if (!store.note.empty()) notes->push_back(Quoted(input) + ": " + store.note);
  if (converts) {
    notes->push_back(where + ": colour " + colour.Description());
    LabelColourSpace(colour, subimage);
    if (!KeepsColourSpaceLabel(output) &&
        colour.spaces.output != options.colourConfig->RoleSpace("scene_linear")) {
      notes->push_back(Quoted(output) + ": holds " + colour.spaces.output +
                       ", which the file cannot say (OpenEXR through this image library); read "
                       "it back with --colorspace \"" +
                       colour.spaces.output + "\"");
    }
  }
  return "";
}

// Which meaning of alpha the colour was graded under, and why.
std::string AlphaNote(const std::string& input, bool premultiplied,
                      const FileRenderOptions& options) {
  std::string note = Quoted(input) + ": alpha taken as " +
                     (premultiplied ? "premultiplied (colour divided by alpha for the effect and "
                                      "multiplied again)"
                                    : "straight (colour graded as stored)");
  if (options.alphaGivenBy.empty()) return note + ", as the file says (--alpha changes it)";
  return note + ", as " + options.alphaGivenBy + " says";
}

}  // namespace

bool SameFile(const std::string& a, const std::string& b) {
  std::error_code error;
  // Compares the files themselves, so two names joined by a link count as one. It needs existing
  // files; for an output not there yet the paths are compared below, with links and ".." resolved
  // as far as the path exists.
  if (std::filesystem::equivalent(a, b, error)) return true;
  const auto canonicalA = std::filesystem::weakly_canonical(a, error);
  if (error) return false;
  const auto canonicalB = std::filesystem::weakly_canonical(b, error);
  return !error && canonicalA == canonicalB;
}

FileRead ReadFrameFile(const std::string& input, const std::string& output,
                       const FileRenderOptions& options) {
  FileRead result;
  if (!options.force && SameFile(input, output)) {
    result.error = "will not write " + output + " over its input (use --force to allow it)";
    return result;
  }
  host::ImageReadLimits limits = options.limits;
  limits.renderBytes = host::BandWorldBytes;
  limits.countsEncodedOutput = true;
  limits.outputBits = options.outDepth;
  // A frame still being read when a signal comes is dropped: its read stops.
  limits.stopRequested = InterruptWatch::RequestedNow;
  host::ImageFileResult read = host::ReadImageFile(input, limits);
  result.error = std::move(read.error);
  result.file = std::move(read.file);
  return result;
}

FileRenderResult RenderFrameFile(host::Instance& instance, const std::string& input,
                                 const std::string& output, const FileRenderOptions& options,
                                 host::ImageFile& file) {
  FileRenderResult result;
  const int32_t count = int32_t(file.subimages.size());
  if (options.subimage != AllSubimages && options.subimage >= count) {
    result.error = "cannot render " + Quoted(input) + ": it has " + std::to_string(count) +
                   " subimage(s), no subimage " + std::to_string(options.subimage);
    return result;
  }
  host::SubimageUpdate update;
  update.format = host::FileFormatForBits(options.outDepth);
  update.mixedTypesHeld = host::FormatHoldsMixedTypes(output);
  const std::vector<std::string> layers =
      options.layers.empty() ? std::vector<std::string>{""} : options.layers;
  std::vector<std::string> problems(layers.size());  // of each layer rendered nowhere
  std::vector<bool> rendered(layers.size(), false);
  std::string alphaNote;
  for (int32_t s = 0; s < count; ++s) {
    if (options.subimage != AllSubimages && s != options.subimage) continue;
    host::ImageSubimage& subimage = file.subimages[size_t(s)];
    const bool premultiplied = host::TakesPremultiplied(options.alpha, subimage.premultiplied);
    bool any = false;
    for (size_t l = 0; l < layers.size(); ++l) {
      host::ColourChannelsResult found =
          host::FindColourChannels(subimage.levels.front().spec, layers[l]);
      if (!found.error.empty()) {
        if (problems[l].empty()) {
          problems[l] = (count > 1 ? "subimage " + std::to_string(s) + ": " : "") + found.error;
        }
        continue;  // copied through as it is
      }
      found.channels.premultiplied = premultiplied;
      found.channels.clampColour = options.clamp;
      // Straight colour is what a file is taken to hold unless it says
      // otherwise: said only when it is not that, or the file is overruled.
      if (found.channels.alpha >= 0 && alphaNote.empty() &&
          (premultiplied || subimage.premultiplied)) {
        alphaNote = AlphaNote(input, premultiplied, options);
      }
      result.error = RenderSubimage(instance, input, output, s, found.channels, options, update,
                                    subimage, &result.notes);
      if (!result.error.empty()) return result;
      rendered[l] = any = true;
    }
    if (any) subimage.premultiplied = premultiplied;
  }
  for (size_t l = 0; l < layers.size(); ++l) {
    if (!rendered[l]) {
      result.error = "cannot render " + Quoted(input) + ": " + problems[l];
      return result;
    }
  }
  if (!alphaNote.empty()) result.notes.push_back(alphaNote);
  return result;
}

FileRenderResult WriteFrameFile(const host::ImageFile& file, const std::string& output,
                                const FileRenderOptions& options) {
  FileRenderResult result;
  host::ImageWriteResult written = host::WriteImageFile(file, output, options.encoding);
  result.error = std::move(written.error);
  for (const std::string& note : written.notes)
    result.notes.push_back(Quoted(output) + ": " + note);
  return result;
}

FileRenderResult RenderImageFile(host::Instance& instance, const std::string& input,
                                 const std::string& output, const FileRenderOptions& options) {
  FileRead read = ReadFrameFile(input, output, options);
  if (!read.error.empty()) return {read.error, {}};
  FileRenderResult rendered = RenderFrameFile(instance, input, output, options, read.file);
  if (!rendered.error.empty()) return rendered;
  FileRenderResult written = WriteFrameFile(read.file, output, options);
  // The notes from rendering are kept even when writing fails, and those from writing follow them.
  rendered.error = std::move(written.error);
  rendered.notes.insert(rendered.notes.end(), written.notes.begin(), written.notes.end());
  return rendered;
}

}  // namespace tintora::cli
