// Every parameter of the effect as the host knows it: where the plug-in
// declares it, the identifier it carries, the key a preset names it by, its
// unit and the values it allows as the host holds them. The facts come from
// the plug-in's own declaration header; saved settings, presets, the panel
// and the tests all look parameters up here.
#pragma once

#include <cstdint>
#include <string_view>

#include "host/effect_params.h"
#include "runtime/core/flattened_range_fields.h"

namespace tintora::host {

enum class ParamUnit {
  Choice,     // the channel popup, 1..ChannelChoices
  Switch,     // a checkbox, 0 or 1
  Degrees,    // an angle, 16.16
  Percent,    // a slider, 16.16
  FlatValue,  // the "Channel Range" custom data, known only flattened
};

struct EffectParam {
  int32_t index;
  int32_t identifier;
  // The key a preset and SetField give this parameter; null when a preset
  // holds it only inside the flattened value (or not at all).
  const char* presetKey;
  ParamUnit unit;
  // As the host holds the value (16.16 for degrees and percent).
  int32_t min;
  int32_t max;
  int32_t defaultValue;
};

constexpr int32_t FixedOne = 65536;

namespace param_table {

constexpr EffectParam Number(ParamIndex index, const char* presetKey, ParamUnit unit, int32_t min,
                             int32_t max, int32_t defaultValue) {
  return {index, ParamIdentifierOf(index), presetKey, unit, min, max, defaultValue};
}

constexpr EffectParam Angle(ParamIndex index, const char* presetKey) {
  return Number(index, presetKey, ParamUnit::Degrees, INT32_MIN, INT32_MAX, 0);
}

constexpr EffectParam Slider(ParamIndex index, const char* presetKey, SliderLimits limits) {
  return Number(index, presetKey, ParamUnit::Percent, limits.min * FixedOne, limits.max * FixedOne,
                limits.defaultValue * FixedOne);
}

}  // namespace param_table

// Parameters 1 .. ParamCount - 1, in index order.
constexpr int32_t EffectParamCount = ParamCount - 1;
inline constexpr EffectParam EffectParams[EffectParamCount] = {
    param_table::Number(ParamChannelControl, "channel", ParamUnit::Choice, 1, ChannelChoices, 1),
    param_table::Number(ParamChannelRange, nullptr, ParamUnit::FlatValue, 0, 0, 0),
    param_table::Angle(ParamMasterHue, nullptr),
    param_table::Slider(ParamMasterSaturation, nullptr, MasterSaturationLimits),
    param_table::Slider(ParamMasterLightness, nullptr, MasterLightnessLimits),
    param_table::Number(ParamColorize, "colorize.enabled", ParamUnit::Switch, 0, 1, 0),
    param_table::Angle(ParamColorizeHue, "colorize.hue"),
    param_table::Slider(ParamColorizeSaturation, "colorize.saturation", ColorizeSaturationLimits),
    param_table::Slider(ParamColorizeLightness, "colorize.lightness", ColorizeLightnessLimits),
};

// The word hosts show for a declared parameter type; "unknown" for a type the
// effect does not declare.
const char* ParamTypeName(int32_t type);

// Null when the effect has no such parameter.
const EffectParam* ParamOfIndex(int32_t index);
const EffectParam* ParamOfIdentifier(int32_t identifier);
const EffectParam* ParamOfPresetKey(std::string_view key);

// Degrees and percent: a preset writes them in whole units.
constexpr bool InWholeUnits(ParamUnit unit) {
  return unit == ParamUnit::Degrees || unit == ParamUnit::Percent;
}

// The values a preset key allows, in the whole units a preset writes.
struct WholeLimits {
  int32_t min;
  int32_t max;
  bool Holds(int32_t value) const { return value >= min && value <= max; }
};

// A range's endpoints are whole degrees around the circle.
inline constexpr WholeLimits EndpointLimits = {0, 359};

// `param`'s limits in whole units (an angle: what its 16.16 value holds).
WholeLimits WholeLimitsOf(const EffectParam& param);

// The parameter whose control shows the amount in flattened field `field`:
// the hue, saturation and lightness controls show the selected channel's
// amounts, so every channel's amounts share their limits. Null for an
// endpoint.
const EffectParam* ParamOfFlattenedField(int field);
// EndpointLimits for an endpoint, else its amount's control's limits.
WholeLimits FlattenedFieldLimits(int field);

}  // namespace tintora::host
