/*
 * Renders a host's frames through one session of the plug-in, with settings made from a look and
 * the host's 0..1 values. The constructor opens the session and makes both worlds, or sets
 * passThrough_, after which Update only copies. SetParam just records a value and raises a flag;
 * Update acts on the flags before it renders, the look first, because the values are added to it.
 * The three public methods take the same mutex, and LoadLook and ApplyValues run under the lock
 * that Update holds.
 */
#include "filter.h"

#include <frei0r.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "filter_files.h"
#include "filter_params.h"
#include "rgba_frames.h"
#include "runtime/core/frame_render.h"
#include "runtime/settings/preset_library.h"
#include "runtime/settings/settings_io.h"

namespace tintora::frei0r {

Filter::Filter(unsigned int width, unsigned int height) : pixels_(size_t(width) * size_t(height)) {
  // Each parameter gets an entry, the look too, so that a host's index addresses values_ directly.
  for (const FilterParam& param : FilterParams()) values_.push_back(param.defaultValue);
  // A frame of no pixels has nothing to render.
  if (pixels_ == 0) return;
  const FilterFiles& files = FindFilterFiles();
  if (!files.error.empty()) {
    Say(files.error + "; frames pass unchanged");
    passThrough_ = true;
    return;
  }
  host::SessionRequest request;
  request.pluginPath = files.plugin;
  std::string error;
  session_ = host::Session::Open(request, &error);
  if (session_ == nullptr) {
    Say(error + "; frames pass unchanged");
    passThrough_ = true;
    return;
  }
  const uint32_t format = host::PixelFormatForBits(8);
  // The worlds take signed sizes. A width of 3000000000 would turn negative in the cast, so it is
  // reported as ErrParameter instead.
  const bool fits = width <= uint32_t(INT32_MAX) && height <= uint32_t(INT32_MAX);
  int32_t made =
      fits ? host::OwnedWorld::Make(int32_t(width), int32_t(height), format, input_) : ErrParameter;
  if (made == 0) made = host::OwnedWorld::Make(int32_t(width), int32_t(height), format, output_);
  if (made != 0) {
    Say("no world for a frame of " + std::to_string(width) + "x" + std::to_string(height) +
        " pixels (error " + std::to_string(made) + "); frames pass unchanged");
    passThrough_ = true;
  }
}

void Filter::Say(const std::string& message) {
  std::fprintf(stderr, "tintora frei0r: %s\n", message.c_str());
}

void Filter::SetParam(int index, const void* value) {
  const std::vector<FilterParam>& params = FilterParams();
  if (index < 0 || size_t(index) >= params.size() || value == nullptr) return;
  const std::lock_guard<std::mutex> lock(mutex_);
  if (params[size_t(index)].kind == FilterParamKind::Look) {
    // The value points to the host's string pointer, hence the two steps. The text is copied into
    // look_, and a null string counts as an empty one.
    const char* text = *static_cast<const f0r_param_string*>(value);
    const std::string look = text != nullptr ? text : "";
    // Setting the same look again raises no flag, so its file is not read again.
    if (look != look_) {
      look_ = look;
      lookChanged_ = true;
    }
    return;
  }
  double& held = values_[size_t(index)];
  const double unit = HostUnit(*static_cast<const double*>(value), held);
  if (unit != held) {
    held = unit;
    valuesChanged_ = true;
  }
}

void Filter::GetParam(int index, void* value) {
  const std::vector<FilterParam>& params = FilterParams();
  if (index < 0 || size_t(index) >= params.size() || value == nullptr) return;
  const std::lock_guard<std::mutex> lock(mutex_);
  if (params[size_t(index)].kind == FilterParamKind::Look) {
    *static_cast<f0r_param_string*>(value) = const_cast<char*>(look_.c_str());
  } else {
    *static_cast<double*>(value) = values_[size_t(index)];
  }
}

void Filter::LoadLook() {
  // Starting from the defaults means that every early return below leaves a usable base without a
  // look.
  base_ = host::Preset{};
  if (look_.empty()) return;
  const std::string neutral = "; the frames are rendered without a look";
  const host::PresetLookup found = host::FindPreset(look_, FindFilterFiles().looks);
  if (!found.error.empty()) {
    Say("look \"" + look_ + "\": " + found.error + neutral);
    return;
  }
  host::Instance& instance = session_->GetInstance();
  host::RangeCheck check;
  std::string error = host::LoadSettingsOrPreset(instance, found.path, nullptr, &check);
  for (const std::string& note : check.notes) Say("note: " + note);
  // The file is loaded into the instance and read back as a preset, because ApplyValues needs a
  // preset to add the values to.
  if (error.empty()) error = host::CapturePreset(instance, &base_);
  if (!error.empty()) {
    // The capture may have filled part of base_ before it failed.
    base_ = host::Preset{};
    Say("look \"" + look_ + "\": " + error + neutral);
    return;
  }
  if (!base_.keys.empty()) {
    Say("note: " + found.path +
        " is keyframed; the filter renders its values at frame 0 (animate the filter's "
        "parameters in the host instead)");
    base_.keys.clear();
  }
}

void Filter::ApplyValues() {
  // Works on a copy, so the amounts are added to the look's own values each time. Added to base_
  // itself, they would pile up with every change.
  host::Preset preset = base_;
  const std::vector<FilterParam>& params = FilterParams();
  bool colorize = false;
  // The colourise values the parameters give, by parameter index.
  std::vector<std::pair<int32_t, int32_t>> colorized;
  for (size_t i = 0; i < params.size(); ++i) {
    const FilterParam& param = params[i];
    const int32_t whole = WholeOf(param, values_[i]);
    switch (param.kind) {
      case FilterParamKind::Look:
        break;
      case FilterParamKind::Amount: {
        // The sum is taken in 64 bits so that it cannot overflow before it is clamped. A hue at
        // 0.75 over -180..180 is 90, which makes a look's 30 into 120, then held to the field's
        // limits.
        const int64_t sum =
            int64_t(host::ReadFlattenedField(preset.channelRange, param.field)) + whole;
        host::WriteFlattenedField(
            preset.channelRange, param.field,
            int32_t(std::clamp<int64_t>(sum, param.limits.min, param.limits.max)));
        break;
      }
      case FilterParamKind::Switch:
        colorize = values_[i] >= 0.5;
        break;
      case FilterParamKind::Colorize:
        // Kept aside until the loop ends, so the result does not depend on whether the switch
        // comes before or after the values.
        colorized.emplace_back(param.effectParam->index, whole);
        break;
      case FilterParamKind::Mix:
        preset.mix = base_.mix * values_[i];
        break;
    }
  }
  if (colorize) {
    preset.Number(ParamColorize) = 1;
    for (const auto& [index, whole] : colorized) preset.Number(index) = whole;
  }
  const std::string error =
      host::ApplyPreset(session_->GetInstance(), preset, "the filter's parameters");
  if (!error.empty()) Say(error);
}

void Filter::Update(const uint32_t* in, uint32_t* out) {
  if (in == nullptr || out == nullptr) return;
  const std::lock_guard<std::mutex> lock(mutex_);
  if (pixels_ == 0) return;
  if (!passThrough_) {
    if (lookChanged_) {
      LoadLook();
      lookChanged_ = false;
      // A new look replaces the base, so the values must be added again even if none of them
      // changed.
      valuesChanged_ = true;
    }
    if (valuesChanged_) {
      ApplyValues();
      // Lowered even when ApplyPreset refused the settings, so the error is said once for a change
      // and not for each frame.
      valuesChanged_ = false;
    }
    FrameToWorld(in, input_);
    host::FrameRender frame;
    frame.input = input_.record();
    frame.output = output_.record();
    const host::Outcome outcome = host::RenderFrameAt(session_->GetInstance(), frame);
    if (outcome.error == 0) {
      WorldToFrame(output_, out);
      return;
    }
    Say("the effect failed with error " + std::to_string(outcome.error) +
        (outcome.ShowsMessage() ? ": " + outcome.message : "") + "; frames pass unchanged");
    // Nothing resets this flag, so after one failed render this frame and all later ones are
    // copied.
    passThrough_ = true;
  }
  // A host may render in place, where there is nothing to copy; memmove also allows buffers that
  // overlap in part.
  if (in != out) std::memmove(out, in, pixels_ * sizeof(uint32_t));
}

}  // namespace tintora::frei0r
