/*
 * Exercises a control panel bound to a live plug-in instance and checks what an edit shows, stores
 * and reports. Edit passes a parameter index and value to EditParam, whose outcome has two parts:
 * the change itself and the update that follows it. The tests compare those parts with the panel's
 * entries, with the calls it recorded and with the range read back from the instance. Entries 3 to
 * 5 show whichever channel entry 1 selects, so a test picks the channel before it moves a slider.
 * LoadPreset empties the recorded calls, so call lists checked after it cover only later edits.
 */
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <vector>

#include "panel_fixture.h"
#include "runtime/core/frame_time.h"
#include "runtime/drawing/panel_commands.h"
#include "runtime/drawing/panel_format.h"

namespace {

using tintora::host::DefaultFlattenedRange;
using tintora::host::FixedFromUser;
using tintora::host::FlattenedRange;
using tintora::host::Preset;
using tintora::host::WriteFlattenedField;

// Values of the channel popup, entry 1. They count from 1, the master, and FlattenedFieldOf
// subtracts 2 from them to reach a colour channel's fields.
constexpr int32_t Reds = 2;
constexpr int32_t Yellows = 3;
constexpr int32_t Greens = 4;

// Slider values are 16.16 fixed point, so Fixed(25) is 1638400. The product must fit 32 bits,
// which limits whole to -32768 through 32767.
int32_t Fixed(int32_t whole) {
  return whole * 65536;
}

// Lists greyed entries in ascending order, so a result compares directly with a literal list.
// Entry 0 is skipped.
std::vector<int32_t> Greyed(const tintora::host::ControlPanel& panel) {
  std::vector<int32_t> greyed;
  for (int32_t i = 1; i < panel.Count(); ++i) {
    if (panel.Entry(i).Greyed()) greyed.push_back(i);
  }
  return greyed;
}

TEST_F(PanelTest, StartsFromTheDeclarations) {
  EXPECT_EQ(panel->Entry(1).name, "Channel Control");
  EXPECT_EQ(panel->Entry(3).name, "Master Hue");
  EXPECT_EQ(tintora::host::PanelTitle(panel->Entry(6)), "Colorize");
  EXPECT_EQ(panel->Entry(8).value, Fixed(25));
  // Entry 7 is not greyed in this declared state, though ColorizeGreysEitherSideAndWritesNothing
  // finds 7, 8 and 9 once colorize has been switched on and off.
  EXPECT_EQ(Greyed(*panel), (std::vector<int32_t>{8, 9}));
}

TEST_F(PanelTest, SliderOnGreensWritesOnlyTheGreensAmount) {
  // The channel comes first: entry 4 writes the saturation of whichever channel is selected at
  // that moment.
  ASSERT_EQ(Edit(1, Greens).error, 0);
  tintora::host::EditOutcome outcome = Edit(4, Fixed(-50));
  ASSERT_EQ(outcome.error, 0);
  // Flag 2 belongs to entry 2, the channel range, and not to the slider that was moved.
  EXPECT_EQ(outcome.changed.changeFlags.at(2), 1);
  // Comparing the whole range, not just one field, shows that no other channel or amount moved.
  FlattenedRange expected = DefaultFlattenedRange();
  WriteFlattenedField(expected, FlattenedFieldOf(Greens, FieldSaturation), -50);
  EXPECT_EQ(Range(), expected);
}

TEST_F(PanelTest, AngleKeepsTheWholePartTowardMinusInfinity) {
  // The stored hue is the floor of the angle, not a truncation toward zero: -0.25 becomes -1 and
  // -12.5 becomes -13. A full turn is not wrapped either, so 370 stays 370.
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

TEST_F(PanelTest, UserNumbersThatDoNotFitAreRefused) {
  // 12.5 * 65536 is 819200. 40000 is beyond the 16.16 limit of just under 32768, and NaN has no
  // fixed value, so both come back empty.
  EXPECT_EQ(FixedFromUser(12.5), 819200);
  EXPECT_FALSE(FixedFromUser(40000));
  EXPECT_FALSE(FixedFromUser(std::numeric_limits<double>::quiet_NaN()));
}

TEST_F(PanelTest, SelectingRedsShowsTheRedsAmountsWithoutMarkingTheValue) {
  Preset preset;
  WriteFlattenedField(preset.channelRange, FlattenedFieldOf(Reds, FieldHue), 10);
  WriteFlattenedField(preset.channelRange, FlattenedFieldOf(Reds, FieldSaturation), -25);
  WriteFlattenedField(preset.channelRange, FlattenedFieldOf(Reds, FieldLightness), 5);
  LoadPreset(preset);

  tintora::host::EditOutcome outcome = Edit(1, Reds);
  ASSERT_EQ(outcome.error, 0);
  // Selecting a channel changes only what the sliders show, so the range is not flagged as
  // changed.
  EXPECT_EQ(outcome.changed.changeFlags.at(2), 0);
  EXPECT_EQ(panel->Entry(3).name, "Red Hue");
  EXPECT_EQ(panel->Entry(4).name, "Red Saturation");
  EXPECT_EQ(panel->Entry(5).name, "Red Lightness");
  EXPECT_EQ(panel->Entry(3).value, Fixed(10));
  // -25 * 65536, written out so that this check does not lean on Fixed.
  EXPECT_EQ(panel->Entry(4).value, -1638400);
  EXPECT_EQ(panel->Entry(5).value, Fixed(5));
  // The change shows the channel; the update after it shows it again and
  // applies the greying.
  EXPECT_EQ(panel->CalledIndices(), (std::vector<int32_t>{3, 4, 5, 3, 4, 5, 7, 8, 9, 1, 3, 4, 5}));
  EXPECT_EQ(Range(), preset.channelRange);
}

TEST_F(PanelTest, PopupOutsideTheChannelsKeepsNamesAndValuesAndStoresNothing) {
  // Reds first, so that names which are kept can be told from names reset to the master's.
  ASSERT_EQ(Edit(1, Reds).error, 0);
  // 0 and 8 lie just outside the valid channels 1 to 7, one on either side.
  for (int32_t popup : {0, 8}) {
    panel->ClearCalls();
    tintora::host::EditOutcome select = Edit(1, popup);
    ASSERT_EQ(select.error, 0);
    EXPECT_EQ(select.changed.changeFlags.at(2), 0);
    EXPECT_EQ(panel->Entry(3).name, "Red Hue") << popup;
    // Compared with a valid selection, both showings of the channel at the front are absent and
    // only the greying pass remains.
    EXPECT_EQ(panel->CalledIndices(), (std::vector<int32_t>{7, 8, 9, 1, 3, 4, 5})) << popup;

    tintora::host::EditOutcome slider = Edit(4, Fixed(30));
    ASSERT_EQ(slider.error, 0);
    // The slider edit still raises the range's flag, yet with no channel selected the 30 reaches
    // no field and the range keeps its defaults.
    EXPECT_EQ(slider.changed.changeFlags.at(2), 1) << popup;
    EXPECT_EQ(Range(), DefaultFlattenedRange()) << popup;
  }
}

TEST_F(PanelTest, ColorizeGreysEitherSideAndWritesNothing) {
  tintora::host::EditOutcome on = Edit(6, 1);
  ASSERT_EQ(on.error, 0);
  EXPECT_EQ(on.changed.changeFlags.at(2), 0);
  // With colorize on, the channel popup and its three sliders are greyed. Entry 6 stays usable, or
  // the user could not switch back.
  EXPECT_EQ(Greyed(*panel), (std::vector<int32_t>{1, 3, 4, 5}));
  // The first seven calls come from the change, which applies the greying. The other ten are the
  // update's, which shows the channel in 3, 4, 5 and then greys again.
  EXPECT_EQ(panel->CalledIndices(),
            (std::vector<int32_t>{7, 8, 9, 1, 3, 4, 5, 3, 4, 5, 7, 8, 9, 1, 3, 4, 5}));

  ASSERT_EQ(Edit(6, 0).error, 0);
  EXPECT_EQ(Greyed(*panel), (std::vector<int32_t>{7, 8, 9}));
  EXPECT_EQ(Range(), DefaultFlattenedRange());
}

TEST_F(PanelTest, WithoutTheParamUtilsSuiteTheUserSeesBadParameterValue) {
  // The suite is taken away only now, after the fixture has set up the instance and the panel with
  // it.
  host.Suites().Remove(TEVRA_PARAM_UTILS_SUITE, ParamUtilsSuiteVersion);
  tintora::host::EditOutcome outcome = Edit(1, Reds);
  // The change reports no error code, only a message; the update after it returns the error as
  // well.
  EXPECT_EQ(outcome.changed.error, 0);
  EXPECT_TRUE(outcome.changed.ShowsMessage());
  EXPECT_EQ(outcome.changed.message, "Bad parameter value");
  EXPECT_EQ(outcome.update.error, ErrHostService);
  EXPECT_EQ(outcome.update.message, "Bad parameter value");
  EXPECT_EQ(panel->Entry(3).name, "Master Hue");
  EXPECT_TRUE(panel->Calls().empty());
  // Suites acquired before the failure must have been released on the way out.
  EXPECT_EQ(host.Suites().Held(), 0);
}

TEST_F(PanelTest, WithoutAValueHandleNothingIsShownOrWritten) {
  // A reference, so that clearing it clears the instance's own parameter and not a copy.
  HostHandle& value = instance->Params().Value(ParamChannelRange).u.arbitrary.value;
  HostHandle kept = value;
  value = nullptr;
  tintora::host::EditOutcome outcome = Edit(1, Reds);
  // Put back before the checks, so that the instance has its handle again at teardown.
  value = kept;
  EXPECT_EQ(outcome.changed.error, 0);
  EXPECT_EQ(outcome.update.error, 0);
  EXPECT_TRUE(panel->Calls().empty());
  EXPECT_EQ(panel->Entry(3).name, "Master Hue");
}

TEST_F(PanelTest, ScriptedSessionEqualsTheSamePresetWrittenDirectly) {
  // The amounts land in two channels because the popup moves between them: hue 30 in reds,
  // saturation -50 in channel 6. Switching colorize on and off again must leave no trace.
  const struct {
    int32_t index;
    int32_t value;
  } session[] = {{1, Reds}, {3, Fixed(30)}, {1, 6}, {4, Fixed(-50)}, {6, 1}, {6, 0}};
  for (const auto& edit : session) ASSERT_EQ(Edit(edit.index, edit.value).error, 0);

  Preset expected;
  WriteFlattenedField(expected.channelRange, FlattenedFieldOf(Reds, FieldHue), 30);
  WriteFlattenedField(expected.channelRange, FlattenedFieldOf(6, FieldSaturation), -50);
  expected.channel = 6;
  Preset edited;
  ASSERT_EQ(tintora::host::CapturePreset(*instance, &edited), "");
  EXPECT_EQ(edited.channelRange, expected.channelRange);
  // The JSON comparison takes in settings beyond the range, such as the selected channel.
  EXPECT_EQ(tintora::host::PresetToJson(edited), tintora::host::PresetToJson(expected));
}

TEST_F(PanelTest, PanelOfAYellowsPresetReadsAsTheUserSeesIt) {
  Preset preset;
  preset.channel = Yellows;
  WriteFlattenedField(preset.channelRange, FlattenedFieldOf(Yellows, FieldHue), -40);
  WriteFlattenedField(preset.channelRange, FlattenedFieldOf(Yellows, FieldSaturation), 15);
  WriteFlattenedField(preset.channelRange, FlattenedFieldOf(Yellows, FieldLightness), -7);
  LoadPreset(preset);
  // The text is compared exactly, padding included. The degree sign counts as one column although
  // UTF-8 stores it in two bytes, so the "(greyed)" notes line up.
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

TEST_F(PanelTest, UnchangedCustomValuesAreNotAdopted) {
  HostHandle before = instance->Params().Value(ParamChannelRange).u.arbitrary.value;
  const size_t handles = host.Handles().LiveHandles();
  // Selecting a channel alters no amount, so the parameter must keep the very same handle.
  ASSERT_EQ(Edit(1, Reds).error, 0);
  EXPECT_EQ(instance->Params().Value(ParamChannelRange).u.arbitrary.value, before);
  EXPECT_EQ(host.Handles().LiveHandles(), handles);
  ASSERT_EQ(Edit(3, Fixed(20)).error, 0);
  // A real edit installs a new handle. With the live count unchanged, the old one must have been
  // freed.
  EXPECT_NE(instance->Params().Value(ParamChannelRange).u.arbitrary.value, before);
  EXPECT_EQ(host.Handles().LiveHandles(), handles);
}

// Keys at frames 1 and 24: the master hue 0 -> 180, the colourise hue 10 -> 70.
// At frame 12 the panel shows the mix, and each edit becomes a key there.
TEST_F(PanelTest, EditsOfAnimatedValuesSetKeysAtTheCurrentTime) {
  using tintora::host::ParamStore;
  Preset preset;
  preset.keys = {{1, {}}, {24, {}}};
  // Only the master hue differs between the two range keys; the other amounts mix to their
  // defaults.
  WriteFlattenedField(preset.keys[1].values.channelRange, FlattenedFieldOf(1, FieldHue), 180);
  preset.keys[0].values.Number(ParamColorizeHue) = 10;
  preset.keys[1].values.Number(ParamColorizeHue) = 70;
  LoadPreset(preset);
  tintora::host::SetFrame(*instance, 12);
  // The panel is refreshed after the frame moves, so that its entries hold the values at frame 12.
  ASSERT_EQ(tintora::host::RefreshPanel(*instance, *panel).error, 0);
  ParamStore& params = instance->Params();
  const auto keyTimes = [&](int32_t index) {
    std::vector<int32_t> times;
    for (const tintora::host::ParamKey& key : params.Keys(index)) times.push_back(key.time);
    return times;
  };
  const int32_t scale = params.KeyTimeScale();
  // Baseline for the handle counts below, taken once both range keys exist.
  const size_t handles = host.Handles().LiveHandles();

  EXPECT_EQ(RangeField(1, FieldHue), 86);  // 180 * 11 / 23, truncated
  EXPECT_EQ(panel->Entry(3).value, Fixed(86));
  EXPECT_EQ(panel->Entry(7).value, params.NumberAt(7, 12, scale));
  // Rules out a panel that shows the first key's 10 instead of the mix at frame 12.
  EXPECT_NE(panel->Entry(7).value, Fixed(10));

  ASSERT_EQ(Edit(7, Fixed(50)).error, 0);
  EXPECT_EQ(keyTimes(7), (std::vector<int32_t>{1, 12, 24}));
  EXPECT_EQ(params.NumberAt(7, 12, scale), Fixed(50));
  EXPECT_EQ(keyTimes(ParamChannelRange), (std::vector<int32_t>{1, 24}));

  // The plug-in marks the range changed after edits that leave it as it was
  // (the amount it holds typed again, a handle pressed and let go where it
  // is): those set no key.
  ASSERT_EQ(Edit(4, Fixed(0)).error, 0);
  ASSERT_EQ(Edit(1, Reds).error, 0);
  tintora::host::ControlHost control(*instance);
  // The reds' endpoints in degrees, in the order of the RangeField names. They run through 0: the
  // range starts at 345 and ends at 15.
  const tintora::host::RangeEndpoints endpoints{315, 345, 15, 45};
  const std::optional<int32_t> grab =
      tintora::host::GrabOffset(endpoints, tintora::host::RangeStartEnd);
  ASSERT_TRUE(grab.has_value());
  const int32_t y = (tintora::host::HandleBandTop + tintora::host::HandleBandBottom) / 2;
  ASSERT_EQ(control.Click(*grab, y).outcome.error, 0);
  ASSERT_TRUE(control.Dragging());
  // Released at the very point where it was pressed, so the endpoints stay as they were.
  ASSERT_EQ(control.Drag(*grab, y, true).outcome.error, 0);
  EXPECT_EQ(keyTimes(ParamChannelRange), (std::vector<int32_t>{1, 24}));
  // Back to the master, since the saturation edits below go to the selected channel.
  ASSERT_EQ(Edit(1, 1).error, 0);
  EXPECT_EQ(host.Handles().LiveHandles(), handles);

  // A master edit: a new key holding the mix with the edit; typed again,
  // the same key takes the new value. The unanimated value stays.
  const FlattenedRange unanimated = Range();
  ASSERT_EQ(Edit(4, Fixed(-30)).error, 0);
  ASSERT_EQ(Edit(4, Fixed(-40)).error, 0);
  EXPECT_EQ(keyTimes(ParamChannelRange), (std::vector<int32_t>{1, 12, 24}));
  // Range() was read at frame 12 and so returned the mix, with master hue 86. The new key must
  // hold that 86 beside the saturation of -40.
  FlattenedRange expected = unanimated;
  WriteFlattenedField(expected, FlattenedFieldOf(1, FieldSaturation), -40);
  EXPECT_EQ(Range(), expected);
  EXPECT_EQ(panel->Entry(4).value, Fixed(-40));
  EXPECT_EQ(host.Handles().LiveHandles(), handles + 1);  // the new key's value
  // Flattens the parameter's own handle instead of the value at the current frame, which shows
  // that the edits went to the key alone.
  FlattenedRange stored{};
  ASSERT_EQ(
      tintora::host::FlattenChannelRange(
          *instance, ParamChannelRange, params.Value(ParamChannelRange).u.arbitrary.value, &stored),
      "");
  EXPECT_EQ(stored, preset.channelRange);

  // Elsewhere the keys still give their own mix.
  tintora::host::SetFrame(*instance, 24);
  ASSERT_EQ(tintora::host::RefreshPanel(*instance, *panel).error, 0);
  EXPECT_EQ(panel->Entry(3).value, Fixed(180));
  // The -40 lives in the key at frame 12 only, so at frame 24 the saturation is 0 again.
  EXPECT_EQ(panel->Entry(4).value, Fixed(0));
}

// Stops the instance's setup at the parameters, so that a test can begin without sequence data.
class PanelWithoutSequenceTest : public PanelTest {
 protected:
  PanelWithoutSequenceTest() : PanelTest(tintora::test::SetUpTo::Params) {}
};

TEST_F(PanelWithoutSequenceTest, FirstChangeSetsUpTheSequenceData) {
  // Precondition: without it the check after the edit would prove nothing.
  ASSERT_EQ(instance->SequenceData(), nullptr);
  ASSERT_EQ(Edit(1, Reds).error, 0);
  EXPECT_NE(instance->SequenceData(), nullptr);
  EXPECT_EQ(panel->Entry(3).name, "Red Hue");
}

}  // namespace
