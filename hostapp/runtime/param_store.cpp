/*
 * Keeps declarations, current values and command copies in vectors that share one index, with the
 * input layer at 0. PrepareCommandRecords hands out copies of the values, and AdoptChangedRecords
 * afterwards takes back those the plug-in flagged, so the two calls go around one command.
 */
#include "runtime/param_store.h"

namespace tintora::host {

ParamStore::ParamStore() {
  ParamValue layer{};
  layer.type = ParamTypeLayer;
  declarations_.push_back(layer);
  values_.push_back(layer);
}

int32_t ParamStore::Add(int32_t index, const ParamValue* declaration) {
  if (declaration == nullptr) return ErrNullArgument;
  // Count() is the next free index: with only the layer present, 1 and -1 are accepted and 2 is
  // refused.
  if (index != -1 && index != Count()) return ErrParameter;
  declarations_.push_back(*declaration);
  values_.push_back(*declaration);
  return 0;
}

void ParamStore::SetInputWorld(const EffectWorld& world) {
  values_[0].u.layer.world = world;
}

ParamValue** ParamStore::PrepareCommandRecords() {
  commandRecords_ = values_;
  commandPointers_.clear();
  for (ParamValue& record : commandRecords_) {
    record.id = 0;
    commandPointers_.push_back(&record);
  }
  return commandPointers_.data();
}

std::vector<int32_t> ParamStore::AdoptChangedRecords() {
  std::vector<int32_t> flags(values_.size(), 0);
  for (size_t i = 0; i < commandRecords_.size() && i < values_.size(); ++i) {
    flags[i] = commandRecords_[i].id;
    if ((flags[i] & ChangeFlagValueChanged) == 0) continue;
    // The record's id carries change flags here, so the stored id is kept across the copy.
    int32_t id = values_[i].id;
    values_[i] = commandRecords_[i];
    values_[i].id = id;
  }
  return flags;
}

int32_t ParamStore::Checkout(int32_t index, int32_t /*time*/, ParamValue* out) {
  if (out == nullptr) return ErrNullArgument;
  if (!Has(index)) return ErrParameter;
  // Only checkouts that pass the checks above count down: with 3 set, two succeed, the third fails
  // and the counter rests at 0, which is off.
  if (failCheckout_ != 0 && --failCheckout_ == 0) return failError_;
  *out = values_[size_t(index)];
  ++outstanding_;
  return 0;
}

int32_t ParamStore::Checkin(const ParamValue* param) {
  if (param == nullptr) return ErrNullArgument;
  if (outstanding_ == 0) return ErrParameter;
  --outstanding_;
  return 0;
}

void ParamStore::FailNthCheckout(uint64_t k, int32_t error) {
  failCheckout_ = k;
  failError_ = error;
}

}  // namespace tintora::host
