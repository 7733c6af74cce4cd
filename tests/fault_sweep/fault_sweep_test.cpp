/*
 * Sweeps one injected failure through the whole life of an effect instance. A run without faults
 * gives the number of calls of a kind; the sweep then repeats the run once per call, failing the
 * first, then the second and so on, each time in a new session. After each run the faults are
 * lifted, the same instance must render exactly as a fresh one with equal settings does, and
 * teardown must leave nothing held.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "fault_expectations.h"
#include "fault_session.h"
#include "runtime/settings/settings_io.h"
#include "test_frames.h"

namespace {

// Pixels of a clean instance given the same settings, at every depth.
std::vector<std::vector<uint8_t>> CleanPixels(const tintora::host::InstanceSettings& settings) {
  FaultSession clean;
  // The run comes first because its steps set the instance up and change channel and hue, which
  // could overwrite settings applied earlier.
  clean.Run();
  EXPECT_EQ(tintora::host::ApplySettings(clean.GetInstance(), settings, "captured settings"), "");
  std::vector<std::vector<uint8_t>> pixels;
  for (int32_t bits : Depths) {
    EXPECT_EQ(clean.RecoverAndRender(bits), 0);
    pixels.push_back(PixelBytes(clean.Output(bits)));
  }
  return pixels;
}

// The count is read right after Run, so calls made while recovering or tearing down are not fault
// points of the sweep.
uint64_t CleanCalls(FaultKind kind) {
  FaultSession session;
  session.Run();
  return session.Calls(kind);
}

TEST(CleanSession, EveryStepSucceedsAndNothingIsLeftHeld) {
  FaultSession session;
  for (const StepResult& r : session.Run()) {
    SCOPED_TRACE(NameOf(r.step));
    EXPECT_EQ(r.error, 0);
    EXPECT_FALSE(r.showsMessage) << r.message;
    EXPECT_EQ(r.locks, 0);
    EXPECT_EQ(r.checkouts, 0);
    EXPECT_EQ(r.suitesHeld, 0);
    EXPECT_EQ(r.pens, 0);
    EXPECT_EQ(r.paths, 0);
  }
  for (FaultKind kind : FaultKinds) {
    std::printf("clean session: %llu %s calls\n", (unsigned long long)session.Calls(kind),
                NameOf(kind));
    // With a count of 0 the sweep over this kind would loop zero times and pass without testing
    // anything.
    EXPECT_GT(session.Calls(kind), 0u) << NameOf(kind);
  }
  session.TearDown();
  EXPECT_EQ(session.LiveHandles(), 0u);
  EXPECT_EQ(session.SuitesHeld(), 0);
  EXPECT_EQ(session.StringTables(), 0u);
  EXPECT_EQ(session.Misuses(), 0u);
}

class FaultSweep : public ::testing::TestWithParam<FaultKind> {};

TEST_P(FaultSweep, EveryFailingCallIsAnsweredAndRecoveredFrom) {
  const FaultKind kind = GetParam();
  const uint64_t calls = CleanCalls(kind);
  for (uint64_t k = 1; k <= calls; ++k) {
    SCOPED_TRACE(std::string(NameOf(kind)) + " #" + std::to_string(k));
    FaultSession session;
    session.Arm(kind, k);
    const std::vector<StepResult> results = session.Run();
    session.Disarm();

    bool faulted = false;
    for (const StepResult& r : results) {
      SCOPED_TRACE(NameOf(r.step));
      // The counters run on across steps, so the k-th call fell in the step that took the count
      // from below k to k or more. For k = 5, a step going from 3 to 6 matches; the next one
      // starts at 6 and does not.
      const bool here = r.callsBefore[int(kind)] < k && r.callsAfter[int(kind)] >= k;
      if (here) {
        faulted = true;
        CheckFaultedStep(kind, r);
      }
      EXPECT_EQ(r.locks, 0);
      EXPECT_EQ(r.checkouts, 0);
      EXPECT_EQ(r.suitesHeld, 0);
      EXPECT_EQ(r.pens, 0);
      EXPECT_EQ(r.paths, 0);
    }
    EXPECT_TRUE(faulted);

    for (int32_t bits : Depths) ASSERT_EQ(session.RecoverAndRender(bits), 0) << bits << " bits";
    // The settings come from the faulted session itself, since a step that failed may have left a
    // value unchanged.
    tintora::host::InstanceSettings settings;
    ASSERT_EQ(tintora::host::CaptureSettings(session.GetInstance(), &settings), "");
    const auto expected = CleanPixels(settings);
    for (size_t d = 0; d < expected.size(); ++d) {
      EXPECT_EQ(PixelBytes(session.Output(Depths[d])), expected[d]) << Depths[d] << " bits";
    }

    session.TearDown();
    EXPECT_EQ(session.LiveHandles(), 0u);
    EXPECT_EQ(session.Checkouts(), 0);
    EXPECT_EQ(session.SuitesHeld(), 0);
    EXPECT_EQ(session.StringTables(), 0u);
    EXPECT_EQ(session.Misuses(), 0u);
  }
  std::printf("%s: %llu fault points, %llu runs\n", NameOf(kind), (unsigned long long)calls,
              (unsigned long long)calls);
}

// The returned names become part of the test names, where gtest accepts only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(AllKinds, FaultSweep, ::testing::ValuesIn(FaultKinds),
                         [](const auto& info) {
                           switch (info.param) {
                             case FaultKind::NewHandle:
                               return std::string("NewHandle");
                             case FaultKind::LockHandle:
                               return std::string("LockHandle");
                             case FaultKind::AcquireSuite:
                               return std::string("AcquireSuite");
                             case FaultKind::Checkout:
                               return std::string("Checkout");
                           }
                           return std::string("Unknown");
                         });

}  // namespace
