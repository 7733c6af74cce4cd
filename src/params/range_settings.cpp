#include "params/range_settings.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>

#include "kest/kest.h"
#include "plugin_base/plugin_services.h"

// Flattening swaps every integer unconditionally, which yields big-endian
// bytes only on a little-endian machine.
static_assert(std::endian::native == std::endian::little);

namespace {

constexpr int FieldCount = RangeSettingsFlatSize / sizeof(int32_t);
using Fields = std::array<int32_t, FieldCount>;
// The whole struct is copied to and from the field array in one go; if its size ever differed,
// those copies would run past an end or miss fields.
static_assert(sizeof(Fields) == sizeof(RangeSettings));

// Copying rather than casting the pointer matters for flattened input, which is a byte buffer that
// may have any alignment.
Fields ReadFields(const void* block) {
  Fields fields;
  std::memcpy(fields.data(), block, sizeof fields);
  return fields;
}

// Swapping twice restores the input, so the same routine serves both directions. The value 1 ends
// up stored as the bytes 00 00 00 01.
void SwapFields(Fields& fields) {
  for (int32_t& field : fields) field = Kest_LongSwap(field);
}

// A handle that cannot be locked: the caller has unlocked what it locked.
int32_t LockFailed(HostInput* in, HostOutput* out) {
  ReportErrorString(in, out, StrBadParameterValue);
  return ErrParameter;
}

// R*t + L*(1-t) as a 32-bit integer, truncated toward zero. Fractions far
// outside 0..1 (and extreme fields) can leave the int32 range, where a plain
// conversion is undefined: such results saturate. A result that is not a
// number (from a NaN t, or an infinite t against a zero field) keeps the left
// value.
//
// Between the keys the double's rounding can land a hair on the far side of a
// whole number, so that truncation takes a field held at 29 by both keys to 28.
// A mix between two keys never leaves them: such a result takes the nearer
// key's value, and every other result stays what the formula gives.
int32_t InterpolateField(int32_t left, int32_t right, double t, double oneMinusT) {
  const double mixed = static_cast<double>(right) * t + static_cast<double>(left) * oneMinusT;
  if (std::isnan(mixed)) return left;
  if (mixed >= 2147483648.0) return INT32_MAX;
  if (mixed <= -2147483649.0) return INT32_MIN;
  const auto truncated = static_cast<int32_t>(mixed);
  if (!(t >= 0.0 && t <= 1.0)) return truncated;
  return std::clamp(truncated, std::min(left, right), std::max(left, right));
}

}  // namespace

RangeSettings DefaultRangeSettings() {
  // Value initialisation leaves the master amounts at zero; only the six ranges need their
  // defaults filled in.
  RangeSettings settings{};
  for (int i = 0; i < RangeCount; ++i) settings.ranges[i] = DefaultRanges[i];
  return settings;
}

// On success the caller owns the new handle. *result is written only at the very end, so a failure
// leaves it untouched.
int32_t CreateDefaultRangeSettings(HostInput* in, HostOutput* out, HostHandle* result) {
  if (result == nullptr) return ErrNullArgument;
  HostHandle handle = in->utils->newHandle(sizeof(RangeSettings));
  void* block = handle != nullptr ? in->utils->lockHandle(handle) : nullptr;
  if (block == nullptr) {
    // A handle that could not be locked is of no use to anyone.
    if (handle != nullptr) in->utils->disposeHandle(handle);
    ReportErrorString(in, out, StrBadParameterValue);
    return ErrOutOfMemory;
  }
  const RangeSettings defaults = DefaultRangeSettings();
  std::memcpy(block, &defaults, sizeof defaults);
  in->utils->unlockHandle(handle);
  *result = handle;
  return 0;
}

int32_t CopyRangeSettings(HostInput* in, HostOutput* out, HostHandle source, HostHandle* copy) {
  if (copy == nullptr) return ErrNullArgument;
  // From here *copy holds defaults, which is already the full answer for a null source.
  int32_t err = CreateDefaultRangeSettings(in, out, copy);
  if (err != 0) return err;
  if (source == nullptr) return 0;

  const void* from = in->utils->lockHandle(source);
  if (from == nullptr) return LockFailed(in, out);
  void* to = in->utils->lockHandle(*copy);
  if (to == nullptr) {
    in->utils->unlockHandle(source);
    return LockFailed(in, out);
  }
  std::memcpy(to, from, sizeof(RangeSettings));
  in->utils->unlockHandle(*copy);
  in->utils->unlockHandle(source);
  return 0;
}

int32_t FlattenRangeSettings(HostInput* in, HostOutput* out, HostHandle handle,
                             uint8_t* destination) {
  if (destination == nullptr) return ErrNullArgument;
  // A null handle counts as success but writes nothing, so the destination keeps whatever bytes it
  // had.
  if (handle == nullptr) return 0;
  const void* block = in->utils->lockHandle(handle);
  if (block == nullptr) return LockFailed(in, out);
  // Swapping happens in a local array, so the live block stays in native byte order.
  Fields fields = ReadFields(block);
  SwapFields(fields);
  std::memcpy(destination, fields.data(), sizeof fields);
  in->utils->unlockHandle(handle);
  return 0;
}

int32_t UnflattenRangeSettings(HostInput* in, HostOutput* out, const uint8_t* source,
                               HostHandle* result) {
  if (source == nullptr || result == nullptr) return ErrNullArgument;
  int32_t err = CreateDefaultRangeSettings(in, out, result);
  if (err != 0) return err;
  // No length is passed, so the source must hold a full flattened value. The fields are accepted
  // without range checks, which is why code that uses them has to cope with any integer.
  Fields fields = ReadFields(source);
  SwapFields(fields);
  void* block = in->utils->lockHandle(*result);
  if (block == nullptr) return LockFailed(in, out);
  std::memcpy(block, fields.data(), sizeof fields);
  in->utils->unlockHandle(*result);
  return 0;
}

int32_t InterpolateRangeSettings(HostInput* in, HostOutput* out, HostHandle left, HostHandle right,
                                 double t, HostHandle* result) {
  if (result == nullptr) return ErrNullArgument;
  int32_t err = CreateDefaultRangeSettings(in, out, result);
  if (err != 0) return err;
  // With either end missing there is nothing to mix, and the result stays at the defaults.
  if (left == nullptr || right == nullptr) return 0;

  const void* leftBlock = in->utils->lockHandle(left);
  if (leftBlock == nullptr) return LockFailed(in, out);
  const void* rightBlock = in->utils->lockHandle(right);
  if (rightBlock == nullptr) {
    in->utils->unlockHandle(left);
    return LockFailed(in, out);
  }
  // Three locks are now nested, so each failure exit has to release exactly those already taken.
  void* resultBlock = in->utils->lockHandle(*result);
  if (resultBlock == nullptr) {
    in->utils->unlockHandle(right);
    in->utils->unlockHandle(left);
    return LockFailed(in, out);
  }

  const Fields l = ReadFields(leftBlock);
  const Fields r = ReadFields(rightBlock);
  const double oneMinusT = 1.0 - t;
  Fields mixed;
  // Every field is mixed independently as a plain number, hues and range bounds included: 350 and
  // 10 at t 0.5 give 180.
  for (int i = 0; i < FieldCount; ++i) mixed[i] = InterpolateField(l[i], r[i], t, oneMinusT);
  std::memcpy(resultBlock, mixed.data(), sizeof mixed);

  in->utils->unlockHandle(*result);
  in->utils->unlockHandle(right);
  in->utils->unlockHandle(left);
  return 0;
}

int32_t CompareRangeSettings(HostInput* in, HostOutput* out, HostHandle first, HostHandle second,
                             int32_t* result) {
  if (result == nullptr) return ErrNullArgument;
  *result = CompareEqual;
  if (first == nullptr || second == nullptr) return 0;

  const void* a = in->utils->lockHandle(first);
  // A value that cannot be read is answered as different, replacing the equal answer set above,
  // and the error is returned as well.
  if (a == nullptr) {
    *result = CompareDifferent;
    return LockFailed(in, out);
  }
  const void* b = in->utils->lockHandle(second);
  if (b == nullptr) {
    in->utils->unlockHandle(first);
    *result = CompareDifferent;
    return LockFailed(in, out);
  }
  // Tests identity only, giving equal or different and never an order. A change in any single
  // field is enough to make the values differ.
  if (std::memcmp(a, b, sizeof(RangeSettings)) != 0) *result = CompareDifferent;
  in->utils->unlockHandle(second);
  in->utils->unlockHandle(first);
  return 0;
}

int32_t HandleArbitraryData(HostInput* in, HostOutput* out, ArbitraryDataRequest* request) {
  if (request == nullptr) return ErrNullArgument;
  ArbitraryDataRequest& r = *request;
  // What a slot holds depends on the operation: slot1 is the place for the new handle when
  // creating, but an input handle when disposing, copying, flattening, interpolating or comparing.
  // Operations that return something through a pointer take it from the last slot they use.
  switch (r.op) {
    case ArbCreate:
      return CreateDefaultRangeSettings(in, out, static_cast<HostHandle*>(r.slot1.pointer));
    case ArbDispose:
      in->utils->disposeHandle(r.slot1.handle);
      return 0;
    case ArbCopy:
      return CopyRangeSettings(in, out, r.slot1.handle, static_cast<HostHandle*>(r.slot2.pointer));
    case ArbFlatSize: {
      // The size is the same for every value, so the handle is not looked at.
      auto* size = static_cast<uint32_t*>(r.slot2.pointer);
      if (size == nullptr) return ErrNullArgument;
      *size = RangeSettingsFlatSize;
      return 0;
    }
    case ArbFlatten:
      return FlattenRangeSettings(in, out, r.slot1.handle, static_cast<uint8_t*>(r.slot3.pointer));
    case ArbUnflatten:
      return UnflattenRangeSettings(in, out, static_cast<const uint8_t*>(r.slot2.pointer),
                                    static_cast<HostHandle*>(r.slot3.pointer));
    case ArbInterpolate:
      return InterpolateRangeSettings(in, out, r.slot1.handle, r.slot2.handle, r.slot3.number,
                                      static_cast<HostHandle*>(r.slot4.pointer));
    case ArbCompare:
      return CompareRangeSettings(in, out, r.slot1.handle, r.slot2.handle,
                                  static_cast<int32_t*>(r.slot3.pointer));
    default:
      // An unknown operation is accepted as a success with no effect.
      return 0;
  }
}
