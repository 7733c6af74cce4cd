/*
 * Holds an effect's parameters in parallel arrays of declarations, current values and keys, index
 * 0 being the input layer. Commands work on temporary records: PrepareCommandRecords evaluates
 * them at the current time, and AdoptChangedRecords must follow a successful preparation to store
 * changes and dispose temporary handles. Checkout and Checkin serve single reads at other times
 * and count those outstanding. Arbitrary handles in values, defaults and keys belong to the store,
 * which frees them through the plug-in.
 */
#include "runtime/core/param_store.h"

#include <algorithm>

namespace tintora::host {

// Null marks a type without a number, and callers use that as their test.
int32_t* NumberField(ParamValue& value) {
  switch (value.type) {
    case ParamTypePopup:
      return &value.u.popup.value;
    case ParamTypeCheckbox:
      return &value.u.checkbox.value;
    case ParamTypeAngle:
      return &value.u.angle.value;
    case ParamTypeSlider:
      return &value.u.slider.value;
    default:
      return nullptr;
  }
}

const int32_t* NumberField(const ParamValue& value) {
  return NumberField(const_cast<ParamValue&>(value));
}

// A popup or checkbox value is a choice: mixing entries 1 and 3 would select the unrelated entry
// 2.
bool HoldsBetweenKeys(const ParamValue& value) {
  return value.type == ParamTypePopup || value.type == ParamTypeCheckbox;
}

ParamStore::ParamStore() {
  ParamValue layer{};
  layer.type = ParamTypeLayer;
  declarations_.push_back(layer);
  values_.push_back(layer);
  keys_.emplace_back();
}

int32_t ParamStore::Add(int32_t index, const ParamValue* declaration) {
  if (declaration == nullptr) return ErrNullArgument;
  // -1 appends; an explicit index must be the next free one, which keeps the three arrays in step.
  if (index != -1 && index != Count()) return ErrParameter;
  declarations_.push_back(*declaration);
  values_.push_back(*declaration);
  keys_.emplace_back();
  return 0;
}

int32_t ParamStore::IndexOf(int32_t identifier) const {
  for (int32_t i = 1; i < Count(); ++i) {
    if (declarations_[size_t(i)].id == identifier) return i;
  }
  return -1;
}

void ParamStore::SetInputWorld(const EffectWorld& world) {
  values_[0].u.layer.world = world;
}

void ParamStore::Dispose(int32_t index, HostHandle handle) {
  // Skipping null lets callers dispose without testing first.
  if (handle != nullptr && send_) DisposeValue(send_, index, handle);
}

void ParamStore::DisposeKeys(int32_t index) {
  for (const ParamKey& key : keys_.at(size_t(index))) Dispose(index, key.handle);
  keys_[size_t(index)].clear();
}

// Takes ownership of the handles in the new keys. None of them may also be in the old keys, which
// are disposed first.
void ParamStore::SetKeys(int32_t index, std::vector<ParamKey> keys) {
  DisposeKeys(index);
  keys_.at(size_t(index)) = std::move(keys);
}

void ParamStore::SetHandleValue(int32_t index, HostHandle handle) {
  HostHandle& value = Value(index).u.arbitrary.value;
  // The plug-in may have edited the value behind the same handle; disposing it then would leave
  // the store with a dead one.
  if (value != handle) Dispose(index, value);
  value = handle;
}

int32_t ParamStore::NumberAt(int32_t index, int32_t time, int32_t timeScale) const {
  const ParamValue& value = values_.at(size_t(index));
  const int32_t* field = NumberField(value);
  if (field == nullptr) return 0;
  const std::vector<ParamKey>& keys = keys_[size_t(index)];
  if (keys.empty()) return *field;
  const KeyPosition at = LocateTime(keys, keyScale_, time, timeScale);
  // The left key's number holds until the next key is reached.
  if (HoldsBetweenKeys(value)) return keys[at.left].number;
  return MixFixed(keys[at.left].number, keys[at.right].number, at);
}

// On success the caller owns the new handle, whether copied or interpolated, and must dispose it
// or pass it on.
int32_t ParamStore::MakeHandleAt(int32_t index, int32_t time, int32_t timeScale,
                                 HostHandle* out) const {
  *out = nullptr;
  if (!send_) return ErrHostService;
  const std::vector<ParamKey>& keys = keys_.at(size_t(index));
  if (keys.empty()) return CopyValue(send_, index, values_[size_t(index)].u.arbitrary.value, out);
  const KeyPosition at = LocateTime(keys, keyScale_, time, timeScale);
  if (!at.Between()) return CopyValue(send_, index, keys[at.left].handle, out);
  return InterpolateValues(send_, index, keys[at.left].handle, keys[at.right].handle, at.Fraction(),
                           out);
}

namespace {

// The key at `time`, made when there is none yet (keys stay in time order).
ParamKey& KeyAt(std::vector<ParamKey>& keys, int32_t time) {
  auto it = std::lower_bound(keys.begin(), keys.end(), time,
                             [](const ParamKey& key, int32_t t) { return key.time < t; });
  // Inserting at the lower bound keeps the order LocateTime searches by. The returned reference
  // lasts only until the vector changes again.
  if (it == keys.end() || it->time != time) it = keys.insert(it, ParamKey{time, 0, nullptr});
  return *it;
}

}  // namespace

void ParamStore::SetNumberAt(int32_t index, int32_t time, int32_t timeScale, int32_t number) {
  int32_t* field = NumberField(Value(index));
  if (field == nullptr) return;
  std::vector<ParamKey>& keys = keys_[size_t(index)];
  if (keys.empty()) {
    *field = number;
    return;
  }
  // The key time is rounded down, so with 24 key units a second the moment 11/30 edits or creates
  // the key at 8.
  KeyAt(keys, ToKeyTime(time, timeScale, keyScale_)).number = number;
}

void ParamStore::SetHandleAt(int32_t index, int32_t time, int32_t timeScale, HostHandle handle) {
  std::vector<ParamKey>& keys = keys_.at(size_t(index));
  if (keys.empty()) {
    SetHandleValue(index, handle);
    return;
  }
  ParamKey& key = KeyAt(keys, ToKeyTime(time, timeScale, keyScale_));
  if (key.handle != handle) Dispose(index, key.handle);
  key.handle = handle;
}

void ParamStore::EditNumberAt(int32_t index, int32_t time, int32_t timeScale, int32_t number) {
  // Avoids a needless key: between 0 at time 0 and 100 at time 10, setting 50 at time 5 changes
  // nothing.
  if (NumberAt(index, time, timeScale) != number) SetNumberAt(index, time, timeScale, number);
}

// Takes over the given handle in each case: it is stored when it differs from the present value,
// and disposed when it is equal or a step fails.
int32_t ParamStore::EditHandleAt(int32_t index, int32_t time, int32_t timeScale,
                                 HostHandle handle) {
  HostHandle now = nullptr;
  bool same = false;
  int32_t err = MakeHandleAt(index, time, timeScale, &now);
  if (err == 0) err = CompareValues(send_, index, now, handle, &same);
  Dispose(index, now);
  if (err != 0 || same) {
    Dispose(index, handle);
    return err;
  }
  SetHandleAt(index, time, timeScale, handle);
  return 0;
}

void ParamStore::SetCurrentTime(int32_t time, int32_t timeScale) {
  time_ = time;
  timeScale_ = timeScale;
}

int32_t ParamStore::CurrentNumber(int32_t index) const {
  // Without a usable time scale the keys are ignored and the stored number is returned.
  if (timeScale_ <= 0) {
    const int32_t* field = NumberField(values_.at(size_t(index)));
    return field != nullptr ? *field : 0;
  }
  return NumberAt(index, time_, timeScale_);
}

ParamValue** ParamStore::PrepareCommandRecords() {
  // The plug-in gets copies, so what it writes reaches the store only through AdoptChangedRecords.
  commandRecords_ = values_;
  commandHandles_.assign(values_.size(), nullptr);
  commandPointers_.clear();
  prepareError_ = 0;
  for (int32_t i = 0; i < Count(); ++i) {
    ParamValue& record = commandRecords_[size_t(i)];
    // In a command record this field carries change flags back from the plug-in, so the identifier
    // is cleared out of it.
    record.id = 0;
    commandPointers_.push_back(&record);
    // After an error the loop still collects pointers but evaluates nothing more.
    if (!Animated(i) || prepareError_ != 0) continue;
    if (timeScale_ <= 0) {
      prepareError_ = ErrParameter;
    } else if (IsArbitrary(i)) {
      prepareError_ = MakeHandleAt(i, time_, timeScale_, &commandHandles_[size_t(i)]);
      record.u.arbitrary.value = commandHandles_[size_t(i)];
    } else if (int32_t* field = NumberField(record)) {
      *field = NumberAt(i, time_, timeScale_);
    }
  }
  if (prepareError_ != 0) {
    // A refused command is never adopted, so its handles have to be disposed here.
    for (int32_t i = 0; i < Count(); ++i) Dispose(i, commandHandles_[size_t(i)]);
    commandHandles_.assign(values_.size(), nullptr);
  }
  return commandPointers_.data();
}

std::vector<int32_t> ParamStore::AdoptChangedRecords() {
  std::vector<int32_t> flags(values_.size(), 0);
  // Bounded by both sizes because parameters can be added while a command runs, leaving more
  // values than records.
  for (size_t i = 0; i < commandRecords_.size() && i < values_.size(); ++i) {
    const auto index = int32_t(i);
    const ParamValue& record = commandRecords_[i];
    HostHandle made = i < commandHandles_.size() ? commandHandles_[i] : nullptr;
    flags[i] = record.id;
    if ((flags[i] & ChangeFlagValueChanged) == 0) {
      Dispose(index, made);
      continue;
    }
    ParamValue& value = values_[i];
    if (!Animated(index)) {
      // The record's id now holds change flags, so the real identifier is kept across the
      // assignment.
      const int32_t id = value.id;
      value = record;
      value.id = id;
    } else if (IsArbitrary(index)) {
      // The plug-in changed the value it was handed at this moment.
      SetHandleAt(index, time_, timeScale_, record.u.arbitrary.value);
      // If the plug-in kept the handle it was given, the key now owns it; only a replaced one is
      // disposed.
      if (made != record.u.arbitrary.value) Dispose(index, made);
    } else if (const int32_t* field = NumberField(record)) {
      SetNumberAt(index, time_, timeScale_, *field);
    }
  }
  commandHandles_.clear();
  return flags;
}

int32_t ParamStore::Checkout(int32_t index, int32_t time, int32_t /*timeStep*/, int32_t timeScale,
                             ParamValue* out) {
  if (out == nullptr) return ErrNullArgument;
  if (!Has(index)) return ErrParameter;
  // Taken before a handle is made or the count raised, so a fault leaves nothing to check in.
  if (int32_t fault = faults_.Take(FaultPoint::CheckoutParam)) return fault;
  ParamValue value = values_[size_t(index)];
  if (Animated(index)) {
    if (timeScale <= 0) return ErrParameter;
    if (IsArbitrary(index)) {
      HostHandle made = nullptr;
      if (int32_t err = MakeHandleAt(index, time, timeScale, &made)) return err;
      value.u.arbitrary.value = made;
      // Only handles made for a checkout are listed. For a parameter without keys the caller gets
      // the store's own handle, which Checkin must not dispose.
      checkedOut_.push_back({index, made});
    } else if (int32_t* field = NumberField(value)) {
      *field = NumberAt(index, time, timeScale);
    }
  }
  *out = value;
  ++outstanding_;
  return 0;
}

int32_t ParamStore::Checkin(const ParamValue* param) {
  if (param == nullptr) return ErrNullArgument;
  // Refuses a checkin that has no checkout left to match.
  if (outstanding_ == 0) return ErrParameter;
  if (param->type == ParamTypeArbitrary) {
    auto made = std::find_if(checkedOut_.begin(), checkedOut_.end(), [param](const auto& c) {
      return c.handle == param->u.arbitrary.value;
    });
    if (made != checkedOut_.end()) {
      Dispose(made->index, made->handle);
      checkedOut_.erase(made);
    }
  }
  --outstanding_;
  return 0;
}

void ParamStore::ReleaseHandles() {
  for (const CheckedOutHandle& made : checkedOut_) Dispose(made.index, made.handle);
  checkedOut_.clear();
  for (int32_t i = 1; i < Count(); ++i) {
    if (!IsArbitrary(i)) continue;
    DisposeKeys(i);
    ArbitraryValue& value = values_[size_t(i)].u.arbitrary;
    Dispose(i, value.value);
    // Value and default may be one handle, which must be disposed only once.
    if (value.defaultValue != value.value) Dispose(i, value.defaultValue);
    value.value = nullptr;
    value.defaultValue = nullptr;
    // The declaration was copied with the same default handle, so it is cleared as well to leave
    // no dead pointer.
    declarations_[size_t(i)].u.arbitrary.defaultValue = nullptr;
  }
}

}  // namespace tintora::host
