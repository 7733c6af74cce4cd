#include "effect.h"

#include <algorithm>
#include <vector>

#include "plugin_lookup.h"
#include "runtime/colour/colour_render.h"
#include "runtime/core/frame_render.h"
#include "runtime/core/render_bands.h"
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
  if (input.premultiplied) out = in;
  std::string error = RenderBands(floatIn, floatOut, time);
  if (error.empty()) StoreFloatValues(out.data(), output);
  return error;
}

// Band by band through two worlds, as the program renders a file.
std::string Effect::RenderBands(const ArrayImage& input, const ArrayImage& output, int32_t time) {
  const int32_t bandRows = host::BandRows(input.width, input.height);
  host::OwnedWorld source;
  host::OwnedWorld result;
  for (int32_t first = 0; first < input.height; first += bandRows) {
    const int32_t rows = std::min(bandRows, input.height - first);
    int32_t error = FillWorld(input, first, rows, source);
    const EffectWorld& in = *source.record();
    if (error == 0 && result.record()->height != rows) {
      error = host::OwnedWorld::Make(in.width, in.height, in.pixelFormat, result);
    }
    if (error != 0) {
      return "no world for an image of " + std::to_string(input.width) + "x" +
             std::to_string(input.height) + " pixels (error " + std::to_string(error) + ")";
    }
    host::FrameRender frame;
    frame.output = result.record();
    frame.time = time;
    const host::Outcome outcome = host::RenderInWorkingSpace(session_->GetInstance(), frame,
                                                             *source.record(), colour_, false);
    if (outcome.error != 0) {
      return "the effect failed with error " + std::to_string(outcome.error) +
             (outcome.ShowsMessage() ? ": " + outcome.message : "");
    }
    ReadWorld(*result.record(), output, first);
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
