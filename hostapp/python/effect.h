// One effect instance for the Python module: opened as every command of the
// program opens its instance (host::Session), and used one call at a time, so
// that callers on several Python threads never share the instance at once.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "array_worlds.h"
#include "runtime/colour/colour_spaces.h"
#include "runtime/lut/lut_export.h"
#include "runtime/session/session.h"
#include "runtime/settings/preset_format.h"

namespace tintora::python {

class Effect {
 public:
  // Null with one line saying why on failure. A strict effect refuses
  // settings holding a value outside its control's limits.
  static std::unique_ptr<Effect> Open(const std::string& pluginPath, bool strict,
                                      std::string* error);
  // Renders convert from `colour`'s input space to its working space and
  // back to its output space; without it they render the values as given.
  void SetColour(host::ColourConversion colour, std::shared_ptr<const host::ColourConfig> config) {
    colour_ = std::move(colour);
    colourConfig_ = std::move(config);
  }
  const host::ColourConversion& Colour() const { return colour_; }

  const std::string& PluginPath() const;
  bool Strict() const { return strict_; }

  // Every function returns an empty text on success, else the error.
  // A preset or saved settings file; `check` says which of its values are
  // outside their controls' limits, and refuses them when strict.
  std::string Load(const std::string& path, host::RangeCheck* check);
  std::string CapturePreset(host::Preset* preset);
  std::string ApplyPreset(const host::Preset& preset);
  // The host's mix of every render with its source (runtime/core/mix_blend.h);
  // SetMix takes only a value in 0..1.
  double Mix();
  void SetMix(double mix);
  // Renders `input` into `output` (of the same size, channels and samples)
  // at `time`, in the settings' keyframe units.
  std::string Render(const ArrayImage& input, const ArrayImage& output, int32_t time);
  // The grid over the working space's 0..1 cube, the conversion to the
  // output space baked into its values, as `tintora lut` writes a .cube.
  std::string SampleLut(int32_t size, int32_t time, host::LutGrid* grid);
  // Why the grid cannot take the input's values (they would need a
  // conversion into the working space before it); empty when it can.
  std::string LutProblem() const;

 private:
  Effect(std::unique_ptr<host::Session> session, bool strict)
      : session_(std::move(session)), strict_(strict) {}

  std::mutex mutex_;
  // The render of an image already in float, converted or not.
  std::string RenderBands(const ArrayImage& input, const ArrayImage& output, int32_t time);

  std::unique_ptr<host::Session> session_;
  const bool strict_;
  host::ColourConversion colour_;
  std::shared_ptr<const host::ColourConfig> colourConfig_;
  // A band's two worlds, kept from one render to the next (at most about
  // 32 MB, render_bands.h) so that a call makes no new pages.
  host::OwnedWorld source_;
  host::OwnedWorld result_;
};

}  // namespace tintora::python
