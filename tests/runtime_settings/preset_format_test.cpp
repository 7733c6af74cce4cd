/*
 * Checks the JSON form of a preset in both directions, together with the flattened byte array that
 * holds its channel values. Most tests hand text to ParsePreset and compare either the resulting
 * values or the exact error string; others print a preset with PresetToJson, parse that text and
 * print it again, expecting the same text. Expected channel values are built by taking a default
 * or parsed set and writing single fields into it, so a comparison of the whole also catches a
 * field that changed by mistake. The later tests cover the list of keys, where a key starts from
 * the top level's values and replaces just what it names.
 */
#include "runtime/settings/preset_format.h"

#include <gtest/gtest.h>

#include <string>

namespace tintora::host {
namespace {

// Field numbers of the flattened value.
constexpr int MasterHue = 0;
constexpr int RedsFalloffStart = 3;
// Three master fields come first, then seven for each range, with reds as range 0 and magentas as
// range 5. Within a range, fields 0 to 3 are the endpoints in the order falloffStart, rangeStart,
// rangeEnd, falloffEnd, and 4 to 6 are hue, saturation and lightness. So RangeField(5, 6) is 3 +
// 35 + 6 = 44, the last field.
int RangeField(int range, int field) {
  return 3 + 7 * range + field;
}

TEST(PresetFormat, DefaultFlattenedRangeHoldsTheDocumentedBytes) {
  const FlattenedRange flat = DefaultFlattenedRange();
  // Twelve bytes are the three master fields at four bytes each, all zero by default.
  for (int i = 0; i < 12; ++i) EXPECT_EQ(flat[i], 0) << i;
  // Bytes 12 to 15 are field 3, the falloffStart of reds: 0x0000013B is 315. Checking raw bytes
  // here pins the byte order without relying on ReadFlattenedField.
  EXPECT_EQ(flat[12], 0x00);
  EXPECT_EQ(flat[13], 0x00);
  EXPECT_EQ(flat[14], 0x01);
  EXPECT_EQ(flat[15], 0x3B);
  // magentas: 255 285 315 345, then amounts 0.
  EXPECT_EQ(ReadFlattenedField(flat, RangeField(5, 0)), 255);
  EXPECT_EQ(ReadFlattenedField(flat, RangeField(5, 3)), 345);
  // The last four bytes are field 44, the lightness of magentas.
  for (int i = 176; i < 180; ++i) EXPECT_EQ(flat[i], 0) << i;
}

// Field n takes bytes 4n to 4n + 3, highest byte first. Field 1 therefore starts at byte 4, where
// -2 is stored as FF FF FF FE, and field 44 starts at byte 176, where INT32_MIN is stored as 80 00
// 00 00.
TEST(PresetFormat, FlatFieldsAreBigEndianSignedIntegers) {
  FlattenedRange flat{};
  WriteFlattenedField(flat, 1, -2);
  WriteFlattenedField(flat, 44, INT32_MIN);
  EXPECT_EQ(flat[4], 0xFF);
  EXPECT_EQ(flat[7], 0xFE);
  EXPECT_EQ(flat[176], 0x80);
  EXPECT_EQ(flat[179], 0x00);
  EXPECT_EQ(ReadFlattenedField(flat, 1), -2);
  EXPECT_EQ(ReadFlattenedField(flat, 44), INT32_MIN);
}

TEST(PresetFormat, EmptyObjectGivesEveryDefault) {
  const ParseResult<Preset> parsed = ParsePreset("{}", "empty.json");
  ASSERT_TRUE(parsed.ok()) << parsed.error;
  const Preset& preset = *parsed.value;
  EXPECT_EQ(preset.channelRange, DefaultFlattenedRange());
  // The channel number counts from 1, with master first, so reds is 2 and magentas is 7. It is not
  // the range number that RangeField takes, which counts from 0 and leaves master out.
  EXPECT_EQ(preset.channel, 1);
  EXPECT_EQ(preset.Number(ParamColorize), 0);
  EXPECT_EQ(preset.Number(ParamColorizeHue), 0);
  EXPECT_EQ(preset.Number(ParamColorizeSaturation), 25);
  EXPECT_EQ(preset.Number(ParamColorizeLightness), 0);
}

TEST(PresetFormat, GivenKeysReplaceOnlyTheirFields) {
  const ParseResult<Preset> parsed = ParsePreset(R"({
      "channel": "cyans",
      "master": {"hue": -30},
      "reds": {"falloffStart": 300, "lightness": -100},
      "magentas": {"saturation": 2147483647},
      "colorize": {"enabled": true, "saturation": 60.0}})",
                                                 "warm.json");
  // The input also shows that 60.0 passes as a whole number, and that a saturation of 2147483647
  // is stored as given and not limited to what a slider can show.
  ASSERT_TRUE(parsed.ok()) << parsed.error;
  const Preset& preset = *parsed.value;
  FlattenedRange expected = DefaultFlattenedRange();
  WriteFlattenedField(expected, MasterHue, -30);
  WriteFlattenedField(expected, RedsFalloffStart, 300);
  WriteFlattenedField(expected, RangeField(0, 6), -100);
  WriteFlattenedField(expected, RangeField(5, 5), INT32_MAX);
  EXPECT_EQ(preset.channelRange, expected);
  EXPECT_EQ(preset.channel, 5);
  EXPECT_EQ(preset.Number(ParamColorize), 1);
  EXPECT_EQ(preset.Number(ParamColorizeSaturation), 60);
  EXPECT_EQ(preset.Number(ParamColorizeHue), 0);
}

TEST(PresetFormat, PrintedPresetReadsBackTheSame) {
  Preset preset;
  for (int field = 0; field < FlattenedRangeFields; ++field) {
    // Gives each field a different value, negative up to field 19 and positive from field 20, so
    // that two swapped fields or a lost sign would show. Field 0 gets -20000000 and field 44 gets
    // 24000132, both well inside 32 bits.
    WriteFlattenedField(preset.channelRange, field, field * 1000003 - 20000000);
  }
  preset.channel = 7;
  preset.Number(ParamColorize) = 1;
  preset.Number(ParamColorizeHue) = -720;
  preset.Number(ParamColorizeSaturation) = 100;
  preset.Number(ParamColorizeLightness) = INT32_MIN;

  const std::string text = PresetToJson(preset);
  const ParseResult<Preset> parsed = ParsePreset(text, "round.json");
  ASSERT_TRUE(parsed.ok()) << parsed.error;
  EXPECT_EQ(parsed.value->channelRange, preset.channelRange);
  EXPECT_EQ(parsed.value->channel, 7);
  EXPECT_EQ(parsed.value->Number(ParamColorize), 1);
  EXPECT_EQ(parsed.value->Number(ParamColorizeHue), -720);
  EXPECT_EQ(parsed.value->Number(ParamColorizeSaturation), 100);
  EXPECT_EQ(parsed.value->Number(ParamColorizeLightness), INT32_MIN);
  // Printing the parsed preset again must give the same text, which also covers anything the
  // checks above don't compare one by one.
  EXPECT_EQ(PresetToJson(*parsed.value), text);
}

TEST(PresetFormat, PrintsEveryKeyInDocumentOrder) {
  const std::string text = PresetToJson(Preset{});
  const char* keys[] = {"\"channel\": \"master\"",
                        "\"master\"",
                        "\"hue\"",
                        "\"reds\"",
                        "\"falloffStart\": 315",
                        "\"rangeStart\": 345",
                        "\"rangeEnd\": 15",
                        "\"falloffEnd\": 45",
                        "\"yellows\"",
                        "\"greens\"",
                        "\"cyans\"",
                        "\"blues\"",
                        "\"magentas\"",
                        "\"colorize\"",
                        "\"enabled\": false",
                        "\"saturation\": 25"};
  // Each search starts at the previous match, so a key that is printed only before its predecessor
  // is not found and the test stops there.
  size_t at = 0;
  for (const char* key : keys) {
    const size_t found = text.find(key, at);
    ASSERT_NE(found, std::string::npos) << key << " in\n" << text;
    at = found;
  }
}

TEST(PresetFormat, DescriptionIsReadAndWrittenFirstOnlyWhenGiven) {
  const ParseResult<Preset> parsed =
      ParsePreset(R"({"master": {"hue": 5}, "description": "A \"warm\" look"})", "d.json");
  ASSERT_TRUE(parsed.ok()) << parsed.error;
  EXPECT_EQ(parsed.value->description, "A \"warm\" look");
  const std::string text = PresetToJson(*parsed.value);
  // Position 0 means the text begins with this string, so the description is written ahead of the
  // channel even though the input gave it after master.
  EXPECT_EQ(text.find("{\n  \"description\": \"A \\\"warm\\\" look\",\n  \"channel\""), 0u) << text;
  EXPECT_EQ(PresetToJson(Preset{}).find("description"), std::string::npos);
}

// `text` `count` times over.
std::string Repeated(const std::string& text, int count) {
  // The string constructor that takes a count repeats a single char, while the characters repeated
  // here take two or four bytes each in UTF-8.
  std::string repeated;
  for (int i = 0; i < count; ++i) repeated += text;
  return repeated;
}

TEST(PresetFormat, ErrorsNameTheSourceAndTheKey) {
  struct Case {
    std::string text;
    std::string error;
  };
  // The two long keys are 43 bytes each. The first is x and 21 characters of two bytes: 19 of them
  // make 39 bytes, and one more would make 41, past the limit of 40. The second is three bytes and
  // ten characters of four: nine make 39 and the tenth would make 43. The unfinished object is ten
  // bytes long, so its error is placed at byte 11, just past the end.
  const Case cases[] = {
      {R"({"reds": {"saturation": 1.5}})", "p.json: reds.saturation: expected a whole number"},
      {R"({"reds": {"saturation": "10"}})", "p.json: reds.saturation: expected a whole number"},
      {R"({"master": {"hue": 2147483648}})",
       "p.json: master.hue: outside the 32-bit integer range"},
      {R"({"master": {"hue": -2147483649}})",
       "p.json: master.hue: outside the 32-bit integer range"},
      {R"({"master": {"hue": 1e10}})", "p.json: master.hue: outside the 32-bit integer range"},
      {R"({"blues": {"width": 3}})", "p.json: blues.width: unknown key"},
      {R"({"whites": {}})", "p.json: whites: unknown key"},
      {R"({"greens": [1, 2]})", "p.json: greens: expected an object"},
      {R"({"channel": "purples"})",
       "p.json: channel: expected one of master, reds, yellows, greens, cyans, blues, magentas"},
      {R"({"channel": 2})",
       "p.json: channel: expected one of master, reds, yellows, greens, cyans, blues, magentas"},
      {R"({"description": 3})", "p.json: description: expected a text"},
      {R"({"description": null})", "p.json: description: expected a text"},
      {R"({"colorize": {"enabled": 1}})", "p.json: colorize.enabled: expected true or false"},
      {R"({"colorize": {"hue": null}})", "p.json: colorize.hue: expected a whole number"},
      {R"({"colorize": {"mode": 1}})", "p.json: colorize.mode: unknown key"},
      // A long key is cut before the character that would pass 40 bytes,
      // not through it; control characters are escaped to keep one line.
      {R"({"reds": {"x)" + Repeated("é", 21) + R"(": 1}})",
       "p.json: reds.x" + Repeated("é", 19) + "...: unknown key"},
      {R"({"€)" + Repeated("😀", 10) + R"(": {}})",
       "p.json: €" + Repeated("😀", 9) + "...: unknown key"},
      {R"({"a\nb\u001b[2J\t": 1})", R"(p.json: a\nb\u001b[2J\t: unknown key)"},
      {R"([1, 2])", "p.json: expected a JSON object"},
      {R"({"reds": {)", "p.json: not valid JSON (at byte 11)"},
  };
  for (const Case& c : cases) {
    const ParseResult<Preset> parsed = ParsePreset(c.text, "p.json");
    EXPECT_FALSE(parsed.ok()) << c.text;
    // The whole message is compared, so rewording an error in the parser means changing the table
    // too.
    EXPECT_EQ(parsed.error, c.error) << c.text;
  }
}

TEST(PresetFormat, KeysTakeTheTopLevelsValuesForWhatTheyLeaveOut) {
  const ParseResult<Preset> parsed = ParsePreset(R"({
      "channel": "reds",
      "master": {"saturation": 10},
      "colorize": {"hue": 40},
      "keys": [{"frame": -3, "master": {"hue": 5}},
               {"frame": 24.0, "reds": {"rangeEnd": 20}, "colorize": {"enabled": true}}]})",
                                                 "look.json");
  ASSERT_TRUE(parsed.ok()) << parsed.error;
  const Preset& preset = *parsed.value;
  EXPECT_EQ(preset.channel, 2);
  ASSERT_EQ(preset.keys.size(), 2u);
  // What a key should hold is the top level's values plus its own change, so each expected set
  // starts as a copy of them.
  PresetValues first = preset;
  WriteFlattenedField(first.channelRange, MasterHue, 5);
  PresetValues last = preset;
  WriteFlattenedField(last.channelRange, RangeField(0, 2), 20);
  last.Number(ParamColorize) = 1;
  EXPECT_EQ(preset.keys[0].frame, -3);
  EXPECT_EQ(preset.keys[0].values, first);
  EXPECT_EQ(preset.keys[1].frame, 24);
  EXPECT_EQ(preset.keys[1].values, last);
  // The second key has a colorize object that gives only enabled, yet the hue of 40 stays: values
  // are inherited field by field, not object by object.
  EXPECT_EQ(preset.keys[1].values.Number(ParamColorizeHue), 40);
  EXPECT_EQ(ReadFlattenedField(preset.keys[1].values.channelRange, MasterHue + 1),
            10);  // saturation
}

TEST(PresetFormat, KeyframedPresetIsWrittenWithWhatEachKeyChanges) {
  Preset preset;
  preset.Number(ParamColorizeHue) = 10;
  // The key starts with the same values as the top level, so the two fields changed below are the
  // only differences the writer should print.
  PresetKey key{7, preset};
  WriteFlattenedField(key.values.channelRange, RangeField(2, 4), -30);
  key.values.Number(ParamColorizeHue) = 200;
  preset.keys = {{1, preset}, key};

  const std::string text = PresetToJson(preset);
  // The top level prints its own master object, so the search for an absent one has to look only
  // at the text from the list of keys onwards.
  const std::string keys = text.substr(text.find("\"keys\""));
  EXPECT_EQ(keys.find("\"master\""), std::string::npos) << keys;
  // The closing brace straight after the hue shows that the other six fields of greens, equal to
  // the top level's, are left out.
  EXPECT_NE(keys.find("\"greens\": {\n        \"hue\": -30\n      }"), std::string::npos) << keys;
  const ParseResult<Preset> parsed = ParsePreset(text, "round.json");
  ASSERT_TRUE(parsed.ok()) << parsed.error;
  ASSERT_EQ(parsed.value->keys.size(), 2u);
  EXPECT_EQ(parsed.value->keys[0].frame, 1);
  // The first key differs from the top level in nothing, so reading it back shows that a key
  // without changes is still kept and takes every value from there.
  EXPECT_EQ(parsed.value->keys[0].values, preset.keys[0].values);
  EXPECT_EQ(parsed.value->keys[1].frame, 7);
  EXPECT_EQ(parsed.value->keys[1].values, key.values);
  EXPECT_EQ(PresetToJson(*parsed.value), text);
}

TEST(PresetFormat, BadKeysNameTheFileAndTheKey) {
  struct Case {
    std::string keys;
    std::string error;
  };
  // Frames must strictly increase, and the two ways to break that have messages of their own: 4
  // after 4 is a repeat, while 5 after 9 names both frames. Places in the list count from 0, so
  // the second key is keys[1].
  const Case cases[] = {
      {R"({"frame": 1})", "look.json: keys: expected a list of keys"},
      {R"([])", "look.json: keys: expected at least one key"},
      {R"([{"frame": 1}, 2])", "look.json: keys[1]: expected an object"},
      {R"([{"frame": 1}, {"master": {"hue": 4}}])", "look.json: keys[1].frame: missing"},
      {R"([{"frame": 1.5}])", "look.json: keys[0].frame: expected a whole number"},
      {R"([{"frame": "2"}])", "look.json: keys[0].frame: expected a whole number"},
      {R"([{"frame": 3000000000}])", "look.json: keys[0].frame: outside the 32-bit integer range"},
      {R"([{"frame": 4}, {"frame": 4}])", "look.json: keys[1].frame: 4 repeats keys[0].frame"},
      {R"([{"frame": 1}, {"frame": 9}, {"frame": 5}])",
       "look.json: keys[2].frame: 5 comes before keys[1].frame (9); frames must increase"},
      {R"([{"frame": 1, "reds": {"hue": 1}}, {"frame": 2, "reds": {"width": 3}}])",
       "look.json: keys[1].reds.width: unknown key"},
      {R"([{"frame": 1, "speed": 3}])", "look.json: keys[0].speed: unknown key"},
      {R"([{"frame": 1, "keys": []}])", "look.json: keys[0].keys: unknown key"},
      {R"([{"frame": 1, "colorize": {"hue": 0.5}}])",
       "look.json: keys[0].colorize.hue: expected a whole number"},
      {R"([{"frame": 1, "channel": "reds"}])",
       "look.json: keys[0].channel: the channel popup is not animated; give it at the top level"},
  };
  for (const Case& c : cases) {
    // The top level around the list is valid, so the error can come only from the keys.
    const std::string text = R"({"master": {"hue": 1}, "keys": )" + c.keys + "}";
    const ParseResult<Preset> parsed = ParsePreset(text, "look.json");
    EXPECT_FALSE(parsed.ok()) << c.keys;
    EXPECT_EQ(parsed.error, c.error) << c.keys;
  }
}

}  // namespace
}  // namespace tintora::host
