#include <limits>
#include <new>

#include "kest/kest.h"
#include "plugin_base/plugin_services.h"
#include "plugin_base/work_area_testing.h"

namespace {

WorkAreaAllocator allocator = nullptr;

void* Allocate(size_t bytes) {
  // The largest size stands for a count no size can hold: it fails here
  // rather than being asked of an allocator that may abort on it.
  if (bytes == std::numeric_limits<size_t>::max()) throw std::bad_alloc();
  if (allocator == nullptr) return ::operator new[](bytes);
  void* pointer = allocator(bytes);
  if (pointer == nullptr) throw std::bad_alloc();
  return pointer;
}

// Ends the quiet-error mode of one attempt, whichever way the attempt is left.
class QuietErrorScope {
 public:
  QuietErrorScope() = default;
  ~QuietErrorScope() { Kest_EndQuietErrorsOnCurrentThread(); }
  QuietErrorScope(const QuietErrorScope&) = delete;
  QuietErrorScope& operator=(const QuietErrorScope&) = delete;
};

// count x 8 bytes; a count no size can hold asks for the largest size, which
// no allocator can give.
size_t WorkAreaBytes(int32_t count) {
  if (count < 0) return std::numeric_limits<size_t>::max();
  size_t bytes = 0;
  if (__builtin_mul_overflow(static_cast<size_t>(count), size_t{8}, &bytes))
    return std::numeric_limits<size_t>::max();
  return bytes;
}

}  // namespace

void SetWorkAreaAllocatorForTesting(WorkAreaAllocator replacement) {
  allocator = replacement;
}

int32_t AllocationAttempt(void* context, bool* done) {
  if (context == nullptr || done == nullptr) return ErrNullArgument;
  auto* allocation = static_cast<AllocationContext*>(context);
  int32_t err = Kest_StartQuietErrorsOnCurrentThread(0);
  if (err != 0) return err;
  try {
    // Inside the try block, so that quiet mode has ended before a handler
    // below reports the failure.
    QuietErrorScope quiet;
    *done = false;
    allocation->pointer = Allocate(WorkAreaBytes(allocation->count));
    *done = true;
    return 0;
  } catch (int thrown) {
    return thrown;
  } catch (const std::exception& error) {
    return Kest_TranslateAndReportException(error);
  }
}

int32_t AllocateWorkArea(int32_t count, void** array) {
  if (array == nullptr) return ErrNullArgument;
  *array = nullptr;
  AllocationContext context{count, 0, nullptr};
  uint64_t bytes = count < 0 ? std::numeric_limits<uint64_t>::max() : uint64_t(count) * 8;
  int32_t err = 0;
  try {
    err = Kest_PurgeLoop(bytes, AllocationAttempt, &context, 0);
  } catch (const std::exception& error) {
    err = Kest_TranslateAndReportException(error);
  }
  if (err == 0) err = context.status;
  if (err != 0) {
    FreeWorkArea(context.pointer);
    return err;
  }
  *array = context.pointer;
  return 0;
}

void FreeWorkArea(void* array) {
  ::operator delete[](array);
}
