/*
 * Checks that instance settings survive being written as JSON and read back, and that damaged
 * input is refused with an exact message. The tests take default or animated settings through
 * SettingsToJson or WriteSettingsFile and compare what ParseSettings or ReadSettingsFile returns.
 * Apart from a few raw texts, the error cases edit a valid document, so each message can be tied
 * to its edit. Layout, ranges and messages are spelled out literally here, so a change to the
 * format or the wording has to be made in these expectations as well.
 */
#include "runtime/settings/settings_file.h"

#include "runtime/core/param_table.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

namespace tintora::host {
namespace {

using json = nlohmann::ordered_json;

// Settings with values at the edges of what the format holds: INT32_MIN both in the flattened
// range and as a plain parameter, a negative keyframe time, and keyframes on the flattened range
// as well as on a number. The layout test depends on these exact values, so changing one here
// changes its expected hex and keyframes.
InstanceSettings AnimatedSettings() {
  InstanceSettings settings = DefaultInstanceSettings();
  settings.timeScale = 30;
  settings.Number(ParamChannelControl).value = 4;
  WriteFlattenedField(settings.channelRange.value, 0, -45);
  WriteFlattenedField(settings.channelRange.value, 44, INT32_MIN);
  // This is a copy, so setting its field 3 to 300 leaves the static value at the default 315
  // (0x13b). The edits to fields 0 and 44 come before the copy and so appear in both keyframes.
  FlattenedRange later = settings.channelRange.value;
  WriteFlattenedField(later, 3, 300);
  settings.channelRange.keyframes = {{0, settings.channelRange.value}, {48, later}};
  settings.Number(ParamMasterHue).value = INT32_MIN;
  // 6553600 is 100 * 65536, so the outer two values sit exactly on the limits the reader accepts
  // for this parameter; 6553601 is refused further down.
  settings.Number(ParamMasterSaturation).keyframes = {{-10, -6553600}, {5, 32768}, {90, 6553600}};
  settings.Number(ParamColorize).value = 1;
  settings.Number(ParamColorizeSaturation).value = 0x00190000;
  return settings;
}

// Compares field by field, so a failure names the parameter that differs. It returns void because
// ASSERT macros need that; a failed ASSERT leaves this helper but does not stop the test that
// called it.
void ExpectSame(const InstanceSettings& a, const InstanceSettings& b) {
  EXPECT_EQ(a.timeScale, b.timeScale);
  EXPECT_EQ(a.channelRange.value, b.channelRange.value);
  // The sizes must match before the loop, which indexes both lists by the length of the first.
  ASSERT_EQ(a.channelRange.keyframes.size(), b.channelRange.keyframes.size());
  for (size_t i = 0; i < a.channelRange.keyframes.size(); ++i) {
    EXPECT_EQ(a.channelRange.keyframes[i].time, b.channelRange.keyframes[i].time);
    EXPECT_EQ(a.channelRange.keyframes[i].value, b.channelRange.keyframes[i].value);
  }
  for (const EffectParam& param : EffectParams) {
    // The flattened range is not a number: NumericParam gives nullptr for it, which the
    // dereferences below would not survive. It has been compared above.
    if (param.unit == ParamUnit::FlatValue) continue;
    const int32_t id = param.identifier;
    const SavedParam<int32_t>& pa = *NumericParam(a, id);
    const SavedParam<int32_t>& pb = *NumericParam(b, id);
    EXPECT_EQ(pa.value, pb.value) << id;
    ASSERT_EQ(pa.keyframes.size(), pb.keyframes.size()) << id;
    for (size_t i = 0; i < pa.keyframes.size(); ++i) {
      EXPECT_EQ(pa.keyframes[i].time, pb.keyframes[i].time) << id;
      EXPECT_EQ(pa.keyframes[i].value, pb.keyframes[i].value) << id;
    }
  }
}

TEST(SettingsFile, DefaultsAreTheDeclaredOnes) {
  const InstanceSettings settings = DefaultInstanceSettings();
  EXPECT_EQ(settings.Number(ParamChannelControl).value, 1);
  EXPECT_EQ(settings.channelRange.value, DefaultFlattenedRange());
  EXPECT_EQ(settings.Number(ParamColorizeSaturation).value, 25 * 65536);
  // The remaining numeric parameters, which all start at zero.
  for (ParamIndex index : {ParamMasterHue, ParamMasterSaturation, ParamMasterLightness,
                           ParamColorize, ParamColorizeHue, ParamColorizeLightness}) {
    const int32_t id = ParamIdentifierOf(index);
    EXPECT_EQ(NumericParam(settings, id)->value, 0) << id;
  }
  // Both kinds of identifier without a number give nullptr: one that belongs to the flattened
  // range, and 11, which is past the last parameter, 10.
  EXPECT_EQ(NumericParam(settings, ParamIdentifierOf(ParamChannelRange)), nullptr);
  EXPECT_EQ(NumericParam(settings, 11), nullptr);
}

TEST(SettingsFile, WrittenSettingsReadBackTheSame) {
  const InstanceSettings settings = AnimatedSettings();
  const std::string text = SettingsToJson(settings);
  const ParseResult<InstanceSettings> parsed = ParseSettings(text, "shot.json");
  ASSERT_TRUE(parsed.ok()) << parsed.error;
  ExpectSame(*parsed.value, settings);
  // Writing the parsed settings again must give the same text, which also catches differences that
  // ExpectSame does not look at.
  EXPECT_EQ(SettingsToJson(*parsed.value), text);
}

TEST(SettingsFile, LayoutOfTheWrittenDocument) {
  const json document = json::parse(SettingsToJson(AnimatedSettings()));
  EXPECT_EQ(document["format"], "tintora-instance-settings");
  EXPECT_EQ(document["layout"], 1);
  EXPECT_EQ(document["matchName"], "ZOVA TINTORA");
  const json& parameters = document["parameters"];
  std::string order;
  // The order of keys can be checked because ordered_json keeps them as they stand in the text.
  // Plain nlohmann::json would sort them as strings and put "10" before "2".
  for (const auto& item : parameters.items()) order += item.key() + " ";
  EXPECT_EQ(order, "2 3 4 5 6 7 8 9 10 ");
  const std::string hex = parameters["3"]["value"];
  // 45 fields of 4 bytes, two digits a byte, make 360. This is an ASSERT because substr(352) below
  // throws on a text shorter than that.
  ASSERT_EQ(hex.size(), 360u);
  // Each field is eight digits, high byte first: field 0 is -45 (ffffffd3), fields 1 and 2 are
  // zero, and field 3 is 315 (0000013b).
  EXPECT_EQ(hex.substr(0, 32), "ffffffd300000000000000000000013b");
  // Field 44, the last, starts at digit 44 * 8 = 352 and holds INT32_MIN.
  EXPECT_EQ(hex.substr(352), "80000000");
  EXPECT_EQ(parameters["4"]["value"], INT32_MIN);
  // A parameter without keyframes is written without the key, not with an empty list.
  EXPECT_FALSE(parameters["4"].contains("keyframes"));
  EXPECT_EQ(parameters["5"]["keyframes"][1], json({{"time", 5}, {"value", 32768}}));
}

TEST(SettingsFile, FileRoundTrip) {
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("tintora-settings-" + std::to_string(getpid()) + ".json"))
                               .string();
  ASSERT_EQ(WriteSettingsFile(path, AnimatedSettings()), "");
  const ParseResult<InstanceSettings> read = ReadSettingsFile(path);
  // Removed before the assertions, so a failed one leaves no file behind; the read below then uses
  // the same path as a file that is missing.
  std::remove(path.c_str());
  ASSERT_TRUE(read.ok()) << read.error;
  ExpectSame(*read.value, AnimatedSettings());

  const ParseResult<InstanceSettings> missing = ReadSettingsFile(path);
  EXPECT_FALSE(missing.ok());
  EXPECT_EQ(missing.error, path + ": cannot be opened");
  EXPECT_EQ(WriteSettingsFile("/nonexistent-dir/x.json", AnimatedSettings()),
            "cannot write \"/nonexistent-dir/x.json\": the file cannot be created: its folder "
            "cannot be opened: No such file or directory");
}

// `text` `count` times over.
std::string Repeated(const std::string& text, int count) {
  std::string repeated;
  for (int i = 0; i < count; ++i) repeated += text;
  return repeated;
}

// A written default document with one edit applied.
std::string Edited(void (*edit)(json&)) {
  // Starting from what the writer gives keeps the rest of the document valid. The edit is a plain
  // function pointer, so the lambdas passed in cannot capture anything.
  json document = json::parse(SettingsToJson(DefaultInstanceSettings()));
  edit(document);
  return document.dump();
}

TEST(SettingsFile, BadFilesGiveAnErrorNamingTheFile) {
  const std::string good = SettingsToJson(DefaultInstanceSettings());
  struct Case {
    std::string text;
    std::string error;
  };
  // Quoted texts and keys are cut at 40 bytes, on a whole character. Thirteen "€" take 39 bytes
  // and a fourteenth would reach 42; "ab" with nine "😀" takes 38 and a tenth would reach 42;
  // twenty "é" take exactly 40, so they are shown whole and without the dots.
  const Case cases[] = {
      {"", "a.json: the file is empty"},
      {"  \n", "a.json: the file is empty"},
      {good.substr(0, good.size() / 2), "a.json: the file ends early (truncated)"},
      {"<settings/>", "a.json: not a JSON file (syntax error at byte 1)"},
      {"[]", "a.json: not a Tintora settings file (no format \"tintora-instance-settings\")"},
      {Edited([](json& d) { d["format"] = "other"; }),
       "a.json: not a Tintora settings file (no format \"tintora-instance-settings\")"},
      {Edited([](json& d) { d["layout"] = 2; }),
       "a.json: written in settings layout 2, newer than this host reads (up to 1)"},
      {Edited([](json& d) { d["layout"] = 0; }), "a.json: unknown settings layout 0"},
      {Edited([](json& d) { d["layout"] = "1"; }), "a.json: unknown settings layout \"1\""},
      {Edited([](json& d) { d["layout"] = json::array({json::array()}); }),
       "a.json: unknown settings layout a list"},
      {Edited([](json& d) { d.erase("layout"); }), "a.json: layout: missing"},
      {Edited([](json& d) { d["matchName"] = std::string(50, 'x'); }),
       "a.json: settings of another effect (matchName \"" + std::string(40, 'x') + "\"...)"},
      {Edited([](json& d) { d["matchName"] = "OTHER FX"; }),
       "a.json: settings of another effect (matchName \"OTHER FX\")"},
      // Long texts are cut before the character that would pass 40 bytes,
      // never through it (the printer would throw on the broken character).
      {Edited([](json& d) { d["matchName"] = Repeated("€", 30); }),
       "a.json: settings of another effect (matchName \"" + Repeated("€", 13) + "\"...)"},
      {Edited([](json& d) { d["matchName"] = "ab" + Repeated("😀", 12); }),
       "a.json: settings of another effect (matchName \"ab" + Repeated("😀", 9) + "\"...)"},
      {Edited([](json& d) { d["matchName"] = Repeated("é", 20); }),
       "a.json: settings of another effect (matchName \"" + Repeated("é", 20) + "\")"},
      {Edited([](json& d) { d["layout"] = "x" + Repeated("é", 30); }),
       "a.json: unknown settings layout \"x" + Repeated("é", 19) + "\"..."},
      {Edited([](json& d) { d["matchName"] = "\n\x1b"; }),
       "a.json: settings of another effect (matchName \"\\n\\u001b\")"},
      {Edited([](json& d) { d["extra"] = 1; }), "a.json: extra: unknown key"},
      {Edited([](json& d) { d["parameters"]["ñ" + Repeated("€", 20)] = 1; }),
       "a.json: parameters.ñ" + Repeated("€", 12) + "...: unknown key"},
      {Edited([](json& d) { d["time\nScale"] = 1; }), "a.json: time\\nScale: unknown key"},
      {Edited([](json& d) { d["timeScale"] = 0; }),
       "a.json: timeScale: 0 is outside 1..2147483647"},
      {Edited([](json& d) { d["parameters"].erase("7"); }), "a.json: parameters.7: missing"},
      {Edited([](json& d) {
         // Identifiers run from 2 to 10, so 11 is the first one past the end.
         d["parameters"]["11"] = {{"value", 0}};
       }),
       "a.json: parameters.11: unknown key"},
      {Edited([](json& d) { d["parameters"]["3"]["value"] = std::string(358, '0'); }),
       "a.json: parameters.3.value: expected 360 hex digits (180 bytes), found 358"},
      {Edited([](json& d) { d["parameters"]["3"]["value"] = std::string(362, '0'); }),
       "a.json: parameters.3.value: expected 360 hex digits (180 bytes), found 362"},
      {Edited([](json& d) { d["parameters"]["3"]["value"] = std::string(359, '0') + "g"; }),
       "a.json: parameters.3.value: not a hex digit at position 358"},
      {Edited([](json& d) { d["parameters"]["2"]["value"] = 8; }),
       "a.json: parameters.2.value: 8 is outside 1..7"},
      {Edited([](json& d) { d["parameters"]["7"]["value"] = 2; }),
       "a.json: parameters.7.value: 2 is outside 0..1"},
      {Edited([](json& d) { d["parameters"]["5"]["value"] = 6553601; }),
       "a.json: parameters.5.value: 6553601 is outside -6553600..6553600"},
      {Edited([](json& d) { d["parameters"]["9"]["value"] = -1; }),
       "a.json: parameters.9.value: -1 is outside 0..6553600"},
      {Edited([](json& d) { d["parameters"]["4"]["value"] = 2147483648; }),
       "a.json: parameters.4.value: 2147483648 is outside -2147483648..2147483647"},
      {Edited([](json& d) { d["parameters"]["4"]["value"] = UINT64_MAX; }),
       "a.json: parameters.4.value: 18446744073709551615 is outside -2147483648..2147483647"},
      {Edited([](json& d) { d["parameters"]["4"]["value"] = 1.5; }),
       "a.json: parameters.4.value: expected an integer"},
      {Edited([](json& d) {
         // Equal times are refused, not only falling ones, and the error names the later keyframe
         // of the pair.
         d["parameters"]["4"]["keyframes"] = {{{"time", 3}, {"value", 1}},
                                              {{"time", 3}, {"value", 2}}};
       }),
       "a.json: parameters.4.keyframes[1].time: keyframe times must increase"},
      {Edited([](json& d) {
         d["parameters"]["4"]["keyframes"] = {{{"time", 3}}};
       }),
       "a.json: parameters.4.keyframes[0].value: missing"},
      {Edited([](json& d) {
         // A keyframe of the flattened range must hold the full 360 digits, like the static value.
         d["parameters"]["3"]["keyframes"] = {{{"time", 0}, {"value", "00"}}};
       }),
       "a.json: parameters.3.keyframes[0].value: expected 360 hex digits (180 bytes), found 2"},
      {Edited([](json& d) { d["parameters"]["6"]["keyframes"] = 5; }),
       "a.json: parameters.6.keyframes: expected a list"},
  };
  for (const Case& c : cases) {
    const ParseResult<InstanceSettings> parsed = ParseSettings(c.text, "a.json");
    EXPECT_FALSE(parsed.ok()) << c.text;
    // The whole message is compared. EXPECT lets the remaining cases run after a mismatch.
    EXPECT_EQ(parsed.error, c.error) << c.text;
  }
}

TEST(SettingsFile, HexDigitsMayBeUpperCase) {
  InstanceSettings settings = DefaultInstanceSettings();
  // The value uses all six hex letters, so upper case matters for each of them. The cast is needed
  // because the literal is larger than INT32_MAX.
  WriteFlattenedField(settings.channelRange.value, 0, static_cast<int32_t>(0xABCDEF01));
  json document = json::parse(SettingsToJson(settings));
  std::string hex = document["parameters"]["3"]["value"];
  // toupper is undefined for negative values other than EOF, hence the step through unsigned char.
  // The digits 0 to 9 pass unchanged.
  for (char& c : hex) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  document["parameters"]["3"]["value"] = hex;
  const ParseResult<InstanceSettings> parsed = ParseSettings(document.dump(), "u.json");
  ASSERT_TRUE(parsed.ok()) << parsed.error;
  EXPECT_EQ(parsed.value->channelRange.value, settings.channelRange.value);
}

}  // namespace
}  // namespace tintora::host
