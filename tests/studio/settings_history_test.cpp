/*
 * Checks the undo and redo history of the settings. The caller passes its current settings to each
 * call: Record keeps them as an undo step, Undo returns the newest step and keeps the passed
 * settings for Redo, and Redo does the reverse.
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

int32_t MarkOf(const std::optional<host::InstanceSettings>& settings) {
  // -1 stands for no step; the tests use only positive marks.
  return settings ? settings->timeScale : -1;
}

TEST(SettingsHistory, KeepsOnlyTheNewestStepsUpToTheLimit) {
  SettingsHistory history(2);
  for (int32_t mark = 1; mark <= 3; ++mark) history.Record(Marked(mark));
  EXPECT_EQ(MarkOf(history.Undo(Marked(4))), 3);
  EXPECT_EQ(MarkOf(history.Undo(Marked(3))), 2);
  // With a limit of 2, mark 1 was dropped when 3 was recorded. This empty Undo also adds no redo
  // step, so 2 remain.
  EXPECT_EQ(MarkOf(history.Undo(Marked(2))), -1);
  EXPECT_EQ(history.RedoSteps(), 2u);
  EXPECT_EQ(MarkOf(history.Redo(Marked(2))), 3);
  EXPECT_EQ(MarkOf(history.Redo(Marked(3))), 4);
  EXPECT_EQ(MarkOf(history.Redo(Marked(4))), -1);
}

TEST(SettingsHistory, AnEditAfterUndoDropsWhatCouldBeRedone) {
  SettingsHistory history(200);
  history.Record(Marked(1));
  EXPECT_EQ(MarkOf(history.Undo(Marked(2))), 1);
  history.Record(Marked(1));
  EXPECT_EQ(history.RedoSteps(), 0u);
  // Before the second Record, a Redo would have returned mark 2.
  EXPECT_EQ(MarkOf(history.Redo(Marked(5))), -1);
  EXPECT_EQ(MarkOf(history.Undo(Marked(5))), 1);
}

}  // namespace
}  // namespace tintora::studio
