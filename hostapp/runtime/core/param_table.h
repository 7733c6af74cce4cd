// Every parameter of the effect as the host knows it: where the plug-in
// declares it, the identifier it carries, the key a preset names it by, its
// unit and the values it allows as the host holds them. The facts come from
// the plug-in's own declaration header; saved settings, presets, the panel
// and the tests all look parameters up here.
#pragma once

#include <array>
#include <cstddef>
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
  // The word the panel's steps and hosts' own controls name it by, and what
  // it is, for a host's help.
  const char* name;
  const char* description;
  // The key a preset and SetField give this parameter; null when a preset
  // holds it only inside the flattened value (or not at all).
  const char* presetKey;
  ParamUnit unit;
  // The control shows or selects a part of the "Channel Range" value (the
  // channel popup, and the hue, saturation and lightness of the selected
  // channel) instead of holding a value the picture depends on.
  bool showsRange;
  // As the host holds the value (16.16 for degrees and percent).
  int32_t min;
  int32_t max;
  int32_t defaultValue;
};

constexpr int32_t FixedOne = 65536;

namespace param_table {

// Whether the control holds a value of its own or shows the range's.
enum Holds : bool { OwnValue = false, RangeView = true };

// How a parameter is named: its name, what it is, its preset key.
struct Names {
  const char* name;
  const char* description;
  const char* presetKey;
};

constexpr EffectParam Number(ParamIndex index, Names names, ParamUnit unit, Holds holds,
                             int32_t min, int32_t max, int32_t defaultValue) {
  return {index,
          ParamIdentifierOf(index),
          names.name,
          names.description,
          names.presetKey,
          unit,
          holds,
          min,
          max,
          defaultValue};
}

constexpr EffectParam Angle(ParamIndex index, Names names, Holds holds) {
  return Number(index, names, ParamUnit::Degrees, holds, INT32_MIN, INT32_MAX, 0);
}

constexpr EffectParam Slider(ParamIndex index, Names names, Holds holds, SliderLimits limits) {
  return Number(index, names, ParamUnit::Percent, holds, limits.min * FixedOne,
                limits.max * FixedOne, limits.defaultValue * FixedOne);
}

}  // namespace param_table

// Parameters 1 .. ParamCount - 1, in index order.
constexpr int32_t EffectParamCount = ParamCount - 1;
inline constexpr EffectParam EffectParams[EffectParamCount] = {
    param_table::Number(ParamChannelControl, {"channel", "the channel shown", "channel"},
                        ParamUnit::Choice, param_table::RangeView, 1, ChannelChoices, 1),
    param_table::Number(ParamChannelRange, {"range", "the \"Channel Range\" value", nullptr},
                        ParamUnit::FlatValue, param_table::OwnValue, 0, 0, 0),
    param_table::Angle(ParamMasterHue, {"hue", "the selected channel's hue", nullptr},
                       param_table::RangeView),
    param_table::Slider(ParamMasterSaturation,
                        {"saturation", "the selected channel's saturation", nullptr},
                        param_table::RangeView, MasterSaturationLimits),
    param_table::Slider(ParamMasterLightness,
                        {"lightness", "the selected channel's lightness", nullptr},
                        param_table::RangeView, MasterLightnessLimits),
    param_table::Number(ParamColorize, {"colorize", "colourise", "colorize.enabled"},
                        ParamUnit::Switch, param_table::OwnValue, 0, 1, 0),
    param_table::Angle(ParamColorizeHue, {"colorize-hue", "colourise hue", "colorize.hue"},
                       param_table::OwnValue),
    param_table::Slider(ParamColorizeSaturation,
                        {"colorize-saturation", "colourise saturation", "colorize.saturation"},
                        param_table::OwnValue, ColorizeSaturationLimits),
    param_table::Slider(ParamColorizeLightness,
                        {"colorize-lightness", "colourise lightness", "colorize.lightness"},
                        param_table::OwnValue, ColorizeLightnessLimits),
};

// A preset gives every parameter it names by key once at the top and, when
// it moves, in its keys; the channel popup only at the top.
constexpr bool PresetAnimates(const EffectParam& param) {
  return param.presetKey != nullptr && param.index != ParamChannelControl;
}

// A value of every parameter, by index (EffectParams' order); the channel
// range's place unused where the value is a number.
template <class V>
using PerParam = std::array<V, EffectParamCount>;
constexpr size_t PlaceOf(int32_t index) {
  return size_t(index - 1);
}

// The word hosts show for a declared parameter type; "unknown" for a type the
// effect does not declare.
const char* ParamTypeName(int32_t type);

// Null when the effect has no such parameter.
const EffectParam* ParamOfIndex(int32_t index);
const EffectParam* ParamOfIdentifier(int32_t identifier);
const EffectParam* ParamOfPresetKey(std::string_view key);
const EffectParam* ParamOfName(std::string_view name);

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
