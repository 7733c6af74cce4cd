/*
 * Finds rows of the constant EffectParams table and derives value limits from them. Lookup by
 * index goes straight to a row, relying on the compile-time order check; the other lookups scan
 * and return the first match. Results point into the table, so callers free nothing.
 */
#include "runtime/core/param_table.h"

namespace tintora::host {

namespace {

constexpr bool InIndexOrder() {
  for (int32_t i = 0; i < EffectParamCount; ++i) {
    if (EffectParams[i].index != i + 1) return false;
  }
  return true;
}
static_assert(InIndexOrder(), "the table lists parameters 1 .. ParamCount - 1 in order");

}  // namespace

const char* ParamTypeName(int32_t type) {
  switch (type) {
    case ParamTypeLayer:
      return "layer";
    case ParamTypeSlider:
      return "slider";
    case ParamTypeAngle:
      return "angle";
    case ParamTypeCheckbox:
      return "checkbox";
    case ParamTypePopup:
      return "popup";
    case ParamTypeArbitrary:
      return "arbitrary";
    default:
      return "unknown";
  }
}

const EffectParam* ParamOfIndex(int32_t index) {
  // Index 0, the input layer, has no row, so index 1 is at place 0.
  return index >= 1 && index < ParamCount ? &EffectParams[index - 1] : nullptr;
}

const EffectParam* ParamOfIdentifier(int32_t identifier) {
  for (const EffectParam& param : EffectParams) {
    if (param.identifier == identifier) return &param;
  }
  return nullptr;
}

const EffectParam* ParamOfPresetKey(std::string_view key) {
  for (const EffectParam& param : EffectParams) {
    // The null check comes first because a string_view cannot be compared with a null pointer.
    if (param.presetKey != nullptr && key == param.presetKey) return &param;
  }
  return nullptr;
}

const EffectParam* ParamOfName(std::string_view name) {
  for (const EffectParam& param : EffectParams) {
    if (name == param.name) return &param;
  }
  return nullptr;
}

WholeLimits WholeLimitsOf(const EffectParam& param) {
  if (!InWholeUnits(param.unit)) return {param.min, param.max};
  // Integer division drops the fraction: an angle's INT32_MIN..INT32_MAX becomes -32768..32767.
  return {param.min / FixedOne, param.max / FixedOne};
}

const EffectParam* ParamOfFlattenedField(int field) {
  if (field < 0 || field >= FlattenedRangeFields) return nullptr;
  // Master: hue, saturation, lightness; then per range the endpoints and
  // the same three amounts.
  constexpr int Endpoints = FlattenedFieldsPerRange - FlattenedMasterFields;
  // Negative for an endpoint, else 0, 1 or 2. The first field after the master's gives 0 -
  // Endpoints, so null; the one Endpoints further on gives 0, hue. Adding the amount to
  // ParamMasterHue needs saturation and lightness to follow hue in the table.
  const int amount = field < FlattenedMasterFields
                         ? field
                         : (field - FlattenedMasterFields) % FlattenedFieldsPerRange - Endpoints;
  return amount < 0 ? nullptr : ParamOfIndex(ParamMasterHue + amount);
}

WholeLimits FlattenedFieldLimits(int field) {
  const EffectParam* param = ParamOfFlattenedField(field);
  return param != nullptr ? WholeLimitsOf(*param) : EndpointLimits;
}

}  // namespace tintora::host
