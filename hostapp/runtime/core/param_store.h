// An instance's parameters: what the plug-in declared, the current values,
// their keyframes, and the records handed to it with a command or through
// checkout.
#pragma once

#include <cstdint>
#include <vector>

#include "host/effect_interface.h"
#include "runtime/core/arbitrary_values.h"
#include "runtime/core/fault_switchboard.h"
#include "runtime/core/keyframe_math.h"

namespace tintora::host {

// The value field of a popup, checkbox, angle or slider; null for a layer or
// an arbitrary-data parameter.
int32_t* NumberField(ParamValue& value);
const int32_t* NumberField(const ParamValue& value);

// Popups and checkboxes hold their value from one keyframe to the next;
// angles and sliders move linearly between keyframes.
bool HoldsBetweenKeys(const ParamValue& value);

class ParamStore {
 public:
  // Index 0 is the input layer, there from the start.
  ParamStore();
  ParamStore(const ParamStore&) = delete;
  ParamStore& operator=(const ParamStore&) = delete;

  // How arbitrary-data values reach the plug-in. Without it the store holds
  // such values but cannot animate or free them.
  void SetArbitrarySend(ArbitrarySend send) { send_ = std::move(send); }
  const ArbitrarySend& Arbitrary() const { return send_; }

  // addParam: index -1 (or the next index) appends a copy of the
  // declaration, which also becomes the current value.
  int32_t Add(int32_t index, const ParamValue* declaration);
  // Parameters including the input layer.
  int32_t Count() const { return int32_t(values_.size()); }
  bool Has(int32_t index) const { return index >= 0 && index < Count(); }
  // The index declared with `identifier`, or -1.
  int32_t IndexOf(int32_t identifier) const;

  const ParamValue& Declaration(int32_t index) const { return declarations_.at(size_t(index)); }
  // The value the parameter has when it is not animated.
  ParamValue& Value(int32_t index) { return values_.at(size_t(index)); }
  void SetInputWorld(const EffectWorld& world);

  // Keyframe times count in 1/KeyTimeScale() seconds (above 0).
  int32_t KeyTimeScale() const { return keyScale_; }
  void SetKeyTimeScale(int32_t scale) { keyScale_ = scale; }
  const std::vector<ParamKey>& Keys(int32_t index) const { return keys_.at(size_t(index)); }
  bool Animated(int32_t index) const { return !Keys(index).empty(); }
  // Replaces the keyframes (times strictly increasing). The store takes the
  // keys' handles and disposes the ones it held.
  void SetKeys(int32_t index, std::vector<ParamKey> keys);
  // Replaces the unanimated value's handle, disposing the one it held.
  void SetHandleValue(int32_t index, HostHandle handle);

  // The value at time / timeScale (above 0).
  int32_t NumberAt(int32_t index, int32_t time, int32_t timeScale) const;
  // A new handle (the caller disposes it) with the value at that time.
  int32_t MakeHandleAt(int32_t index, int32_t time, int32_t timeScale, HostHandle* out) const;
  // Sets the value at that time: a keyframe there when the parameter is
  // animated, else its value. The store takes `handle`.
  void SetNumberAt(int32_t index, int32_t time, int32_t timeScale, int32_t number);
  void SetHandleAt(int32_t index, int32_t time, int32_t timeScale, HostHandle handle);
  // An edit at that time (scale above 0) of an animated parameter, kept as a
  // compositing host keeps it: the key there takes the value, or a key is
  // made there. A value the parameter already has at that moment sets no
  // key: the plug-in marks the "Channel Range" value changed after clicks and
  // edits that leave it as it was. The store takes `handle`. Returns the
  // plug-in's error when the value there cannot be made or compared.
  void EditNumberAt(int32_t index, int32_t time, int32_t timeScale, int32_t number);
  int32_t EditHandleAt(int32_t index, int32_t time, int32_t timeScale, HostHandle handle);

  // The moment whose values a command's records carry.
  void SetCurrentTime(int32_t time, int32_t timeScale);
  // The number at that moment (the unanimated value while its scale is not
  // above 0); 0 for a parameter without one.
  int32_t CurrentNumber(int32_t index) const;

  // The params[] array of one command: private copies of the values at the
  // current time with `id` cleared for the plug-in's change flags. When an
  // animated value cannot be made, PrepareError() says why and the command
  // is not to be sent.
  ParamValue** PrepareCommandRecords();
  int32_t PrepareError() const { return prepareError_; }
  // After the command: a record whose change flags say "value changed"
  // becomes the value at the current time. Returns the flags, one per index.
  std::vector<int32_t> AdoptChangedRecords();

  // checkoutParam / checkinParam. An animated arbitrary value is handed out
  // in a new handle that the check-in disposes.
  int32_t Checkout(int32_t index, int32_t time, int32_t timeStep, int32_t timeScale,
                   ParamValue* out);
  int32_t Checkout(int32_t index, int32_t time, ParamValue* out) {
    return Checkout(index, time, 1, keyScale_, out);
  }
  int32_t Checkin(const ParamValue* param);
  int64_t OutstandingCheckouts() const { return outstanding_; }
  // The switch of FaultPoint::CheckoutParam: a checkout it fails answers its
  // code.
  FaultSwitchboard& Faults() { return faults_; }

  // Disposes every arbitrary value the store holds: values, defaults,
  // keyframes, and handles still checked out.
  void ReleaseHandles();

 private:
  bool IsArbitrary(int32_t index) const {
    return values_[size_t(index)].type == ParamTypeArbitrary;
  }
  void Dispose(int32_t index, HostHandle handle);
  void DisposeKeys(int32_t index);

  std::vector<ParamValue> declarations_;
  std::vector<ParamValue> values_;
  std::vector<std::vector<ParamKey>> keys_;
  int32_t keyScale_ = 30;
  ArbitrarySend send_;

  int32_t time_ = 0;
  int32_t timeScale_ = 30;
  std::vector<ParamValue> commandRecords_;
  std::vector<ParamValue*> commandPointers_;
  std::vector<HostHandle> commandHandles_;
  int32_t prepareError_ = 0;

  struct CheckedOutHandle {
    int32_t index;
    HostHandle handle;
  };
  std::vector<CheckedOutHandle> checkedOut_;
  int64_t outstanding_ = 0;
  FaultSwitchboard faults_;
};

}  // namespace tintora::host
