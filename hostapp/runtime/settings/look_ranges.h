// Values of a look outside what their controls allow. A look made from
// stored values may hold anything, and the effect renders such a value as
// it makes it (an amount held at its limit, an endpoint or a hue taken
// around the circle), so a loader takes it, but never without a word: one
// line per key, or with `strict` the look is refused.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/core/flattened_range_fields.h"

namespace tintora::host {

// What flattened field `field` holding `value` comes to in the effect.
int32_t EffectiveFlatValue(int field, int32_t value);

// "reds.saturation: 150 is outside -100..100; the effect uses 100" for a
// value outside FlattenedFieldLimits(field), `key` naming it; empty for one
// inside.
std::string RangeNote(const std::string& key, int field, int32_t value);

// The notes of every field of `flat`, each key after `prefix`.
void AddFlattenedRangeNotes(const FlattenedRange& flat, const std::string& prefix,
                            std::vector<std::string>* notes);

// What a loader does about such values: with `strict` it refuses the look;
// either way it adds the lines, each after the file's name, to `notes`.
struct RangeCheck {
  bool strict = false;
  std::vector<std::string> notes;
};

// The one-line error of a strict loader for `notes` (not empty): the first
// value, how many more there are, and that the look is refused.
std::string StrictRefusal(const std::vector<std::string>& notes);

}  // namespace tintora::host
