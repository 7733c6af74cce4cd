/*
 * Opens a session of the effect with a look loaded and moves its three master amounts by a shift.
 * Open reads the look's own amounts from the instance before any shift is applied and keeps them
 * in the LookEffect. SetShift adds each new shift to those kept amounts, so shifts replace one
 * another and do not add up: a look's 10 shifted by 5 and then by 7 ends at 17, not 22.
 */
#include "look_effect.h"

#include "runtime/core/flattened_range_fields.h"
#include "runtime/settings/preset_format.h"
#include "runtime/settings/preset_library.h"
#include "runtime/settings/settings_io.h"

namespace tintora::gimp {

namespace {

// Sets the master amount `key` to the look's moved by `shift`; always, so
// that a shift taken back leaves the look's own value.
std::string SetShifted(host::Instance& instance, const char* key, int32_t lookValue,
                       int32_t shift) {
  const host::WholeLimits limits = MasterLimits(key);
  // Added in 64 bits, so that the sum cannot overflow before the range check sees it.
  const int64_t value = int64_t{lookValue} + shift;
  // An amount out of range is refused, not clamped: with limits of -100..100, -90 moved by -20 is
  // -110 and gives the message.
  if (value < limits.min || value > limits.max) {
    return std::string(key) + " " + std::to_string(lookValue) + " moved by " +
           std::to_string(shift) + " is " + std::to_string(value) + ", outside " +
           std::to_string(limits.min) + ".." + std::to_string(limits.max);
  }
  return host::SetField(instance, key, int32_t(value));
}

int32_t MasterField(const host::Preset& preset, const char* key) {
  return host::ReadFlattenedField(preset.channelRange, host::PresetFieldIndex(key));
}

}  // namespace

host::WholeLimits MasterLimits(const char* key) {
  return host::FlattenedFieldLimits(host::PresetFieldIndex(key));
}

std::unique_ptr<LookEffect> LookEffect::Open(const TintoraFiles& files, const LookChoice& choice,
                                             std::string* error) {
  host::SessionRequest request;
  request.pluginPath = files.plugin;
  // An empty look sets no settings path, so the session starts from the effect's defaults.
  if (!choice.look.empty()) {
    const host::PresetLookup found = host::FindPreset(choice.look, files.looks);
    if (!found.error.empty()) {
      *error = found.error;
      return nullptr;
    }
    request.settingsPath = found.path;
  }
  std::unique_ptr<host::Session> session = host::Session::Open(request, error);
  if (session == nullptr) return nullptr;
  host::Instance& instance = session->GetInstance();
  host::Preset preset;
  // Must come before SetShift below, or the shifted amounts would be taken for the look's own.
  if (std::string failed = host::CapturePreset(instance, &preset); !failed.empty()) {
    *error = failed;
    return nullptr;
  }
  const MasterAmounts look = {MasterField(preset, MasterHueKey),
                              MasterField(preset, MasterSaturationKey),
                              MasterField(preset, MasterLightnessKey)};
  std::unique_ptr<LookEffect> effect(new LookEffect(std::move(session), look));
  // A shift that does not fit the look makes the whole open fail.
  if (std::string failed = effect->SetShift(choice.shift); !failed.empty()) {
    *error = failed;
    return nullptr;
  }
  return effect;
}

std::string LookEffect::SetShift(const MasterAmounts& shift) {
  // Checked before any field is set, so a hue shift out of range leaves the instance as it was.
  if (shift.hue < HueShiftLimits.min || shift.hue > HueShiftLimits.max) {
    return "the hue shift " + std::to_string(shift.hue) + " is outside " +
           std::to_string(HueShiftLimits.min) + ".." + std::to_string(HueShiftLimits.max);
  }
  host::Instance& instance = session_->GetInstance();
  // All three calls run while the list is built, before the loop looks at a result. One failure
  // therefore does not keep the other amounts from being set, and the first message in hue,
  // saturation, lightness order is returned.
  for (const std::string& failed :
       {SetShifted(instance, MasterHueKey, lookMaster_.hue, shift.hue),
        SetShifted(instance, MasterSaturationKey, lookMaster_.saturation, shift.saturation),
        SetShifted(instance, MasterLightnessKey, lookMaster_.lightness, shift.lightness)}) {
    if (!failed.empty()) return failed;
  }
  return "";
}

}  // namespace tintora::gimp
