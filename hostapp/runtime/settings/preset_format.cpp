/*
 * Reads a preset's JSON text into a Preset and writes a Preset back as JSON. ParsePreset hands the
 * document to ReadPreset, which reads the top-level sections first and then passes the result to
 * ReadKeys as the starting values of every key, so that order has to stay. Reading errors are
 * thrown as JsonReadError from any depth, while values outside their limits are kept and described
 * in a list of notes that ParsePreset passes on only after a successful read. PresetToJson walks
 * the same sections through WriteValues, in full for the top level and as differences for each
 * key.
 */
#include "runtime/settings/preset_format.h"

#include <algorithm>
#include <initializer_list>
#include <iterator>

#include "runtime/core/mix_blend.h"
#include "runtime/settings/look_ranges.h"

namespace tintora::host {

namespace {

constexpr const auto& ChannelNames = PresetChannelNames;
// The position of a name is its flattened field number, so "saturation" is field 1. The size
// checks below catch a missing name but not two that were swapped.
constexpr const char* AmountKeys[] = {"hue", "saturation", "lightness"};
constexpr const auto& RangeKeys = PresetRangeKeys;
static_assert(std::size(AmountKeys) == FlattenedMasterFields);
static_assert(std::size(RangeKeys) == FlattenedFieldsPerRange);

// The key has to be present, so callers test contains() first; the result refers into `parent` and
// is good only as long as that is.
const Json& Section(const Json& parent, const std::string& key) {
  const Json& section = parent.at(key);
  if (!section.is_object()) throw JsonReadError{key + ": expected an object"};
  return section;
}

// Where the lines for values outside their limits go while a document is
// read, and the path of the part being read ("keys[1].").
struct RangeNotes {
  // Borrowed from ParsePreset, and written to without a null test.
  std::vector<std::string>* lines;
  std::string path;
};

// Reads the whole numbers of `section` into consecutive fields from `first`.
template <size_t N>
void ReadFields(const Json& section, const char* const (&keys)[N], const std::string& name,
                FlattenedRange& flat, int first, const RangeNotes& notes) {
  CheckKeys(section, keys, name + ".");
  for (size_t i = 0; i < N; ++i) {
    // A key left out keeps what `flat` already holds: the default at the top level, the top
    // level's value inside a key.
    if (!section.contains(keys[i])) continue;
    const std::string key = name + "." + keys[i];
    // For "reds", `first` is the range's first field, so "saturation", at place 5 of the range
    // keys, lands five fields after it.
    const int field = first + static_cast<int>(i);
    const int32_t value = WholeNumber(section[keys[i]], key);
    WriteFlattenedField(flat, field, value);
    // The value was stored as given, so a "reds.saturation" of 150 stays 150 in the preset and the
    // note says what the effect makes of it.
    if (std::string note = RangeNote(notes.path + key, field, value); !note.empty()) {
      notes.lines->push_back(std::move(note));
    }
  }
}

// Popup values count from 1, so "reds" at place 1 gives 2. A number in the file ends in the same
// error as an unknown name.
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

// A preset key such as "colorize.hue" is a section and a member.
std::string_view SectionOf(std::string_view key) {
  return key.substr(0, key.find('.'));
}

std::string_view MemberOf(std::string_view key) {
  // Without a dot, find() gives npos and adding 1 wraps it to 0, so the whole key comes back, as
  // it does from SectionOf.
  return key.substr(key.find('.') + 1);
}

// The sections a preset gives parameters in beside the channels' ("colorize").
std::vector<std::string> ParamSections() {
  std::vector<std::string> sections;
  for (const EffectParam& param : EffectParams) {
    if (!PresetAnimates(param)) continue;
    const std::string section(SectionOf(param.presetKey));
    // A linear search keeps the sections in the order of the parameter table, which is also the
    // order WriteValues visits them in; a sorted set would lose it.
    if (std::find(sections.begin(), sections.end(), section) == sections.end()) {
      sections.push_back(section);
    }
  }
  return sections;
}

// The parameters' section `name` over `values`.
void ReadParamSection(const Json& section, const std::string& name, PresetValues& values) {
  // The members are gathered in a pass of their own because CheckKeys needs the full list before
  // the first value is read.
  std::vector<std::string> members;
  for (const EffectParam& param : EffectParams) {
    if (PresetAnimates(param) && SectionOf(param.presetKey) == name) {
      members.emplace_back(MemberOf(param.presetKey));
    }
  }
  CheckKeys(section, members, name + ".");
  for (const EffectParam& param : EffectParams) {
    if (!PresetAnimates(param) || SectionOf(param.presetKey) != name) continue;
    const std::string member(MemberOf(param.presetKey));
    if (!section.contains(member)) continue;
    const Json& value = section[member];
    if (param.unit == ParamUnit::Switch) {
      // A switch has to be true or false in the file; a 0 or 1 is refused, although that is how
      // the value is stored.
      if (!value.is_boolean())
        throw JsonReadError{std::string(param.presetKey) + ": expected true or false"};
      values.Number(param.index) = value.get<bool>() ? 1 : 0;
    } else {
      // Range notes are made for the flattened fields alone; nothing is noted here.
      values.Number(param.index) = WholeNumber(value, param.presetKey);
    }
  }
}

// The keys a preset document or one of its keys may hold: `first`, the
// channels' sections, the parameters' sections, then `last`.
std::vector<std::string> DocumentKeys(std::initializer_list<const char*> first,
                                      std::initializer_list<const char*> last) {
  // The section names come from the shared tables, so a new section in EffectParams is accepted
  // here, read by ReadValues and written by WriteValues with no list to extend.
  std::vector<std::string> keys(first.begin(), first.end());
  keys.insert(keys.end(), std::begin(ChannelNames), std::end(ChannelNames));
  for (const std::string& section : ParamSections()) keys.push_back(section);
  keys.insert(keys.end(), last.begin(), last.end());
  return keys;
}

// The sections "master", "reds" ... "colorize" of `document` (the preset or
// one of its keys), over `values`.
void ReadValues(const Json& document, PresetValues& values, const RangeNotes& notes) {
  if (document.contains("master")) {
    ReadFields(Section(document, "master"), AmountKeys, "master", values.channelRange, 0, notes);
  }
  for (int range = 0; range < FlattenedRangeCount; ++range) {
    // "master" holds place 0 of the names, so range 0 is "reds" at place 1.
    const std::string name = ChannelNames[range + 1];
    if (document.contains(name)) {
      ReadFields(Section(document, name), RangeKeys, name, values.channelRange,
                 FlattenedRangeField(range, 0), notes);
    }
  }
  for (const std::string& name : ParamSections()) {
    if (document.contains(name)) ReadParamSection(Section(document, name), name, values);
  }
}

// One key; errors name its fields from the key (`frame: missing`).
PresetKey ReadKey(const Json& document, const PresetValues& top, const RangeNotes& notes) {
  // Tested ahead of CheckKeys, whose list for a key does not hold "channel", so that the user is
  // told why it cannot stand here.
  if (document.contains("channel")) {
    throw JsonReadError{"channel: the channel popup is not animated; give it at the top level"};
  }
  CheckKeys(document, DocumentKeys({"frame"}, {}), "");
  PresetKey key;
  key.frame = WholeNumber(Member(document, "frame", ""), "frame");
  // Has to come before ReadValues, which overwrites only the fields the key gives. With a
  // top-level "reds.hue" of 10, a key without it keeps 10.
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
      // ReadKey does not know its place in the list, so the prefix is added on the way out:
      // "frame: missing" becomes "keys[1].frame: missing". Notes get theirs through
      // RangeNotes::path instead, and the errors below, outside the try, carry `name` themselves.
      throw JsonReadError{name + "." + e.message};
    }
    // Comparing each key with the one before is enough to make the whole list strictly increasing.
    // Frames 0, 20, 10 fail at keys[2] with "10 comes before keys[1].frame (20)", and 0, 10, 10
    // with "10 repeats keys[1].frame".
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
  CheckKeys(document, DocumentKeys({"description", "channel"}, {"keys", "alpha", "mix"}), "");
  Preset preset;
  if (document.contains("description")) {
    if (!document["description"].is_string()) throw JsonReadError{"description: expected a text"};
    preset.description = document["description"].get<std::string>();
  }
  if (document.contains("channel")) preset.channel = ReadChannel(document["channel"]);
  ReadValues(document, preset, {notes, ""});
  // Only the PresetValues part of `preset` goes to the keys, and ReadValues has to have filled it
  // by now.
  if (document.contains("keys")) preset.keys = ReadKeys(document["keys"], preset, notes);
  if (document.contains("alpha")) {
    AlphaMode mode = AlphaMode::Auto;
    const Json& alpha = document["alpha"];
    if (!alpha.is_string() || !ParseAlphaMode(alpha.get<std::string>(), &mode)) {
      throw JsonReadError{"alpha: expected " + std::string(AlphaModeChoices)};
    }
    // Set only when the file has "alpha", so a preset that says nothing stays distinct from one
    // that asks for AlphaMode::Auto.
    preset.alpha = mode;
  }
  if (document.contains("mix")) preset.mix = MixNumber(document["mix"], "mix");
  return preset;
}

// Puts down the sections of `values` in document order; with `base`, only
// the fields that differ from it, and only sections that hold any.
void WriteValues(const PresetValues& values, const PresetValues* base, Json& document) {
  // The comparison is between Json values, so the same lambda serves whole numbers and switches.
  auto put = [&](Json& section, const char* key, const Json& value, const Json& was) {
    if (base == nullptr || value != was) section[key] = value;
  };
  auto putSection = [&](const char* name, const Json& section) {
    if (!section.empty()) document[name] = section;
  };
  // Without a base the values stand in for the old ones, just so the calls below have something to
  // pass; `put` then writes every field whatever the comparison gives.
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
  auto number = [](const EffectParam& param, int32_t value) {
    // Switches go out as true or false because ReadParamSection refuses numbers for them.
    return param.unit == ParamUnit::Switch ? Json(value != 0) : Json(value);
  };
  for (const std::string& name : ParamSections()) {
    Json section = Json::object();
    for (const EffectParam& param : EffectParams) {
      if (!PresetAnimates(param) || SectionOf(param.presetKey) != name) continue;
      // The temporary string lives until the end of this call, which is long enough for `put` to
      // use its characters.
      put(section, std::string(MemberOf(param.presetKey)).c_str(),
          number(param, values.Number(param.index)), number(param, old.Number(param.index)));
    }
    putSection(name.c_str(), section);
  }
}

std::string PresetSyntaxError(std::string_view /*text*/, const std::string& source, size_t byte) {
  return source + ": not valid JSON (at byte " + std::to_string(byte) + ")";
}

}  // namespace

int PresetFieldIndex(std::string_view key) {
  const size_t dot = key.find('.');
  // Only flattened fields have an index, so a key without a dot gives -1, and so does a
  // parameter's key such as "colorize.hue", whose section matches no channel.
  if (dot == std::string_view::npos) return -1;
  const std::string_view section = key.substr(0, dot);
  const std::string_view field = key.substr(dot + 1);
  if (section == ChannelNames[0]) {
    for (int i = 0; i < FlattenedMasterFields; ++i) {
      if (field == AmountKeys[i]) return i;
    }
    // The master has amounts but no endpoints, so "master.rangeStart" ends here.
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
  // With no list to fill, values outside their limits are still taken, but without a word to the
  // caller.
  return ParsePreset(text, sourceName, nullptr);
}

ParseResult<Preset> ParsePreset(std::string_view text, std::string_view sourceName,
                                std::vector<std::string>* rangeNotes) {
  const std::string source(sourceName);
  // Gathered locally so that a read that fails halfway leaves the caller's list as it was.
  std::vector<std::string> notes;
  ParseResult<Preset> read = ReadJsonDocument<Preset>(
      text, source, PresetSyntaxError,
      [&notes](const Json& document) { return ReadPreset(document, &notes); });
  if (read.ok() && rangeNotes != nullptr) {
    // Lines are appended after those already there, so one list can serve several files.
    for (const std::string& note : notes) rangeNotes->push_back(source + ": " + note);
  }
  return read;
}

std::string PresetToJson(const Preset& preset) {
  Json document = Json::object();
  if (!preset.description.empty()) document["description"] = preset.description;
  // The names are indexed from 0 and the popup from 1, so the range test also guards the array
  // access: channel 2 takes place 1, "reds".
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
      // Written against the top level, which ReadKey fills back in on reading. A key that changes
      // nothing comes out with its frame alone.
      WriteValues(key.values, &preset, written);
      keys.push_back(written);
    }
    document["keys"] = keys;
  }
  if (preset.alpha) document["alpha"] = AlphaModeName(*preset.alpha);
  // A preset of a mix of 1 keeps the bytes it had before the host had one.
  if (preset.mix != FullMix) document["mix"] = preset.mix;
  return document.dump(2) + "\n";
}

}  // namespace tintora::host
