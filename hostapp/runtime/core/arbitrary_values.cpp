/*
 * Wraps the operations on a plug-in's arbitrary parameter values as requests passed to the
 * caller's send function. A function fills the slots its operation uses and returns an error code,
 * 0 for success. Those that produce a value end in Made, so the caller gets either a handle with 0
 * or null with an error. DisposeValue releases such a handle.
 */
#include "runtime/core/arbitrary_values.h"

namespace tintora::host {

namespace {

// Starts from an initialised request, so slots an operation does not fill hold no stray values.
ArbitraryDataRequest Request(int32_t op, int32_t paramIndex) {
  ArbitraryDataRequest request{};
  request.op = op;
  request.paramIndex = paramIndex;
  return request;
}

// The plug-in may have stored a new handle in the output slot before failing.
int32_t Made(const ArbitrarySend& send, int32_t paramIndex, int32_t err, HostHandle made,
             HostHandle* out) {
  if (err != 0 && made != nullptr) {
    // The result of this disposal is dropped, so the caller sees the error that came first.
    DisposeValue(send, paramIndex, made);
    made = nullptr;
  }
  // Success without a handle is turned into an error, so callers need to test only the code.
  if (err == 0 && made == nullptr) err = ErrHostService;
  *out = made;
  return err;
}

}  // namespace

int32_t CreateValue(const ArbitrarySend& send, int32_t paramIndex, HostHandle* out) {
  HostHandle made = nullptr;
  ArbitraryDataRequest request = Request(ArbCreate, paramIndex);
  request.slot1.pointer = &made;
  const int32_t err = send(request);
  return Made(send, paramIndex, err, made, out);
}

int32_t DisposeValue(const ArbitrarySend& send, int32_t paramIndex, HostHandle handle) {
  // Null counts as already disposed: the plug-in is not called and the result is success.
  if (handle == nullptr) return 0;
  ArbitraryDataRequest request = Request(ArbDispose, paramIndex);
  request.slot1.handle = handle;
  return send(request);
}

int32_t CopyValue(const ArbitrarySend& send, int32_t paramIndex, HostHandle source,
                  HostHandle* out) {
  HostHandle made = nullptr;
  ArbitraryDataRequest request = Request(ArbCopy, paramIndex);
  request.slot1.handle = source;
  request.slot2.pointer = &made;
  const int32_t err = send(request);
  return Made(send, paramIndex, err, made, out);
}

int32_t FlatSizeOf(const ArbitrarySend& send, int32_t paramIndex, uint32_t* size) {
  *size = 0;
  ArbitraryDataRequest request = Request(ArbFlatSize, paramIndex);
  request.slot2.pointer = size;
  return send(request);
}

int32_t FlattenValue(const ArbitrarySend& send, int32_t paramIndex, HostHandle handle,
                     std::vector<uint8_t>* bytes) {
  uint32_t size = 0;
  // The size must be known first, because the plug-in writes into a buffer allocated here. If
  // flattening then fails, the vector still has that length, so its contents count only when the
  // code is 0.
  if (int32_t err = FlatSizeOf(send, paramIndex, &size)) return err;
  bytes->assign(size, 0);
  ArbitraryDataRequest request = Request(ArbFlatten, paramIndex);
  request.slot1.handle = handle;
  request.slot3.pointer = bytes->data();
  return send(request);
}

int32_t UnflattenValue(const ArbitrarySend& send, int32_t paramIndex,
                       const std::vector<uint8_t>& bytes, HostHandle* out) {
  *out = nullptr;
  // The plug-in reads as many bytes as it flattens to, whatever it is given.
  uint32_t size = 0;
  if (int32_t err = FlatSizeOf(send, paramIndex, &size)) return err;
  // The request carries no length, so a mismatch has to stop here. If 12 bytes were stored and the
  // plug-in flattens to 16, it would read 4 bytes past the end.
  if (bytes.size() != size) return ErrParameter;
  HostHandle made = nullptr;
  ArbitraryDataRequest request = Request(ArbUnflatten, paramIndex);
  request.slot2.pointer = const_cast<uint8_t*>(bytes.data());
  request.slot3.pointer = &made;
  const int32_t err = send(request);
  return Made(send, paramIndex, err, made, out);
}

int32_t InterpolateValues(const ArbitrarySend& send, int32_t paramIndex, HostHandle left,
                          HostHandle right, double t, HostHandle* out) {
  HostHandle made = nullptr;
  ArbitraryDataRequest request = Request(ArbInterpolate, paramIndex);
  request.slot1.handle = left;
  request.slot2.handle = right;
  // The position is passed on as given, with no clamping to the range between the two values.
  request.slot3.number = t;
  request.slot4.pointer = &made;
  const int32_t err = send(request);
  return Made(send, paramIndex, err, made, out);
}

int32_t CompareValues(const ArbitrarySend& send, int32_t paramIndex, HostHandle first,
                      HostHandle second, bool* equal) {
  // Starts as different, so a plug-in that reports success without writing an answer is not taken
  // to have found the values equal. An error also gives false, so the code is what tells a failure
  // from a real difference.
  int32_t result = CompareDifferent;
  ArbitraryDataRequest request = Request(ArbCompare, paramIndex);
  request.slot1.handle = first;
  request.slot2.handle = second;
  request.slot3.pointer = &result;
  const int32_t err = send(request);
  *equal = err == 0 && result == CompareEqual;
  return err;
}

}  // namespace tintora::host
