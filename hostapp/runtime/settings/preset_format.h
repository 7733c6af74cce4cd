// The readable preset: a JSON document that a user can write by hand, turned
// into the "Channel Range" parameter's flattened value (45 big-endian int32)
// plus the channel popup and the colourise parameters, and back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/effect_params.h"
#include "runtime/core/alpha_mode.h"
#include "runtime/core/flattened_range_fields.h"
#include "runtime/core/param_table.h"
#include "runtime/settings/json_reading.h"

namespace tintora::host {

// Channel popup values.
constexpr int32_t PresetChannelMaster = 1;
constexpr int32_t PresetChannelMagentas = ChannelChoices;

// `param`'s default as a preset writes it.
constexpr int32_t WholeDefault(const EffectParam& param) {
  return InWholeUnits(param.unit) ? param.defaultValue / FixedOne : param.defaultValue;
}

constexpr PerParam<int32_t> PresetDefaults() {
  PerParam<int32_t> numbers{};
  for (const EffectParam& param : EffectParams) {
    if (PresetAnimates(param)) numbers[PlaceOf(param.index)] = WholeDefault(param);
  }
  return numbers;
}

// The sections of a preset, channel by channel: "master", then the ranges.
inline constexpr const char* PresetChannelNames[ChannelChoices] = {
    "master", "reds", "yellows", "greens", "cyans", "blues", "magentas"};
// The keys of a range's section, in the order of its flattened fields: the
// four endpoints, then the amounts.
inline constexpr const char* PresetRangeKeys[FlattenedFieldsPerRange] = {
    "falloffStart", "rangeStart", "rangeEnd", "falloffEnd", "hue", "saturation", "lightness"};

// What a preset sets that can change from frame to frame: the "Channel
// Range" value and every parameter it names by key (PresetAnimates).
struct PresetValues {
  FlattenedRange channelRange = DefaultFlattenedRange();
  // In the parameter table's places, in whole units (degrees, percent; a
  // switch 0 or 1); the places of parameters a preset does not animate stay 0.
  PerParam<int32_t> numbers = PresetDefaults();

  int32_t& Number(int32_t index) { return numbers[PlaceOf(index)]; }
  int32_t Number(int32_t index) const { return numbers[PlaceOf(index)]; }
  bool operator==(const PresetValues&) const = default;
};

// The values at one frame of a keyframed preset, every field filled in (a
// field the file leaves out of a key has the top level's value).
struct PresetKey {
  int32_t frame = 0;
  PresetValues values{};
};

struct Preset : PresetValues {
  // What the preset is for, in one line; empty when it says nothing.
  std::string description;
  int32_t channel = PresetChannelMaster;  // 1 master, 2 reds ... 7 magentas; never animated
  // Frames strictly increasing; empty for a preset that does not move.
  std::vector<PresetKey> keys;
  // How files rendered with the look take their alpha ("alpha"); unset when
  // the preset does not say. Not a parameter of the effect: the host uses it.
  std::optional<AlphaMode> alpha;
  // How much of the effect's result the host keeps, blended with the source
  // ("mix", 0..1; runtime/core/mix_blend.h). Not a parameter of the effect
  // and not keyframed; written only when it is not 1.
  double mix = 1.0;
};

// The flattened field of a preset key such as "master.hue" or
// "reds.falloffStart"; -1 for any other key.
int PresetFieldIndex(std::string_view key);

// Reads a preset. Every key is optional; errors name `sourceName` and the key
// (`look.json: keys[1].frame: ...` inside a key).
ParseResult<Preset> ParsePreset(std::string_view text, std::string_view sourceName);
// The same; every amount or endpoint the file gives outside its control's
// limits is taken, and said in a line added to `rangeNotes`
// (runtime/settings/look_ranges.h), named the same way.
ParseResult<Preset> ParsePreset(std::string_view text, std::string_view sourceName,
                                std::vector<std::string>* rangeNotes);

// Writes every key, indented (the description only when there is one);
// then, for a keyframed preset, "keys", each key
// with its frame and the fields that differ from the top level.
std::string PresetToJson(const Preset& preset);

}  // namespace tintora::host
