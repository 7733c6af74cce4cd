/*
 * Runs an effect's commands through its entry function and keeps what the effect must find again
 * at the next one. Both forms of Send end in Run, which fills the input and output records from
 * the host and the kept fields, calls the effect, then stores the handles and parameter count it
 * left. During the call the effect reaches its parameters through static callbacks, which get back
 * to the instance by the ref in the input. Close disposes of the parameter values and then sends
 * the teardown.
 */
#include "runtime/instance.h"

namespace tintora::host {

namespace {

Instance* InstanceOf(EffectRef ref) {
  return static_cast<Instance*>(ref);
}

}  // namespace

Instance::Instance(Host& host, EffectMainFn effect) : host_(host), effect_(effect) {}

Instance::~Instance() = default;

// Each command starts from these flags, so bits the effect sets in one command reach that
// command's Outcome but not the next command.
void Instance::SetStartFlags(int32_t flags, int32_t flags2) {
  startFlags_ = flags;
  startFlags2_ = flags2;
}

void Instance::SetTime(int32_t time, int32_t timeStep, int32_t timeScale) {
  time_ = time;
  timeStep_ = timeStep;
  timeScale_ = timeScale;
}

// Uses the instance's own records and output. The default copies wait until the changed records
// are adopted, and a failure among them becomes the setup's error.
Outcome Instance::Send(int32_t command, void* extra) {
  ParamValue** params = params_.PrepareCommandRecords();
  Outcome outcome = Run(command, params, &output_, extra);
  outcome.changeFlags = params_.AdoptChangedRecords();
  if (command == CmdParamsSetup && outcome.error == 0) outcome.error = CopyArbitraryDefaults();
  return outcome;
}

Outcome Instance::Send(int32_t command, ParamValue** params, EffectWorld* output, void* extra) {
  return Run(command, params, output, extra);
}

Outcome Instance::Run(int32_t command, ParamValue** params, EffectWorld* output, void* extra) {
  // A reference into the host, so the assignment after the call updates the host's own handle.
  HostHandle& globalData = host_.GlobalData(effect_);
  in_ = host_.BaseInput();
  in_.checkoutParam = CheckoutParam;
  in_.checkinParam = CheckinParam;
  in_.addParam = AddParam;
  in_.registerCustomUi = RegisterCustomUi;
  in_.effectRef = this;
  in_.time = time_;
  in_.timeStep = timeStep_;
  in_.timeScale = timeScale_;
  in_.globalData = globalData;
  in_.sequenceData = sequenceData_;

  // Handles and count are seeded from the kept ones because they are taken back after the call: an
  // effect that leaves them alone would otherwise lose them to the zeroed record.
  out_ = HostOutput{};
  out_.globalData = globalData;
  out_.sequenceData = sequenceData_;
  out_.numParams = numParams_;
  out_.flags = startFlags_;
  out_.flags2 = startFlags2_;

  Outcome outcome;
  {
    CurrentHostScope scope(host_, &out_);
    outcome.error = effect_(command, &in_, &out_, params, output, extra);
  }

  // The host takes over whatever handles the plug-in left in its output.
  globalData = out_.globalData;
  sequenceData_ = out_.sequenceData;
  numParams_ = out_.numParams;

  outcome.flags = out_.flags;
  outcome.flags2 = out_.flags2;
  // A message that fills the whole buffer has no terminator, and the string copy below would run
  // past it.
  out_.message[HostMessageCapacity - 1] = '\0';
  outcome.message = out_.message;
  outcome.version = out_.version;
  outcome.numParams = out_.numParams;
  outcome.globalData = out_.globalData;
  outcome.sequenceData = out_.sequenceData;
  return outcome;
}

// Run refills in_ and out_, so a caller must have copied its own outcome out of them first, as
// Send has.
int32_t Instance::SendArbitrary(ArbitraryDataRequest& request) {
  return Run(CmdArbitraryDataCallback, nullptr, nullptr, &request).error;
}

int32_t Instance::CopyArbitraryDefaults() {
  for (int32_t i = 1; i < params_.Count(); ++i) {
    ParamValue& value = params_.Value(i);
    if (value.type != ParamTypeArbitrary || value.u.arbitrary.value != nullptr ||
        value.u.arbitrary.defaultValue == nullptr)
      continue;
    ArbitraryDataRequest request{};
    request.op = ArbCopy;
    request.paramIndex = i;
    request.slot1.handle = value.u.arbitrary.defaultValue;
    // The effect writes the new handle straight into the parameter. One that already has a value
    // is skipped above, so it is not overwritten.
    request.slot2.pointer = &value.u.arbitrary.value;
    if (int32_t err = SendArbitrary(request)) return err;
  }
  return 0;
}

void Instance::DisposeArbitraryValues() {
  for (int32_t i = 1; i < params_.Count(); ++i) {
    ParamValue& value = params_.Value(i);
    if (value.type != ParamTypeArbitrary) continue;
    for (HostHandle* handle : {&value.u.arbitrary.value, &value.u.arbitrary.defaultValue}) {
      if (*handle == nullptr) continue;
      ArbitraryDataRequest request{};
      request.op = ArbDispose;
      request.paramIndex = i;
      request.slot1.handle = *handle;
      SendArbitrary(request);
      *handle = nullptr;
    }
  }
}

// Values go first, while the effect still has the sequence data that its teardown may free.
Outcome Instance::Close() {
  DisposeArbitraryValues();
  return Send(CmdSequenceTeardown);
}

int32_t Instance::CheckoutParam(EffectRef ref, int32_t index, int32_t time, int32_t, int32_t,
                                ParamValue* out) {
  if (ref == nullptr) return ErrNullArgument;
  return InstanceOf(ref)->params_.Checkout(index, time, out);
}

int32_t Instance::CheckinParam(EffectRef ref, ParamValue* param) {
  if (ref == nullptr) return ErrNullArgument;
  return InstanceOf(ref)->params_.Checkin(param);
}

int32_t Instance::AddParam(EffectRef ref, int32_t index, ParamValue* param) {
  if (ref == nullptr) return ErrNullArgument;
  return InstanceOf(ref)->params_.Add(index, param);
}

// The record is copied, and a later registration replaces an earlier one.
int32_t Instance::RegisterCustomUi(EffectRef ref, const CustomUiRecord* record) {
  if (ref == nullptr || record == nullptr) return ErrNullArgument;
  InstanceOf(ref)->customUi_ = *record;
  return 0;
}

}  // namespace tintora::host
