#include "runtime/drawing/panel_commands.h"

#include <vector>

namespace tintora::host {

void DisposeCustomValue(Instance& instance, int32_t index, HostHandle handle) {
  if (handle == nullptr) return;
  ArbitraryDataRequest request{};
  request.op = ArbDispose;
  request.paramIndex = index;
  request.slot1.handle = handle;
  instance.Send(CmdArbitraryDataCallback, nullptr, nullptr, &request);
}

namespace {

// The copy's outcome, with the message the plug-in gave when it failed.
Outcome CopyForCommand(Instance& instance, int32_t index, HostHandle source, HostHandle* copy) {
  *copy = nullptr;
  ArbitraryDataRequest request{};
  request.op = ArbCopy;
  request.paramIndex = index;
  request.slot1.handle = source;
  request.slot2.pointer = copy;
  Outcome outcome = instance.Send(CmdArbitraryDataCallback, nullptr, nullptr, &request);
  if (outcome.error != 0 && *copy != nullptr) {
    // A copy that failed half-way may already hold a new handle.
    DisposeCustomValue(instance, index, *copy);
    *copy = nullptr;
  }
  return outcome;
}

}  // namespace

int32_t CopyCustomValue(Instance& instance, int32_t index, HostHandle source, HostHandle* copy) {
  return CopyForCommand(instance, index, source, copy).error;
}

namespace {

// The record of an animated parameter carries its value at the instance's
// time: a number as mixed there, a custom-data value as a new handle made
// there (in `made`).
Outcome RecordAtTime(Instance& instance, int32_t index, ParamValue& record, HostHandle* made) {
  Outcome outcome;
  ParamStore& store = instance.Params();
  if (instance.TimeScale() <= 0) {
    outcome.error = ErrParameter;
  } else if (record.type == ParamTypeArbitrary) {
    outcome.error = store.MakeHandleAt(index, instance.Time(), instance.TimeScale(), made);
    record.u.arbitrary.value = *made;
    if (outcome.error != 0 && !instance.ArbitraryMessage().empty()) {
      outcome.flags = OutFlagShowMessage;
      outcome.message = instance.ArbitraryMessage();
    }
  } else if (int32_t* field = NumberField(record)) {
    *field = store.NumberAt(index, instance.Time(), instance.TimeScale());
  }
  return outcome;
}

// A changed record of an animated parameter: its value becomes a key at the
// instance's time, and the rest of the record (name, greying) is kept as for
// any other parameter. The plug-in's error, if the key could not be made.
int32_t AdoptAtTime(Instance& instance, int32_t index, const ParamValue& record) {
  ParamStore& store = instance.Params();
  ParamValue& current = store.Value(index);
  const ParamValue unanimated = current;
  current = record;
  current.id = unanimated.id;
  if (record.type == ParamTypeArbitrary) {
    current.u.arbitrary = unanimated.u.arbitrary;
    return store.EditHandleAt(index, instance.Time(), instance.TimeScale(),
                              record.u.arbitrary.value);
  }
  if (const int32_t* number = NumberField(record)) {
    *NumberField(current) = *NumberField(unanimated);
    store.EditNumberAt(index, instance.Time(), instance.TimeScale(), *number);
  }
  return 0;
}

}  // namespace

Outcome SendParamCommand(Instance& instance, int32_t command, EffectWorld* output, void* extra) {
  ParamStore& store = instance.Params();
  const int32_t count = store.Count();
  std::vector<ParamValue> records(static_cast<size_t>(count));
  std::vector<HostHandle> copies(static_cast<size_t>(count), nullptr);
  for (int32_t i = 0; i < count; ++i) {
    ParamValue& record = records[size_t(i)];
    record = store.Value(i);
    record.id = 0;
    Outcome copied;
    if (store.Animated(i)) {
      copied = RecordAtTime(instance, i, record, &copies[size_t(i)]);
    } else if (record.type == ParamTypeArbitrary && record.u.arbitrary.value != nullptr) {
      copied = CopyForCommand(instance, i, record.u.arbitrary.value, &copies[size_t(i)]);
      record.u.arbitrary.value = copies[size_t(i)];
    }
    if (copied.error != 0) {
      for (int32_t k = 0; k < i; ++k) DisposeCustomValue(instance, k, copies[size_t(k)]);
      return copied;
    }
  }
  std::vector<ParamValue*> pointers;
  for (ParamValue& record : records) pointers.push_back(&record);

  Outcome outcome = instance.Send(command, pointers.data(), output, extra);

  for (int32_t i = 0; i < count; ++i) {
    const ParamValue& record = records[size_t(i)];
    const int32_t flags = record.id;
    outcome.changeFlags.push_back(flags);
    const bool changed = (flags & ChangeFlagValueChanged) != 0;
    HostHandle copy = copies[size_t(i)];
    if (!changed) {
      DisposeCustomValue(instance, i, copy);
      continue;
    }
    if (store.Animated(i)) {
      if (copy != nullptr && record.u.arbitrary.value != copy) {
        DisposeCustomValue(instance, i, copy);
      }
      const int32_t err = AdoptAtTime(instance, i, record);
      if (outcome.error == 0) outcome.error = err;
      continue;
    }
    ParamValue& current = store.Value(i);
    if (copy != nullptr) {
      // The plug-in may have put another handle into the record: whatever it
      // holds becomes the value, and the host lets go of the others.
      HostHandle adopted = record.u.arbitrary.value;
      if (adopted != copy) DisposeCustomValue(instance, i, copy);
      if (adopted != current.u.arbitrary.value) {
        DisposeCustomValue(instance, i, current.u.arbitrary.value);
      }
    }
    const int32_t id = current.id;
    current = record;
    current.id = id;
  }
  return outcome;
}

}  // namespace tintora::host
