/*
 * Drives the suite helpers against a fake host and checks the status returned, the message shown
 * and the number of releases. The helpers reach the host through the records each test builds, and
 * the fake's answers and counters sit in one global, `fake::services`. Building a `fake::Records`
 * resets that global, so a test builds its records first and sets the suite or status afterwards.
 * The world-format tests add a suite of their own, whose answers come from two more globals that
 * the reset does not touch.
 */
#include <gtest/gtest.h>

#include "fake_host.h"
#include "host/service_suites.h"
#include "plugin_base/host_suites.h"

namespace {

int32_t dummyEntry() {
  return 0;
}
// Only an address to compare with: non-null, and not called through in these tests.
const void* const SomeSuite = reinterpret_cast<const void*>(&dummyEntry);

TEST(AcquireSuite, FailsWith516AndAMessage) {
  struct Case {
    bool withServices;
    const void* suite;
    const char* message;
    const char* shown;
  };
  const Case cases[] = {
      {false, SomeSuite, nullptr, "Not able to acquire Kelda Suite."},
      {true, nullptr, nullptr, "Not able to acquire Kelda Suite."},  // success without a suite
      {true, nullptr, "Bad parameter value", "Bad parameter value"},
      {true, nullptr, "100% broken", "100% broken"},  // a text, never a format
  };
  for (const Case& c : cases) {
    fake::Records r(c.withServices);
    fake::services.suite = c.suite;
    // Starts non-null, so the null check below proves that a failed acquire clears the pointer.
    const void* suite = SomeSuite;
    EXPECT_EQ(AcquireSuite(&r.in, &r.out, "Tevra World Suite", 2, c.message, &suite), 516);
    EXPECT_EQ(suite, nullptr);
    EXPECT_EQ(r.out.flags, OutFlagShowMessage);
    EXPECT_STREQ(r.out.message, c.shown);
  }
}

TEST(AcquireSuite, HandsOutTheSuiteAndReleaseGivesItBack) {
  fake::Records r;
  fake::services.suite = SomeSuite;
  const void* suite = nullptr;
  EXPECT_EQ(AcquireSuite(&r.in, &r.out, "Tevra Param Utils Suite", 3, nullptr, &suite), 0);
  EXPECT_EQ(suite, SomeSuite);
  // Checked before the release, which records its own version in the same field.
  EXPECT_EQ(fake::services.lastVersion, 3);
  EXPECT_EQ(ReleaseSuite(&r.in, &r.out, "Tevra Param Utils Suite", 3, nullptr), 0);
  EXPECT_EQ(fake::services.releases, 1);
  EXPECT_EQ(r.out.flags, 0);
}

TEST(ReleaseSuite, WithoutServicesFailsWith516AndAMessage) {
  fake::Records r(false);
  EXPECT_EQ(ReleaseSuite(&r.in, &r.out, "Tevra World Suite", 2, nullptr), 516);
  EXPECT_EQ(r.out.flags, OutFlagShowMessage);
  EXPECT_STREQ(r.out.message, "Not able to release Kelda Suite.");
  // Fresh records, so the message checked next cannot be left over from the first call.
  fake::Records s(false);
  EXPECT_EQ(ReleaseSuite(&s.in, &s.out, "Tevra World Suite", 2, "Bad parameter value"), 516);
  EXPECT_STREQ(s.out.message, "Bad parameter value");
}

// Gives the code the constructor throws, or 0 when it succeeds; an exception of another type
// passes through and fails the test.
int32_t ThrownBy(HostInput* in) {
  try {
    ScopedSuite suite(in, "Tevra World Suite", 2);
    return 0;
  } catch (int32_t code) {
    return code;
  }
}

TEST(ScopedSuite, ThrowsMissingSuiteAndReleasesNothing) {
  fake::Records none(false);
  EXPECT_EQ(ThrownBy(&none.in), 13);

  // The fake hands out a suite along with status 5; the status alone makes it a failure, and the
  // code thrown is 13, not 5.
  fake::Records failing;
  fake::services.suite = SomeSuite;
  fake::services.acquireStatus = 5;
  EXPECT_EQ(ThrownBy(&failing.in), 13);
  EXPECT_EQ(fake::services.releases, 0);

  // The reverse: status 0, but a null suite.
  fake::Records empty;
  EXPECT_EQ(ThrownBy(&empty.in), 13);
  EXPECT_EQ(fake::services.releases, 0);
}

TEST(ScopedSuite, ReleasesOnceAlsoWhenAnExceptionPasses) {
  fake::Records r;
  fake::services.suite = SomeSuite;
  try {
    ScopedSuite suite(&r.in, "Tevra iterateFloat Suite", 2);
    EXPECT_EQ(suite.Get<void>(), SomeSuite);
    throw 7;
  } catch (int) {
  }
  EXPECT_EQ(fake::services.acquires, 1);
  EXPECT_EQ(fake::services.releases, 1);
  // The release wrote this name last, so it shows the destructor passing on the constructor's
  // name.
  EXPECT_EQ(fake::services.lastName, "Tevra iterateFloat Suite");
}

// What the fake query answers. `fake::Records` does not reset these two, so they carry over until
// set again.
uint32_t formatAnswer = 0;
int32_t statusAnswer = 0;
int32_t GetPixelFormat(const EffectWorld*, uint32_t* format) {
  *format = formatAnswer;
  return statusAnswer;
}
// Only the third entry is filled; a call through either of the first two would go through a null
// pointer.
const WorldSuite2 worldSuite{nullptr, nullptr, GetPixelFormat};

TEST(GetWorldDepth, MapsEveryKnownFormat) {
  const struct {
    uint32_t format;
    int32_t depth;
  } cases[] = {
      {0x62677261, 8}, {0x36316471, 16}, {0x61444340, 16}, {0x32336471, 32}, {0x41444340, 32}};
  for (const auto& c : cases) {
    fake::Records r;
    fake::services.suite = &worldSuite;
    formatAnswer = c.format;
    statusAnswer = 0;
    EffectWorld world{};
    int32_t depth = 0;
    EXPECT_EQ(GetWorldDepth(&r.in, &r.out, &world, &depth), 0);
    EXPECT_EQ(depth, c.depth);
    EXPECT_EQ(fake::services.releases, 1);
    EXPECT_EQ(fake::services.lastName, "Tevra World Suite");
    EXPECT_EQ(fake::services.lastVersion, 2);
  }
}

TEST(GetWorldDepth, UnknownFormatLeavesDepthAndShowsWhy) {
  fake::Records r;
  fake::services.suite = &worldSuite;
  formatAnswer = 0x12345678;
  statusAnswer = 0;
  EffectWorld world{};
  // No real depth, so an unwanted write would show.
  int32_t depth = -7;
  EXPECT_EQ(GetWorldDepth(&r.in, &r.out, &world, &depth), 516);
  EXPECT_EQ(depth, -7);
  EXPECT_EQ(r.out.flags, OutFlagShowMessage);
  EXPECT_STREQ(r.out.message, "Unexpected pixel format in Kelda_GetEffectWorldRGBDepth()");
}

TEST(GetWorldDepth, ErrorsComeBackInOrder) {
  EffectWorld world{};
  int32_t depth = -7;
  fake::Records none(false);
  EXPECT_EQ(GetWorldDepth(&none.in, &none.out, &world, &depth), 516);
  EXPECT_STREQ(none.out.message, "Not able to acquire Kelda Suite.");

  // The format query fails: its error wins, the suite is still released.
  fake::Records r;
  fake::services.suite = &worldSuite;
  formatAnswer = 0x62677261;
  statusAnswer = 9;
  EXPECT_EQ(GetWorldDepth(&r.in, &r.out, &world, &depth), 9);
  EXPECT_EQ(fake::services.releases, 1);
  EXPECT_EQ(depth, -7);
  // The query still answers 9, yet a null depth pointer gives 514.
  EXPECT_EQ(GetWorldDepth(&r.in, &r.out, &world, nullptr), 514);

  // Both the query and the release fail: the query's error is returned.
  fake::Records both;
  fake::services.suite = &worldSuite;
  // Acquiring still works and `statusAnswer` is still 9, so the query fails first and then the
  // release. The code returned is the query's, while the message is the release's.
  both.table.release = nullptr;
  EXPECT_EQ(GetWorldDepth(&both.in, &both.out, &world, &depth), 9);
  EXPECT_STREQ(both.out.message, "Not able to release Kelda Suite.");
}

}  // namespace
