/*
 * Turns an InstanceSettings into JSON text and back, and refuses text that departs from the layout
 * it writes. Reading goes from ParseSettings down through ReadDocument, ReadParameters and
 * ReadParam; these throw a SettingsError at the first thing wrong, and ParseSettings returns it as
 * a message with the file's name in front. One table, NumericKinds, ties a number parameter's
 * identifier to its member, limits and default, and serves reading, writing, defaults and lookup
 * alike. The range value is handled beside the table, as hex digits of its flattened bytes.
 */
#include "runtime/settings_file.h"

#include "runtime/safe_write.h"

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "runtime/reader_messages.h"

namespace tintora::host {

namespace {

// Keys keep the order in which they were written.
using json = nlohmann::ordered_json;

// Thrown by the reading helpers and caught in ParseSettings and FlatRangeFromHexText. It does not
// derive from std::exception, so a handler for that type alone would let it through.
struct SettingsError {
  std::string message;
};

// A whole number as 16.16 fixed point: Fixed(25) is 25 * 65536 = 1638400. The product fits an
// int32_t for -32768..32767.
constexpr int32_t Fixed(int32_t whole) {
  return whole * 65536;
}

// A numeric parameter and the values its declaration allows.
struct NumericKind {
  int32_t identifier;
  SavedParam<int32_t> InstanceSettings::*member;
  int32_t min;
  int32_t max;
  int32_t defaultValue;
};

// Limits and defaults are raw numbers as the file holds them: 100 percent is 6553600. The hues
// take the full int32_t range, so angles beyond one turn pass. A row added here also needs its
// identifier in the key list of ReadParameters, or files written with it are refused for an
// unknown key.
constexpr NumericKind NumericKinds[] = {
    {IdChannelControl, &InstanceSettings::channelControl, 1, 7, 1},
    {IdMasterHue, &InstanceSettings::masterHue, INT32_MIN, INT32_MAX, 0},
    {IdMasterSaturation, &InstanceSettings::masterSaturation, Fixed(-100), Fixed(100), 0},
    {IdMasterLightness, &InstanceSettings::masterLightness, Fixed(-100), Fixed(100), 0},
    {IdColorize, &InstanceSettings::colorize, 0, 1, 0},
    {IdColorizeHue, &InstanceSettings::colorizeHue, INT32_MIN, INT32_MAX, 0},
    {IdColorizeSaturation, &InstanceSettings::colorizeSaturation, 0, Fixed(100), Fixed(25)},
    {IdColorizeLightness, &InstanceSettings::colorizeLightness, Fixed(-100), Fixed(100), 0},
};

const NumericKind* FindKind(int32_t identifier) {
  for (const NumericKind& kind : NumericKinds) {
    if (kind.identifier == identifier) return &kind;
  }
  return nullptr;
}

// ---------------------------------------------------------------------------
// Reading
// ---------------------------------------------------------------------------

void CheckKeys(const json& object, std::initializer_list<const char*> known,
               const std::string& path) {
  // A misspelt key is refused rather than ignored, so its value is not lost silently. A known key
  // that is absent passes here; Member reports that one.
  for (const auto& item : object.items()) {
    bool found = false;
    for (const char* key : known) found = found || item.key() == key;
    if (!found) throw SettingsError{path + ShownText(item.key()) + ": unknown key"};
  }
}

// A value as an error message shows it: lists and objects by their kind (a
// deeply nested one would take the printer deep too), texts cut short.
std::string Shown(const json& value) {
  if (value.is_structured()) return value.is_array() ? "a list" : "an object";
  if (value.is_string()) return QuotedText(value.get_ref<const std::string&>());
  return value.dump();
}

const json& Member(const json& object, const char* key, const std::string& path) {
  // operator[] on a const json inserts nothing and must not be given a missing key, so this test
  // has to come first.
  if (!object.contains(key)) throw SettingsError{path + key + ": missing"};
  return object[key];
}

// Accepts whole numbers from min to max, both included; 1.0 is refused because the parser holds it
// as a floating value.
int32_t Integer(const json& value, const std::string& key, int32_t min, int32_t max) {
  if (!value.is_number_integer()) throw SettingsError{key + ": expected an integer"};
  // The parser holds non-negative numbers as unsigned; above INT32_MAX none
  // fits, and some would wrap on the way to int64.
  const bool huge = value.is_number_unsigned() && value.get<uint64_t>() > INT32_MAX;
  // Testing `huge` first matters: 18446744073709551615 would turn into -1 as an int64 and pass for
  // a saturation limited to -6553600..6553600.
  const bool inRange = !huge && value.get<int64_t>() >= min && value.get<int64_t>() <= max;
  if (!inRange) {
    throw SettingsError{key + ": " + value.dump() + " is outside " + std::to_string(min) + ".." +
                        std::to_string(max)};
  }
  return static_cast<int32_t>(value.get<int64_t>());
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

FlatRange FlatRangeFromHex(const json& value, const std::string& key) {
  if (!value.is_string()) throw SettingsError{key + ": expected a text of hex digits"};
  const auto& hex = value.get_ref<const std::string&>();
  // The exact length is settled before the digits are looked at, which lets the loop read hex[2 *
  // i + 1] without a bounds test.
  if (hex.size() != 2 * FlatRangeBytes) {
    throw SettingsError{key + ": expected " + std::to_string(2 * FlatRangeBytes) + " hex digits (" +
                        std::to_string(FlatRangeBytes) + " bytes), found " +
                        std::to_string(hex.size())};
  }
  FlatRange flat{};
  for (size_t i = 0; i < FlatRangeBytes; ++i) {
    const int high = HexDigit(hex[2 * i]);
    const int low = HexDigit(hex[2 * i + 1]);
    if (high < 0 || low < 0) {
      throw SettingsError{key + ": not a hex digit at position " + std::to_string(2 * i)};
    }
    // The first digit of a pair is the high half: "7f" gives 7 * 16 + 15 = 127.
    flat[i] = static_cast<uint8_t>(high * 16 + low);
  }
  return flat;
}

// Reads {"value": ..., "keyframes": [{"time": ..., "value": ...}, ...]} with
// `readValue(json, key)` for each value.
template <class V, class ReadValue>
SavedParam<V> ReadParam(const json& entry, const std::string& path, ReadValue readValue) {
  if (!entry.is_object()) throw SettingsError{path + ": expected an object"};
  CheckKeys(entry, {"value", "keyframes"}, path + ".");
  SavedParam<V> param;
  param.value = readValue(Member(entry, "value", path + "."), path + ".value");
  // WriteParam leaves the key out when there are no keyframes; an empty list reads the same.
  if (!entry.contains("keyframes")) return param;

  const json& keyframes = entry["keyframes"];
  if (!keyframes.is_array()) throw SettingsError{path + ".keyframes: expected a list"};
  for (size_t i = 0; i < keyframes.size(); ++i) {
    const std::string at = path + ".keyframes[" + std::to_string(i) + "]";
    const json& key = keyframes[i];
    if (!key.is_object()) throw SettingsError{at + ": expected an object"};
    CheckKeys(key, {"time", "value"}, at + ".");
    Keyframe<V> keyframe;
    keyframe.time = Integer(Member(key, "time", at + "."), at + ".time", INT32_MIN, INT32_MAX);
    keyframe.value = readValue(Member(key, "value", at + "."), at + ".value");
    // Times must rise strictly: after 10, both 10 and 5 are refused. Comparing with the last
    // stored key is enough, because the earlier ones passed the same test.
    if (!param.keyframes.empty() && keyframe.time <= param.keyframes.back().time) {
      throw SettingsError{at + ".time: keyframe times must increase"};
    }
    param.keyframes.push_back(keyframe);
  }
  return param;
}

InstanceSettings ReadParameters(const json& parameters) {
  if (!parameters.is_object()) throw SettingsError{"parameters: expected an object"};
  // The identifiers of NumericKinds and of the range value, as text. An unknown one is refused
  // here and a missing one by Member below, so a file must hold the full set.
  CheckKeys(parameters, {"2", "3", "4", "5", "6", "7", "8", "9", "10"}, "parameters.");
  InstanceSettings settings;
  const std::string range = "parameters." + std::to_string(IdChannelRange);
  settings.channelRange =
      ReadParam<FlatRange>(Member(parameters, "3", "parameters."), range, FlatRangeFromHex);
  for (const NumericKind& kind : NumericKinds) {
    const std::string id = std::to_string(kind.identifier);
    settings.*kind.member =
        ReadParam<int32_t>(Member(parameters, id.c_str(), "parameters."), "parameters." + id,
                           [&kind](const json& value, const std::string& key) {
                             return Integer(value, key, kind.min, kind.max);
                           });
  }
  return settings;
}

InstanceSettings ReadDocument(const json& document) {
  if (!document.is_object() || !document.contains("format") ||
      document["format"] != SettingsFormatName) {
    throw SettingsError{std::string("not a Tintora settings file (no format \"") +
                        SettingsFormatName + "\")"};
  }
  // The layout is judged before the other keys: a newer layout may hold keys unknown here, and the
  // message should then say that the file is too new, not that a key is unknown.
  const json& layout = Member(document, "layout", "");
  // Layouts count from 1; the parser holds every whole number from 0 up as unsigned.
  if (!layout.is_number_unsigned() || layout.get<uint64_t>() < 1) {
    // Reached for 0, -1, 1.0 or "1", hence Shown, which copes with a value of whatever type.
    throw SettingsError{"unknown settings layout " + Shown(layout)};
  }
  if (layout.get<uint64_t>() > SettingsLayout) {
    throw SettingsError{"written in settings layout " + layout.dump() +
                        ", newer than this host reads (up to " + std::to_string(SettingsLayout) +
                        ")"};
  }
  CheckKeys(document, {"format", "layout", "matchName", "timeScale", "parameters"}, "");
  const json& matchName = Member(document, "matchName", "");
  if (matchName != TintoraMatchName) {
    throw SettingsError{"settings of another effect (matchName " + Shown(matchName) + ")"};
  }
  const int32_t timeScale = Integer(Member(document, "timeScale", ""), "timeScale", 1, INT32_MAX);
  InstanceSettings settings = ReadParameters(Member(document, "parameters", ""));
  settings.timeScale = timeScale;
  return settings;
}

// ---------------------------------------------------------------------------
// Writing
// ---------------------------------------------------------------------------

std::string Hex(const FlatRange& flat) {
  constexpr char digits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(2 * flat.size());
  for (uint8_t byte : flat) {
    hex += digits[byte >> 4];
    hex += digits[byte & 15];
  }
  return hex;
}

template <class V, class WriteValue>
json WriteParam(const SavedParam<V>& param, WriteValue writeValue) {
  json entry = {{"value", writeValue(param.value)}};
  if (param.keyframes.empty()) return entry;
  json keyframes = json::array();
  for (const Keyframe<V>& key : param.keyframes) {
    keyframes.push_back({{"time", key.time}, {"value", writeValue(key.value)}});
  }
  entry["keyframes"] = keyframes;
  return entry;
}

}  // namespace

InstanceSettings DefaultInstanceSettings() {
  InstanceSettings settings;
  settings.channelRange.value = DefaultFlatRange();
  // Sets values alone; the time scale stays as InstanceSettings initialises it.
  for (const NumericKind& kind : NumericKinds) (settings.*kind.member).value = kind.defaultValue;
  return settings;
}

// The pointer leads into `settings` and is valid as long as that object. It is null for the range
// value and for unknown identifiers.
SavedParam<int32_t>* NumericParam(InstanceSettings& settings, int32_t identifier) {
  const NumericKind* kind = FindKind(identifier);
  return kind != nullptr ? &(settings.*kind->member) : nullptr;
}

const SavedParam<int32_t>* NumericParam(const InstanceSettings& settings, int32_t identifier) {
  const NumericKind* kind = FindKind(identifier);
  return kind != nullptr ? &(settings.*kind->member) : nullptr;
}

ParseResult<InstanceSettings> ParseSettings(std::string_view text, std::string_view fileName) {
  const std::string file(fileName);
  // These four characters are JSON's white space. Without this test a blank file would reach the
  // parser and be reported as truncated.
  if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) {
    return {std::nullopt, file + ": the file is empty"};
  }
  try {
    return {ReadDocument(json::parse(text)), {}};
  } catch (const json::parse_error& e) {
    // The parser counts bytes from 1 and places an unexpected end just past the last one: the
    // one-byte text "{" fails at byte 2, above its size of 1.
    if (e.byte > text.size()) return {std::nullopt, file + ": the file ends early (truncated)"};
    return {std::nullopt,
            file + ": not a JSON file (syntax error at byte " + std::to_string(e.byte) + ")"};
  } catch (const SettingsError& e) {
    return {std::nullopt, file + ": " + e.message};
  } catch (const json::out_of_range&) {
    // Valid syntax, but a number beyond what a double holds (such as 1e400).
    return {std::nullopt, file + ": a number is too large"};
  } catch (const std::exception& e) {
    return {std::nullopt, UnforeseenReadError(file, e)};
  }
}

std::string SettingsToJson(const InstanceSettings& settings) {
  json parameters = json::object();
  auto number = [](int32_t value) { return json(value); };
  // Written ahead of the loop so that the range value, which has no row in the table, can follow
  // directly after it; the loop then skips this row.
  parameters[std::to_string(IdChannelControl)] = WriteParam(settings.channelControl, number);
  parameters[std::to_string(IdChannelRange)] =
      WriteParam(settings.channelRange, [](const FlatRange& flat) { return json(Hex(flat)); });
  for (const NumericKind& kind : NumericKinds) {
    if (kind.identifier == IdChannelControl) continue;
    parameters[std::to_string(kind.identifier)] = WriteParam(settings.*kind.member, number);
  }
  const json document = {{"format", SettingsFormatName},
                         {"layout", SettingsLayout},
                         {"matchName", TintoraMatchName},
                         {"timeScale", settings.timeScale},
                         {"parameters", parameters}};
  return document.dump(2) + "\n";
}

std::string FlatRangeToHex(const FlatRange& flat) {
  return Hex(flat);
}

ParseResult<FlatRange> FlatRangeFromHexText(std::string_view hex, std::string_view sourceName) {
  try {
    // Wrapped as a JSON string, the text goes through the same checks as a value from a file.
    // `sourceName` stands in for the key, so messages already start with it and need no prefix.
    return {FlatRangeFromHex(json(std::string(hex)), std::string(sourceName)), {}};
  } catch (const SettingsError& e) {
    return {std::nullopt, e.message};
  } catch (const std::exception& e) {
    return {std::nullopt, UnforeseenReadError(sourceName, e)};
  }
}

ParseResult<InstanceSettings> ReadSettingsFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return {std::nullopt, path + ": cannot be opened"};
  std::string text;
  try {
    text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  } catch (const std::exception&) {
    // Out of memory, or beyond what a string holds.
    return {std::nullopt, path + ": too large to read"};
  }
  if (file.bad()) return {std::nullopt, path + ": cannot be read"};
  return ParseSettings(text, path);
}

std::string WriteSettingsFile(const std::string& path, const InstanceSettings& settings) {
  // The JSON text is a temporary that lives until the end of this full expression, so the view
  // stays valid during the call.
  return WriteFileSafely(path, std::string_view(SettingsToJson(settings)));
}

}  // namespace tintora::host
