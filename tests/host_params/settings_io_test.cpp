/*
 * Checks saving and loading an instance's parameters, as full settings with keyframes or as a
 * preset, and setting single fields by name. The functions under test return an empty string on
 * success and otherwise a message that starts with the file or key at fault. Most tests go through
 * a temporary file and compare the instance's state as JSON text taken before and after. A refused
 * load has to leave both that text and the live handle count as they were.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "instance_fixture.h"
#include "runtime/core/param_store.h"
#include "runtime/drawing/control_host.h"
#include "runtime/drawing/panel.h"
#include "runtime/settings/settings_io.h"

namespace {

using namespace tintora::host;

const int RedsFalloffStart = PresetFieldIndex("reds.falloffStart");
const int RedsSaturation = PresetFieldIndex("reds.saturation");

std::string TempPath(const std::string& name) {
  return ::testing::TempDir() + "tintora_params_" + name;
}

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Adds a non-default state to the instance fixture, with two ways to compare state: SameRange for
// one range value and Captured for everything the settings hold.
class SettingsIoTest : public InstanceTest {
 protected:
  // A little of everything: a keyframed slider, a keyframed range value, a
  // popup, a slider fraction.
  void MakeInteresting() {
    Params().Value(ParamChannelControl).u.popup.value = 4;
    Params().Value(ParamColorize).u.checkbox.value = 1;
    // The 3 is a fraction of 3/65536, which would be lost if sliders were saved as whole numbers.
    Params().Value(ParamColorizeSaturation).u.slider.value = 40 * 65536 + 3;
    // Key times count in this scale: at 24 per second the key at 48 lies at two seconds. It
    // differs from the 30 used elsewhere, so a load that forgot the scale would be noticed.
    Params().SetKeyTimeScale(24);
    Params().SetKeys(ParamMasterHue, {{0, 0}, {48, 45 * 65536}});
    // The plain value and the two keys hold different ranges, so mixing them up on the way through
    // a file would show.
    Params().SetHandleValue(ParamChannelRange, RangeWith(RedsSaturation, -40));
    Params().SetKeys(ParamChannelRange, {{12, 0, RangeWith(RedsFalloffStart, 350)},
                                         {36, 0, RangeWith(RedsFalloffStart, 10)}});
  }

  // The plug-in compares the contents, since equal values in two instances sit in different
  // handles. The result starts as false, so a comparison that fails cannot pass for equality.
  bool SameRange(HostHandle a, HostHandle b) {
    bool equal = false;
    EXPECT_EQ(CompareValues(instance->Arbitrary(), ParamChannelRange, a, b, &equal), 0);
    return equal;
  }

  InstanceSettings Captured() {
    InstanceSettings settings;
    EXPECT_EQ(CaptureSettings(*instance, &settings), "");
    return settings;
  }
};

TEST_F(SettingsIoTest, SavedSettingsLoadBackIntoAnotherInstanceAsEqualValues) {
  MakeInteresting();
  const std::string path = TempPath("round_trip.json");
  ASSERT_EQ(SaveSettings(*instance, path), "");

  // A second instance of the same plug-in, which needs its parameters and then its sequence data
  // set up before settings can be loaded into it.
  Instance other(host, plugin->Entry());
  ASSERT_EQ(other.Send(CmdParamsSetup).error, 0);
  ASSERT_EQ(other.Send(CmdSequenceSetup).error, 0);
  ASSERT_EQ(LoadSettings(other, path), "");

  ParamStore& loaded = other.Params();
  EXPECT_EQ(loaded.KeyTimeScale(), 24);
  for (int32_t i = 1; i < Params().Count(); ++i) {
    ASSERT_EQ(loaded.Keys(i).size(), Params().Keys(i).size()) << i;
    // The range has no number field to compare; its value and keys are compared through the
    // plug-in below.
    if (i == ParamChannelRange) continue;
    EXPECT_EQ(*NumberField(loaded.Value(i)), *NumberField(Params().Value(i))) << i;
    for (size_t k = 0; k < loaded.Keys(i).size(); ++k) {
      EXPECT_EQ(loaded.Keys(i)[k].time, Params().Keys(i)[k].time);
      EXPECT_EQ(loaded.Keys(i)[k].number, Params().Keys(i)[k].number);
    }
  }
  EXPECT_TRUE(SameRange(loaded.Value(ParamChannelRange).u.arbitrary.value, CurrentRange()));
  for (size_t k = 0; k < 2; ++k) {
    EXPECT_EQ(loaded.Keys(ParamChannelRange)[k].time, Params().Keys(ParamChannelRange)[k].time);
    EXPECT_TRUE(SameRange(loaded.Keys(ParamChannelRange)[k].handle,
                          Params().Keys(ParamChannelRange)[k].handle));
  }
  // Counter-check: key 0 changed the falloff and the current value the saturation, so they must
  // differ. It would fail if the comparison called everything equal.
  EXPECT_FALSE(SameRange(loaded.Keys(ParamChannelRange)[0].handle, CurrentRange()));
  EXPECT_EQ(other.Close().error, 0);
  std::remove(path.c_str());
}

TEST_F(SettingsIoTest, BadSettingsFilesAreRefusedNamingTheFileAndChangeNothing) {
  MakeInteresting();
  // The bad files are made from a valid one, so each newer, shortened or cut text has a single
  // thing wrong with it.
  const std::string good = SettingsToJson(Captured());
  const std::string newer = "\"layout\": 2";
  std::string newerText = good;
  newerText.replace(newerText.find("\"layout\": 1"), 11, newer);
  std::string shortHex = good;
  // Takes four digits off the front of a hex value by replacing the quote and four zeros with the
  // quote alone: 360 - 4 = 356.
  shortHex.replace(shortHex.find("\"0000"), 5, "\"");
  struct Case {
    const char* name;
    std::string text;
    const char* says;
  };
  const Case cases[] = {
      {"newer.json", newerText, "newer than this host reads"},
      {"unknown.json", "{\"format\": \"something-else\", \"layout\": 1}", "not a Tintora settings"},
      {"bytes.json", shortHex, "expected 360 hex digits (180 bytes), found 356"},
      {"truncated.json", good.substr(0, good.size() / 2), "truncated"},
      {"garbage.json", "settings, but not as you know them", "not a JSON file"},
  };
  const std::string before = good;
  const size_t live = host.Handles().LiveHandles();
  for (const Case& c : cases) {
    const std::string path = TempPath(c.name);
    WriteFile(path, c.text);
    // Both entry points have to give the same refusal; guessing the kind of file must not hide the
    // real error.
    for (bool detect : {false, true}) {
      const std::string error =
          detect ? LoadSettingsOrPreset(*instance, path) : LoadSettings(*instance, path);
      // rfind from position 0 tests that the message begins with the path.
      EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << error;
      EXPECT_NE(error.find(c.says), std::string::npos) << error;
      // Checked after each load, so a partial change is blamed on the file that caused it.
      EXPECT_EQ(SettingsToJson(Captured()), before) << c.name;
      EXPECT_EQ(host.Handles().LiveHandles(), live) << c.name;
    }
    std::remove(path.c_str());
  }
  EXPECT_EQ(LoadSettings(*instance, TempPath("missing.json")),
            TempPath("missing.json") + ": cannot be opened");
}

TEST_F(SettingsIoTest, FailedUnflattenInTheMiddleLeavesEverythingAsItWas) {
  MakeInteresting();
  const std::string path = TempPath("valid.json");
  // Defaults with keys at 0 and 10 differ from the state set up above, with its keys at 12 and 36,
  // so a half-applied load would show in the comparison.
  InstanceSettings settings = DefaultInstanceSettings();
  settings.channelRange.keyframes = {{0, DefaultFlattenedRange()}, {10, DefaultFlattenedRange()}};
  WriteFile(path, SettingsToJson(settings));
  const std::string before = SettingsToJson(Captured());
  const size_t live = host.Handles().LiveHandles();
  // The plain value takes the first new handle and succeeds, so the failure comes when one handle
  // already exists.
  host.Handles().Faults().Set(FaultPoint::NewHandle, 2);  // the first keyframe's value
  const std::string error = LoadSettings(*instance, path);
  host.Handles().Faults().Set(FaultPoint::NewHandle, 0);
  EXPECT_EQ(error, path +
                       ": the plug-in could not unflatten the \"Channel Range\" value (error 4: "
                       "Bad parameter value)");
  EXPECT_EQ(SettingsToJson(Captured()), before);
  // The handle made before the failure has to be freed again.
  EXPECT_EQ(host.Handles().LiveHandles(), live);
  std::remove(path.c_str());
}

TEST_F(SettingsIoTest, LoadingHasThePluginRefreshTheControls) {
  // The suites are registered before the panel is built and before the load, which is when the
  // plug-in changes the controls.
  RegisterControlSuites(host.Suites());
  ControlPanel panel(*instance);
  const std::string path = TempPath("colorized.json");
  InstanceSettings settings = DefaultInstanceSettings();
  settings.Number(ParamColorize).value = 1;
  WriteFile(path, SettingsToJson(settings));
  // The test sends no command itself, so a change in the panel's controls has to come from the
  // load.
  ASSERT_EQ(LoadSettings(*instance, path), "");
  // Colorize on greys the channel controls and frees the colourise ones.
  EXPECT_TRUE(panel.Entry(ParamChannelControl).Greyed());
  EXPECT_FALSE(panel.Entry(ParamColorizeSaturation).Greyed());
  std::remove(path.c_str());
}

// A preset holds whole numbers while the sliders hold 16.16: 60 becomes 60 * 65536 on loading and
// has to come back as 60.
TEST_F(SettingsIoTest, PresetThroughAnInstanceComesBackTheSame) {
  Preset preset;
  preset.channel = 3;
  preset.Number(ParamColorize) = 1;
  preset.Number(ParamColorizeHue) = 200;
  preset.Number(ParamColorizeSaturation) = 60;
  preset.Number(ParamColorizeLightness) = -20;
  WriteFlattenedField(preset.channelRange, PresetFieldIndex("master.hue"), -30);
  WriteFlattenedField(preset.channelRange, PresetFieldIndex("blues.rangeEnd"), 260);
  const std::string path = TempPath("warm.json");
  WriteFile(path, PresetToJson(preset));

  Params().SetKeys(ParamMasterSaturation, {{0, 0}, {10, 65536}});
  ASSERT_EQ(LoadPreset(*instance, path), "");
  EXPECT_EQ(Params().Value(ParamColorizeSaturation).u.slider.value, 60 * 65536);
  EXPECT_TRUE(Params().Keys(ParamChannelRange).empty());
  // Parameters a preset does not hold keep their keys.
  EXPECT_EQ(Params().Keys(ParamMasterSaturation).size(), 2u);

  const std::string out = TempPath("warm_out.json");
  ASSERT_EQ(SavePreset(*instance, out), "");
  std::string text;
  ASSERT_EQ(ReadTextFile(out, &text), "");
  // Compared as text, so the layout and the set of keys written have to match, not just the
  // values.
  EXPECT_EQ(text, PresetToJson(preset));
  std::remove(path.c_str());
  std::remove(out.c_str());
}

TEST_F(SettingsIoTest, PresetsTheControlsCannotHoldAreRefusedNamingTheKey) {
  const std::string before = SettingsToJson(Captured());
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {R"({"reds": {"saturation": 10, "glow": 3}})", "p.json: reds.glow: unknown key"},
      {R"({"colorize": {"saturation": 150}})",
       "p.json: colorize.saturation: 150 is outside 0..100"},
      {R"({"colorize": {"hue": 40000}})",
       "p.json: colorize.hue: 40000 is outside -32768..32767 (a 16.16 value)"},
  };
  for (const Case& c : cases) {
    const ParseResult<Preset> parsed = ParsePreset(c.text, "p.json");
    // A bad preset may be stopped by the parser or on being applied; the message has to be the
    // same kind either way. Hue 40000 is refused because 40000 * 65536 does not fit a signed
    // 32-bit value.
    const std::string error =
        parsed.ok() ? ApplyPreset(*instance, *parsed.value, "p.json") : parsed.error;
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(SettingsToJson(Captured()), before);
  }
}

TEST_F(SettingsIoTest, SetFieldChangesOneValueAtTheCurrentTime) {
  ASSERT_EQ(SetField(*instance, "reds.saturation", -40), "");
  EXPECT_EQ(Field(CurrentRange(), RedsSaturation), -40);
  // Setting one field keeps the rest of the range: 315 is the default falloff start.
  EXPECT_EQ(Field(CurrentRange(), RedsFalloffStart), 315);
  ASSERT_EQ(SetField(*instance, "colorize.lightness", -25), "");
  EXPECT_EQ(Params().Value(ParamColorizeLightness).u.slider.value, -25 * 65536);
  ASSERT_EQ(SetField(*instance, "channel", 7), "");
  EXPECT_EQ(Params().Value(ParamChannelControl).u.popup.value, 7);

  // On an animated parameter the value becomes a key at the current time.
  Params().SetKeys(ParamChannelRange, {{0, 0, RangeWith(RedsFalloffStart, 350)},
                                       {30, 0, RangeWith(RedsFalloffStart, 10)}});
  // Halfway between the keys at 0 and 30, so the new key starts from the interpolated range, with
  // a falloff start of (350 + 10) / 2 = 180.
  instance->SetTime(15, 1, 30);
  ASSERT_EQ(SetField(*instance, "reds.hue", 12), "");
  ASSERT_EQ(Params().Keys(ParamChannelRange).size(), 3u);
  EXPECT_EQ(Params().Keys(ParamChannelRange)[1].time, 15);
  EXPECT_EQ(Field(Params().Keys(ParamChannelRange)[1].handle, RedsFalloffStart), 180);
  EXPECT_EQ(Field(Params().Keys(ParamChannelRange)[1].handle, PresetFieldIndex("reds.hue")), 12);

  // With no file involved, the message starts with the key itself.
  EXPECT_EQ(SetField(*instance, "reds.glow", 1), "reds.glow: unknown key");
  EXPECT_EQ(SetField(*instance, "channel", 8), "channel: 8 is outside 1..7");
  EXPECT_EQ(SetField(*instance, "colorize.enabled", 2), "colorize.enabled: 2 is outside 0..1");
}

TEST_F(SettingsIoTest, FileKindIsTakenFromItsContent) {
  EXPECT_EQ(KindOfText(SettingsToJson(DefaultInstanceSettings())), SettingsKind::Settings);
  EXPECT_EQ(KindOfText("{\"channel\": \"reds\"}"), SettingsKind::Preset);
  // An empty object carries nothing that marks it as settings, so it counts as a preset.
  EXPECT_EQ(KindOfText("{}"), SettingsKind::Preset);

  const std::string path = TempPath("either.json");
  WriteFile(path, "{\"channel\": \"greens\", \"greens\": {\"hue\": 25}}");
  // Starts as the other kind, so the check below shows that the load wrote it.
  SettingsKind kind = SettingsKind::Settings;
  ASSERT_EQ(LoadSettingsOrPreset(*instance, path, &kind), "");
  EXPECT_EQ(kind, SettingsKind::Preset);
  // The name greens in the file is entry 4 of the popup.
  EXPECT_EQ(Params().Value(ParamChannelControl).u.popup.value, 4);
  EXPECT_EQ(Field(CurrentRange(), PresetFieldIndex("greens.hue")), 25);
  std::remove(path.c_str());
}

}  // namespace
