// The host's mix in a readable preset and in saved settings: a top-level
// "mix" from 0 to 1, written only when it is not 1, so that every preset and
// settings file written before it is read and written as it was.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

#include "runtime/settings/preset_format.h"
#include "runtime/settings/settings_file.h"

namespace tintora::host {
namespace {

using json = nlohmann::json;

TEST(MixKey, PresetMixReadsBackAndIsLeftOutAtOne) {
  Preset preset;
  preset.Number(ParamColorizeHue) = 120;
  const std::string full = PresetToJson(preset);
  EXPECT_EQ(full.find("mix"), std::string::npos) << full;
  ParseResult<Preset> parsed = ParsePreset(full, "full.json");
  ASSERT_TRUE(parsed.ok()) << parsed.error;
  EXPECT_EQ(parsed.value->mix, 1.0);

  for (double mix : {0.0, 0.25, 0.5, 1.0 / 3.0}) {
    preset.mix = mix;
    const std::string text = PresetToJson(preset);
    EXPECT_EQ(json::parse(text)["mix"], mix);
    parsed = ParsePreset(text, "mixed.json");
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    EXPECT_EQ(parsed.value->mix, mix);
    EXPECT_EQ(PresetToJson(*parsed.value), text);
    // Only the mix, written last, sets it apart from the preset of a full mix.
    EXPECT_EQ(text,
              full.substr(0, full.size() - 3) + ",\n  \"mix\": " + json(mix).dump() + "\n}\n");
  }
  // Written by hand as an integer.
  parsed = ParsePreset(R"({"mix": 0})", "zero.json");
  ASSERT_TRUE(parsed.ok()) << parsed.error;
  EXPECT_EQ(parsed.value->mix, 0.0);
}

TEST(MixKey, SettingsMixReadsBackAndIsLeftOutAtOne) {
  InstanceSettings settings = DefaultInstanceSettings();
  const std::string full = SettingsToJson(settings);
  EXPECT_EQ(full.find("mix"), std::string::npos) << full;
  settings.mix = 0.75;
  const std::string text = SettingsToJson(settings);
  EXPECT_EQ(json::parse(text)["mix"], 0.75);
  const ParseResult<InstanceSettings> parsed = ParseSettings(text, "shot.json");
  ASSERT_TRUE(parsed.ok()) << parsed.error;
  EXPECT_EQ(parsed.value->mix, 0.75);
  EXPECT_EQ(SettingsToJson(*parsed.value), text);
  const ParseResult<InstanceSettings> before = ParseSettings(full, "before.json");
  ASSERT_TRUE(before.ok()) << before.error;
  EXPECT_EQ(before.value->mix, 1.0);
}

TEST(MixKey, BadMixesAreRefusedNamingTheFileAndTheKey) {
  const std::string expected = "look.json: mix: expected a number from 0 to 1, not ";
  const struct {
    const char* value;
    const char* shown;
  } cases[] = {{"-0.1", "-0.1"}, {"1.5", "1.5"},   {"\"nan\"", "\"nan\""}, {"\"0.5\"", "\"0.5\""},
               {"true", "true"}, {"null", "null"}, {"[0.5]", "a list"}};
  InstanceSettings settings = DefaultInstanceSettings();
  json document = json::parse(SettingsToJson(settings));
  for (const auto& c : cases) {
    const ParseResult<Preset> preset =
        ParsePreset(std::string(R"({"mix": )") + c.value + "}", "look.json");
    EXPECT_FALSE(preset.ok()) << c.value;
    EXPECT_EQ(preset.error, expected + c.shown);
    document["mix"] = json::parse(c.value);
    const ParseResult<InstanceSettings> saved = ParseSettings(document.dump(), "look.json");
    EXPECT_FALSE(saved.ok()) << c.value;
    EXPECT_EQ(saved.error, expected + c.shown);
  }
  // Not a keyframed value: a key of a keyframed preset cannot hold it.
  const ParseResult<Preset> keyed =
      ParsePreset(R"({"keys": [{"frame": 0, "mix": 0.5}]})", "look.json");
  EXPECT_FALSE(keyed.ok());
  EXPECT_EQ(keyed.error, "look.json: keys[0].mix: unknown key");
}

}  // namespace
}  // namespace tintora::host
