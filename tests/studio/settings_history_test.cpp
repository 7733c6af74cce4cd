/*
 * Exercises an undo history of instance settings through its Record, Undo and Redo calls. Each
 * test plays the caller: it records settings before and after an edit, then hands Undo or Redo the
 * settings it holds at that moment and gets back the ones to hold next, or an empty optional when
 * no step can be taken. The constructor takes a limit on the number of steps and a limit on their
 * bytes, and the tests set one far out of reach when they probe the other.
 */
#include "studio/settings_history.h"

#include <gtest/gtest.h>

namespace tintora::studio {
namespace {

// Settings told apart by their time scale alone.
host::InstanceSettings Marked(int32_t mark) {
  host::InstanceSettings settings;
  settings.timeScale = mark;
  return settings;
}

// The marks recorded here are positive, so -1 can stand for "no settings came back".
int32_t MarkOf(const std::optional<host::InstanceSettings>& settings) {
  return settings ? settings->timeScale : -1;
}

// Edits from mark 1 to 2, 2 to 3, ... up to `last`.
void EditUpTo(SettingsHistory& history, int32_t last) {
  // Each edit starts where the one before it ended, so the steps form a chain. A `last` of 4
  // records three steps.
  for (int32_t mark = 1; mark < last; ++mark) history.Record(Marked(mark), Marked(mark + 1));
}

TEST(SettingsHistory, KeepsOnlyTheNewestStepsUpToTheLimit) {
  // Three edits meet a limit of two: the step from 1 to 2 goes, so the third undo, from mark 2,
  // finds nothing.
  SettingsHistory history(2, 1 << 20);
  EditUpTo(history, 4);
  EXPECT_EQ(MarkOf(history.Undo(Marked(4))), 3);
  EXPECT_EQ(MarkOf(history.Undo(Marked(3))), 2);
  EXPECT_EQ(MarkOf(history.Undo(Marked(2))), -1);
  EXPECT_EQ(history.RedoSteps(), 2u);
  // The undo that found nothing left both undone steps in place, so redo can still climb from 2 to
  // 4.
  EXPECT_EQ(MarkOf(history.Redo(Marked(2))), 3);
  EXPECT_EQ(MarkOf(history.Redo(Marked(3))), 4);
  EXPECT_EQ(MarkOf(history.Redo(Marked(4))), -1);
}

TEST(SettingsHistory, AnEditAfterUndoDropsWhatCouldBeRedone) {
  SettingsHistory history(200, 1 << 20);
  history.Record(Marked(1), Marked(2));
  EXPECT_EQ(MarkOf(history.Undo(Marked(2))), 1);
  // Starts from 1, where the undo went back to. The undone step to 2 is no longer ahead of the
  // settings and must go.
  history.Record(Marked(1), Marked(5));
  EXPECT_EQ(history.RedoSteps(), 0u);
  EXPECT_EQ(MarkOf(history.Redo(Marked(5))), -1);
  EXPECT_EQ(MarkOf(history.Undo(Marked(5))), 1);
}

TEST(SettingsHistory, AnEditThatChangesNothingIsNoStep) {
  SettingsHistory history(200, 1 << 20);
  EXPECT_FALSE(history.Record(Marked(3), Marked(3)));
  EXPECT_EQ(history.UndoSteps(), 0u);
}

TEST(SettingsHistory, SettingsThatAreNotWhereTheStepLeftThemDropTheHistory) {
  SettingsHistory history(200, 1 << 20);
  EditUpTo(history, 3);
  // The newest step ended at 3, so settings marked 7 do not fit it. Both steps are dropped, not
  // just that one.
  EXPECT_EQ(MarkOf(history.Undo(Marked(7))), -1);
  EXPECT_EQ(history.UndoSteps(), 0u);
  EXPECT_EQ(history.Bytes(), 0u);
}

// A keyframed look: `keys` keys of the hue, every one at its own time.
host::InstanceSettings Keyed(size_t keys) {
  host::InstanceSettings settings = host::DefaultInstanceSettings();
  auto& hue = settings.numbers[0];
  for (size_t key = 0; key < keys; ++key) {
    // Key 10 sits at time 100 with the value 10; the tests below count on value equal to index.
    hue.keyframes.push_back({int32_t(key * 10), int32_t(key)});
  }
  settings.channelRange.keyframes.push_back({0, host::DefaultFlattenedRange()});
  return settings;
}

// A step holds what the edit changed, not the look: one key set, one key
// added, one taken away, and each comes back exactly.
TEST(SettingsHistory, AStepOfAManyKeyedLookHoldsOnlyTheKeysItChanged) {
  const host::InstanceSettings before = Keyed(20000);
  host::InstanceSettings set = before;
  set.numbers[0].keyframes[500].value = -7;
  host::InstanceSettings added = set;
  added.numbers[0].keyframes.insert(added.numbers[0].keyframes.begin() + 800, {8005, 99});
  host::InstanceSettings removed = added;
  removed.numbers[0].keyframes.erase(removed.numbers[0].keyframes.begin() + 3);
  // Makes the last step carry two kinds of change at once, a key gone and a range value altered.
  // Flipping a bit is sure to give another value than the default.
  removed.channelRange.value[0] ^= 1;
  const host::InstanceSettings* states[] = {&before, &set, &added, &removed};

  SettingsHistory history(200, 1 << 20);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(history.Record(*states[i], *states[i + 1]));
  // Three copies of 20000 keys could not fit in this, so the steps must hold differences.
  EXPECT_LT(history.Bytes(), 4096u);
  const auto same = [](const host::InstanceSettings& a, const host::InstanceSettings& b) {
    return host::SettingsToJson(a) == host::SettingsToJson(b);
  };
  host::InstanceSettings current = removed;
  for (int i = 2; i >= 0; --i) {
    std::optional<host::InstanceSettings> back = history.Undo(current);
    ASSERT_TRUE(back);
    EXPECT_TRUE(same(*back, *states[i])) << "undo to " << i;
    // The result of one undo is the input of the next, so a step that came back inexactly would
    // also spoil the ones after it.
    current = *back;
  }
  for (int i = 1; i <= 3; ++i) {
    std::optional<host::InstanceSettings> forward = history.Redo(current);
    ASSERT_TRUE(forward);
    EXPECT_TRUE(same(*forward, *states[i])) << "redo to " << i;
    current = *forward;
  }
}

// Past the byte limit the oldest steps go; the newest stays whatever its size.
TEST(SettingsHistory, TheOldestStepsGoPastTheByteLimit) {
  const host::InstanceSettings empty = host::DefaultInstanceSettings();
  const host::InstanceSettings keyed = Keyed(1000);
  SettingsHistory history(200, 4096);
  history.Record(empty, keyed);  // a thousand keys: beyond the limit alone
  EXPECT_EQ(history.UndoSteps(), 1u);
  EXPECT_GT(history.Bytes(), 4096u);
  host::InstanceSettings edited = keyed;
  edited.numbers[0].keyframes[10].value = 5;
  history.Record(keyed, edited);
  // Still one step, but another one: the thousand-key step was over the limit by itself and went
  // when the small edit arrived.
  EXPECT_EQ(history.UndoSteps(), 1u);
  EXPECT_LE(history.Bytes(), 4096u);
  std::optional<host::InstanceSettings> back = history.Undo(edited);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->numbers[0].keyframes[10].value, 10);
  EXPECT_FALSE(history.Undo(*back));
}

}  // namespace
}  // namespace tintora::studio
