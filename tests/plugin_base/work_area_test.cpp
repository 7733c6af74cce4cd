/*
 * Drives work area allocation with replaceable allocators that succeed, return null or throw, and
 * checks the error code, the output values and the depth of quiet error mode. The first tests call
 * AllocationAttempt with a context of their own, the later ones AllocateWorkArea. The allocator is
 * state shared by the tests, so the fixture puts it back after each one.
 */
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

#include "kest/kest.h"
#include "plugin_base/plugin_services.h"
#include "plugin_base/work_area_testing.h"

namespace {

void* FailingAllocator(size_t) {
  throw std::bad_alloc();
}
void* NullAllocator(size_t) {
  return nullptr;
}
void* ThrowingNumber(size_t) {
  throw int32_t{13};
}
void* ThrowingOther(size_t) {
  throw std::runtime_error("broken");
}

size_t lastRequest = 0;
void* RecordingAllocator(size_t bytes) {
  lastRequest = bytes;
  return ::operator new[](bytes);
}

class WorkAreaTest : public ::testing::Test {
 protected:
  // Null selects the default allocator again; without this a failing one would leak into the next
  // test.
  void TearDown() override { SetWorkAreaAllocatorForTesting(nullptr); }
};

TEST_F(WorkAreaTest, AttemptEndsQuietModeOnceOnEveryPath) {
  struct Case {
    WorkAreaAllocator allocator;
    int32_t count;
    int32_t result;
    bool done;
  };
  // A null result and bad_alloc both become 4, a thrown int32_t is itself the error code, and
  // another exception becomes 516.
  const Case cases[] = {
      {nullptr, 4097, 0, true},          {FailingAllocator, 4097, 4, false},
      {NullAllocator, 4097, 4, false},   {ThrowingNumber, 4097, 13, false},
      {ThrowingOther, 4097, 516, false}, {nullptr, -1, 4, false},  // no size holds a negative count
  };
  for (const Case& c : cases) {
    SetWorkAreaAllocatorForTesting(c.allocator);
    // An enclosing quiet scope shows that the attempt ends its own only.
    ASSERT_EQ(Kest_StartQuietErrorsOnCurrentThread(0), 0);
    AllocationContext context{c.count, 0, nullptr};
    // Starts as the opposite of the expected value, so an attempt that never writes the flag is
    // noticed.
    bool done = !c.done;
    EXPECT_EQ(AllocationAttempt(&context, &done), c.result) << c.count;
    EXPECT_EQ(done, c.done);
    // Depth 1 is the enclosing scope. An attempt that did not end its own scope would leave 2, and
    // one that ended it twice would leave 0.
    EXPECT_EQ(Kest_QuietErrorDepthOnCurrentThread(), 1);
    Kest_EndQuietErrorsOnCurrentThread();
    EXPECT_EQ(context.pointer != nullptr, c.done);
    ::operator delete[](context.pointer);
  }
}

TEST_F(WorkAreaTest, FailureIsReportedOutsideTheAttemptsQuietMode) {
  SetWorkAreaAllocatorForTesting(FailingAllocator);
  Kest_ClearErrorReportOnCurrentThread();
  AllocationContext context{8, 0, nullptr};
  bool done = true;
  EXPECT_EQ(AllocationAttempt(&context, &done), 4);
  EXPECT_FALSE(done);
  EXPECT_EQ(Kest_LastErrorReportOnCurrentThread().code, 4);
}

TEST_F(WorkAreaTest, AllocateWorkAreaAsksForEightBytesPerElement) {
  SetWorkAreaAllocatorForTesting(RecordingAllocator);
  void* array = nullptr;
  ASSERT_EQ(AllocateWorkArea(4097, &array), 0);
  EXPECT_NE(array, nullptr);
  // 4097 elements of 8 bytes are 32776 bytes.
  EXPECT_EQ(lastRequest, 32776u);
  FreeWorkArea(array);
}

TEST_F(WorkAreaTest, AllocateWorkAreaReturnsTheErrorAndNoArray) {
  SetWorkAreaAllocatorForTesting(FailingAllocator);
  // Starts non-null, so the check below shows that a failure clears the output.
  void* array = &array;
  EXPECT_EQ(AllocateWorkArea(4097, &array), 4);
  EXPECT_EQ(array, nullptr);
  SetWorkAreaAllocatorForTesting(ThrowingNumber);
  EXPECT_EQ(AllocateWorkArea(1, &array), 13);
  EXPECT_EQ(AllocateWorkArea(1, nullptr), 514);
  EXPECT_EQ(Kest_QuietErrorDepthOnCurrentThread(), 0);
}

}  // namespace
