/*
 * Sends the plug-in's arbitrary-data callback a series of up to 64 fuzzed requests through one
 * simulated host and checks every answer. Each request takes its operation, handles, output slots
 * and injected failure from the input, in a fixed reading order that gives each byte its meaning.
 * Handles the plug-in returns join a list of live ones, so later requests can copy, compare,
 * interpolate, flatten or dispose of them. After each request that list must match the host's own
 * count, and at the end of the run nothing may be left alive.
 */
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "fuzz_check.h"
#include "fuzz_input.h"
#include "fuzz_targets.h"
#include "host/flattened_range.h"
#include "runtime/core/host.h"
#include "shell/entry_points.h"

namespace tintora::fuzz {

namespace {

constexpr int MaxRequests = 64;
// The flatten buffer is filled with this byte beforehand, so that a request that should not write
// to it can be shown to have left it alone.
constexpr uint8_t Guard = 0xA5;

// Interpolation fractions that reach the edges of double arithmetic; other
// inputs take their eight bytes as they come.
double Fraction(FuzzInput& input) {
  static const double special[] = {
      0.0,
      1.0,
      0.5,
      -0.0,
      std::numeric_limits<double>::quiet_NaN(),
      std::numeric_limits<double>::infinity(),
      -std::numeric_limits<double>::infinity(),
      1e300,
      -1e300,
      std::numeric_limits<double>::denorm_min(),
      4294967296.0,
      -2.0,
  };
  const uint8_t choice = input.Byte();
  // The lower half of the byte range picks from the table by remainder: 13 % 12 = 1 gives 1.0.
  if (choice < 128) return special[choice % std::size(special)];
  return input.Take<double>();
}

struct Harness {
  // The host has to stay the first member, because `in` is initialised from it.
  host::Host host;
  HostInput in = host.BaseInput();
  HostOutput out{};
  std::vector<HostHandle> held;   // every live handle the plug-in handed over
  std::vector<HostHandle> stale;  // handles the harness had disposed

  // Null, a disposed handle, or one of the live ones.
  HostHandle PickHandle(FuzzInput& input) {
    // The low three bits choose the kind of handle and the rest choose which one. With two live
    // handles, 26 gives 26 % 8 = 2, a live one, and 26 / 8 % 2 = 1, the second. A choice of a
    // disposed handle falls back to a live one while none has been disposed, and an empty live
    // list gives null.
    const uint8_t choice = input.Byte();
    if (choice % 8 == 0) return nullptr;
    if (choice % 8 == 1 && !stale.empty()) return stale[choice / 8 % stale.size()];
    if (held.empty()) return nullptr;
    return held[choice / 8 % held.size()];
  }

  // Returns a copy, so that the contents can be compared after the request has run. The lock is
  // given back at once, because RunOne demands that none is outstanding.
  std::vector<int32_t> FieldsOf(HostHandle handle) {
    std::vector<int32_t> fields(FlattenedRangeFields);
    void* block = host.Handles().Lock(handle);
    TINTORA_FUZZ_CHECK(block != nullptr);
    std::memcpy(fields.data(), block, FlattenedRangeBytes);
    host.Handles().Unlock(handle);
    return fields;
  }

  // A handle the plug-in stored in an output slot becomes the harness's.
  void Adopt(HostHandle handle) {
    if (handle == nullptr) return;
    TINTORA_FUZZ_CHECK(host.Handles().Owns(handle));
    TINTORA_FUZZ_CHECK(host.Handles().SizeOf(handle) == FlattenedRangeBytes);
    TINTORA_FUZZ_CHECK(std::find(held.begin(), held.end(), handle) == held.end());
    held.push_back(handle);
  }

  // Does nothing for a null or an already disposed handle, which RunOne may well pass after a
  // dispose request.
  void Forget(HostHandle handle) {
    auto it = std::find(held.begin(), held.end(), handle);
    if (it == held.end()) return;
    held.erase(it);
    stale.push_back(handle);
  }

  int32_t Send(ArbitraryDataRequest& request) {
    // The output starts blank for each request, so that a message or flag from an earlier one is
    // not taken for this one's. The scope has to be open before the call and last until it
    // returns.
    out = HostOutput{};
    host::CurrentHostScope scope(host, &out);
    return EffectMainExtra(CmdArbitraryDataCallback, &in, &out, nullptr, nullptr, &request);
  }

  void RunOne(FuzzInput& input);
};

bool IsBigEndianOf(const uint8_t* flat, const std::vector<int32_t>& fields) {
  for (int i = 0; i < FlattenedRangeFields; ++i) {
    // The unsigned conversion gives negative fields a defined bit pattern: -1 must appear as four
    // 0xFF bytes, and 0x01020304 as 01 02 03 04.
    const uint32_t v = static_cast<uint32_t>(fields[i]);
    const uint8_t* b = flat + 4 * i;
    if (b[0] != uint8_t(v >> 24) || b[1] != uint8_t(v >> 16) || b[2] != uint8_t(v >> 8) ||
        b[3] != uint8_t(v))
      return false;
  }
  return true;
}

void Harness::RunOne(FuzzInput& input) {
  const uint8_t opChoice = input.Byte();
  // Mostly the eight operations; now and then any code at all.
  const int32_t op = opChoice < 224 ? opChoice % 8 : input.Take<int32_t>();

  // The low four bits choose what fails and the high four the count handed to the fault setting.
  // 17 gives 17 % 16 = 1, an allocation, with 1 + 1 % 2 = 2; 18 gives a lock, with 1 + 1 % 3 = 2.
  // Any other remainder injects nothing.
  const uint8_t fault = input.Byte();

  ArbitraryDataRequest request{};
  request.op = op;
  request.paramIndex = input.Take<int32_t>();
  HostHandle first = PickHandle(input);
  HostHandle second = PickHandle(input);
  const bool nullOut = input.Byte() % 16 == 0;

  HostHandle made = nullptr;
  uint32_t flatSize = 0;
  int32_t compared = -1;
  // Exactly sized, so that a read or write past the 180 bytes is caught.
  auto flat = std::make_unique<uint8_t[]>(FlattenedRangeBytes);
  std::memset(flat.get(), Guard, FlattenedRangeBytes);
  std::vector<uint8_t> source = input.Bytes(FlattenedRangeBytes);
  // The plug-in reads this exactly sized copy, while `source` stays untouched for the comparison
  // after unflattening.
  auto sourceCopy = std::make_unique<uint8_t[]>(FlattenedRangeBytes);
  std::memcpy(sourceCopy.get(), source.data(), FlattenedRangeBytes);
  const double t = Fraction(input);

  switch (op) {
    case ArbCreate:
      request.slot1.pointer = nullOut ? nullptr : &made;
      break;
    case ArbDispose:
      request.slot1.handle = first;
      break;
    case ArbCopy:
      request.slot1.handle = first;
      request.slot2.pointer = nullOut ? nullptr : &made;
      break;
    case ArbFlatSize:
      request.slot2.pointer = nullOut ? nullptr : &flatSize;
      break;
    case ArbFlatten:
      request.slot1.handle = first;
      request.slot3.pointer = nullOut ? nullptr : flat.get();
      break;
    case ArbUnflatten:
      request.slot2.pointer = nullOut ? nullptr : sourceCopy.get();
      request.slot3.pointer = nullOut ? nullptr : &made;
      break;
    case ArbInterpolate:
      request.slot1.handle = first;
      request.slot2.handle = second;
      request.slot3.number = t;
      request.slot4.pointer = nullOut ? nullptr : &made;
      break;
    case ArbCompare:
      request.slot1.handle = first;
      request.slot2.handle = second;
      request.slot3.pointer = nullOut ? nullptr : &compared;
      break;
    default:
      // Slots of an unknown request are never read: fill them with noise.
      input.Read(&request.slot1, 4 * sizeof(ArbitrarySlot));
      break;
  }

  const bool firstLive = first != nullptr && host.Handles().Owns(first);
  const bool secondLive = second != nullptr && host.Handles().Owns(second);
  // The contents are read before any failure is armed, because FieldsOf takes a lock itself and
  // would use up the failure meant for the plug-in. After a dispose they could no longer be read
  // at all.
  std::vector<int32_t> firstFields, secondFields;
  if (firstLive) firstFields = FieldsOf(first);
  if (secondLive) secondFields = FieldsOf(second);
  const size_t liveBefore = host.Handles().LiveHandles();

  // Sometimes the host refuses an allocation or a lock.
  if (fault % 16 == 1) host.Handles().Faults().Set(host::FaultPoint::NewHandle, 1 + fault / 16 % 2);
  if (fault % 16 == 2)
    host.Handles().Faults().Set(host::FaultPoint::LockHandle, 1 + fault / 16 % 3);
  const int32_t result = Send(request);
  // Both failures are disarmed whatever happened, since the checks below lock handles again.
  host.Handles().Faults().Set(host::FaultPoint::NewHandle, 0);
  host.Handles().Faults().Set(host::FaultPoint::LockHandle, 0);

  // Whatever happened, no lock is left behind and no handle is lost.
  TINTORA_FUZZ_CHECK(host.Handles().OutstandingLocks() == 0);
  // The handle is dropped from the list whatever the result was, so the count below fails if a
  // dispose left it alive. `made` is adopted even after an error, so that it is still released
  // later.
  if (op == ArbDispose) Forget(first);
  Adopt(made);
  TINTORA_FUZZ_CHECK(host.Handles().LiveHandles() == held.size());
  // A failure says why; success leaves no message.
  const bool shown = (out.flags & OutFlagShowMessage) != 0;
  if (shown) {
    TINTORA_FUZZ_CHECK(result != 0);
    TINTORA_FUZZ_CHECK(std::strcmp(out.message, "Bad parameter value") == 0);
  }

  switch (op) {
    case ArbCreate:
    case ArbCopy:
    case ArbUnflatten:
    case ArbInterpolate:
      // Success must come with a handle and an error without one, except that result 3 may also
      // come with a handle. With a null output slot `made` stays null, so the request has to
      // report an error.
      TINTORA_FUZZ_CHECK((result == 0) == (made != nullptr) || (made != nullptr && result == 3));
      if (result == 0 && made != nullptr) {
        const std::vector<int32_t> fields = FieldsOf(made);
        if (op == ArbCopy && firstLive) TINTORA_FUZZ_CHECK(fields == firstFields);
        if (op == ArbUnflatten) TINTORA_FUZZ_CHECK(IsBigEndianOf(source.data(), fields));
        // Only the two ends have an exact expected answer. -0.0 equals 0.0 here, so it must give
        // the first handle's fields too.
        if (op == ArbInterpolate && firstLive && secondLive && (t == 0.0 || t == 1.0)) {
          TINTORA_FUZZ_CHECK(fields == (t == 0.0 ? firstFields : secondFields));
        }
      }
      break;
    case ArbFlatSize:
      if (!nullOut) TINTORA_FUZZ_CHECK(result == 0 && flatSize == FlattenedRangeBytes);
      break;
    case ArbFlatten:
      if (result == 0 && firstLive && !nullOut) {
        TINTORA_FUZZ_CHECK(IsBigEndianOf(flat.get(), firstFields));
      } else {
        // A failed flatten must leave all 180 guard bytes in place, with no partial result.
        TINTORA_FUZZ_CHECK(std::all_of(flat.get(), flat.get() + FlattenedRangeBytes,
                                       [](uint8_t b) { return b == Guard; }));
      }
      break;
    case ArbCompare:
      // This holds for failed requests as well: given a place to write, the plug-in must store one
      // of the two answers.
      if (!nullOut) TINTORA_FUZZ_CHECK(compared == CompareEqual || compared == CompareDifferent);
      if (result == 0 && firstLive && secondLive) {
        TINTORA_FUZZ_CHECK((compared == CompareEqual) == (firstFields == secondFields));
      }
      break;
    case ArbDispose:
      break;
    default:
      // An unknown operation has to succeed quietly and neither create nor release a handle.
      TINTORA_FUZZ_CHECK(result == 0 && !shown);
      TINTORA_FUZZ_CHECK(host.Handles().LiveHandles() == liveBefore);
      break;
  }
  // The handles the request named are as they were, unless disposed.
  if (op != ArbDispose) {
    if (firstLive) TINTORA_FUZZ_CHECK(FieldsOf(first) == firstFields);
    if (secondLive) TINTORA_FUZZ_CHECK(FieldsOf(second) == secondFields);
  }
}

}  // namespace

int FuzzArbitraryData(const uint8_t* data, size_t size) {
  FuzzInput input(data, size);
  Harness harness;
  // The run stops with the input, because reads past its end yield zeros and would only repeat the
  // same request.
  for (int i = 0; i < MaxRequests && !input.Empty(); ++i) harness.RunOne(input);
  // What the harness still holds is released first, so any handle left after that is one it was
  // never told about.
  for (HostHandle handle : harness.held) harness.host.Handles().Dispose(handle);
  TINTORA_FUZZ_CHECK(harness.host.Handles().LiveHandles() == 0);
  return 0;
}

}  // namespace tintora::fuzz
