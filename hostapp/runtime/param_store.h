// An instance's parameters: what the plug-in declared, the current values,
// and the records handed to it with a command or through checkout.
#pragma once

#include <cstdint>
#include <vector>

#include "host/effect_interface.h"

namespace tintora::host {

class ParamStore {
 public:
  // Index 0 is the input layer, there from the start.
  ParamStore();

  // addParam: index -1 (or the next index) appends a copy of the
  // declaration, which also becomes the current value.
  int32_t Add(int32_t index, const ParamValue* declaration);
  // Parameters including the input layer.
  int32_t Count() const { return int32_t(values_.size()); }
  bool Has(int32_t index) const { return index >= 0 && index < Count(); }

  const ParamValue& Declaration(int32_t index) const { return declarations_.at(size_t(index)); }
  ParamValue& Value(int32_t index) { return values_.at(size_t(index)); }
  void SetInputWorld(const EffectWorld& world);

  // The params[] array of one command: private copies of the current values
  // with `id` cleared for the plug-in's change flags.
  ParamValue** PrepareCommandRecords();
  // After the command: a record whose change flags say "value changed"
  // becomes the current value. Returns the flags, one per index.
  std::vector<int32_t> AdoptChangedRecords();

  // checkoutParam / checkinParam. Values do not vary over time yet; `time`
  // is where animated values come in.
  int32_t Checkout(int32_t index, int32_t time, ParamValue* out);
  int32_t Checkin(const ParamValue* param);
  int64_t OutstandingCheckouts() const { return outstanding_; }
  // The k-th checkout from now on fails with `error` (1 = the next); 0: off.
  void FailNthCheckout(uint64_t k, int32_t error);

 private:
  std::vector<ParamValue> declarations_;
  std::vector<ParamValue> values_;
  std::vector<ParamValue> commandRecords_;
  std::vector<ParamValue*> commandPointers_;
  int64_t outstanding_ = 0;
  uint64_t failCheckout_ = 0;
  int32_t failError_ = ErrParameter;
};

}  // namespace tintora::host
