#include "effect.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <vector>

#include "plugin_lookup.h"
#include "runtime/colour/colour_render.h"
#include "runtime/core/frame_render.h"
#include "runtime/core/render_bands.h"
#include "runtime/core/row_stages.h"
#include "runtime/settings/preset_library.h"
#include "runtime/settings/settings_io.h"

namespace tintora::python {

std::unique_ptr<Effect> Effect::Open(const std::string& pluginPath, bool strict,
                                     std::string* error) {
  host::SessionRequest request;
  request.pluginPath = pluginPath;
  std::unique_ptr<host::Session> session = host::Session::Open(request, error);
  if (session == nullptr) return nullptr;
  return std::unique_ptr<Effect>(new Effect(std::move(session), strict));
}

const std::string& Effect::PluginPath() const {
  return session_->Plugin().Path();
}

std::string Effect::Load(const std::string& path, host::RangeCheck* check) {
  const host::PresetLookup found = host::FindPreset(path, FindPresetLibrary(ModuleDirectory()));
  if (!found.error.empty()) return found.error;
  const std::lock_guard<std::mutex> lock(mutex_);
  return host::LoadSettingsOrPreset(session_->GetInstance(), found.path, nullptr, check);
}

std::string Effect::CapturePreset(host::Preset* preset) {
  const std::lock_guard<std::mutex> lock(mutex_);
  return host::CapturePreset(session_->GetInstance(), preset);
}

std::string Effect::ApplyPreset(const host::Preset& preset) {
  const std::lock_guard<std::mutex> lock(mutex_);
  return host::ApplyPreset(session_->GetInstance(), preset, "preset");
}

double Effect::Mix() {
  const std::lock_guard<std::mutex> lock(mutex_);
  return session_->GetInstance().Mix();
}

void Effect::SetMix(double mix) {
  const std::lock_guard<std::mutex> lock(mutex_);
  session_->GetInstance().SetMix(mix);
}

std::string Effect::Render(const ArrayImage& input, const ArrayImage& output, int32_t time) {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (!colour_.Converts()) return RenderBands(input, output, time);
  // Converted in float whatever the samples, as the program converts a file.
  if (input.samples == ArraySamples::Float) return RenderBands(input, output, time);
  const size_t count = size_t(input.height) * size_t(input.width) * size_t(input.channels);
  std::vector<float> in(count);
  std::vector<float> out(count);
  FloatValues(input, in.data());
  ArrayImage floatIn = input;
  floatIn.samples = ArraySamples::Float;
  floatIn.data = in.data();
  ArrayImage floatOut = floatIn;
  floatOut.data = out.data();
  std::string error = RenderBands(floatIn, floatOut, time);
  if (error.empty()) StoreFloatValues(out.data(), output);
  return error;
}

namespace {

// One band's conversions, made by the host's iteration in the render's own
// pass (row_stages.h): the array's rows into the source world just before
// the kernel reads them, the result into the array just after.
struct BandPass {
  const ArrayImage* input;
  const ArrayImage* output;
  int32_t first;  // the image's row at the worlds' row 0
  const EffectWorld* source;
  const EffectWorld* result;
  const host::ColourConversion* colour;  // null when nothing converts
  std::atomic<int64_t> rowsOut{0};
};

// A float world's rows through a conversion, on the calling thread.
void ConvertRows(const host::ColourProcessor& processor, const EffectWorld& world, int32_t top,
                 int32_t bottom) {
  for (int32_t y = top; y < bottom; ++y) {
    auto* row = reinterpret_cast<PixelFloat*>(static_cast<uint8_t*>(world.data) +
                                              ptrdiff_t(y) * world.rowBytes);
    processor.ApplyRgb(&row->red, world.width, sizeof(PixelFloat));
  }
}

void FillBandRows(void* context, int32_t top, int32_t bottom) {
  const BandPass& pass = *static_cast<const BandPass*>(context);
  FillRows(*pass.input, pass.first, *pass.source, top, bottom);
  if (pass.colour != nullptr) ConvertRows(*pass.colour->toWorking, *pass.source, top, bottom);
}

void ReadBandRows(void* context, int32_t top, int32_t bottom) {
  BandPass& pass = *static_cast<BandPass*>(context);
  if (pass.colour != nullptr) ConvertRows(*pass.colour->fromWorking, *pass.result, top, bottom);
  // Where premultiplied alpha is 0 the output keeps the input's colour.
  if (pass.output->premultiplied) {
    CopyRows(*pass.input, *pass.output, pass.first + top, bottom - top);
  }
  ReadRows(*pass.result, top, bottom, *pass.output, pass.first);
  pass.rowsOut += bottom - top;
}

}  // namespace

// Band by band through two worlds kept for the next render, each band's
// rows converted in the pass that renders them.
std::string Effect::RenderBands(const ArrayImage& input, const ArrayImage& output, int32_t time) {
  const int32_t bandRows = host::BandRows(input.width, input.height, 2 * BytesPerWorldPixel(input));
  const host::ColourConversion* colour = colour_.Converts() ? &colour_ : nullptr;
  int32_t error = PrepareWorld(input, bandRows, source_);
  if (error == 0) error = PrepareWorld(input, bandRows, result_);
  if (error != 0) {
    return "no world for an image of " + std::to_string(input.width) + "x" +
           std::to_string(input.height) + " pixels (error " + std::to_string(error) + ")";
  }
  for (int32_t first = 0; first < input.height; first += bandRows) {
    const int32_t rows = std::min(bandRows, input.height - first);
    // The last band in the first rows of the worlds.
    EffectWorld source = host::WorldRows(*source_.record(), 0, rows);
    EffectWorld result = host::WorldRows(*result_.record(), 0, rows);
    BandPass pass{&input, &output, first, &source, &result, colour};
    const host::RowStages stages{source.data, result.data, FillBandRows, ReadBandRows, &pass};
    host::FrameRender frame;
    frame.input = &source;
    frame.output = &result;
    frame.time = time;
    host::Outcome outcome;
    // The mix blends the whole band with its source once the effect is
    // done, after the stages would have stored it: a mixed band is
    // converted in passes of its own around the render, below.
    if (session_->GetInstance().Mix() == 1.0) {
      const host::ScopedRowStages staged(stages);
      outcome = host::RenderFrameAt(session_->GetInstance(), frame);
    }
    if (outcome.error == 0 && pass.rowsOut == 0) {
      // A mixed band, or a plug-in that renders without the host's
      // iteration: the band converted in passes of its own around the render.
      FillBandRows(&pass, 0, rows);
      outcome = host::RenderFrameAt(session_->GetInstance(), frame);
      if (outcome.error == 0) ReadBandRows(&pass, 0, rows);
    }
    if (outcome.error != 0) {
      return "the effect failed with error " + std::to_string(outcome.error) +
             (outcome.ShowsMessage() ? ": " + outcome.message : "");
    }
    if (pass.rowsOut != rows) {
      return "the effect rendered " + std::to_string(pass.rowsOut.load()) + " of a band's " +
             std::to_string(rows) + " rows";
    }
  }
  return "";
}

std::string Effect::LutProblem() const {
  if (colourConfig_ == nullptr || host::GridTakesInput(*colourConfig_, colour_.spaces)) return "";
  const host::ColourSpaces& spaces = colour_.spaces;
  if (spaces.input != spaces.working) {
    return "lut: a grid cannot convert " + spaces.input + " into the working space " +
           spaces.working +
           " before its cube: `tintora lut` writes a CLF LUT (.clf), which carries the "
           "conversion, or give working=\"raw\" for a LUT of the stored values";
  }
  return "lut: a grid covers 0..1 only, and the working space " + spaces.working +
         " holds values beyond it: `tintora lut` writes a CLF LUT (.clf), or grade in a display "
         "or log space";
}

std::string Effect::SampleLut(int32_t size, int32_t time, host::LutGrid* grid) {
  const std::lock_guard<std::mutex> lock(mutex_);
  std::string error = host::SampleLut(session_->GetInstance(), size, time, grid);
  if (error.empty() && colour_.Converts()) {
    colour_.fromWorking->ApplyRgb(&grid->values.front().red, int64_t(grid->values.size()),
                                  sizeof(host::RgbValue));
  }
  return error;
}

}  // namespace tintora::python
