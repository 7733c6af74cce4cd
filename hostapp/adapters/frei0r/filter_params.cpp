/*
 * Makes the filter's parameter table from the host's preset and parameter tables, and turns a
 * host's 0..1 doubles into whole units. The order in which MakeParams adds entries is the index
 * order hosts use, so an entry put in the middle moves all those after it. WholeOf does not clamp,
 * so a host's value has to go through HostUnit first.
 */
#include "filter_params.h"

#include <algorithm>
#include <cmath>

#include "runtime/settings/preset_format.h"

namespace tintora::frei0r {

namespace {

// A hue shift acts around the circle (370 as 10), so a slider over any more
// than half a turn either way would repeat itself.
constexpr host::WholeLimits HueShiftSpan = {-180, 180};

std::string Range(const host::WholeLimits& span) {
  return std::to_string(span.min) + ".." + std::to_string(span.max);
}

FilterParam AmountParam(const std::string& key) {
  FilterParam param;
  param.name = key;
  param.kind = FilterParamKind::Amount;
  param.field = host::PresetFieldIndex(key);
  param.limits = host::FlattenedFieldLimits(param.field);
  const bool degrees = host::ParamOfFlattenedField(param.field)->unit == host::ParamUnit::Degrees;
  // Only the span is narrowed for degrees; limits stay the field's own, because they bound the sum
  // with the look's value and not the shift.
  param.span = degrees ? HueShiftSpan : param.limits;
  param.defaultValue = 0.5;
  param.explanation = "added to the look's " + key + ": 0..1 is " + Range(param.span) +
                      (degrees ? " degrees" : "") + ", 0.5 keeps the look";
  return param;
}

FilterParam ColorizeParam(const std::string& key) {
  FilterParam param;
  param.name = key;
  // The result is used without a test, so the key must be one the parameter table has. MakeParams
  // passes only keys taken from that table.
  param.effectParam = host::ParamOfPresetKey(key);
  const host::EffectParam& effect = *param.effectParam;
  if (effect.unit == host::ParamUnit::Switch) {
    param.kind = FilterParamKind::Switch;
    param.span = param.limits = host::WholeLimitsOf(effect);
    param.explanation = "colourise with the colorize values below (off: as the look has it)";
  } else {
    param.kind = FilterParamKind::Colorize;
    // A colourise hue is a place on the circle, whole degrees as an endpoint's.
    const bool degrees = effect.unit == host::ParamUnit::Degrees;
    param.span = param.limits = degrees ? host::EndpointLimits : host::WholeLimitsOf(effect);
    param.explanation =
        "when colorize.enabled is on: 0..1 is " + Range(param.span) + (degrees ? " degrees" : "");
  }
  const int32_t whole = host::WholeDefault(effect);
  // The reverse of WholeOf: a default of 25 in a span of 0..100 becomes 0.25. The span must not be
  // empty, or this would divide by zero.
  param.defaultValue = double(whole - param.span.min) / double(param.span.max - param.span.min);
  return param;
}

std::vector<FilterParam> MakeParams() {
  std::vector<FilterParam> params;
  FilterParam look;
  look.name = "look";
  look.kind = FilterParamKind::Look;
  look.explanation =
      "a library look by name or a preset file; empty: none (the values below act alone)";
  params.push_back(look);
  // The amounts are the last fields of a range's keys, as of the master's.
  for (const char* channel : host::PresetChannelNames) {
    for (int part = FlattenedFieldsPerRange - FlattenedMasterFields; part < FlattenedFieldsPerRange;
         ++part) {
      params.push_back(AmountParam(std::string(channel) + "." + host::PresetRangeKeys[part]));
    }
  }
  // Then every parameter a preset keys beside the range (colourise's).
  for (const host::EffectParam& effect : host::EffectParams) {
    if (host::PresetAnimates(effect)) params.push_back(ColorizeParam(effect.presetKey));
  }
  FilterParam mix;
  mix.name = "mix";
  mix.kind = FilterParamKind::Mix;
  mix.defaultValue = 1.0;
  mix.explanation =
      "how much of the result to keep, each colour blended with the frame's: 1 the look's own "
      "mix, 0 the frame; it multiplies the look's mix";
  params.push_back(mix);
  return params;
}

}  // namespace

const std::vector<FilterParam>& FilterParams() {
  // Built on the first call, which C++ makes safe when several threads arrive at once; after that
  // it is only read, so instances can share it.
  static const std::vector<FilterParam> params = MakeParams();
  return params;
}

int32_t WholeOf(const FilterParam& param, double unit) {
  // Over -180..180, 0.75 gives -180 + 0.75 * 360 = 90, and 0.501 gives 0.36, which rounds to 0. A
  // value near the middle therefore still adds nothing.
  const double whole = param.span.min + unit * double(param.span.max - param.span.min);
  return int32_t(std::lround(whole));
}

double HostUnit(double value, double previous) {
  // Tested first because std::clamp passes NaN through: both of its comparisons are false. WholeOf
  // would then have no number to round.
  if (std::isnan(value)) return previous;
  return std::clamp(value, 0.0, 1.0);
}

}  // namespace tintora::frei0r
