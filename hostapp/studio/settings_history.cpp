/*
 * Keeps undo and redo as differences between two states of the settings. Record compares the
 * states and stores what differs; Undo and Redo both go through Take, which applies a step to a
 * copy of the current settings and moves the step to the other stack. The caller has to put the
 * returned settings into effect itself, because the next Take checks that the current values are
 * those the step expects. One byte count covers both stacks.
 */
#include "studio/settings_history.h"

#include <algorithm>
#include <utility>

namespace tintora::studio {
namespace {

template <class V>
bool SameKey(const host::Keyframe<V>& a, const host::Keyframe<V>& b) {
  return a.time == b.time && a.value == b.value;
}

// What changed from `before` to `after`, or none.
template <class V>
std::optional<SettingsHistory::Change<V>> Difference(const host::SavedParam<V>& before,
                                                     const host::SavedParam<V>& after,
                                                     size_t place) {
  const auto& from = before.keyframes;
  const auto& to = after.keyframes;
  const size_t shorter = std::min(from.size(), to.size());
  // The keys alike at the front and at the back are skipped, and what lies between is the change.
  // From A B C to A X C, head and tail are both 1, so B and X are stored with firstKey 1.
  size_t head = 0;
  while (head < shorter && SameKey(from[head], to[head])) ++head;
  size_t tail = 0;
  // The tail may not reach into the head, or a key would be counted twice. From A A to A, head is
  // 1 and no tail is left to match, so the change is one A removed at place 1.
  while (tail < shorter - head && SameKey(from[from.size() - 1 - tail], to[to.size() - 1 - tail])) {
    ++tail;
  }
  if (before.value == after.value && head == from.size() && head == to.size()) {
    return std::nullopt;
  }
  SettingsHistory::Change<V> change;
  change.place = place;
  change.value[0] = before.value;
  change.value[1] = after.value;
  change.firstKey = head;
  change.keys[0].assign(from.begin() + head, from.end() - tail);
  change.keys[1].assign(to.begin() + head, to.end() - tail);
  return change;
}

template <class V>
size_t BytesOf(const SettingsHistory::Change<V>& change) {
  return sizeof change +
         (change.keys[0].size() + change.keys[1].size()) * sizeof(host::Keyframe<V>);
}

// `param` taken to side `side` of `change`; false when it is not at the
// other side now.
template <class V>
bool Apply(const SettingsHistory::Change<V>& change, int side, host::SavedParam<V>& param) {
  // With side 0 the change is taken back, with side 1 it is made again; the keys being left are
  // those of the opposite side. All checks come before the first write, so a false return leaves
  // `param` untouched.
  const auto& leaving = change.keys[1 - side];
  const auto& coming = change.keys[side];
  auto& keys = param.keyframes;
  // The length is checked first so that the comparison below cannot run past the last key.
  if (param.value != change.value[1 - side] || change.firstKey + leaving.size() > keys.size()) {
    return false;
  }
  const auto first = keys.begin() + std::ptrdiff_t(change.firstKey);
  if (!std::equal(leaving.begin(), leaving.end(), first, SameKey<V>)) return false;
  param.value = change.value[side];
  if (leaving.size() == coming.size()) {
    std::copy(coming.begin(), coming.end(), first);
  } else {
    // erase returns the place after the removed keys, which is where the others go in. This also
    // serves when either run is empty, as for a key added or deleted.
    keys.insert(keys.erase(first, first + std::ptrdiff_t(leaving.size())), coming.begin(),
                coming.end());
  }
  return true;
}

}  // namespace

// Both states must list their numbers in the same order and count, since they are compared place
// by place.
bool SettingsHistory::Record(const host::InstanceSettings& before,
                             const host::InstanceSettings& after) {
  Step step;
  step.timeScale[0] = before.timeScale;
  step.timeScale[1] = after.timeScale;
  step.mix[0] = before.mix;
  step.mix[1] = after.mix;
  step.range = Difference(before.channelRange, after.channelRange, 0);
  for (size_t place = 0; place < before.numbers.size(); ++place) {
    if (auto change = Difference(before.numbers[place], after.numbers[place], place)) {
      step.numbers.push_back(std::move(*change));
    }
  }
  if (before.timeScale == after.timeScale && before.mix == after.mix && !step.range &&
      step.numbers.empty()) {
    return false;
  }
  // The size is worked out once and travels with the step, so what is added to bytes_ is exactly
  // what is later taken off.
  step.bytes = sizeof step + (step.range ? BytesOf(*step.range) : 0);
  for (const Change<int32_t>& change : step.numbers) step.bytes += BytesOf(change);
  // A new edit makes the undone steps unreachable, so their bytes are given back before they are
  // dropped.
  for (const Step& dropped : redo_) bytes_ -= dropped.bytes;
  redo_.clear();
  Push(undo_, std::move(step));
  Trim();
  return true;
}

std::optional<host::InstanceSettings> SettingsHistory::Undo(const host::InstanceSettings& current) {
  return Take(undo_, redo_, current, 0);
}

std::optional<host::InstanceSettings> SettingsHistory::Redo(const host::InstanceSettings& current) {
  return Take(redo_, undo_, current, 1);
}

// Undo calls this with side 0 and Redo with side 1; the values at 1 - side are what `current` must
// hold now.
std::optional<host::InstanceSettings> SettingsHistory::Take(std::deque<Step>& from,
                                                            std::deque<Step>& to,
                                                            const host::InstanceSettings& current,
                                                            int side) {
  if (from.empty()) return std::nullopt;
  Step& step = from.back();
  // The step is applied to a copy, so one that fits only in part never reaches the caller.
  host::InstanceSettings target = current;
  bool fits = target.timeScale == step.timeScale[1 - side];
  target.timeScale = step.timeScale[side];
  fits = fits && target.mix == step.mix[1 - side];
  target.mix = step.mix[side];
  if (step.range) fits = fits && Apply(*step.range, side, target.channelRange);
  for (const Change<int32_t>& change : step.numbers) {
    fits = fits && Apply(change, side, target.numbers[change.place]);
  }
  // If one value does not match, the older steps cannot be relied on either, as each builds on the
  // state the next one left. Both stacks are emptied and the count starts again at zero.
  if (!fits) {
    undo_.clear();
    redo_.clear();
    bytes_ = 0;
    return std::nullopt;
  }
  // `step` refers to the last entry of `from`, so it is moved out before that entry is popped.
  // bytes_ stays as it is, since the step is still held.
  to.push_back(std::move(step));
  from.pop_back();
  return target;
}

void SettingsHistory::Push(std::deque<Step>& steps, Step step) {
  bytes_ += step.bytes;
  steps.push_back(std::move(step));
}

// Record empties the redo stack before calling this, so bytes_ counts undo steps alone here. With
// a byte limit of 100 and steps of 60, 30 and 50, the total of 140 drops the 60 and stops at 80.
void SettingsHistory::Trim() {
  // The oldest go first; the newest stays however large, so that the last
  // edit can always be taken back.
  while (undo_.size() > stepLimit_ || (bytes_ > byteLimit_ && undo_.size() > 1)) {
    bytes_ -= undo_.front().bytes;
    undo_.pop_front();
  }
}

}  // namespace tintora::studio
