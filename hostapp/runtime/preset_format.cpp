/*
 * Turns a preset document into a Preset and back. ParsePreset has ReadJsonDocument run ReadPreset,
 * whose helpers check the keys and throw JsonReadError at the first thing they refuse; that
 * becomes the error text. Channel amounts and endpoints go straight into the flattened bytes by
 * field number, while the popup and colorize values are plain members. The same key tables serve
 * reading, writing and PresetFieldIndex, so their order must match the flattened layout.
 */
#include "runtime/preset_format.h"

#include <iterator>

namespace tintora::host {

namespace {

// Index 0 is master and the six ranges follow, so range r is named by entry r + 1 and entry i is
// popup value i + 1.
constexpr const auto& ChannelNames = PresetChannelNames;
constexpr const char* AmountKeys[] = {"hue", "saturation", "lightness"};
constexpr const auto& RangeKeys = PresetRangeKeys;
// A key's position is its field offset, so a table of another length would read or write a
// neighbouring section's fields.
static_assert(std::size(AmountKeys) == FlatMasterFields);
static_assert(std::size(RangeKeys) == FlatFieldsPerRange);

const Json& Section(const Json& parent, const std::string& key) {
  const Json& section = parent.at(key);
  if (!section.is_object()) throw JsonReadError{key + ": expected an object"};
  return section;
}

// Reads the whole numbers of `section` into consecutive fields from `first`.
template <size_t N>
void ReadFields(const Json& section, const char* const (&keys)[N], const std::string& name,
                FlatRange& flat, int first) {
  // Unknown keys are refused before any field is written, so a misspelt key gives an error instead
  // of silently leaving the default.
  CheckKeys(section, keys, name + ".");
  for (size_t i = 0; i < N; ++i) {
    if (section.contains(keys[i])) {
      WriteFlatField(flat, first + static_cast<int>(i),
                     WholeNumber(section[keys[i]], name + "." + keys[i]));
    }
  }
}

int32_t ReadChannel(const Json& value) {
  if (value.is_string()) {
    const auto name = value.get<std::string>();
    for (int i = 0; i < ChannelChoices; ++i) {
      // The popup counts from 1: "reds" is entry 1 and gives 1 + 1 = 2.
      if (name == ChannelNames[i]) return PresetChannelMaster + i;
    }
  }
  throw JsonReadError{
      "channel: expected one of master, reds, yellows, greens, cyans, blues, magentas"};
}

void ReadColorize(const Json& section, Preset& preset) {
  constexpr const char* keys[] = {"enabled", "hue", "saturation", "lightness"};
  CheckKeys(section, keys, "colorize.");
  if (section.contains("enabled")) {
    if (!section["enabled"].is_boolean())
      throw JsonReadError{"colorize.enabled: expected true or false"};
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

// Starts from a default Preset and overwrites only what the document names, so a missing key keeps
// its default, also within a section that is present. A throw part way discards the local Preset,
// and no half-read one reaches the caller.
Preset ReadPreset(const Json& document) {
  if (!document.is_object()) throw JsonReadError{"expected a JSON object"};
  constexpr const char* topKeys[] = {"description", "channel", "master", "reds",     "yellows",
                                     "greens",      "cyans",   "blues",  "magentas", "colorize"};
  CheckKeys(document, topKeys, "");
  Preset preset;
  if (document.contains("description")) {
    if (!document["description"].is_string()) throw JsonReadError{"description: expected a text"};
    preset.description = document["description"].get<std::string>();
  }
  if (document.contains("channel")) preset.channel = ReadChannel(document["channel"]);
  if (document.contains("master")) {
    ReadFields(Section(document, "master"), AmountKeys, "master", preset.channelRange, 0);
  }
  for (int range = 0; range < FlatRangeCount; ++range) {
    const std::string name = ChannelNames[range + 1];
    if (document.contains(name)) {
      ReadFields(Section(document, name), RangeKeys, name, preset.channelRange,
                 FlatRangeField(range, 0));
    }
  }
  if (document.contains("colorize")) ReadColorize(Section(document, "colorize"), preset);
  return preset;
}

// The text goes unused; the parameter is there to fit the SyntaxWording signature that
// ReadJsonDocument calls.
std::string PresetSyntaxError(std::string_view /*text*/, const std::string& source, size_t byte) {
  return source + ": not valid JSON (at byte " + std::to_string(byte) + ")";
}

}  // namespace

// Splits at the first dot and matches both halves exactly. In the header's layout
// "master.lightness" is field 2, and "yellows.rangeStart" is 3 + 1 * 7 + 1 = 11, after the three
// master fields and the seven of reds. A key without a dot, such as "channel", gives -1, as does a
// "colorize" key, since neither lives in the flattened value.
int PresetFieldIndex(std::string_view key) {
  const size_t dot = key.find('.');
  if (dot == std::string_view::npos) return -1;
  const std::string_view section = key.substr(0, dot);
  const std::string_view field = key.substr(dot + 1);
  if (section == ChannelNames[0]) {
    for (int i = 0; i < FlatMasterFields; ++i) {
      if (field == AmountKeys[i]) return i;
    }
    return -1;
  }
  for (int range = 0; range < FlatRangeCount; ++range) {
    if (section != ChannelNames[range + 1]) continue;
    for (int i = 0; i < FlatFieldsPerRange; ++i) {
      if (field == RangeKeys[i]) return FlatRangeField(range, i);
    }
  }
  return -1;
}

ParseResult<Preset> ParsePreset(std::string_view text, std::string_view sourceName) {
  return ReadJsonDocument<Preset>(text, std::string(sourceName), PresetSyntaxError, ReadPreset);
}

std::string PresetToJson(const Preset& preset) {
  Json document = Json::object();
  if (!preset.description.empty()) document["description"] = preset.description;
  // The bounds check also keeps the table index within 0..6.
  if (preset.channel >= PresetChannelMaster && preset.channel <= PresetChannelMagentas) {
    document["channel"] = ChannelNames[preset.channel - PresetChannelMaster];
  } else {
    // Not a channel the popup has: kept visible rather than replaced.
    document["channel"] = preset.channel;
  }
  // Sections are filled in table order, and Json keeps insertion order, so the written document
  // follows the flattened layout.
  Json master = Json::object();
  for (int i = 0; i < FlatMasterFields; ++i)
    master[AmountKeys[i]] = ReadFlatField(preset.channelRange, i);
  document["master"] = master;
  for (int range = 0; range < FlatRangeCount; ++range) {
    Json section = Json::object();
    for (int i = 0; i < FlatFieldsPerRange; ++i) {
      section[RangeKeys[i]] = ReadFlatField(preset.channelRange, FlatRangeField(range, i));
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
