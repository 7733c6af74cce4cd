/*
 * Moves whole settings between two bounded stacks, newest at the back: an edit pushes onto the
 * undo stack and empties the redo stack, while Undo and Redo are the same step in opposite
 * directions.
 */
#include "studio/settings_history.h"

#include <utility>

namespace tintora::studio {
namespace {

void PushBounded(std::deque<host::InstanceSettings>& steps, host::InstanceSettings settings,
                 size_t limit) {
  steps.push_back(std::move(settings));
  while (steps.size() > limit) steps.pop_front();
}

// With `from` holding A, B and current C, B is returned, A stays, and C goes onto `to`. When
// `from` is empty, `to` is left untouched.
std::optional<host::InstanceSettings> Step(std::deque<host::InstanceSettings>& from,
                                           std::deque<host::InstanceSettings>& to,
                                           host::InstanceSettings current, size_t limit) {
  if (from.empty()) return std::nullopt;
  host::InstanceSettings target = std::move(from.back());
  from.pop_back();
  PushBounded(to, std::move(current), limit);
  return target;
}

}  // namespace

void SettingsHistory::Record(host::InstanceSettings before) {
  PushBounded(undo_, std::move(before), limit_);
  redo_.clear();
}

std::optional<host::InstanceSettings> SettingsHistory::Undo(host::InstanceSettings current) {
  return Step(undo_, redo_, std::move(current), limit_);
}

std::optional<host::InstanceSettings> SettingsHistory::Redo(host::InstanceSettings current) {
  return Step(redo_, undo_, std::move(current), limit_);
}

}  // namespace tintora::studio
