/*
 * Turns an InstanceSettings record into JSON text and back, and wraps both directions in file
 * access. A read runs from ReadSettingsFile through ParseSettings to ReadDocument, which checks
 * the document from the outside in and builds the record parameter by parameter. Inside, a refusal
 * is a thrown JsonReadError; callers outside get a ParseResult with an error text. A write runs
 * from WriteSettingsFile through SettingsToJson. Both directions walk the same parameter table, so
 * a change of the saved form has to be made on both sides.
 */
#include "runtime/settings/settings_file.h"

#include "runtime/core/mix_blend.h"
#include "runtime/core/param_table.h"
#include "runtime/core/safe_write.h"

namespace tintora::host {

namespace {

// The one flattened value is kept in channelRange, not among the numbers. SettingsToJson picks it
// out by its index instead of its unit, so the table must have both tests single out the same
// parameter.
bool IsNumber(const EffectParam& param) {
  return param.unit != ParamUnit::FlatValue;
}

// The key of a parameter in "parameters": its identifier.
std::string KeyOf(const EffectParam& param) {
  return std::to_string(param.identifier);
}

// ---------------------------------------------------------------------------
// Reading
// ---------------------------------------------------------------------------

int HexDigit(char c) {
  // Upper case is accepted too, although Hex writes lower case. -1 cannot be mistaken for a digit,
  // whose value is 0 to 15.
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

FlattenedRange FlattenedRangeFromHex(const Json& value, const std::string& key) {
  if (!value.is_string()) throw JsonReadError{key + ": expected a text of hex digits"};
  const auto& hex = value.get_ref<const std::string&>();
  // The loop below relies on this exact length: its last read is at 2 * FlattenedRangeBytes - 1.
  if (hex.size() != 2 * FlattenedRangeBytes) {
    throw JsonReadError{key + ": expected " + std::to_string(2 * FlattenedRangeBytes) +
                        " hex digits (" + std::to_string(FlattenedRangeBytes) + " bytes), found " +
                        std::to_string(hex.size())};
  }
  FlattenedRange flat{};
  for (size_t i = 0; i < FlattenedRangeBytes; ++i) {
    const int high = HexDigit(hex[2 * i]);
    const int low = HexDigit(hex[2 * i + 1]);
    if (high < 0 || low < 0) {
      // The position counts from 0 and is that of the pair's first digit: a bad digit at 5 is
      // reported as 4.
      throw JsonReadError{key + ": not a hex digit at position " + std::to_string(2 * i)};
    }
    // The high digit comes first: "1f" gives 1 * 16 + 15 = 31.
    flat[i] = static_cast<uint8_t>(high * 16 + low);
  }
  return flat;
}

// Reads {"value": ..., "keyframes": [{"time": ..., "value": ...}, ...]} with
// `readValue(json, key)` for each value.
template <class V, class ReadValue>
SavedParam<V> ReadParam(const Json& entry, const std::string& path, ReadValue readValue) {
  if (!entry.is_object()) throw JsonReadError{path + ": expected an object"};
  constexpr const char* entryKeys[] = {"value", "keyframes"};
  CheckKeys(entry, entryKeys, path + ".");
  SavedParam<V> param;
  param.value = readValue(Member(entry, "value", path + "."), path + ".value");
  // A missing list means the parameter is not animated, just as an empty one does. The test must
  // also come before the subscript below, because indexing a const JSON object with a key it lacks
  // is undefined.
  if (!entry.contains("keyframes")) return param;

  const Json& keyframes = entry["keyframes"];
  if (!keyframes.is_array()) throw JsonReadError{path + ".keyframes: expected a list"};
  for (size_t i = 0; i < keyframes.size(); ++i) {
    const std::string at = path + ".keyframes[" + std::to_string(i) + "]";
    const Json& key = keyframes[i];
    if (!key.is_object()) throw JsonReadError{at + ": expected an object"};
    constexpr const char* keyframeKeys[] = {"time", "value"};
    CheckKeys(key, keyframeKeys, at + ".");
    Keyframe<V> keyframe;
    keyframe.time = Integer(Member(key, "time", at + "."), at + ".time", INT32_MIN, INT32_MAX);
    keyframe.value = readValue(Member(key, "value", at + "."), at + ".value");
    // Equal times are refused as well: 0, 10, 10 fails at keyframes[2]. The first keyframe has no
    // predecessor and may have any 32-bit time, also a negative one; testing for empty first keeps
    // back() off an empty list.
    if (!param.keyframes.empty() && keyframe.time <= param.keyframes.back().time) {
      throw JsonReadError{at + ".time: keyframe times must increase"};
    }
    param.keyframes.push_back(keyframe);
  }
  return param;
}

InstanceSettings ReadParameters(const Json& parameters) {
  if (!parameters.is_object()) throw JsonReadError{"parameters: expected an object"};
  std::vector<std::string> keys;
  // The accepted keys come from the table, so a new parameter there is known here without further
  // change.
  for (const EffectParam& param : EffectParams) keys.push_back(KeyOf(param));
  CheckKeys(parameters, keys, "parameters.");
  InstanceSettings settings;
  const std::string range = KeyOf(*ParamOfIndex(ParamChannelRange));
  settings.channelRange =
      ReadParam<FlattenedRange>(Member(parameters, range.c_str(), "parameters."),
                                "parameters." + range, FlattenedRangeFromHex);
  for (const EffectParam& param : EffectParams) {
    if (!IsNumber(param)) continue;
    const std::string id = KeyOf(param);
    // The limits here are the table's. ApplySettings later checks the same numbers against what
    // the plug-in itself declares.
    settings.Number(param.index) =
        ReadParam<int32_t>(Member(parameters, id.c_str(), "parameters."), "parameters." + id,
                           [&param](const Json& value, const std::string& key) {
                             return Integer(value, key, param.min, param.max);
                           });
  }
  return settings;
}

// The order decides which error a user sees. The format comes first, so that some other JSON file
// is called just that; the layout comes before the keys, so that a file of a newer layout is
// reported as newer before its keys are looked at.
InstanceSettings ReadDocument(const Json& document) {
  if (!document.is_object() || !document.contains("format") ||
      document["format"] != SettingsFormatName) {
    throw JsonReadError{std::string("not a Tintora settings file (no format \"") +
                        SettingsFormatName + "\")"};
  }
  const Json& layout = Member(document, "layout", "");
  // Layouts count from 1; the parser holds every whole number from 0 up as unsigned.
  if (!layout.is_number_unsigned() || layout.get<uint64_t>() < 1) {
    // This refuses 0, -1, the text "1" and also 1.0, which the parser holds as a floating-point
    // number.
    throw JsonReadError{"unknown settings layout " + Shown(layout)};
  }
  // Compared in 64 bits: cut to 32, a layout of 4294967297 would become 1 and pass as known.
  if (layout.get<uint64_t>() > SettingsLayout) {
    throw JsonReadError{"written in settings layout " + layout.dump() +
                        ", newer than this host reads (up to " + std::to_string(SettingsLayout) +
                        ")"};
  }
  constexpr const char* documentKeys[] = {"format",    "layout",     "matchName",
                                          "timeScale", "parameters", "mix"};
  CheckKeys(document, documentKeys, "");
  const Json& matchName = Member(document, "matchName", "");
  if (matchName != TintoraMatchName) {
    throw JsonReadError{"settings of another effect (matchName " + Shown(matchName) + ")"};
  }
  // At least 1, because keyframe times are counted in 1/timeScale seconds: time 48 at a scale of
  // 24 is 2 seconds.
  const int32_t timeScale = Integer(Member(document, "timeScale", ""), "timeScale", 1, INT32_MAX);
  InstanceSettings settings = ReadParameters(Member(document, "parameters", ""));
  // ReadParameters starts a record of its own with the default scale of 1, so the scale read above
  // is put in afterwards.
  settings.timeScale = timeScale;
  // Without the key the record keeps its 1.0, which matches SettingsToJson leaving out a full mix.
  if (document.contains("mix")) settings.mix = MixNumber(document["mix"], "mix");
  return settings;
}

// ---------------------------------------------------------------------------
// Writing
// ---------------------------------------------------------------------------

std::string Hex(const FlattenedRange& flat) {
  constexpr char digits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(2 * flat.size());
  // High half first, the order FlattenedRangeFromHex expects: 31 gives digits[1] and digits[15],
  // "1f".
  for (uint8_t byte : flat) {
    hex += digits[byte >> 4];
    hex += digits[byte & 15];
  }
  return hex;
}

template <class V, class WriteValue>
Json WriteParam(const SavedParam<V>& param, WriteValue writeValue) {
  Json entry = {{"value", writeValue(param.value)}};
  if (param.keyframes.empty()) return entry;
  Json keyframes = Json::array();
  for (const Keyframe<V>& key : param.keyframes) {
    // Both inner pairs begin with a text, so the JSON library builds an object from them and not a
    // list of lists.
    keyframes.push_back({{"time", key.time}, {"value", writeValue(key.value)}});
  }
  entry["keyframes"] = keyframes;
  return entry;
}

std::string SettingsSyntaxError(std::string_view text, const std::string& file, size_t byte) {
  // A position beyond the text means that the input ran out: with 4 bytes of text, byte 5 is
  // reported as truncated and byte 4 as a syntax error.
  if (byte > text.size()) return file + ": the file ends early (truncated)";
  return file + ": not a JSON file (syntax error at byte " + std::to_string(byte) + ")";
}

}  // namespace

InstanceSettings DefaultInstanceSettings() {
  InstanceSettings settings;
  settings.channelRange.value = DefaultFlattenedRange();
  for (const EffectParam& param : EffectParams) {
    // The channel range is passed over: its place among the numbers stays unused, and its default
    // was set above.
    if (IsNumber(param)) settings.Number(param.index).value = param.defaultValue;
  }
  return settings;
}

SavedParam<int32_t>* NumericParam(InstanceSettings& settings, int32_t identifier) {
  const EffectParam* param = ParamOfIdentifier(identifier);
  // The IsNumber test matters because the numbers have a place for the channel range too, which
  // neither the reader nor the writer uses. The pointer leads into `settings` and must not outlive
  // it.
  return param != nullptr && IsNumber(*param) ? &settings.Number(param->index) : nullptr;
}

const SavedParam<int32_t>* NumericParam(const InstanceSettings& settings, int32_t identifier) {
  const EffectParam* param = ParamOfIdentifier(identifier);
  return param != nullptr && IsNumber(*param) ? &settings.Number(param->index) : nullptr;
}

ParseResult<InstanceSettings> ParseSettings(std::string_view text, std::string_view fileName) {
  const std::string file(fileName);
  // Blank text is told apart before parsing; to a JSON parser it is merely input that ends too
  // early.
  if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) {
    return {std::nullopt, file + ": the file is empty"};
  }
  return ReadJsonDocument<InstanceSettings>(text, file, SettingsSyntaxError, ReadDocument);
}

std::string SettingsToJson(const InstanceSettings& settings) {
  Json parameters = Json::object();
  auto number = [](int32_t value) { return Json(value); };
  auto hex = [](const FlattenedRange& flat) { return Json(Hex(flat)); };
  // In the parameters' order: the channel range comes second.
  for (const EffectParam& param : EffectParams) {
    if (param.index == ParamChannelRange) {
      parameters[KeyOf(param)] = WriteParam(settings.channelRange, hex);
    } else {
      parameters[KeyOf(param)] = WriteParam(settings.Number(param.index), number);
    }
  }
  Json document = {{"format", SettingsFormatName},
                   {"layout", SettingsLayout},
                   {"matchName", TintoraMatchName},
                   {"timeScale", settings.timeScale},
                   {"parameters", parameters}};
  // Settings of a mix of 1 are written as they were before the host had one.
  if (settings.mix != FullMix) document["mix"] = settings.mix;
  return document.dump(2) + "\n";
}

std::string FlattenedRangeToHex(const FlattenedRange& flat) {
  return Hex(flat);
}

ParseResult<FlattenedRange> FlattenedRangeFromHexText(std::string_view hex,
                                                      std::string_view sourceName) {
  try {
    // The digits are wrapped as a JSON text, not parsed as JSON, so they meet the same checks as
    // in a file, with `sourceName` in place of the key.
    return {FlattenedRangeFromHex(Json(std::string(hex)), std::string(sourceName)), {}};
  } catch (const JsonReadError& e) {
    // A refusal the reader foresees returns here and so stays out of the count that
    // UnforeseenReadErrors gives.
    return {std::nullopt, e.message};
  } catch (const std::exception& e) {
    return {std::nullopt, UnforeseenReadError(sourceName, e)};
  }
}

ParseResult<InstanceSettings> ReadSettingsFile(const std::string& path) {
  std::string text;
  if (std::string error = ReadTextFile(path, &text); !error.empty()) return {std::nullopt, error};
  return ParseSettings(text, path);
}

std::string WriteSettingsFile(const std::string& path, const InstanceSettings& settings) {
  return WriteFileSafely(path, std::string_view(SettingsToJson(settings)));
}

}  // namespace tintora::host
