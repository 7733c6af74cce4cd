// Saved settings and readable presets, connected to an effect instance. The
// "Channel Range" value crosses only as the plug-in's flattened bytes: the
// host never reads its handles itself.
//
// Every function returns an empty text on success, else the error, which
// names the file (or the source given). A load or apply that fails leaves
// the instance's settings as they were. After a change the plug-in is sent
// UpdateParamsUi; a host that offers no parameter-utilities suite has no
// controls, so the plug-in's ErrHostService from it is no failure.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/core/instance.h"
#include "runtime/settings/json_reading.h"
#include "runtime/settings/look_ranges.h"
#include "runtime/settings/preset_format.h"
#include "runtime/settings/settings_file.h"

namespace tintora::host {

// Every parameter by identifier, keyframes included.
std::string CaptureSettings(Instance& instance, InstanceSettings* out);
// Checks all of `settings` against the declarations and has the plug-in
// unflatten every value before anything changes; then applies them and
// sends UpdateParamsUi.
std::string ApplySettings(Instance& instance, const InstanceSettings& settings,
                          std::string_view source);
std::string SaveSettings(Instance& instance, const std::string& path);
std::string LoadSettings(Instance& instance, const std::string& path);

// The values at the instance's current time; angles and sliders in whole
// units (the fraction dropped as the plug-in drops it). When the "Channel
// Range" value or a colourise parameter has keyframes, one key at each of
// their moments with the values there.
std::string CapturePreset(Instance& instance, Preset* out);
// Replaces the popup, the "Channel Range" value and the colourise
// parameters (keyframes of those parameters included), then sends
// UpdateParamsUi. The preset's keys become keyframes of the parameters that
// take different values in them; a parameter that keeps one value in every
// key holds it unanimated.
std::string ApplyPreset(Instance& instance, const Preset& preset, std::string_view source);
std::string SavePreset(Instance& instance, const std::string& path);
std::string LoadPreset(Instance& instance, const std::string& path);

enum class SettingsKind { Settings, Preset };
// A JSON object with a "format" key is saved settings; anything else reads
// as a preset. `alpha` gets the preset's "alpha", if it says one.
SettingsKind KindOfText(std::string_view text);
// With `check`, an amount or endpoint outside its control's limits (in a
// preset's keys, in the "Channel Range" value of saved settings and its
// keyframes) is said in check->notes, and with check->strict the file is
// refused before anything changes.
std::string LoadSettingsOrPreset(Instance& instance, const std::string& path,
                                 SettingsKind* kind = nullptr, RangeCheck* check = nullptr,
                                 std::optional<AlphaMode>* alpha = nullptr);

// Sets one value at the instance's current time (a keyframe there when the
// parameter is animated). Keys and units are a preset's: "channel" (1..7),
// "master.hue", "reds.saturation" ..., "colorize.enabled" (0 or 1),
// "colorize.hue", "colorize.saturation", "colorize.lightness".
std::string SetField(Instance& instance, std::string_view key, int32_t value);

// Writes `text` safely; empty error on success. (ReadTextFile, its
// counterpart, comes with the JSON readers.)
std::string WriteTextFile(const std::string& path, const std::string& text);

}  // namespace tintora::host
