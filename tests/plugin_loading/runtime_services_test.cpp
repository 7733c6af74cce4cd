/*
 * Tests the host's own services without loading a plug-in: handles, text copying, suites and
 * parameter records. The stores count what they hand out and what comes back, and other tests use
 * these counts to find leaks and double releases. Their fault switches make a chosen call fail.
 * The callbacks are plain functions, so they find their host through CurrentHostScope and work
 * only while it is open.
 */
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "runtime/core/handles.h"
#include "runtime/core/host.h"
#include "runtime/core/messages.h"
#include "runtime/core/param_store.h"
#include "runtime/core/suites.h"

namespace {

using namespace tintora::host;

TEST(HandleStore, TracksLiveHandlesAndLockBalance) {
  HandleStore store;
  HostHandle a = store.New(8);
  HostHandle b = store.New(0);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  // A handle points to the pointer to its block, and Lock returns that same pointer. The next
  // check shows that new memory is zeroed.
  EXPECT_EQ(*a, store.Lock(a));
  EXPECT_EQ(*static_cast<uint64_t*>(*a), 0u);
  EXPECT_EQ(store.OutstandingLocks(), 1);
  store.Unlock(a);
  // Counted as a misuse, and the lock balance stays at 0 instead of falling to -1.
  store.Unlock(a);  // one too many
  EXPECT_EQ(store.OutstandingLocks(), 0);
  EXPECT_EQ(store.Misuses(), 1u);
  EXPECT_EQ(store.LiveHandles(), 2u);
  store.Dispose(a);
  store.Dispose(a);  // already gone
  EXPECT_EQ(store.Lock(a), nullptr);
  // One extra unlock, one second dispose and one lock of a disposed handle make three.
  EXPECT_EQ(store.Misuses(), 3u);
  store.Dispose(b);
  EXPECT_EQ(store.LiveHandles(), 0u);
  EXPECT_EQ(store.New(HandleStore::MaxHandleBytes + 1), nullptr);
}

TEST(HandleStore, FaultSwitchesFailTheNthCallOnce) {
  HandleStore store;
  store.Faults().Set(FaultPoint::NewHandle, 2);
  HostHandle first = store.New(4);
  EXPECT_NE(first, nullptr);
  EXPECT_EQ(store.New(4), nullptr);
  EXPECT_NE(store.New(4), nullptr);
  store.Faults().Set(FaultPoint::LockHandle, 1);
  EXPECT_EQ(store.Lock(first), nullptr);
  EXPECT_NE(store.Lock(first), nullptr);
  // Two locks were asked for, but the failed one does not count.
  EXPECT_EQ(store.OutstandingLocks(), 1);
}

TEST(HandleStore, IsSafeAcrossThreads) {
  HandleStore store;
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&] {
      // The results are checked after the join, as totals: 8 threads with 200 rounds each make
      // 1600 handles, and all must be gone.
      for (int i = 0; i < 200; ++i) {
        HostHandle h = store.New(16);
        store.Lock(h);
        store.Unlock(h);
        store.Dispose(h);
      }
    });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(store.LiveHandles(), 0u);
  EXPECT_EQ(store.OutstandingLocks(), 0);
  EXPECT_EQ(store.Misuses(), 0u);
}

TEST(Messages, CutAtTheBufferAndAtCharacterBoundaries) {
  struct Case {
    std::string text;
    size_t capacity;
    std::string expected;
  };
  // The capacity includes the closing null. "Teinte satur" is 12 bytes and the next character
  // takes two: capacity 14 leaves 13 bytes, too few for it, while 15 leaves 14 and it fits whole.
  const Case cases[] = {
      {"Bad parameter value", 256, "Bad parameter value"},
      {"Bad parameter value", 4, "Bad"},
      {"Teinte satur\xC3\xA9\x65", 14, "Teinte satur"},  // no half of the two-byte character
      {"Teinte satur\xC3\xA9\x65", 15, "Teinte satur\xC3\xA9"},
      {std::string(300, 'x'), 256, std::string(255, 'x')},
  };
  for (const Case& c : cases) {
    // Eight bytes more than the function is told about, filled with a mark that shows a write past
    // the end.
    std::vector<char> buffer(c.capacity + 8, '#');
    EXPECT_EQ(CopyTextInto(buffer.data(), c.capacity, c.text.c_str()), 0);
    EXPECT_EQ(std::string(buffer.data()), c.expected);
    EXPECT_EQ(buffer[c.capacity], '#');  // nothing written past the capacity
  }
  EXPECT_EQ(CopyTextInto(nullptr, 4, "x"), 514);
}

TEST(Messages, HostCallbacksKnowTheCapacityOfEachBuffer) {
  Host host;
  HostOutput out{};
  ParamValue param{};
  std::string longText(400, 'y');
  {
    // Passing the output record lets the callbacks recognise its message buffer, which has another
    // capacity than a parameter name.
    CurrentHostScope scope(host, &out);
    host.Utils()->formatMessage(out.message, "%s and %ld", longText.c_str(), 3L);
    host.Utils()->copyText(param.name, longText.c_str());
  }
  EXPECT_EQ(std::strlen(out.message), HostMessageCapacity - 1);
  EXPECT_EQ(std::strlen(param.name), ParamNameCapacity - 1);
  // Outside a command no buffer is known to be a message.
  EXPECT_EQ(Host::CapacityOf(out.message), ParamNameCapacity);
  EXPECT_EQ(Host::Current(), nullptr);
  EXPECT_EQ(host.Utils()->newHandle(8), nullptr);
}

TEST(SuiteRegistry, CountsAcquisitionsAndFailsOnRequest) {
  SuiteRegistry suites;
  static const int table = 0;
  suites.Add("Tevra World Suite", 2, &table);
  const void* suite = nullptr;
  EXPECT_EQ(suites.Acquire("Tevra World Suite", 1, &suite), 13);  // wrong version
  EXPECT_EQ(suite, nullptr);
  EXPECT_EQ(suites.Acquire("Tevra World Suite", 2, &suite), 0);
  EXPECT_EQ(suite, &table);
  EXPECT_EQ(suites.Held(), 1);
  EXPECT_EQ(suites.Release("Tevra World Suite", 2), 0);
  EXPECT_EQ(suites.Release("Tevra World Suite", 2), 13);  // not held
  // The number counts from this call, not from the start: the earlier acquisitions are ignored and
  // the second one after it fails.
  suites.Faults().Set(FaultPoint::AcquireSuite, 2);
  EXPECT_EQ(suites.Acquire("Tevra World Suite", 2, &suite), 0);
  EXPECT_EQ(suites.Acquire("Tevra World Suite", 2, &suite), 13);
  // It still held the table from the acquisition before, so a failure has to reset it to null.
  EXPECT_EQ(suite, nullptr);
  EXPECT_EQ(suites.Acquisitions("Tevra World Suite", 2), 2u);
  EXPECT_EQ(suites.Releases("Tevra World Suite", 2), 1u);
  EXPECT_EQ(suites.Held(), 1);
}

TEST(ParamStore, DeclaresChecksOutAndAdoptsChangedRecords) {
  ParamStore store;
  ParamValue slider{};
  slider.id = 4;
  slider.type = ParamTypeSlider;
  slider.u.slider.value = 25 << 16;
  EXPECT_EQ(store.Add(-1, &slider), 0);
  EXPECT_EQ(store.Add(5, &slider), ErrParameter);  // only appending
  EXPECT_EQ(store.Add(-1, nullptr), ErrNullArgument);
  // Index 0 exists without being declared, so the slider added first sits at index 1.
  ASSERT_EQ(store.Count(), 2);

  ParamValue out{};
  EXPECT_EQ(store.Checkout(1, 0, &out), 0);
  EXPECT_EQ(out.u.slider.value, 25 << 16);
  EXPECT_EQ(store.Checkout(2, 0, &out), ErrParameter);
  EXPECT_EQ(store.OutstandingCheckouts(), 1);
  EXPECT_EQ(store.Checkin(&out), 0);
  EXPECT_EQ(store.Checkin(&out), ErrParameter);
  store.Faults().Set(FaultPoint::CheckoutParam, 1, ErrOutOfMemory);
  EXPECT_EQ(store.Checkout(1, 0, &out), ErrOutOfMemory);
  // The failed checkout must not count as open, since the caller has nothing to check in.
  EXPECT_EQ(store.OutstandingCheckouts(), 0);

  ParamValue** records = store.PrepareCommandRecords();
  EXPECT_EQ(records[1]->id, 0);  // free for the change flags
  records[1]->u.slider.value = 7 << 16;
  EXPECT_EQ(store.AdoptChangedRecords()[1], 0);
  EXPECT_EQ(store.Value(1).u.slider.value, 25 << 16);  // unflagged: not taken
  records = store.PrepareCommandRecords();
  records[1]->u.slider.value = 7 << 16;
  records[1]->id = ChangeFlagValueChanged;
  EXPECT_EQ(store.AdoptChangedRecords()[1], ChangeFlagValueChanged);
  EXPECT_EQ(store.Value(1).u.slider.value, 7 << 16);
  // The flag travelled in the id field of the command record; the stored record takes the value
  // but keeps its declared id.
  EXPECT_EQ(store.Value(1).id, 4);
}

}  // namespace
