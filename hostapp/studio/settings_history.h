// The steps the user can take back: the instance's whole settings before
// each edit, and those undone, for taking again. The oldest steps go once
// there are more than the limit, so a long session holds bounded memory.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>

#include "runtime/settings/settings_file.h"

namespace tintora::studio {

class SettingsHistory {
 public:
  explicit SettingsHistory(size_t limit) : limit_(limit) {}

  // An edit is made from `before`: it can be undone, and what was undone
  // can no longer be redone.
  void Record(host::InstanceSettings before);
  // The settings to go back (or forward) to, keeping `current` to return
  // to; none when there is no step that way.
  std::optional<host::InstanceSettings> Undo(host::InstanceSettings current);
  std::optional<host::InstanceSettings> Redo(host::InstanceSettings current);

  size_t UndoSteps() const { return undo_.size(); }
  size_t RedoSteps() const { return redo_.size(); }

 private:
  size_t limit_;
  std::deque<host::InstanceSettings> undo_;
  std::deque<host::InstanceSettings> redo_;
};

}  // namespace tintora::studio
