// The host's saved settings of one effect instance: a JSON file holding every
// parameter by its identifier, with optional keyframes. Reading yields a
// complete record or an error, so a caller can apply it all or not at all.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/flattened_range_fields.h"
#include "runtime/core/param_table.h"
#include "runtime/core/plugin_library.h"  // TintoraMatchName
#include "runtime/settings/json_reading.h"

namespace tintora::host {

constexpr const char* SettingsFormatName = "tintora-instance-settings";
constexpr int32_t SettingsLayout = 1;

template <class V>
struct Keyframe {
  int32_t time = 0;  // in 1/timeScale seconds
  V value{};
};

// A parameter's value and, when it is animated, its keyframes (times
// strictly increasing).
template <class V>
struct SavedParam {
  V value{};
  std::vector<Keyframe<V>> keyframes;
};

// Numeric values are held exactly as the host stores them: the popup 1..7,
// the checkbox 0 or 1, angles and sliders as raw 16.16 integers.
struct InstanceSettings {
  int32_t timeScale = 1;  // keyframe time units per second, above 0
  SavedParam<FlattenedRange> channelRange;
  // Every other parameter, in the parameter table's places (the channel
  // range's place unused).
  PerParam<SavedParam<int32_t>> numbers;
  // The host's mix of the rendered result with the source, 0..1
  // (runtime/core/mix_blend.h); written only when it is not 1.
  double mix = 1.0;

  SavedParam<int32_t>& Number(int32_t index) { return numbers[PlaceOf(index)]; }
  const SavedParam<int32_t>& Number(int32_t index) const { return numbers[PlaceOf(index)]; }
};

// The declared defaults of every parameter, none animated.
InstanceSettings DefaultInstanceSettings();

// The numeric parameter of `identifier` (as the parameter table gives it);
// null for the channel range and for identifiers the effect does not have.
SavedParam<int32_t>* NumericParam(InstanceSettings& settings, int32_t identifier);
const SavedParam<int32_t>* NumericParam(const InstanceSettings& settings, int32_t identifier);

// The flattened value as the settings file writes it (lowercase hex), and
// back; errors name `sourceName`.
std::string FlattenedRangeToHex(const FlattenedRange& flat);
ParseResult<FlattenedRange> FlattenedRangeFromHexText(std::string_view hex,
                                                      std::string_view sourceName);

// Errors name `fileName`.
ParseResult<InstanceSettings> ParseSettings(std::string_view text, std::string_view fileName);
std::string SettingsToJson(const InstanceSettings& settings);

// File wrappers. WriteSettingsFile returns an empty text on success, else the
// error.
ParseResult<InstanceSettings> ReadSettingsFile(const std::string& path);
std::string WriteSettingsFile(const std::string& path, const InstanceSettings& settings);

}  // namespace tintora::host
