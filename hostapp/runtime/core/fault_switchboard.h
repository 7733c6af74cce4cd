// Test-only fault injection: every host call whose failure a test can force,
// and the board that forces it. Each owner of such calls (the handle store,
// the suite registry, an instance's parameters, a drawing kit) holds a board
// and asks it on every call; a test sets the board's switches, the one way
// to make those calls fail.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "host/effect_interface.h"

namespace tintora::host {

enum class FaultPoint : uint8_t {
  NewHandle,      // HandleStore::New answers null
  LockHandle,     // HandleStore::Lock answers null
  AcquireSuite,   // SuiteRegistry::Acquire answers ErrMissingSuite
  CheckoutParam,  // ParamStore::Checkout answers the switch's code
  // Drawing-kit entries, which answer the switch's code.
  KitGetSupplierRef,
  KitGetSurfaceRef,
  KitCreatePen,
  KitCreatePath,
  KitReleaseRef,
  KitStrokeWithPen,
  KitPathMoveTo,
  KitPathLineTo,
  KitPathAddRect,
  KitGetDrawingReference,
};
constexpr size_t FaultPointCount = 14;

// The drawing-kit points, KitGetSupplierRef on.
constexpr size_t KitFaultPointCount = 10;
constexpr FaultPoint KitFaultPoint(size_t k) {
  return static_cast<FaultPoint>(static_cast<size_t>(FaultPoint::KitGetSupplierRef) + k);
}

// Safe to use from any thread.
class FaultSwitchboard {
 public:
  // The nth call at `point` from now on (1: the next one) fails with `code`
  // (not 0), doing nothing else; 0 turns the switch off. One pending fault a
  // point.
  void Set(FaultPoint point, uint64_t nth, int32_t code = ErrOutOfMemory);
  // Turns every switch off.
  void Clear();

  // Counts a call at `point`: the switch's code when this call is the one to
  // fail, else 0.
  int32_t Take(FaultPoint point);
  // Calls at `point` so far, so that a test can find how many a clean run
  // makes and fail each of them in turn.
  uint64_t Calls(FaultPoint point) const;

 private:
  struct Switch {
    uint64_t remaining = 0;  // 0: no fault pending
    int32_t code = 0;
    std::atomic<uint64_t> calls{0};
  };

  mutable std::mutex mutex_;
  std::atomic<bool> armed_{false};  // whether any switch was set since Clear
  std::array<Switch, FaultPointCount> switches_{};
};

}  // namespace tintora::host
