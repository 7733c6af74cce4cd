/*
 * Hands the host one record for the effect through its callback, returning the callback's error or
 * 0, and refuses a null callback.
 */
#include <array>

#include "shell/entry_points.h"

namespace {

struct EffectEntry {
  const char* displayNameKey;
  const char* matchName;
  const char* categoryKey;
  const char* entryPointName;
  int32_t reserved;
};

}  // namespace

int32_t PluginDataEntryFunction(void* hostData, RegistrationCallback callback) {
  if (callback == nullptr) return ErrNullArgument;
  const std::array<EffectEntry, 1> entries = {{
      {EffectDisplayNameKey, EffectMatchName, EffectCategoryKey, TINTORA_EFFECT_MAIN_NAME, 0},
  }};
  int32_t err = 0;
  // The first non-zero result ends the loop and is returned, so a later entry could not hide an
  // earlier refusal.
  for (const EffectEntry& entry : entries) {
    err = callback(hostData, entry.displayNameKey, entry.matchName, entry.categoryKey,
                   entry.entryPointName, RegistrationKindEffect, RegistrationMajorCode,
                   RegistrationMinorCode, entry.reserved);
    if (err != 0) break;
  }
  return err;
}
