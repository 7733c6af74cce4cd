/*
 * Drives the plug-in through its panel as a user would and checks what is shown, greyed, called
 * and stored. An edit by parameter index goes through `Edit`, whose outcome holds two replies:
 * `changed` for the change itself and `update` for the panel refresh after it. Index 1 picks the
 * channel, 3 to 5 are that channel's sliders, 6 switches Colorize and 7 to 9 are its amounts. The
 * slider amounts live in the flattened value at index 2, so a test selects a channel first and
 * then reads that value back.
 */
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "panel_fixture.h"
#include "runtime/panel_commands.h"
#include "runtime/panel_format.h"

namespace {

using tintora::host::DefaultFlatRange;
using tintora::host::FixedFromUser;
using tintora::host::FlatRange;
using tintora::host::Preset;
using tintora::host::WriteFlatField;

// These numbers serve both as popup values and as the channel argument of `FlatFieldOf`.
constexpr int32_t Reds = 2;
constexpr int32_t Yellows = 3;
constexpr int32_t Greens = 4;

// Sliders and angles carry 16 fraction bits, so 25 is stored as 1638400. Whole numbers outside
// -32768 to 32767 would overflow.
int32_t Fixed(int32_t whole) {
  return whole * 65536;
}

// Starts at 1 because entry 0 is not one of the controls checked here.
std::vector<int32_t> Greyed(const tintora::host::ControlPanel& panel) {
  std::vector<int32_t> greyed;
  for (int32_t i = 1; i < panel.Count(); ++i) {
    if (panel.Entry(i).Greyed()) greyed.push_back(i);
  }
  return greyed;
}

// Entry 7 is not greyed at the start, though turning Colorize on and off again later greys it
// along with 8 and 9.
TEST_F(PanelTest, StartsFromTheDeclarations) {
  EXPECT_EQ(panel->Entry(1).name, "Channel Control");
  EXPECT_EQ(panel->Entry(3).name, "Master Hue");
  EXPECT_EQ(tintora::host::PanelTitle(panel->Entry(6)), "Colorize");
  EXPECT_EQ(panel->Entry(8).value, Fixed(25));
  EXPECT_EQ(Greyed(*panel), (std::vector<int32_t>{8, 9}));
}

TEST_F(PanelTest, SliderOnGreensWritesOnlyTheGreensAmount) {
  ASSERT_EQ(Edit(1, Greens).error, 0);
  tintora::host::EditOutcome outcome = Edit(4, Fixed(-50));
  ASSERT_EQ(outcome.error, 0);
  // Flag 2 belongs to the Channel Range value, which the slider at index 4 writes to.
  EXPECT_EQ(outcome.changed.changeFlags.at(2), 1);
  // Comparing the whole range, not one field, catches a write that lands in another channel.
  FlatRange expected = DefaultFlatRange();
  WriteFlatField(expected, FlatFieldOf(Greens, FieldSaturation), -50);
  EXPECT_EQ(Range(), expected);
}

TEST_F(PanelTest, AngleKeepsTheWholePartTowardMinusInfinity) {
  // The negative cases tell flooring from cutting off the fraction, which would give -12 and 0
  // instead of -13 and -1. The 370 case shows that full turns are kept, not wrapped to 10.
  const struct {
    double degrees;
    int32_t stored;
  } cases[] = {{12.5, 12}, {-12.5, -13}, {370, 370}, {-0.25, -1}};
  for (const auto& c : cases) {
    std::optional<int32_t> fixed = FixedFromUser(c.degrees);
    ASSERT_TRUE(fixed);
    ASSERT_EQ(Edit(3, *fixed).error, 0);
    EXPECT_EQ(RangeField(1, FieldHue), c.stored) << c.degrees;
  }
}

// 12.5 times 65536 is 819200, while 40000 times 65536 is past the largest 32-bit signed value.
TEST_F(PanelTest, UserNumbersThatDoNotFitAreRefused) {
  EXPECT_EQ(FixedFromUser(12.5), 819200);
  EXPECT_FALSE(FixedFromUser(40000));
  EXPECT_FALSE(FixedFromUser(std::numeric_limits<double>::quiet_NaN()));
}

TEST_F(PanelTest, SelectingRedsShowsTheRedsAmountsWithoutMarkingTheValue) {
  Preset preset;
  WriteFlatField(preset.channelRange, FlatFieldOf(Reds, FieldHue), 10);
  WriteFlatField(preset.channelRange, FlatFieldOf(Reds, FieldSaturation), -25);
  WriteFlatField(preset.channelRange, FlatFieldOf(Reds, FieldLightness), 5);
  LoadPreset(preset);

  tintora::host::EditOutcome outcome = Edit(1, Reds);
  ASSERT_EQ(outcome.error, 0);
  // The three sliders get new values here, but only to show what is already stored, so the range
  // must not be marked as changed.
  EXPECT_EQ(outcome.changed.changeFlags.at(2), 0);
  EXPECT_EQ(panel->Entry(3).name, "Red Hue");
  EXPECT_EQ(panel->Entry(4).name, "Red Saturation");
  EXPECT_EQ(panel->Entry(5).name, "Red Lightness");
  EXPECT_EQ(panel->Entry(3).value, Fixed(10));
  EXPECT_EQ(panel->Entry(4).value, -1638400);
  EXPECT_EQ(panel->Entry(5).value, Fixed(5));
  // The change shows the channel; the update after it shows it again and
  // applies the greying.
  EXPECT_EQ(panel->CalledIndices(), (std::vector<int32_t>{3, 4, 5, 3, 4, 5, 7, 8, 9, 1, 3, 4, 5}));
  EXPECT_EQ(Range(), preset.channelRange);
}

TEST_F(PanelTest, PopupOutsideTheChannelsKeepsNamesAndValuesAndStoresNothing) {
  ASSERT_EQ(Edit(1, Reds).error, 0);
  // 0 and 8 are the nearest values on either side of the valid channels 1 to 7.
  for (int32_t popup : {0, 8}) {
    panel->ClearCalls();
    tintora::host::EditOutcome select = Edit(1, popup);
    ASSERT_EQ(select.error, 0);
    EXPECT_EQ(select.changed.changeFlags.at(2), 0);
    EXPECT_EQ(panel->Entry(3).name, "Red Hue") << popup;
    // Only the greying pass is left: the 3, 4, 5 that show a channel's amounts are absent.
    EXPECT_EQ(panel->CalledIndices(), (std::vector<int32_t>{7, 8, 9, 1, 3, 4, 5})) << popup;

    tintora::host::EditOutcome slider = Edit(4, Fixed(30));
    ASSERT_EQ(slider.error, 0);
    // The flag is raised even though the stored range still equals the default.
    EXPECT_EQ(slider.changed.changeFlags.at(2), 1) << popup;
    EXPECT_EQ(Range(), DefaultFlatRange()) << popup;
  }
}

TEST_F(PanelTest, ColorizeGreysEitherSideAndWritesNothing) {
  tintora::host::EditOutcome on = Edit(6, 1);
  ASSERT_EQ(on.error, 0);
  EXPECT_EQ(on.changed.changeFlags.at(2), 0);
  EXPECT_EQ(Greyed(*panel), (std::vector<int32_t>{1, 3, 4, 5}));
  // The first seven calls are the change applying the greying at once; the other ten are the
  // update showing the channel and greying again.
  EXPECT_EQ(panel->CalledIndices(),
            (std::vector<int32_t>{7, 8, 9, 1, 3, 4, 5, 3, 4, 5, 7, 8, 9, 1, 3, 4, 5}));

  ASSERT_EQ(Edit(6, 0).error, 0);
  EXPECT_EQ(Greyed(*panel), (std::vector<int32_t>{7, 8, 9}));
  EXPECT_EQ(Range(), DefaultFlatRange());
}

TEST_F(PanelTest, WithoutTheParamUtilsSuiteTheUserSeesBadParameterValue) {
  host.Suites().Remove(TEVRA_PARAM_UTILS_SUITE, ParamUtilsSuiteVersion);
  tintora::host::EditOutcome outcome = Edit(1, Reds);
  // The change reports its failure only through the message, while the update also returns an
  // error code.
  EXPECT_EQ(outcome.changed.error, 0);
  EXPECT_TRUE(outcome.changed.ShowsMessage());
  EXPECT_EQ(outcome.changed.message, "Bad parameter value");
  EXPECT_EQ(outcome.update.error, ErrHostService);
  EXPECT_EQ(outcome.update.message, "Bad parameter value");
  EXPECT_EQ(panel->Entry(3).name, "Master Hue");
  EXPECT_TRUE(panel->Calls().empty());
  // The failing path must still give back each suite it acquired.
  EXPECT_EQ(host.Suites().Held(), 0);
}

TEST_F(PanelTest, WithoutAValueHandleNothingIsShownOrWritten) {
  HostHandle& value = instance->Params().Value(ParamChannelRange).u.arbitrary.value;
  HostHandle kept = value;
  value = nullptr;
  tintora::host::EditOutcome outcome = Edit(1, Reds);
  // The handle goes back before the checks and before `TearDown` closes the instance, which still
  // owns it.
  value = kept;
  EXPECT_EQ(outcome.changed.error, 0);
  EXPECT_EQ(outcome.update.error, 0);
  EXPECT_TRUE(panel->Calls().empty());
  EXPECT_EQ(panel->Entry(3).name, "Master Hue");
}

TEST_F(PanelTest, ScriptedSessionEqualsTheSamePresetWrittenDirectly) {
  const struct {
    int32_t index;
    // Sets hue 30 on reds and saturation -50 on channel 6, then switches Colorize on and off,
    // which must leave no trace in the preset.
    int32_t value;
  } session[] = {{1, Reds}, {3, Fixed(30)}, {1, 6}, {4, Fixed(-50)}, {6, 1}, {6, 0}};
  for (const auto& edit : session) ASSERT_EQ(Edit(edit.index, edit.value).error, 0);

  Preset expected;
  WriteFlatField(expected.channelRange, FlatFieldOf(Reds, FieldHue), 30);
  WriteFlatField(expected.channelRange, FlatFieldOf(6, FieldSaturation), -50);
  expected.channel = 6;
  Preset edited;
  ASSERT_EQ(tintora::host::CapturePreset(*instance, &edited), "");
  EXPECT_EQ(edited.channelRange, expected.channelRange);
  EXPECT_EQ(tintora::host::PresetToJson(edited), tintora::host::PresetToJson(expected));
}

TEST_F(PanelTest, PanelOfAYellowsPresetReadsAsTheUserSeesIt) {
  Preset preset;
  preset.channel = Yellows;
  WriteFlatField(preset.channelRange, FlatFieldOf(Yellows, FieldHue), -40);
  WriteFlatField(preset.channelRange, FlatFieldOf(Yellows, FieldSaturation), 15);
  WriteFlatField(preset.channelRange, FlatFieldOf(Yellows, FieldLightness), -7);
  LoadPreset(preset);
  EXPECT_EQ(tintora::host::FormatPanel(*panel),
            "Channel Control        Yellows\n"
            "Channel Range          (custom control)\n"
            "Yellow Hue             -40\u00b0\n"
            "Yellow Saturation      15\n"
            "Yellow Lightness       -7\n"
            "Colorize               off\n"
            "Colorize Hue           0\u00b0                (greyed)\n"
            "Colorize Saturation    25                (greyed)\n"
            "Colorize Lightness     0                 (greyed)\n");
}

// Selecting a channel must keep the very same handle. A slider edit puts a new one in its place,
// and the unchanged count of live handles shows that the old one was freed.
TEST_F(PanelTest, UnchangedCustomValuesAreNotAdopted) {
  HostHandle before = instance->Params().Value(ParamChannelRange).u.arbitrary.value;
  const size_t handles = host.Handles().LiveHandles();
  ASSERT_EQ(Edit(1, Reds).error, 0);
  EXPECT_EQ(instance->Params().Value(ParamChannelRange).u.arbitrary.value, before);
  EXPECT_EQ(host.Handles().LiveHandles(), handles);
  ASSERT_EQ(Edit(3, Fixed(20)).error, 0);
  EXPECT_NE(instance->Params().Value(ParamChannelRange).u.arbitrary.value, before);
  EXPECT_EQ(host.Handles().LiveHandles(), handles);
}

class PanelWithoutSequenceTest : public PanelTest {
 protected:
  // `SetUp` then skips the sequence setup command, so the first edit meets an instance without
  // sequence data.
  bool SetUpSequence() const override { return false; }
};

TEST_F(PanelWithoutSequenceTest, FirstChangeSetsUpTheSequenceData) {
  ASSERT_EQ(instance->SequenceData(), nullptr);
  ASSERT_EQ(Edit(1, Reds).error, 0);
  EXPECT_NE(instance->SequenceData(), nullptr);
  EXPECT_EQ(panel->Entry(3).name, "Red Hue");
}

}  // namespace
