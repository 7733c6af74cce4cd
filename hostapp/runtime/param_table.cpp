/*
 * Finds entries of the constant parameter table by index, identifier or preset key, with null for
 * no match.
 */
#include "runtime/param_table.h"

namespace tintora::host {

namespace {

constexpr bool InIndexOrder() {
  for (int32_t i = 0; i < EffectParamCount; ++i) {
    if (EffectParams[i].index != i + 1) return false;
  }
  return true;
}
// ParamOfIndex depends on this order, as it takes entry index - 1 without searching.
static_assert(InIndexOrder(), "the table lists parameters 1 .. ParamCount - 1 in order");

}  // namespace

const EffectParam* ParamOfIndex(int32_t index) {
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
    // The null test comes first because a string_view cannot be compared with a null pointer.
    if (param.presetKey != nullptr && key == param.presetKey) return &param;
  }
  return nullptr;
}

}  // namespace tintora::host
