#include "runtime/preset_format.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "runtime/reader_messages.h"

namespace tintora::host {

namespace {

// Keys keep the order in which they were written.
using json = nlohmann::ordered_json;

constexpr const char* ChannelNames[] = {"master", "reds",  "yellows", "greens",
                                        "cyans",  "blues", "magentas"};
constexpr const char* AmountKeys[] = {"hue", "saturation", "lightness"};
constexpr const char* RangeKeys[] = {"falloffStart", "rangeStart", "rangeEnd", "falloffEnd",
                                     "hue",          "saturation", "lightness"};
constexpr int MasterFields = 3;
constexpr int RangeFields = 7;
constexpr int RangeCount = 6;

// falloffStart, rangeStart, rangeEnd, falloffEnd of reds ... magentas.
constexpr int32_t DefaultEndpoints[RangeCount][4] = {
    {315, 345, 15, 45},   {15, 45, 75, 105},    {75, 105, 135, 165},
    {135, 165, 195, 225}, {195, 225, 255, 285}, {255, 285, 315, 345},
};

int RangeField(int range, int field) {
  return MasterFields + RangeFields * range + field;
}

struct PresetError {
  std::string message;
};

// A JSON number that is a whole number within the int32 range.
int32_t WholeNumber(const json& value, const std::string& key) {
  if (value.is_number_integer()) {
    if (value.is_number_unsigned()) {
      const auto u = value.get<uint64_t>();
      if (u <= INT32_MAX) return static_cast<int32_t>(u);
    } else {
      const auto i = value.get<int64_t>();
      if (i >= INT32_MIN && i <= INT32_MAX) return static_cast<int32_t>(i);
    }
    throw PresetError{key + ": outside the 32-bit integer range"};
  }
  if (value.is_number_float()) {
    const double d = value.get<double>();
    if (std::trunc(d) != d) throw PresetError{key + ": expected a whole number"};
    if (d < INT32_MIN || d > INT32_MAX)
      throw PresetError{key + ": outside the 32-bit integer range"};
    return static_cast<int32_t>(d);
  }
  throw PresetError{key + ": expected a whole number"};
}

const json& Section(const json& parent, const std::string& key) {
  const json& section = parent.at(key);
  if (!section.is_object()) throw PresetError{key + ": expected an object"};
  return section;
}

// Rejects any key of `object` not in `known`.
template <size_t N>
void CheckKeys(const json& object, const char* const (&known)[N], const std::string& prefix) {
  for (const auto& item : object.items()) {
    bool found = false;
    for (const char* key : known) found = found || item.key() == key;
    if (!found) throw PresetError{prefix + ShownText(item.key()) + ": unknown key"};
  }
}

// Reads the whole numbers of `section` into consecutive fields from `first`.
template <size_t N>
void ReadFields(const json& section, const char* const (&keys)[N], const std::string& name,
                FlatRange& flat, int first) {
  CheckKeys(section, keys, name + ".");
  for (size_t i = 0; i < N; ++i) {
    if (section.contains(keys[i])) {
      WriteFlatField(flat, first + static_cast<int>(i),
                     WholeNumber(section[keys[i]], name + "." + keys[i]));
    }
  }
}

int32_t ReadChannel(const json& value) {
  if (value.is_string()) {
    const auto name = value.get<std::string>();
    for (int i = 0; i < 7; ++i) {
      if (name == ChannelNames[i]) return PresetChannelMaster + i;
    }
  }
  throw PresetError{
      "channel: expected one of master, reds, yellows, greens, cyans, blues, magentas"};
}

void ReadColorize(const json& section, Preset& preset) {
  constexpr const char* keys[] = {"enabled", "hue", "saturation", "lightness"};
  CheckKeys(section, keys, "colorize.");
  if (section.contains("enabled")) {
    if (!section["enabled"].is_boolean())
      throw PresetError{"colorize.enabled: expected true or false"};
    preset.colorize = section["enabled"].get<bool>();
  }
  if (section.contains("hue")) preset.colorizeHue = WholeNumber(section["hue"], "colorize.hue");
  if (section.contains("saturation")) {
    preset.colorizeSaturation = WholeNumber(section["saturation"], "colorize.saturation");
  }
  if (section.contains("lightness")) {
    preset.colorizeLightness = WholeNumber(section["lightness"], "colorize.lightness");
  }
}

Preset ReadPreset(const json& document) {
  if (!document.is_object()) throw PresetError{"expected a JSON object"};
  constexpr const char* topKeys[] = {"channel", "master", "reds",     "yellows", "greens",
                                     "cyans",   "blues",  "magentas", "colorize"};
  CheckKeys(document, topKeys, "");
  Preset preset;
  if (document.contains("channel")) preset.channel = ReadChannel(document["channel"]);
  if (document.contains("master")) {
    ReadFields(Section(document, "master"), AmountKeys, "master", preset.channelRange, 0);
  }
  for (int range = 0; range < RangeCount; ++range) {
    const std::string name = ChannelNames[range + 1];
    if (document.contains(name)) {
      ReadFields(Section(document, name), RangeKeys, name, preset.channelRange,
                 RangeField(range, 0));
    }
  }
  if (document.contains("colorize")) ReadColorize(Section(document, "colorize"), preset);
  return preset;
}

}  // namespace

int32_t ReadFlatField(const FlatRange& flat, int field) {
  const uint8_t* b = flat.data() + 4 * field;
  const uint32_t bits = uint32_t{b[0]} << 24 | uint32_t{b[1]} << 16 | uint32_t{b[2]} << 8 | b[3];
  return static_cast<int32_t>(bits);
}

void WriteFlatField(FlatRange& flat, int field, int32_t value) {
  const auto bits = static_cast<uint32_t>(value);
  uint8_t* b = flat.data() + 4 * field;
  b[0] = static_cast<uint8_t>(bits >> 24);
  b[1] = static_cast<uint8_t>(bits >> 16);
  b[2] = static_cast<uint8_t>(bits >> 8);
  b[3] = static_cast<uint8_t>(bits);
}

FlatRange DefaultFlatRange() {
  FlatRange flat{};
  for (int range = 0; range < RangeCount; ++range) {
    for (int i = 0; i < 4; ++i)
      WriteFlatField(flat, RangeField(range, i), DefaultEndpoints[range][i]);
  }
  return flat;
}

int PresetFieldIndex(std::string_view key) {
  const size_t dot = key.find('.');
  if (dot == std::string_view::npos) return -1;
  const std::string_view section = key.substr(0, dot);
  const std::string_view field = key.substr(dot + 1);
  if (section == ChannelNames[0]) {
    for (int i = 0; i < MasterFields; ++i) {
      if (field == AmountKeys[i]) return i;
    }
    return -1;
  }
  for (int range = 0; range < RangeCount; ++range) {
    if (section != ChannelNames[range + 1]) continue;
    for (int i = 0; i < RangeFields; ++i) {
      if (field == RangeKeys[i]) return RangeField(range, i);
    }
  }
  return -1;
}

ParseResult<Preset> ParsePreset(std::string_view text, std::string_view sourceName) {
  const std::string source(sourceName);
  try {
    return {ReadPreset(json::parse(text)), {}};
  } catch (const json::parse_error& e) {
    return {std::nullopt, source + ": not valid JSON (at byte " + std::to_string(e.byte) + ")"};
  } catch (const PresetError& e) {
    return {std::nullopt, source + ": " + e.message};
  } catch (const json::out_of_range&) {
    // Valid syntax, but a number beyond what a double holds (such as 1e400).
    return {std::nullopt, source + ": a number is too large"};
  } catch (const std::exception& e) {
    return {std::nullopt, UnforeseenReadError(source, e)};
  }
}

std::string PresetToJson(const Preset& preset) {
  json document = json::object();
  if (preset.channel >= PresetChannelMaster && preset.channel <= PresetChannelMagentas) {
    document["channel"] = ChannelNames[preset.channel - PresetChannelMaster];
  } else {
    // Not a channel the popup has: kept visible rather than replaced.
    document["channel"] = preset.channel;
  }
  json master = json::object();
  for (int i = 0; i < MasterFields; ++i)
    master[AmountKeys[i]] = ReadFlatField(preset.channelRange, i);
  document["master"] = master;
  for (int range = 0; range < RangeCount; ++range) {
    json section = json::object();
    for (int i = 0; i < RangeFields; ++i) {
      section[RangeKeys[i]] = ReadFlatField(preset.channelRange, RangeField(range, i));
    }
    document[ChannelNames[range + 1]] = section;
  }
  document["colorize"] = {{"enabled", preset.colorize},
                          {"hue", preset.colorizeHue},
                          {"saturation", preset.colorizeSaturation},
                          {"lightness", preset.colorizeLightness}};
  return document.dump(2) + "\n";
}

}  // namespace tintora::host
