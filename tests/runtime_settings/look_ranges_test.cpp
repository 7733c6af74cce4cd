// A look's values outside their controls' limits: taken as the file gives
// them, each said on a line of its own that names the file, the key and what
// the effect uses.
#include "runtime/settings/look_ranges.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/core/param_table.h"
#include "runtime/settings/preset_format.h"

namespace tintora::host {
namespace {

struct Case {
  const char* key;  // section.field
  int32_t value;
  const char* note;  // after "look.json: "; empty when the value is inside
};

// The edges of every kind of field, master and ranges alike.
constexpr Case Cases[] = {
    {"master.saturation", 100, ""},
    {"master.saturation", -100, ""},
    {"master.saturation", 101, "master.saturation: 101 is outside -100..100; the effect uses 100"},
    {"master.lightness", -101, "master.lightness: -101 is outside -100..100; the effect uses -100"},
    {"reds.saturation", 150, "reds.saturation: 150 is outside -100..100; the effect uses 100"},
    {"magentas.lightness", 2147483647,
     "magentas.lightness: 2147483647 is outside -100..100; the effect uses 100"},
    {"reds.rangeStart", 0, ""},
    {"reds.rangeStart", 359, ""},
    {"reds.rangeStart", 360, "reds.rangeStart: 360 is outside 0..359; the effect uses 0"},
    {"reds.rangeStart", 400, "reds.rangeStart: 400 is outside 0..359; the effect uses 40"},
    {"cyans.falloffEnd", -1, "cyans.falloffEnd: -1 is outside 0..359; the effect uses 359"},
    {"blues.falloffStart", -725, "blues.falloffStart: -725 is outside 0..359; the effect uses 355"},
    // A hue acts around the circle; only beyond what an angle control holds
    // is it said, as the turn the effect makes of it.
    {"master.hue", 370, ""},
    {"greens.hue", -32768, ""},
    {"greens.hue", 32767, ""},
    {"greens.hue", 40000, "greens.hue: 40000 is outside -32768..32767; the effect uses 40"},
    {"master.hue", -32770, "master.hue: -32770 is outside -32768..32767; the effect uses -10"},
};

std::string PresetWith(const std::string& key, int32_t value) {
  const size_t dot = key.find('.');
  return "{\"" + key.substr(0, dot) + "\": {\"" + key.substr(dot + 1) +
         "\": " + std::to_string(value) + "}}";
}

TEST(LookRanges, EachValueOutsideItsLimitsIsTakenAndSaid) {
  for (const Case& c : Cases) {
    SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.value));
    std::vector<std::string> notes;
    const ParseResult<Preset> read = ParsePreset(PresetWith(c.key, c.value), "look.json", &notes);
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_EQ(ReadFlattenedField(read.value->channelRange, PresetFieldIndex(c.key)), c.value);
    if (*c.note == '\0') {
      EXPECT_TRUE(notes.empty()) << notes.front();
    } else {
      EXPECT_EQ(notes, std::vector<std::string>{std::string("look.json: ") + c.note});
    }
  }
}

TEST(LookRanges, AKeyIsNamedByItsPlaceAndOnlyWhatItGivesIsSaid) {
  // The keys inherit the top level's 150 without saying it again; a key
  // that gives a value of its own is named by its place in the list. Lines
  // come in the order the preset is written: master, the ranges, then keys.
  std::vector<std::string> notes;
  const ParseResult<Preset> read = ParsePreset(R"({
      "master": {"saturation": 150},
      "keys": [
        {"frame": 0},
        {"frame": 10, "reds": {"rangeEnd": 360, "saturation": -101}, "master": {"saturation": 150}},
        {"frame": 20, "greens": {"lightness": 100}}]})",
                                               "look.json", &notes);
  ASSERT_TRUE(read.ok()) << read.error;
  EXPECT_EQ(notes,
            (std::vector<std::string>{
                "look.json: master.saturation: 150 is outside -100..100; the effect uses 100",
                "look.json: keys[1].master.saturation: 150 is outside -100..100; the effect "
                "uses 100",
                "look.json: keys[1].reds.rangeEnd: 360 is outside 0..359; the effect uses 0",
                "look.json: keys[1].reds.saturation: -101 is outside -100..100; the effect "
                "uses -100"}));
  EXPECT_EQ(ReadFlattenedField(read.value->keys[2].values.channelRange,
                               PresetFieldIndex("master.saturation")),
            150);
}

TEST(LookRanges, APresetThatFailsToReadSaysOnlyItsError) {
  std::vector<std::string> notes;
  const ParseResult<Preset> read =
      ParsePreset(R"({"master": {"saturation": 150}, "reds": {"glow": 1}})", "look.json", &notes);
  EXPECT_EQ(read.error, "look.json: reds.glow: unknown key");
  EXPECT_TRUE(notes.empty());
}

TEST(LookRanges, StoredValuesAreSaidFieldByField) {
  FlattenedRange flat = DefaultFlattenedRange();
  WriteFlattenedField(flat, PresetFieldIndex("yellows.saturation"), 101);
  WriteFlattenedField(flat, PresetFieldIndex("magentas.falloffEnd"), 360);
  std::vector<std::string> notes;
  AddFlattenedRangeNotes(flat, "s.json: parameters.3.value: ", &notes);
  EXPECT_EQ(notes, (std::vector<std::string>{
                       "s.json: parameters.3.value: yellows.saturation: 101 is outside "
                       "-100..100; the effect uses 100",
                       "s.json: parameters.3.value: magentas.falloffEnd: 360 is outside 0..359; "
                       "the effect uses 0"}));
  notes.clear();
  AddFlattenedRangeNotes(DefaultFlattenedRange(), "", &notes);
  EXPECT_TRUE(notes.empty());
}

TEST(LookRanges, AStrictRefusalNamesTheFirstValueAndCountsTheRest) {
  const std::vector<std::string> one = {
      "look.json: reds.saturation: 150 is outside -100..100; the effect uses 100"};
  EXPECT_EQ(StrictRefusal(one),
            "look.json: reds.saturation: 150 is outside -100..100; a strict load refuses it");
  const std::vector<std::string> three = {one[0], one[0], one[0]};
  EXPECT_EQ(StrictRefusal(three),
            "look.json: reds.saturation: 150 is outside -100..100 (and 2 more values out of "
            "range); a strict load refuses it");
}

TEST(LookRanges, TheLimitsAreTheParameterTables) {
  // The amounts of every channel are shown by the one set of sliders.
  for (const char* channel : PresetChannelNames) {
    const std::string name = channel;
    EXPECT_EQ(FlattenedFieldLimits(PresetFieldIndex(name + ".saturation")).max,
              MasterSaturationLimits.max);
    EXPECT_EQ(FlattenedFieldLimits(PresetFieldIndex(name + ".lightness")).min,
              MasterLightnessLimits.min);
  }
  EXPECT_EQ(FlattenedFieldLimits(PresetFieldIndex("blues.rangeEnd")).max, EndpointLimits.max);
  EXPECT_EQ(WholeLimitsOf(*ParamOfPresetKey("colorize.saturation")).min,
            ColorizeSaturationLimits.min);
  EXPECT_EQ(ParamOfFlattenedField(-1), nullptr);
  EXPECT_EQ(ParamOfFlattenedField(FlattenedRangeFields), nullptr);
}

}  // namespace
}  // namespace tintora::host
