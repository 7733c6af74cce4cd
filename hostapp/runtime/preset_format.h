// The readable preset: a JSON document that a user can write by hand, turned
// into the "Channel Range" parameter's flattened value (45 big-endian int32)
// plus the channel popup and the colourise parameters, and back.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tintora::host {

// The "Channel Range" value as the plug-in flattens it: master hue,
// saturation, lightness, then six ranges of falloffStart, rangeStart,
// rangeEnd, falloffEnd, hue, saturation, lightness; each a big-endian int32.
constexpr size_t FlatRangeBytes = 180;
using FlatRange = std::array<uint8_t, FlatRangeBytes>;

constexpr int FlatRangeFields = 45;
int32_t ReadFlatField(const FlatRange& flat, int field);
void WriteFlatField(FlatRange& flat, int field, int32_t value);

// The documented default value: amounts 0, the six default ranges.
FlatRange DefaultFlatRange();

// Either a value or a message saying what is wrong and where.
template <class T>
struct ParseResult {
  std::optional<T> value;
  std::string error;
  bool ok() const { return value.has_value(); }
};

// Channel popup values.
constexpr int32_t PresetChannelMaster = 1;
constexpr int32_t PresetChannelMagentas = 7;

struct Preset {
  FlatRange channelRange = DefaultFlatRange();
  int32_t channel = PresetChannelMaster;  // 1 master, 2 reds ... 7 magentas
  bool colorize = false;
  // Whole units (degrees, percent).
  int32_t colorizeHue = 0;
  int32_t colorizeSaturation = 25;
  int32_t colorizeLightness = 0;
};

// The flattened field of a preset key such as "master.hue" or
// "reds.falloffStart"; -1 for any other key.
int PresetFieldIndex(std::string_view key);

// Reads a preset. Every key is optional; errors name `sourceName` and the key.
ParseResult<Preset> ParsePreset(std::string_view text, std::string_view sourceName);

// Writes every key, indented.
std::string PresetToJson(const Preset& preset);

}  // namespace tintora::host
