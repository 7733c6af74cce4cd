/*
 * Drives one plug-in instance by calling its entry function with freshly filled host records. The
 * usual path prepares the store's parameter records, fills the input and output records, makes the
 * call inside a host scope, then takes handles and counts back and lets the store adopt changed
 * parameters. Requests about arbitrary data go a second way, with records of their own, because
 * they can arise in the middle of a command. The static callbacks get back to their instance
 * through the effect reference, which carries its address.
 */
#include "runtime/core/instance.h"

#include <cstring>

namespace tintora::host {

namespace {

Instance* InstanceOf(EffectRef ref) {
  return static_cast<Instance*>(ref);
}

}  // namespace

Instance::Instance(Host& host, EffectMainFn effect) : host_(host), effect_(effect) {
  // The lambda keeps this pointer, so the instance must stay at one address; the deleted copy
  // operations see to that.
  params_.SetArbitrarySend(
      [this](ArbitraryDataRequest& request) { return SendArbitrary(request); });
  params_.SetCurrentTime(time_, timeScale_);
}

Instance::~Instance() = default;

void Instance::SetStartFlags(int32_t flags, int32_t flags2) {
  startFlags_ = flags;
  startFlags2_ = flags2;
}

void Instance::SetTime(int32_t time, int32_t timeStep, int32_t timeScale) {
  time_ = time;
  timeStep_ = timeStep;
  timeScale_ = timeScale;
  params_.SetCurrentTime(time, timeScale);
}

Outcome Instance::Send(int32_t command, void* extra) {
  ParamValue** params = params_.PrepareCommandRecords();
  // A refused command never reaches the plug-in, and the store has already disposed the handles it
  // made, so nothing is left to adopt.
  if (int32_t err = params_.PrepareError()) {
    Outcome refused;
    refused.error = err;
    return refused;
  }
  Outcome outcome = Run(command, params, &output_, extra);
  // Runs after a failed command too, since adopting also disposes the temporary handles made for
  // the records.
  outcome.changeFlags = params_.AdoptChangedRecords();
  if (command == CmdParamsSetup && outcome.error == 0) {
    outcome.error = CopyArbitraryDefaults();
    // The user learns why, as from any command that fails.
    if (outcome.error != 0 && !arbitraryMessage_.empty()) {
      outcome.flags |= OutFlagShowMessage;
      outcome.message = arbitraryMessage_;
    }
  }
  return outcome;
}

// The caller's records bypass the store: nothing is prepared or adopted, and changeFlags stays
// empty.
Outcome Instance::Send(int32_t command, ParamValue** params, EffectWorld* output, void* extra) {
  return Run(command, params, output, extra);
}

void Instance::FillRecords(HostInput& in, HostOutput& out) {
  HostHandle globalData = host_.GlobalData(effect_);
  in = host_.BaseInput();
  in.checkoutParam = CheckoutParam;
  in.checkinParam = CheckinParam;
  in.addParam = AddParam;
  in.registerCustomUi = RegisterCustomUi;
  in.effectRef = this;
  in.time = time_;
  in.timeStep = timeStep_;
  in.timeScale = timeScale_;
  in.globalData = globalData;
  in.sequenceData = sequenceData_;

  // The output starts with the current handles and parameter count, so a plug-in that leaves these
  // fields alone keeps them.
  out = HostOutput{};
  out.globalData = globalData;
  out.sequenceData = sequenceData_;
  out.numParams = numParams_;
  out.flags = startFlags_;
  out.flags2 = startFlags2_;
}

Outcome Instance::Run(int32_t command, ParamValue** params, EffectWorld* output, void* extra) {
  HostHandle& globalData = host_.GlobalData(effect_);
  FillRecords(in_, out_);

  Outcome outcome;
  {
    CurrentHostScope scope(host_, &out_);
    outcome.error = effect_(command, &in_, &out_, params, output, extra);
  }

  // The host takes over whatever handles the plug-in left in its output.
  // Instances of one effect share its global data and may run at once: only
  // a command that changed it writes the shared slot.
  if (globalData != out_.globalData) globalData = out_.globalData;
  sequenceData_ = out_.sequenceData;
  numParams_ = out_.numParams;

  outcome.flags = out_.flags;
  outcome.flags2 = out_.flags2;
  // The plug-in may have filled the whole buffer; the string assignment below needs a terminator.
  out_.message[HostMessageCapacity - 1] = '\0';
  outcome.message = out_.message;
  outcome.version = out_.version;
  outcome.numParams = out_.numParams;
  outcome.globalData = out_.globalData;
  outcome.sequenceData = out_.sequenceData;
  return outcome;
}

int32_t Instance::SendArbitrary(ArbitraryDataRequest& request) {
  // A request may come while a command runs (a checkout of an animated
  // value), so it gets records of its own.
  HostInput in{};
  HostOutput out{};
  FillRecords(in, out);
  // Start flags are left out here, so the message test below sees only what the plug-in set for
  // this request.
  out.flags = 0;
  out.flags2 = 0;
  // Taken before the scope below opens, while the running command's output is still the current
  // one.
  HostOutput* running = Host::CurrentOutput();
  int32_t err = 0;
  {
    CurrentHostScope scope(host_, &out);
    err = effect_(CmdArbitraryDataCallback, &in, &out, nullptr, nullptr, &request);
  }
  arbitraryMessage_.clear();
  if ((out.flags & OutFlagShowMessage) != 0) {
    out.message[HostMessageCapacity - 1] = '\0';
    arbitraryMessage_ = out.message;
    // The running command's user sees it, unless the command has a message of its own.
    if (running != nullptr && (running->flags & OutFlagShowMessage) == 0) {
      std::memcpy(running->message, out.message, HostMessageCapacity);
      running->flags |= OutFlagShowMessage;
    }
  }
  return err;
}

// Index 0 is the input layer and is passed over. The plug-in writes each new handle straight into
// the store's value through slot2; the first error stops the loop and leaves earlier copies in
// place.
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
    request.slot2.pointer = &value.u.arbitrary.value;
    if (int32_t err = SendArbitrary(request)) return err;
  }
  return 0;
}

void Instance::DisposeArbitraryValues() {
  params_.ReleaseHandles();
}

Outcome Instance::Close() {
  // Values go first, while the sequence data still exists, because disposing them calls the
  // plug-in with that data.
  DisposeArbitraryValues();
  return Send(CmdSequenceTeardown);
}

int32_t Instance::CheckoutParam(EffectRef ref, int32_t index, int32_t time, int32_t timeStep,
                                int32_t timeScale, ParamValue* out) {
  if (ref == nullptr) return ErrNullArgument;
  return InstanceOf(ref)->params_.Checkout(index, time, timeStep, timeScale, out);
}

int32_t Instance::CheckinParam(EffectRef ref, ParamValue* param) {
  if (ref == nullptr) return ErrNullArgument;
  return InstanceOf(ref)->params_.Checkin(param);
}

int32_t Instance::AddParam(EffectRef ref, int32_t index, ParamValue* param) {
  if (ref == nullptr) return ErrNullArgument;
  return InstanceOf(ref)->params_.Add(index, param);
}

int32_t Instance::RegisterCustomUi(EffectRef ref, const CustomUiRecord* record) {
  if (ref == nullptr || record == nullptr) return ErrNullArgument;
  // Keeps a copy of the record; a second registration replaces the first.
  InstanceOf(ref)->customUi_ = *record;
  return 0;
}

}  // namespace tintora::host
