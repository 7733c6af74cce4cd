#include "runtime/settings/look_ranges.h"

#include <algorithm>

#include "runtime/core/param_table.h"
#include "runtime/settings/preset_format.h"

namespace tintora::host {

namespace {

// The effect's own handling of such values, which these say in words; the
// Python module's tests render each beside the value named to hold them to
// the plug-in.

// Whole degrees in 0..359, as the effect places an endpoint.
int32_t AroundCircle(int32_t degrees) {
  const int32_t wrapped = degrees % 360;
  return wrapped < 0 ? wrapped + 360 : wrapped;
}

// The shortest way round, -180..180, as the effect turns a hue.
int32_t ShortestTurn(int32_t degrees) {
  int32_t turn = degrees % 360;
  if (turn > 180) turn -= 360;
  if (turn < -180) turn += 360;
  return turn;
}

// The key of flattened field `field`: "master.hue", "reds.rangeStart" ...
std::string FieldKey(int field) {
  if (field < FlattenedMasterFields) {
    // The amounts' keys end the list of a range's keys.
    return std::string(PresetChannelNames[0]) + "." +
           PresetRangeKeys[FlattenedFieldsPerRange - FlattenedMasterFields + field];
  }
  const int range = (field - FlattenedMasterFields) / FlattenedFieldsPerRange;
  const int part = (field - FlattenedMasterFields) % FlattenedFieldsPerRange;
  return std::string(PresetChannelNames[range + 1]) + "." + PresetRangeKeys[part];
}

}  // namespace

int32_t EffectiveFlatValue(int field, int32_t value) {
  const EffectParam* amount = ParamOfFlattenedField(field);
  if (amount == nullptr) return AroundCircle(value);
  if (amount->unit == ParamUnit::Degrees) {
    return FlattenedFieldLimits(field).Holds(value) ? value : ShortestTurn(value);
  }
  const WholeLimits limits = FlattenedFieldLimits(field);
  return std::clamp(value, limits.min, limits.max);
}

std::string RangeNote(const std::string& key, int field, int32_t value) {
  const WholeLimits limits = FlattenedFieldLimits(field);
  if (limits.Holds(value)) return {};
  return key + ": " + std::to_string(value) + " is outside " + std::to_string(limits.min) + ".." +
         std::to_string(limits.max) + "; the effect uses " +
         std::to_string(EffectiveFlatValue(field, value));
}

void AddFlattenedRangeNotes(const FlattenedRange& flat, const std::string& prefix,
                            std::vector<std::string>* notes) {
  for (int field = 0; field < FlattenedRangeFields; ++field) {
    std::string note = RangeNote(prefix + FieldKey(field), field, ReadFlattenedField(flat, field));
    if (!note.empty()) notes->push_back(std::move(note));
  }
}

std::string StrictRefusal(const std::vector<std::string>& notes) {
  const size_t more = notes.size() - 1;
  std::string text = notes.front();
  // The line says what the effect would make of the value; refused, it
  // makes nothing of it.
  text = text.substr(0, text.rfind("; the effect uses"));
  if (more > 0) {
    text +=
        " (and " + std::to_string(more) + " more value" + (more > 1 ? "s" : "") + " out of range)";
  }
  return text + "; a strict load refuses it";
}

}  // namespace tintora::host
