// The steps the user can take back. Each step holds only what it changed:
// for every parameter it touched, the value before and after and the run of
// keyframes that differs (an edit at one time changes one key), so a step of
// a look with many keys is as small as the edit. The oldest steps go once
// there are more than the step limit or they hold more than the byte
// limit (the newest step is kept whatever its size), so a long session
// holds bounded memory.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <vector>

#include "runtime/settings/settings_file.h"

namespace tintora::studio {

class SettingsHistory {
 public:
  SettingsHistory(size_t stepLimit, size_t byteLimit)
      : stepLimit_(stepLimit), byteLimit_(byteLimit) {}

  // An edit took the settings from `before` to `after`: it can be undone,
  // and what was undone can no longer be redone. An edit that changed
  // nothing is no step; false then.
  bool Record(const host::InstanceSettings& before, const host::InstanceSettings& after);
  // The settings one step back (or forward) from `current`; none when there
  // is no step that way, or when `current` is not the settings the step
  // left (the history is then dropped, as it no longer fits).
  std::optional<host::InstanceSettings> Undo(const host::InstanceSettings& current);
  std::optional<host::InstanceSettings> Redo(const host::InstanceSettings& current);

  size_t UndoSteps() const { return undo_.size(); }
  size_t RedoSteps() const { return redo_.size(); }
  // What the steps hold, roughly: their keys and values.
  size_t Bytes() const { return bytes_; }

  // One parameter's change: [0] before, [1] after. The keyframes from
  // `firstKey` on that differ, the rest being the same on both sides.
  template <class V>
  struct Change {
    size_t place = 0;  // in the parameter table; unused for the channel range
    V value[2]{};
    size_t firstKey = 0;
    std::vector<host::Keyframe<V>> keys[2];
  };
  struct Step {
    int32_t timeScale[2] = {1, 1};
    double mix[2] = {1.0, 1.0};
    std::optional<Change<host::FlattenedRange>> range;
    std::vector<Change<int32_t>> numbers;
    size_t bytes = 0;
  };

 private:
  std::optional<host::InstanceSettings> Take(std::deque<Step>& from, std::deque<Step>& to,
                                             const host::InstanceSettings& current, int side);
  void Push(std::deque<Step>& steps, Step step);
  void Trim();

  size_t stepLimit_;
  size_t byteLimit_;
  size_t bytes_ = 0;
  std::deque<Step> undo_;
  std::deque<Step> redo_;
};

}  // namespace tintora::studio
