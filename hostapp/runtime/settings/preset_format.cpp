#include "runtime/settings/preset_format.h"

#include <iterator>

#include "runtime/settings/look_ranges.h"

namespace tintora::host {

namespace {

constexpr const auto& ChannelNames = PresetChannelNames;
constexpr const char* AmountKeys[] = {"hue", "saturation", "lightness"};
constexpr const auto& RangeKeys = PresetRangeKeys;
static_assert(std::size(AmountKeys) == FlattenedMasterFields);
static_assert(std::size(RangeKeys) == FlattenedFieldsPerRange);

const Json& Section(const Json& parent, const std::string& key) {
  const Json& section = parent.at(key);
  if (!section.is_object()) throw JsonReadError{key + ": expected an object"};
  return section;
}

// Where the lines for values outside their limits go while a document is
// read, and the path of the part being read ("keys[1].").
struct RangeNotes {
  std::vector<std::string>* lines;
  std::string path;
};

// Reads the whole numbers of `section` into consecutive fields from `first`.
template <size_t N>
void ReadFields(const Json& section, const char* const (&keys)[N], const std::string& name,
                FlattenedRange& flat, int first, const RangeNotes& notes) {
  CheckKeys(section, keys, name + ".");
  for (size_t i = 0; i < N; ++i) {
    if (!section.contains(keys[i])) continue;
    const std::string key = name + "." + keys[i];
    const int field = first + static_cast<int>(i);
    const int32_t value = WholeNumber(section[keys[i]], key);
    WriteFlattenedField(flat, field, value);
    if (std::string note = RangeNote(notes.path + key, field, value); !note.empty()) {
      notes.lines->push_back(std::move(note));
    }
  }
}

int32_t ReadChannel(const Json& value) {
  if (value.is_string()) {
    const auto name = value.get<std::string>();
    for (int i = 0; i < ChannelChoices; ++i) {
      if (name == ChannelNames[i]) return PresetChannelMaster + i;
    }
  }
  throw JsonReadError{
      "channel: expected one of master, reds, yellows, greens, cyans, blues, magentas"};
}

void ReadColorize(const Json& section, PresetValues& values) {
  constexpr const char* keys[] = {"enabled", "hue", "saturation", "lightness"};
  CheckKeys(section, keys, "colorize.");
  if (section.contains("enabled")) {
    if (!section["enabled"].is_boolean())
      throw JsonReadError{"colorize.enabled: expected true or false"};
    values.colorize = section["enabled"].get<bool>();
  }
  if (section.contains("hue")) values.colorizeHue = WholeNumber(section["hue"], "colorize.hue");
  if (section.contains("saturation")) {
    values.colorizeSaturation = WholeNumber(section["saturation"], "colorize.saturation");
  }
  if (section.contains("lightness")) {
    values.colorizeLightness = WholeNumber(section["lightness"], "colorize.lightness");
  }
}

// The sections "master", "reds" ... "colorize" of `document` (the preset or
// one of its keys), over `values`.
void ReadValues(const Json& document, PresetValues& values, const RangeNotes& notes) {
  if (document.contains("master")) {
    ReadFields(Section(document, "master"), AmountKeys, "master", values.channelRange, 0, notes);
  }
  for (int range = 0; range < FlattenedRangeCount; ++range) {
    const std::string name = ChannelNames[range + 1];
    if (document.contains(name)) {
      ReadFields(Section(document, name), RangeKeys, name, values.channelRange,
                 FlattenedRangeField(range, 0), notes);
    }
  }
  if (document.contains("colorize")) ReadColorize(Section(document, "colorize"), values);
}

// One key; errors name its fields from the key (`frame: missing`).
PresetKey ReadKey(const Json& document, const PresetValues& top, const RangeNotes& notes) {
  if (document.contains("channel")) {
    throw JsonReadError{"channel: the channel popup is not animated; give it at the top level"};
  }
  constexpr const char* keyKeys[] = {"frame", "master", "reds",     "yellows", "greens",
                                     "cyans", "blues",  "magentas", "colorize"};
  CheckKeys(document, keyKeys, "");
  PresetKey key;
  key.frame = WholeNumber(Member(document, "frame", ""), "frame");
  key.values = top;
  ReadValues(document, key.values, notes);
  return key;
}

std::vector<PresetKey> ReadKeys(const Json& list, const PresetValues& top,
                                std::vector<std::string>* notes) {
  if (!list.is_array()) throw JsonReadError{"keys: expected a list of keys"};
  if (list.empty()) throw JsonReadError{"keys: expected at least one key"};
  std::vector<PresetKey> keys;
  for (size_t i = 0; i < list.size(); ++i) {
    const std::string name = "keys[" + std::to_string(i) + "]";
    if (!list[i].is_object()) throw JsonReadError{name + ": expected an object"};
    try {
      keys.push_back(ReadKey(list[i], top, {notes, name + "."}));
    } catch (const JsonReadError& e) {
      throw JsonReadError{name + "." + e.message};
    }
    if (i == 0) continue;
    const int32_t frame = keys[i].frame;
    const int32_t before = keys[i - 1].frame;
    const std::string previous = "keys[" + std::to_string(i - 1) + "].frame";
    if (frame == before) {
      throw JsonReadError{name + ".frame: " + std::to_string(frame) + " repeats " + previous};
    }
    if (frame < before) {
      throw JsonReadError{name + ".frame: " + std::to_string(frame) + " comes before " + previous +
                          " (" + std::to_string(before) + "); frames must increase"};
    }
  }
  return keys;
}

Preset ReadPreset(const Json& document, std::vector<std::string>* notes) {
  if (!document.is_object()) throw JsonReadError{"expected a JSON object"};
  constexpr const char* topKeys[] = {"description", "channel",  "master", "reds",
                                     "yellows",     "greens",   "cyans",  "blues",
                                     "magentas",    "colorize", "keys",   "alpha"};
  CheckKeys(document, topKeys, "");
  Preset preset;
  if (document.contains("description")) {
    if (!document["description"].is_string()) throw JsonReadError{"description: expected a text"};
    preset.description = document["description"].get<std::string>();
  }
  if (document.contains("channel")) preset.channel = ReadChannel(document["channel"]);
  ReadValues(document, preset, {notes, ""});
  if (document.contains("keys")) preset.keys = ReadKeys(document["keys"], preset, notes);
  if (document.contains("alpha")) {
    AlphaMode mode = AlphaMode::Auto;
    const Json& alpha = document["alpha"];
    if (!alpha.is_string() || !ParseAlphaMode(alpha.get<std::string>(), &mode)) {
      throw JsonReadError{"alpha: expected " + std::string(AlphaModeChoices)};
    }
    preset.alpha = mode;
  }
  return preset;
}

// Puts down the sections of `values` in document order; with `base`, only
// the fields that differ from it, and only sections that hold any.
void WriteValues(const PresetValues& values, const PresetValues* base, Json& document) {
  auto put = [&](Json& section, const char* key, const Json& value, const Json& was) {
    if (base == nullptr || value != was) section[key] = value;
  };
  auto putSection = [&](const char* name, const Json& section) {
    if (!section.empty()) document[name] = section;
  };
  const PresetValues& old = base != nullptr ? *base : values;
  auto flatField = [](const PresetValues& v, int field) {
    return Json(ReadFlattenedField(v.channelRange, field));
  };
  Json master = Json::object();
  for (int i = 0; i < FlattenedMasterFields; ++i) {
    put(master, AmountKeys[i], flatField(values, i), flatField(old, i));
  }
  putSection("master", master);
  for (int range = 0; range < FlattenedRangeCount; ++range) {
    Json section = Json::object();
    for (int i = 0; i < FlattenedFieldsPerRange; ++i) {
      const int field = FlattenedRangeField(range, i);
      put(section, RangeKeys[i], flatField(values, field), flatField(old, field));
    }
    putSection(ChannelNames[range + 1], section);
  }
  Json colorize = Json::object();
  put(colorize, "enabled", values.colorize, old.colorize);
  put(colorize, "hue", values.colorizeHue, old.colorizeHue);
  put(colorize, "saturation", values.colorizeSaturation, old.colorizeSaturation);
  put(colorize, "lightness", values.colorizeLightness, old.colorizeLightness);
  putSection("colorize", colorize);
}

std::string PresetSyntaxError(std::string_view /*text*/, const std::string& source, size_t byte) {
  return source + ": not valid JSON (at byte " + std::to_string(byte) + ")";
}

}  // namespace

int PresetFieldIndex(std::string_view key) {
  const size_t dot = key.find('.');
  if (dot == std::string_view::npos) return -1;
  const std::string_view section = key.substr(0, dot);
  const std::string_view field = key.substr(dot + 1);
  if (section == ChannelNames[0]) {
    for (int i = 0; i < FlattenedMasterFields; ++i) {
      if (field == AmountKeys[i]) return i;
    }
    return -1;
  }
  for (int range = 0; range < FlattenedRangeCount; ++range) {
    if (section != ChannelNames[range + 1]) continue;
    for (int i = 0; i < FlattenedFieldsPerRange; ++i) {
      if (field == RangeKeys[i]) return FlattenedRangeField(range, i);
    }
  }
  return -1;
}

ParseResult<Preset> ParsePreset(std::string_view text, std::string_view sourceName) {
  return ParsePreset(text, sourceName, nullptr);
}

ParseResult<Preset> ParsePreset(std::string_view text, std::string_view sourceName,
                                std::vector<std::string>* rangeNotes) {
  const std::string source(sourceName);
  std::vector<std::string> notes;
  ParseResult<Preset> read = ReadJsonDocument<Preset>(
      text, source, PresetSyntaxError,
      [&notes](const Json& document) { return ReadPreset(document, &notes); });
  if (read.ok() && rangeNotes != nullptr) {
    for (const std::string& note : notes) rangeNotes->push_back(source + ": " + note);
  }
  return read;
}

std::string PresetToJson(const Preset& preset) {
  Json document = Json::object();
  if (!preset.description.empty()) document["description"] = preset.description;
  if (preset.channel >= PresetChannelMaster && preset.channel <= PresetChannelMagentas) {
    document["channel"] = ChannelNames[preset.channel - PresetChannelMaster];
  } else {
    // Not a channel the popup has: kept visible rather than replaced.
    document["channel"] = preset.channel;
  }
  WriteValues(preset, nullptr, document);
  if (!preset.keys.empty()) {
    Json keys = Json::array();
    for (const PresetKey& key : preset.keys) {
      Json written = {{"frame", key.frame}};
      WriteValues(key.values, &preset, written);
      keys.push_back(written);
    }
    document["keys"] = keys;
  }
  if (preset.alpha) document["alpha"] = AlphaModeName(*preset.alpha);
  return document.dump(2) + "\n";
}

}  // namespace tintora::host
