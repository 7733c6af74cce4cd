/*
 * Carries the "Channel Range" value between the plug-in's handles and a fixed-size byte array,
 * with the plug-in doing each conversion. The functions returning strings check the flat size
 * before converting and report failures as text, an empty string meaning success. The read and
 * write pair for the panel returns error numbers instead and uses a fixed parameter index. Handles
 * made only for reading are disposed here, while a written one passes to the parameter store.
 */
#include "runtime/core/instance_range_value.h"

#include <algorithm>
#include <vector>

#include "runtime/core/param_store.h"
#include "runtime/core/param_table.h"

namespace tintora::host {

namespace {

// 0 or the plug-in's error; ErrParameter when it flattens to another size.
int32_t FlattenInto(Instance& instance, int32_t index, HostHandle handle, FlattenedRange* out) {
  // Bytes land in a temporary first, so the caller's array changes only when the size is right.
  std::vector<uint8_t> bytes;
  if (int32_t err = FlattenValue(instance.Arbitrary(), index, handle, &bytes)) return err;
  if (bytes.size() != FlattenedRangeBytes) return ErrParameter;
  std::copy(bytes.begin(), bytes.end(), out->begin());
  return 0;
}

int32_t UnflattenFrom(Instance& instance, int32_t index, const FlattenedRange& flat,
                      HostHandle* out) {
  const std::vector<uint8_t> bytes(flat.begin(), flat.end());
  return UnflattenValue(instance.Arbitrary(), index, bytes, out);
}

// Asking for the size up front lets the message name both sizes, where FlattenInto could give only
// an error number.
std::string CheckFlatSize(Instance& instance, int32_t index) {
  uint32_t size = 0;
  if (int32_t err = FlatSizeOf(instance.Arbitrary(), index, &size)) {
    return ChannelRangeFailed(instance, "size", err);
  }
  if (size != FlattenedRangeBytes) {
    return "the plug-in flattens the \"Channel Range\" value to " + std::to_string(size) +
           " bytes, not " + std::to_string(FlattenedRangeBytes);
  }
  return {};
}

bool HasEffectParams(Instance& instance) {
  ParamStore& params = instance.Params();
  // The count comes first because the store holds just its layer entry until the plug-in has added
  // parameters.
  return params.Count() >= ParamCount && params.Value(ParamChannelRange).type == ParamTypeArbitrary;
}

}  // namespace

// With "flatten", error 4 and the message "no memory", the text ends in: (error 4: no memory). The
// message belongs to the latest arbitrary-data request, so call this before sending another one.
std::string ChannelRangeFailed(Instance& instance, const char* what, int32_t err) {
  std::string text = std::string("the plug-in could not ") + what +
                     " the \"Channel Range\" value (error " + std::to_string(err);
  if (!instance.ArbitraryMessage().empty()) text += ": " + instance.ArbitraryMessage();
  return text + ")";
}

std::string FindChannelRange(ParamStore& params, int32_t* index) {
  *index = params.IndexOf(ParamIdentifierOf(ParamChannelRange));
  // The index is written even when this fails, and may then name a parameter of another type;
  // callers must go by the returned text.
  if (*index < 0 || params.Declaration(*index).type != ParamTypeArbitrary) {
    return "the plug-in declared no \"Channel Range\" parameter";
  }
  return {};
}

std::string FlattenChannelRange(Instance& instance, int32_t index, HostHandle handle,
                                FlattenedRange* out) {
  if (handle == nullptr) return "the \"Channel Range\" parameter holds no value";
  if (std::string error = CheckFlatSize(instance, index); !error.empty()) return error;
  if (int32_t err = FlattenInto(instance, index, handle, out)) {
    return ChannelRangeFailed(instance, "flatten", err);
  }
  return {};
}

std::string UnflattenChannelRange(Instance& instance, int32_t index, const FlattenedRange& flat,
                                  HostHandle* out) {
  if (std::string error = CheckFlatSize(instance, index); !error.empty()) return error;
  if (int32_t err = UnflattenFrom(instance, index, flat, out)) {
    return ChannelRangeFailed(instance, "unflatten", err);
  }
  return {};
}

std::string ChannelRangeAt(Instance& instance, int32_t index, int32_t time, int32_t timeScale,
                           FlattenedRange* out) {
  HostHandle made = nullptr;
  if (int32_t err = instance.Params().MakeHandleAt(index, time, timeScale, &made)) {
    return ChannelRangeFailed(instance, "make", err);
  }
  // The error text is built before the disposal below, which is itself a request and would replace
  // the plug-in's message.
  std::string error = FlattenChannelRange(instance, index, made, out);
  DisposeValue(instance.Arbitrary(), index, made);
  return error;
}

std::string ChannelRangeNow(Instance& instance, int32_t index, FlattenedRange* out) {
  return ChannelRangeAt(instance, index, instance.Time(), instance.TimeScale(), out);
}

int32_t ReadChannelRange(Instance& instance, FlattenedRange* flat) {
  if (!HasEffectParams(instance)) return ErrParameter;
  ParamStore& params = instance.Params();
  if (params.Animated(ParamChannelRange)) {
    // Keys can't be evaluated without a positive time scale.
    if (instance.TimeScale() <= 0) return ErrParameter;
    HostHandle made = nullptr;
    int32_t err =
        params.MakeHandleAt(ParamChannelRange, instance.Time(), instance.TimeScale(), &made);
    if (err == 0) err = FlattenInto(instance, ParamChannelRange, made, flat);
    DisposeValue(instance.Arbitrary(), ParamChannelRange, made);
    return err;
  }
  // This handle still belongs to the store, so unlike the one made above it is not disposed.
  const HostHandle current = params.Value(ParamChannelRange).u.arbitrary.value;
  if (current == nullptr) {
    *flat = DefaultFlattenedRange();
    return 0;
  }
  return FlattenInto(instance, ParamChannelRange, current, flat);
}

int32_t WriteChannelRange(Instance& instance, const FlattenedRange& flat) {
  if (!HasEffectParams(instance)) return ErrParameter;
  HostHandle made = nullptr;
  // The new value is made before the old one is touched, so a failure leaves the parameter as it
  // was. SetHandleValue then takes ownership of the handle.
  if (int32_t err = UnflattenFrom(instance, ParamChannelRange, flat, &made)) return err;
  instance.Params().SetHandleValue(ParamChannelRange, made);
  return 0;
}

}  // namespace tintora::host
