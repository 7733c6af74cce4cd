// A keyframed preset must animate exactly as the plug-in's own mix of its
// keys: every frame renders as the plain preset of the values the host's
// keyframe path (and the plug-in's interpolation) gives there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "host/effect_params.h"
#include "runtime/core/flattened_range_fields.h"
#include "runtime/core/frame_render.h"
#include "runtime/core/frame_time.h"
#include "runtime/core/host.h"
#include "runtime/core/instance.h"
#include "runtime/core/instance_range_value.h"
#include "runtime/core/param_store.h"
#include "runtime/core/world.h"
#include "runtime/images/image_io.h"
#include "runtime/settings/preset_format.h"
#include "runtime/settings/settings_io.h"
#include "test_support/plugin_instance.h"
#include "test_support/run_program.h"

namespace tintora::host {
namespace {

// Channel reds, the reds' range and amounts and the master moving, colourise
// switched on at frame 12 only, its hue and lightness moving.
constexpr const char* KeyedPreset = R"({
  "channel": "reds",
  "reds": {"saturation": 20},
  "colorize": {"hue": 30, "saturation": 40},
  "keys": [
    {"frame": 2, "master": {"hue": -20}, "reds": {"rangeEnd": 25}, "colorize": {"lightness": -10}},
    {"frame": 12, "master": {"hue": 45}, "reds": {"hue": 30},
     "colorize": {"enabled": true, "hue": 90}},
    {"frame": 20, "master": {"hue": 100, "lightness": 15}}
  ]
})";

// Before the keys, at each, between them, after them.
constexpr int32_t Frames[] = {-4, 2, 7, 12, 16, 20, 31};

// Under the tests' own temporary folder, never the folder the test was
// started from: run by hand in a checkout, its files would land there.
std::filesystem::path TempDir(const std::string& name) {
  std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / ("tintora_" + name);
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

std::string Written(const std::filesystem::path& path, const std::string& text) {
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // another program is given the path.
  std::ofstream(path, std::ios::binary) << text;
  return path.string();
}

std::string TextOf(const std::filesystem::path& path) {
  std::string text;
  // A failed read is recorded but does not stop the test; the caller then goes on with whatever
  // text holds.
  EXPECT_EQ(ReadTextFile(path.string(), &text), "");
  return text;
}

// The pixels of an image file, row after row: renders made with the same
// settings given differently are the same image, though each file's history
// names how it was made.
std::string PixelsOf(const std::filesystem::path& path) {
  ImageReadResult read = ReadImage(path.string());
  EXPECT_EQ(read.error, "") << path;
  const EffectWorld& world = *read.world.record();
  const size_t bytes = size_t(world.width) * size_t(PixelBytesOf(world.pixelFormat));
  std::string pixels;
  for (int32_t y = 0; y < world.height; ++y) {
    pixels.append(reinterpret_cast<const char*>(read.world.RowBytes(y)), bytes);
  }
  return pixels;
}

// Every hue at several saturations and lightnesses, 16 bits per channel, so
// that a fraction of a degree shows.
OwnedWorld HueChart() {
  OwnedWorld world;
  EXPECT_EQ(OwnedWorld::Make(90, 6, PixelFormatForBits(16), world), 0);
  for (int32_t y = 0; y < 6; ++y) {
    for (int32_t x = 0; x < 90; ++x) {
      // The 90 columns form six sectors of 15. In each sector one channel stays at full, one stays
      // at low and the third ramps between them, which walks once round the hue circle.
      const int sector = x / 15;
      const auto ramp = uint16_t((x % 15) * 32768 / 15);
      // Lower rows are darker at the top and lighter at the bottom of their range: row 0 spans 0
      // to 32768, row 5 only 12500 to 12768, which is nearly grey. full stays above low in all six
      // rows, so the differences below are positive.
      const auto full = uint16_t(32768 - y * 4000);
      const auto low = uint16_t(y * 2500);
      // The product is computed in int and peaks near 1.0e9, so it does not overflow. At x = 20, y
      // = 1 the sector is 1, ramp is 10922, full 28768 and low 2500; up becomes 11255 and down
      // 20013, so the pixel is (20013, 28768, 2500).
      const uint16_t up = uint16_t(low + (full - low) * ramp / 32768);
      const uint16_t down = uint16_t(full - (full - low) * ramp / 32768);
      const uint16_t rgb[6][3] = {{full, up, low},   {down, full, low}, {low, full, up},
                                  {low, down, full}, {up, low, full},   {full, low, down}};
      world.Row<Pixel16>(y)[x] = Pixel16{32768, rgb[sector][0], rgb[sector][1], rgb[sector][2]};
    }
  }
  return world;
}

// Compares the visible pixels of each row and leaves out any row padding. Size and format are
// taken from a alone, so b must have the same ones.
bool SameWorlds(OwnedWorld& a, OwnedWorld& b) {
  const size_t bytes = size_t(a.record()->width) * PixelBytesOf(a.record()->pixelFormat);
  for (int32_t y = 0; y < a.record()->height; ++y) {
    if (std::memcmp(a.RowBytes(y), b.RowBytes(y), bytes) != 0) return false;
  }
  return true;
}

class KeyframedPresetTest : public tintora::test::PluginInstanceTest {
 protected:
  void SetUp() override {
    PluginInstanceTest::SetUp();
    if (HasFatalFailure()) return;
    keyed = instance.get();
    plain = AddInstance();
    ASSERT_FALSE(HasFatalFailure());
  }

  // Returns an empty string on success, otherwise the error of the parsing step or of the applying
  // step. The name is passed to both, and the refusal test expects it at the front of the message.
  std::string Apply(Instance& instance, const char* text, const char* name = "look.json") {
    const ParseResult<Preset> parsed = ParsePreset(text, name);
    if (!parsed.ok()) return parsed.error;
    return ApplyPreset(instance, *parsed.value, name);
  }

  OwnedWorld RenderAt(Instance& instance, const OwnedWorld& input, int32_t time) {
    OwnedWorld output;
    // The output copies the input's size and pixel format, which SameWorlds relies on when it
    // compares two results.
    EXPECT_EQ(OwnedWorld::Make(input.record()->width, input.record()->height,
                               input.record()->pixelFormat, output),
              0);
    FrameRender frame;
    frame.input = input.record();
    frame.output = output.record();
    // The time is in the host's key time units, not in frames; callers convert with KeyTimeOfFrame
    // first.
    frame.time = time;
    EXPECT_EQ(RenderFrameAt(instance, frame).error, 0);
    return output;
  }

  // What the instance's parameters give at `frame`, asked of the host's
  // keyframe path: the plug-in mixes the "Channel Range" keys, the store the
  // numbers; the plug-in takes whole units of the numbers.
  Preset MixAt(Instance& instance, int32_t frame) {
    ParamStore& params = instance.Params();
    const int32_t time = KeyTimeOfFrame(frame);
    const int32_t scale = params.KeyTimeScale();
    HostHandle mixed = nullptr;
    EXPECT_EQ(params.MakeHandleAt(ParamChannelRange, time, scale, &mixed), 0);
    Preset preset;
    EXPECT_EQ(FlattenChannelRange(instance, ParamChannelRange, mixed, &preset.channelRange), "");
    DisposeValue(instance.Arbitrary(), ParamChannelRange, mixed);
    preset.channel = params.NumberAt(ParamChannelControl, time, scale);
    preset.Number(ParamColorize) = params.NumberAt(ParamColorize, time, scale) != 0 ? 1 : 0;
    preset.Number(ParamColorizeHue) = params.NumberAt(ParamColorizeHue, time, scale) >> 16;
    preset.Number(ParamColorizeSaturation) =
        params.NumberAt(ParamColorizeSaturation, time, scale) >> 16;
    preset.Number(ParamColorizeLightness) =
        params.NumberAt(ParamColorizeLightness, time, scale) >> 16;
    return preset;
  }

  Instance* keyed = nullptr;
  Instance* plain = nullptr;
};

TEST_F(KeyframedPresetTest, EveryFrameRendersAsThePluginsMixOfTheKeys) {
  ASSERT_EQ(Apply(*keyed, KeyedPreset), "");
  ASSERT_TRUE(keyed->Params().Animated(ParamChannelRange));
  ASSERT_TRUE(keyed->Params().Animated(ParamColorizeHue));
  const OwnedWorld input = HueChart();
  std::vector<OwnedWorld> renders;
  for (int32_t frame : Frames) {
    OwnedWorld animated = RenderAt(*keyed, input, KeyTimeOfFrame(frame));
    const Preset mixed = MixAt(*keyed, frame);
    // The mix carries no keys, so applying it replaces what the previous frame left in plain and
    // leaves its parameters still. The assertion below confirms this, and it is what makes
    // rendering plain at time 0 valid for any frame.
    ASSERT_EQ(ApplyPreset(*plain, mixed, "mixed"), "");
    ASSERT_FALSE(plain->Params().Animated(ParamChannelRange));
    OwnedWorld still = RenderAt(*plain, input, 0);
    EXPECT_TRUE(SameWorlds(animated, still)) << "frame " << frame;
    // The world is moved only after the comparison has used it. Entries follow the order of
    // Frames, so index 1 is frame 2, index 2 is frame 7, index 3 is frame 12 and index 5 is frame
    // 20; reordering Frames breaks the checks below.
    renders.push_back(std::move(animated));
  }
  // The keys do move the picture: the first key, the mix after it, the
  // colourised key and the last key all differ.
  EXPECT_FALSE(SameWorlds(renders[1], renders[2]));
  EXPECT_FALSE(SameWorlds(renders[2], renders[3]));
  EXPECT_FALSE(SameWorlds(renders[3], renders[5]));
  // Outside the keys the nearest key holds.
  EXPECT_TRUE(SameWorlds(renders[0], renders[1]));
  EXPECT_TRUE(SameWorlds(renders[5], renders[6]));
}

TEST_F(KeyframedPresetTest, ValuesBetweenKeysLieBetweenThem) {
  ASSERT_EQ(Apply(*keyed, KeyedPreset), "");
  struct Case {
    int32_t frame;
    int32_t masterHue;
    int32_t redsRangeEnd;
    bool colorize;
    int32_t colorizeHue;
  };
  // Channel Range fields are the plug-in's mix, truncated; the colourise hue
  // moves in 16.16 and is taken in whole degrees.
  const Case cases[] = {{-4, -20, 25, false, 30}, {2, -20, 25, false, 30}, {7, 12, 20, false, 60},
                        {12, 45, 15, true, 90},   {16, 72, 15, true, 60},  {20, 100, 15, false, 30},
                        {31, 100, 15, false, 30}};
  for (const Case& c : cases) {
    const Preset mixed = MixAt(*keyed, c.frame);
    EXPECT_EQ(ReadFlattenedField(mixed.channelRange, PresetFieldIndex("master.hue")), c.masterHue)
        << c.frame;
    EXPECT_EQ(ReadFlattenedField(mixed.channelRange, PresetFieldIndex("reds.rangeEnd")),
              c.redsRangeEnd)
        << c.frame;
    EXPECT_EQ(mixed.Number(ParamColorize), c.colorize ? 1 : 0) << c.frame;
    EXPECT_EQ(mixed.Number(ParamColorizeHue), c.colorizeHue) << c.frame;
    EXPECT_EQ(mixed.channel, 2) << c.frame;
  }
}

TEST_F(KeyframedPresetTest, ParametersTheKeysDoNotMoveStayUnanimated) {
  struct Case {
    const char* text;
    bool rangeMoves;
    bool hueMoves;
    int32_t masterHue;  // of the unanimated value
  };
  const Case cases[] = {
      // One key: its values, held at every frame.
      {R"({"keys": [{"frame": 5, "master": {"hue": 30}}]})", false, false, 30},
      {R"({"master": {"hue": 8}, "keys": [{"frame": 1, "colorize": {"hue": 10}}, {"frame": 9}]})",
       false, true, 8},
      {R"({"keys": [{"frame": 1, "master": {"hue": 1}}, {"frame": 9}]})", true, false, 0},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(Apply(*keyed, c.text), "") << c.text;
    ParamStore& params = keyed->Params();
    EXPECT_EQ(params.Animated(ParamChannelRange), c.rangeMoves) << c.text;
    EXPECT_EQ(params.Animated(ParamColorizeHue), c.hueMoves) << c.text;
    EXPECT_FALSE(params.Animated(ParamColorize)) << c.text;
    FlattenedRange flat{};
    ASSERT_EQ(FlattenChannelRange(*keyed, ParamChannelRange,
                                  params.Value(ParamChannelRange).u.arbitrary.value, &flat),
              "");
    EXPECT_EQ(ReadFlattenedField(flat, PresetFieldIndex("master.hue")), c.masterHue) << c.text;
  }
}

// Refusal has to come before any change. In the first case keys[0] is acceptable and only keys[1]
// fails, so applying keys one by one would leave a half-changed instance.
TEST_F(KeyframedPresetTest, KeysTheControlsCannotHoldAreRefusedAndChangeNothing) {
  ASSERT_EQ(Apply(*keyed, KeyedPreset), "");
  // Frame 7 lies between two keys, so this snapshot depends on the values of both neighbours and
  // on the keys still being there.
  const std::string before = PresetToJson(MixAt(*keyed, 7));
  struct Case {
    const char* text;
    std::string error;
  };
  // Saturation is refused by its own limits. The hue of 40000 is refused because of its storage:
  // 40000 * 65536 is 2621440000, more than a signed 32-bit value can hold.
  const Case cases[] = {
      {R"({"keys": [{"frame": 1}, {"frame": 2, "colorize": {"saturation": 150}}]})",
       "look.json: keys[1].colorize.saturation: 150 is outside 0..100"},
      {R"({"keys": [{"frame": 1, "colorize": {"hue": 40000}}]})",
       "look.json: keys[0].colorize.hue: 40000 is outside -32768..32767 (a 16.16 value)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Apply(*keyed, c.text), c.error);
    EXPECT_EQ(PresetToJson(MixAt(*keyed, 7)), before);
  }
}

// The keys travel from keyed to a file, into plain and out to a second file. Equal texts show that
// loading loses nothing that saving writes; the later checks compare the two instances directly.
TEST_F(KeyframedPresetTest, SavedKeyframedPresetLoadsBackTheSameKeys) {
  const std::filesystem::path dir = TempDir("keyframed_round_trip");
  ASSERT_EQ(Apply(*keyed, KeyedPreset), "");
  const std::string first = (dir / "first.json").string();
  const std::string second = (dir / "second.json").string();
  ASSERT_EQ(SavePreset(*keyed, first), "");
  ASSERT_EQ(LoadPreset(*plain, first), "");
  ASSERT_EQ(SavePreset(*plain, second), "");
  EXPECT_EQ(TextOf(second), TextOf(first));
  // Rules out that the keys were dropped on the first save, in which case both files could agree
  // without holding any animation.
  EXPECT_NE(TextOf(first).find("\"keys\""), std::string::npos);
  for (ParamIndex param : {ParamChannelRange, ParamColorize, ParamColorizeHue,
                           ParamColorizeSaturation, ParamColorizeLightness}) {
    // Compares the number of keys as well, since extra or missing keys could still give the same
    // mix at the sampled frames.
    ASSERT_EQ(plain->Params().Keys(param).size(), keyed->Params().Keys(param).size()) << param;
  }
  for (int32_t frame : Frames) {
    EXPECT_EQ(PresetToJson(MixAt(*plain, frame)), PresetToJson(MixAt(*keyed, frame))) << frame;
  }
}

// The program: `preset show --frame` prints the mix, `render --frames`
// renders it, and conversions keep the keys.
TEST_F(KeyframedPresetTest, ProgramShowsAndRendersTheMixAtEachFrame) {
  const std::filesystem::path dir = TempDir("keyframed_program");
  const std::string look = Written(dir / "look.json", KeyedPreset);
  ASSERT_EQ(Apply(*keyed, KeyedPreset), "");
  for (int32_t frame : Frames) {
    const ProgramRun shown = Tintora("preset show " + look + " --frame " + std::to_string(frame));
    ASSERT_EQ(shown.status, 0) << shown.out;
    // The expected text comes from the instance in this process, so the program and the host
    // library must agree on both the mix and its JSON form, byte for byte.
    EXPECT_EQ(shown.out, PresetToJson(MixAt(*keyed, frame))) << frame;
  }
  const ProgramRun whole = Tintora("preset show " + look);
  ASSERT_EQ(whole.status, 0) << whole.out;
  Preset captured;
  // Without --frame the program prints the whole preset, keys included, which is what capturing
  // the animated instance gives.
  ASSERT_EQ(CapturePreset(*keyed, &captured), "");
  EXPECT_EQ(whole.out, PresetToJson(captured));

  // Through saved settings and back.
  const ProgramRun toSettings =
      Tintora("preset convert " + look + " " + (dir / "look_settings.json").string());
  ASSERT_EQ(toSettings.status, 0) << toSettings.out;
  const ProgramRun back = Tintora("preset convert " + (dir / "look_settings.json").string() + " " +
                                  (dir / "back.json").string());
  ASSERT_EQ(back.status, 0) << back.out;
  // The comparison is with the program's own print of the original preset, not with the
  // hand-written file, whose layout and left-out fields differ.
  EXPECT_EQ(TextOf(dir / "back.json"), whole.out);
}

TEST_F(KeyframedPresetTest, DocumentedHueSweepRendersEachFrameAsItsShownMix) {
  const std::filesystem::path dir = TempDir("keyframed_hue_sweep");
  const std::string sweep = std::string(TINTORA_DOCS_PRESETS) + "/hue_sweep.json";
  ASSERT_EQ(Tintora("demo " + dir.string()).status, 0);
  const int32_t frames[] = {0, 1, 12, 20, 24, 30};
  for (int32_t frame : frames) {
    std::filesystem::copy_file(dir / "chart.png", dir / ("in." + std::to_string(frame) + ".png"));
  }
  const ProgramRun rendered =
      Tintora("render " + (dir / "in.%d.png").string() + " " + (dir / "out.%d.png").string() +
              " --preset " + sweep + " --frames 0,1,12,20,24,30 --log lines");
  ASSERT_EQ(rendered.status, 0) << rendered.out;
  for (int32_t frame : frames) {
    const std::string f = std::to_string(frame);
    const std::filesystem::path mix = dir / ("mix." + f + ".json");
    ASSERT_EQ(Tintora("preset show " + sweep + " --frame " + f + " > " + mix.string()).status, 0);
    const ProgramRun still =
        Tintora("render " + (dir / "chart.png").string() + " " +
                (dir / ("still." + f + ".png")).string() + " --preset " + mix.string());
    ASSERT_EQ(still.status, 0) << still.out;
    EXPECT_EQ(PixelsOf(dir / ("out." + f + ".png")), PixelsOf(dir / ("still." + f + ".png"))) << f;
    // A still rendered at that moment is the same frame.
    const ProgramRun timed =
        Tintora("render " + (dir / "chart.png").string() + " " +
                (dir / ("timed." + f + ".png")).string() + " --preset " + sweep + " --time " + f);
    ASSERT_EQ(timed.status, 0) << timed.out;
    EXPECT_EQ(PixelsOf(dir / ("out." + f + ".png")), PixelsOf(dir / ("timed." + f + ".png"))) << f;
  }
  // The example moves: frames 1 and 20 differ, and so do their renders.
  EXPECT_NE(TextOf(dir / "mix.1.json"), TextOf(dir / "mix.20.json"));
  EXPECT_NE(PixelsOf(dir / "out.1.png"), PixelsOf(dir / "out.20.png"));
}

// `edit --time T` on a keyframed look: the edits land in a key at T (the key
// there replaced, else a new key holding the mix at T with the edits), every
// other key stays, and the saved look renders at T as that key alone does.
TEST_F(KeyframedPresetTest, EditAtATimeSetsAKeyThere) {
  const std::filesystem::path dir = TempDir("keyframed_edit");
  const std::string look = Written(dir / "look.json", KeyedPreset);
  ASSERT_EQ(Tintora("demo " + dir.string()).status, 0);
  const std::string chart = (dir / "chart.png").string();
  ASSERT_EQ(Apply(*keyed, KeyedPreset), "");
  const int32_t keyFrames[] = {2, 12, 20};
  // Before the first key, at a key, between keys, after the last.
  for (int32_t at : {-4, 12, 7, 31}) {
    const std::string t = std::to_string(at);
    const std::filesystem::path saved = dir / ("edited." + t + ".json");
    const ProgramRun edited = Tintora(
        "edit --preset " + look + " --time " + t +
        " --select master --saturation 40 --select reds --lightness 7 --colorize-hue 50 -o " +
        saved.string());
    ASSERT_EQ(edited.status, 0) << edited.out;

    Preset expected = MixAt(*keyed, at);
    WriteFlattenedField(expected.channelRange, PresetFieldIndex("master.saturation"), 40);
    WriteFlattenedField(expected.channelRange, PresetFieldIndex("reds.lightness"), 7);
    expected.Number(ParamColorizeHue) = 50;
    const ProgramRun shown = Tintora("preset show " + saved.string() + " --frame " + t);
    ASSERT_EQ(shown.status, 0) << shown.out;
    EXPECT_EQ(shown.out, PresetToJson(expected)) << t;

    std::vector<int32_t> frames;
    const ParseResult<Preset> parsed = ParsePreset(TextOf(saved), saved.string());
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    for (const PresetKey& key : parsed.value->keys) frames.push_back(key.frame);
    std::vector<int32_t> wanted(std::begin(keyFrames), std::end(keyFrames));
    if (at != 12) wanted.insert(std::upper_bound(wanted.begin(), wanted.end(), at), at);
    EXPECT_EQ(frames, wanted) << t;
    for (int32_t frame : keyFrames) {
      if (frame == at) continue;
      const std::string f = std::to_string(frame);
      EXPECT_EQ(Tintora("preset show " + saved.string() + " --frame " + f).out,
                Tintora("preset show " + look + " --frame " + f).out)
          << t << " " << f;
    }

    const std::string plain = Written(dir / ("expected." + t + ".json"), PresetToJson(expected));
    const std::filesystem::path timed = dir / ("timed." + t + ".png");
    const std::filesystem::path still = dir / ("still." + t + ".png");
    ASSERT_EQ(Tintora("render " + chart + " " + timed.string() + " --preset " + saved.string() +
                      " --time " + t)
                  .status,
              0);
    ASSERT_EQ(Tintora("render " + chart + " " + still.string() + " --preset " + plain).status, 0);
    EXPECT_EQ(PixelsOf(timed), PixelsOf(still)) << t;
  }

  // A look without keys is edited alike at any time.
  const std::string warm = std::string(TINTORA_DOCS_PRESETS) + "/warm_reds.json";
  const std::string steps = " --select master --saturation 40 --colorize-hue 50 -o ";
  ASSERT_EQ(Tintora("edit --preset " + warm + steps + (dir / "warm.0.json").string()).status, 0);
  ASSERT_EQ(
      Tintora("edit --preset " + warm + " --time 12" + steps + (dir / "warm.12.json").string())
          .status,
      0);
  EXPECT_EQ(TextOf(dir / "warm.0.json"), TextOf(dir / "warm.12.json"));
  EXPECT_EQ(ParsePreset(TextOf(dir / "warm.12.json"), "warm.12.json").value->keys.size(), 0u);
}

}  // namespace
}  // namespace tintora::host
