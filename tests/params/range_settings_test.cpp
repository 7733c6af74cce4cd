/*
 * Sends arbitrary-data requests to HandleArbitraryData and checks the handles, bytes and messages
 * that come back. Most tests build values straight in the FakeHost, run one request through the
 * fixture and read the result without locking, so the host's counters show only what the handler
 * did. The flat form is 180 big-endian bytes, and flatten, unflatten and compare are checked
 * against one another. The failure tests check which error is returned, whether it is reported to
 * the user, and who owns a handle made before the failure.
 */
#include "params/range_settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>

#include "fake_host.h"

namespace {

// Three master fields plus six ranges of seven fields each; at four bytes per field this is the
// 180 bytes used throughout.
constexpr int Fields = 45;

// Copies exactly 180 bytes, so block must hold at least that many.
std::array<int32_t, Fields> FieldsOf(const void* block) {
  std::array<int32_t, Fields> fields;
  std::memcpy(fields.data(), block, sizeof fields);
  return fields;
}

class RangeSettingsTest : public ::testing::Test {
 protected:
  // Going through Make leaves newHandleCalls at 0, which lets tests demand that a request
  // allocated nothing.
  HostHandle MakeValue(const RangeSettings& settings) {
    return host.Make(&settings, sizeof settings);
  }
  HostHandle MakeDefault() { return MakeValue(DefaultRangeSettings()); }
  RangeSettings ValueOf(HostHandle handle) {
    RangeSettings settings;
    std::memcpy(&settings, host.Block(handle), sizeof settings);
    return settings;
  }
  // The operation decides what the slots mean. Create takes its result address in slot 1, copy and
  // flat size in slot 2, unflatten and compare in slot 3, and interpolate in slot 4. Flatten
  // writes to the buffer in slot 3, while unflatten reads its buffer from slot 2.
  int32_t Run(ArbitraryDataRequest& request) {
    return HandleArbitraryData(&host.in, &host.out, &request);
  }
  void ExpectReported() {
    EXPECT_TRUE(host.out.flags & OutFlagShowMessage);
    EXPECT_STREQ(host.out.message, "Bad parameter value");
  }
  // Nothing resets out between requests, so one check at the end of a test covers all the requests
  // it ran on this host.
  void ExpectNotReported() {
    EXPECT_EQ(host.out.flags, 0);
    EXPECT_STREQ(host.out.message, "");
  }

  FakeHost host;
};

// Comparing bytes is right only while the integer fields fill the struct without padding.
bool SameBytes(const RangeSettings& a, const RangeSettings& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST_F(RangeSettingsTest, DefaultValueHoldsTheDefaultRanges) {
  const RangeSettings defaults = DefaultRangeSettings();
  const auto fields = FieldsOf(&defaults);
  // Each colour's last two bounds are the next colour's first two, and magentas end on 315, 345,
  // where reds begin. Reds cross 0 degrees, so their bounds do not ascend.
  const std::array<int32_t, Fields> expected = {0,   0,   0,                   //
                                                315, 345, 15,  45,  0, 0, 0,   // reds
                                                15,  45,  75,  105, 0, 0, 0,   // yellows
                                                75,  105, 135, 165, 0, 0, 0,   // greens
                                                135, 165, 195, 225, 0, 0, 0,   // cyans
                                                195, 225, 255, 285, 0, 0, 0,   // blues
                                                255, 285, 315, 345, 0, 0, 0};  // magentas
  EXPECT_EQ(fields, expected);
}

TEST_F(RangeSettingsTest, CreateHandsOverALockFreeDefaultHandle) {
  HostHandle made = nullptr;
  ArbitraryDataRequest request{ArbCreate, 2, {&made}, {}, {}, {}};
  ASSERT_EQ(Run(request), 0);
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(SameBytes(ValueOf(made), DefaultRangeSettings()));
  EXPECT_EQ(host.LiveHandles(), 1);
  EXPECT_EQ(host.LocksHeld(), 0);

  ArbitraryDataRequest dispose{ArbDispose, 2, {.handle = made}, {}, {}, {}};
  EXPECT_EQ(Run(dispose), 0);
  EXPECT_EQ(host.LiveHandles(), 0);
  EXPECT_EQ(host.misuse, 0);
  ExpectNotReported();
}

TEST_F(RangeSettingsTest, CreateFailuresReportBadValueAndLeaveTheSlot) {
  for (bool failLock : {false, true}) {
    // While this host lives, the static callbacks reach it and not the fixture's host, so its own
    // in and out are passed.
    FakeHost fresh;
    (failLock ? fresh.failLockAt : fresh.failNewHandleAt) = 1;
    // A marker that is never dereferenced; finding it unchanged proves that the failed create did
    // not write to the slot.
    HostHandle untouched = reinterpret_cast<HostHandle>(0x1234);
    ArbitraryDataRequest request{ArbCreate, 2, {&untouched}, {}, {}, {}};
    EXPECT_EQ(HandleArbitraryData(&fresh.in, &fresh.out, &request), ErrOutOfMemory);
    EXPECT_EQ(untouched, reinterpret_cast<HostHandle>(0x1234));
    EXPECT_TRUE(fresh.out.flags & OutFlagShowMessage);
    EXPECT_STREQ(fresh.out.message, "Bad parameter value");
    // A handle that was made but could not be locked is given back.
    EXPECT_EQ(fresh.LiveHandles(), 0);
    EXPECT_EQ(fresh.misuse, 0);
  }
}

TEST_F(RangeSettingsTest, FlatSizeIs180WithoutTouchingHandles) {
  uint32_t size = 0;
  ArbitraryDataRequest request{ArbFlatSize, 2, {}, {&size}, {}, {}};
  EXPECT_EQ(Run(request), 0);
  EXPECT_EQ(size, 180u);
  EXPECT_EQ(host.newHandleCalls + host.lockCalls, 0);
}

TEST_F(RangeSettingsTest, FlattenWritesBigEndianIntegers) {
  HostHandle value = MakeDefault();
  // One byte longer than the flat form, so that a write past the end would overwrite the last
  // 0xEE.
  std::array<uint8_t, 181> flat;
  flat.fill(0xEE);
  ArbitraryDataRequest request{ArbFlatten, 2, {.handle = value}, {}, {flat.data()}, {}};
  ASSERT_EQ(Run(request), 0);
  // Three zero master fields take bytes 0 to 11, then the first bound of reds, 315 = 0x13B,
  // follows with its high byte first.
  const uint8_t head[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x00, 0x01, 0x3B};
  EXPECT_EQ(std::memcmp(flat.data(), head, sizeof head), 0);
  // The last field is 0, so these bytes must have been written over the 0xEE fill.
  for (int i = 176; i < 180; ++i) EXPECT_EQ(flat[i], 0) << i;
  // magentas falloffEnd 345 = 0x159 at bytes 164..167.
  EXPECT_EQ(flat[166], 0x01);
  EXPECT_EQ(flat[167], 0x59);
  EXPECT_EQ(flat[180], 0xEE);
  EXPECT_EQ(host.LocksHeld(), 0);

  RangeSettings negative = DefaultRangeSettings();
  // saturation is the second field, bytes 4 to 7; -2 in two's complement is 0xFFFFFFFE.
  negative.master.saturation = -2;
  HostHandle second = MakeValue(negative);
  request.slot1.handle = second;
  ASSERT_EQ(Run(request), 0);
  const uint8_t minusTwo[4] = {0xFF, 0xFF, 0xFF, 0xFE};
  EXPECT_EQ(std::memcmp(flat.data() + 4, minusTwo, 4), 0);
}

// A null value is no error: the call returns 0 and the buffer keeps its fill.
TEST_F(RangeSettingsTest, FlattenOfNullWritesNothing) {
  std::array<uint8_t, 180> flat;
  flat.fill(0xEE);
  ArbitraryDataRequest request{ArbFlatten, 2, {}, {}, {flat.data()}, {}};
  EXPECT_EQ(Run(request), 0);
  for (uint8_t byte : flat) EXPECT_EQ(byte, 0xEE);
}

TEST_F(RangeSettingsTest, UnflattenTakesAnyBytesAndRoundTrips) {
  // Every byte different, fields far outside the controls' domains.
  std::array<uint8_t, 180> flat;
  // The first four bytes are 3, 10, 17 and 24, which read high byte first give the 0x030A1118
  // expected in master.hue below.
  for (int i = 0; i < 180; ++i) flat[i] = static_cast<uint8_t>(i * 7 + 3);
  HostHandle value = nullptr;
  ArbitraryDataRequest unflatten{ArbUnflatten, 2, {}, {flat.data()}, {&value}, {}};
  ASSERT_EQ(Run(unflatten), 0);
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(ValueOf(value).master.hue, 0x030A1118);

  std::array<uint8_t, 180> again{};
  ArbitraryDataRequest flatten{ArbFlatten, 2, {.handle = value}, {}, {again.data()}, {}};
  ASSERT_EQ(Run(flatten), 0);
  EXPECT_EQ(again, flat);

  // Unflattening what Flatten wrote compares equal to the original value.
  RangeSettings edited = DefaultRangeSettings();
  edited.ranges[3].lightness = -100;
  // The lowest int32 and the -100 above check that sign bits survive the trip through bytes.
  edited.master.hue = INT32_MIN;
  HostHandle original = MakeValue(edited);
  flatten.slot1.handle = original;
  ASSERT_EQ(Run(flatten), 0);
  HostHandle restored = nullptr;
  unflatten.slot2.pointer = again.data();
  unflatten.slot3.pointer = &restored;
  ASSERT_EQ(Run(unflatten), 0);
  int32_t result = -1;
  ArbitraryDataRequest compare{ArbCompare,           2,         {.handle = original},
                               {.handle = restored}, {&result}, {}};
  ASSERT_EQ(Run(compare), 0);
  EXPECT_EQ(result, CompareEqual);
  EXPECT_EQ(host.LocksHeld(), 0);
  EXPECT_EQ(host.misuse, 0);
}

TEST_F(RangeSettingsTest, CopyDuplicatesTheSourceOrGivesTheDefault) {
  RangeSettings edited = DefaultRangeSettings();
  edited.ranges[5].falloffEnd = 359;
  edited.master.lightness = 42;
  HostHandle source = MakeValue(edited);
  HostHandle copy = nullptr;
  ArbitraryDataRequest request{ArbCopy, 2, {.handle = source}, {&copy}, {}, {}};
  ASSERT_EQ(Run(request), 0);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, source);
  EXPECT_TRUE(SameBytes(ValueOf(copy), edited));

  HostHandle fromNull = nullptr;
  request.slot1.handle = nullptr;
  request.slot2.pointer = &fromNull;
  ASSERT_EQ(Run(request), 0);
  EXPECT_TRUE(SameBytes(ValueOf(fromNull), DefaultRangeSettings()));
  // The source, its copy and the default made for the null source.
  EXPECT_EQ(host.LiveHandles(), 3);
  EXPECT_EQ(host.LocksHeld(), 0);
  ExpectNotReported();
}

TEST_F(RangeSettingsTest, CompareDecidesEqualityByteForByte) {
  HostHandle a = MakeDefault();
  HostHandle b = MakeDefault();
  int32_t result = -1;
  ArbitraryDataRequest request{ArbCompare, 2, {.handle = a}, {.handle = b}, {&result}, {}};
  ASSERT_EQ(Run(request), 0);
  EXPECT_EQ(result, CompareEqual);

  // The first byte, one inside and the last. The flip is undone after each round, so the two
  // blocks differ in just one byte at a time.
  for (int byte : {0, 100, 179}) {
    static_cast<uint8_t*>(host.Block(b))[byte] ^= 0x01;
    ASSERT_EQ(Run(request), 0);
    EXPECT_EQ(result, CompareDifferent) << byte;
    static_cast<uint8_t*>(host.Block(b))[byte] ^= 0x01;
  }

  for (auto [first, second] : {std::pair{HostHandle{}, HostHandle{}}, std::pair{a, HostHandle{}},
                               std::pair{HostHandle{}, b}}) {
    // Makes b differ from a for certain, so an equal result can only come from the null side.
    static_cast<uint8_t*>(host.Block(b))[7] = 0x55;
    result = -1;
    request.slot1.handle = first;
    request.slot2.handle = second;
    ASSERT_EQ(Run(request), 0);
    EXPECT_EQ(result, CompareEqual);
  }
  EXPECT_EQ(host.LocksHeld(), 0);
}

struct InterpolateCase {
  int32_t left;
  int32_t right;
  double t;
  int32_t expected;
};

// The mix is right * t + left * (1 - t), cut toward zero: 350 and 10 at 0.5 give 5 + 175 = 180.
// Results below the int32 range become INT32_MIN and those above it INT32_MAX.
TEST_F(RangeSettingsTest, InterpolateMixesEveryFieldAsAPlainNumber) {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  constexpr double inf = std::numeric_limits<double>::infinity();
  // Two of the infinite cases differ: -3 and 4 at -inf add two negative infinities and saturate,
  // while 5 and 5 at inf add inf and -inf, which is NaN, so the left value stays.
  const InterpolateCase cases[] = {
      {350, 10, 0.5, 180},  // no wrap-around at 360
      {-5, 0, 0.5, -2},     // truncated toward zero
      {1, 2, 0.5, 1},
      // A field both keys hold stays put where the double lands just short.
      {29, 29, 3.0 / 7.0, 29},
      {-29, -29, 3.0 / 7.0, -29},
      {123456789, -987654321, 0.0, 123456789},
      {123456789, -987654321, 1.0, -987654321},
      {INT32_MIN, INT32_MAX, 0.0, INT32_MIN},
      {INT32_MIN, INT32_MAX, 1.0, INT32_MAX},
      {10, 20, 2.0, 30},  // extrapolates
      {10, 20, -1.0, 0},
      // Beyond the int32 range the result saturates.
      {0, 10, 1e300, INT32_MAX},
      {0, 10, -1e300, INT32_MIN},
      {INT32_MIN, INT32_MAX, 2.0, INT32_MAX},
      {INT32_MIN, INT32_MAX, -1.0, INT32_MIN},
      {0, -10, 1e300, INT32_MIN},
      {-3, 4, -inf, INT32_MIN},
      // Conversions at the edges of the range stay exact.
      {0, INT32_MIN, 1.0, INT32_MIN},
      {0, -2147483647, 1.0000000004656613, INT32_MIN},
      // A NaN result keeps the left value.
      {7, 9, nan, 7},
      {5, 5, inf, 5},
  };
  for (const InterpolateCase& c : cases) {
    RangeSettings left = DefaultRangeSettings();
    RangeSettings right = DefaultRangeSettings();
    // Only this field differs between the two keys, and only this field is checked.
    left.ranges[2].rangeEnd = c.left;
    right.ranges[2].rangeEnd = c.right;
    HostHandle l = MakeValue(left);
    HostHandle r = MakeValue(right);
    HostHandle mixed = nullptr;
    ArbitraryDataRequest request{ArbInterpolate,  2,       {.handle = l}, {.handle = r},
                                 {.number = c.t}, {&mixed}};
    ASSERT_EQ(Run(request), 0);
    ASSERT_NE(mixed, nullptr);
    EXPECT_EQ(ValueOf(mixed).ranges[2].rangeEnd, c.expected)
        << c.left << " " << c.right << " " << c.t;
  }
  EXPECT_EQ(host.LocksHeld(), 0);
  ExpectNotReported();
}

// Every fraction k/n of a key span, over near-equal keys: the mix never leaves
// the keys, and where the formula stays between them it is the formula's result.
TEST_F(RangeSettingsTest, InterpolateBetweenNearEqualKeysStaysWithinThem) {
  RangeSettings left;
  RangeSettings right;
  // The struct is written as one run of 45 integers starting at its first field; the loop below
  // sets all of them, as neither struct is initialised.
  int32_t* l = &left.master.hue;
  int32_t* r = &right.master.hue;
  int outside = 0;
  // Stepping by the field count lets each block continue where the last one ended, so the left
  // keys cover every integer from -400 to 409 once.
  for (int base = -400; base <= 400; base += Fields) {
    for (int i = 0; i < Fields; ++i) {
      l[i] = base + i;
      r[i] = base + i + (i % 7) - 3;  // spans -3..3, equal keys included
    }
    HostHandle a = MakeValue(left);
    HostHandle b = MakeValue(right);
    for (int n = 1; n <= 48; ++n) {
      for (int k = 0; k <= n; ++k) {
        const double t = static_cast<double>(k) / n;
        // These results are not disposed here; the host's destructor frees them.
        HostHandle mixed = nullptr;
        ArbitraryDataRequest request{ArbInterpolate, 2,       {.handle = a}, {.handle = b},
                                     {.number = t},  {&mixed}};
        ASSERT_EQ(Run(request), 0);
        const RangeSettings value = ValueOf(mixed);
        const int32_t* m = &value.master.hue;
        for (int i = 0; i < Fields; ++i) {
          // Rounding can land just short of a whole number: a field that is 29 in both keys may
          // come out slightly below 29 and be cut to 28.
          const double formula = r[i] * t + l[i] * (1.0 - t);
          const auto truncated = static_cast<int32_t>(formula);
          const int32_t low = std::min(l[i], r[i]);
          const int32_t high = std::max(l[i], r[i]);
          if (truncated < low || truncated > high) {
            ++outside;
            // Outside the span the nearer key is expected. For equal keys both distances are the
            // same, and low and high are the same number.
            ASSERT_EQ(m[i], std::abs(truncated - low) < std::abs(truncated - high) ? low : high)
                << l[i] << " " << r[i] << " " << k << "/" << n;
          } else {
            ASSERT_EQ(m[i], truncated) << l[i] << " " << r[i] << " " << k << "/" << n;
          }
        }
      }
    }
  }
  EXPECT_GT(outside, 0);  // the table holds the cases the formula alone gets wrong
  EXPECT_EQ(host.LocksHeld(), 0);
}

TEST_F(RangeSettingsTest, InterpolateAtTheEndsGivesEitherValueExactly) {
  RangeSettings left;
  RangeSettings right;
  int32_t* l = &left.master.hue;
  int32_t* r = &right.master.hue;
  // The fields hold different values, so a result with fields swapped would show. The products
  // stay well inside int32.
  for (int i = 0; i < Fields; ++i) {
    l[i] = i * 48271 - 1000000;
    r[i] = INT32_MAX - i * 16807;
  }
  HostHandle a = MakeValue(left);
  HostHandle b = MakeValue(right);
  // At t = 0 the right side is multiplied by 0 and the left by 1, at t = 1 the other way round. A
  // double holds any int32 exactly, so no rounding is allowed here.
  for (auto [t, expected] : {std::pair{0.0, left}, std::pair{1.0, right}}) {
    HostHandle mixed = nullptr;
    ArbitraryDataRequest request{ArbInterpolate, 2,       {.handle = a}, {.handle = b},
                                 {.number = t},  {&mixed}};
    ASSERT_EQ(Run(request), 0);
    EXPECT_TRUE(SameBytes(ValueOf(mixed), expected)) << t;
  }
}

TEST_F(RangeSettingsTest, InterpolateWithANullSideGivesTheDefault) {
  RangeSettings edited = DefaultRangeSettings();
  // Sets the given key apart from the default, so returning that key instead of the default would
  // fail.
  edited.master.hue = 90;
  HostHandle a = MakeValue(edited);
  for (auto [l, r] : {std::pair{a, HostHandle{}}, std::pair{HostHandle{}, a}}) {
    HostHandle mixed = nullptr;
    ArbitraryDataRequest request{ArbInterpolate,  2,       {.handle = l}, {.handle = r},
                                 {.number = 0.5}, {&mixed}};
    ASSERT_EQ(Run(request), 0);
    EXPECT_TRUE(SameBytes(ValueOf(mixed), DefaultRangeSettings()));
  }
}

// One operation run against a host whose n-th lock fails.
struct LockFailureCase {
  const char* name;
  ArbitraryDataOp op;
  int failLockAt;
};

TEST(RangeSettingsLockFailure, ReportsUnlocksAndHandsOverOnlyTheNewValue) {
  // Operations that make a value spend their first lock on filling the new handle with the
  // default, so their cases start at lock 2. Flatten and compare make nothing and start at 1.
  const LockFailureCase cases[] = {
      {"copy: source", ArbCopy, 2},
      {"copy: copy", ArbCopy, 3},
      {"flatten", ArbFlatten, 1},
      {"unflatten", ArbUnflatten, 2},
      {"interpolate: left", ArbInterpolate, 2},
      {"interpolate: right", ArbInterpolate, 3},
      {"interpolate: result", ArbInterpolate, 4},
      {"compare: first", ArbCompare, 1},
      {"compare: second", ArbCompare, 2},
  };
  for (const LockFailureCase& c : cases) {
    FakeHost host;
    const RangeSettings defaults = DefaultRangeSettings();
    HostHandle a = host.Make(&defaults, sizeof defaults);
    HostHandle b = host.Make(&defaults, sizeof defaults);
    std::array<uint8_t, 180> bytes{};
    HostHandle made = nullptr;
    int32_t compared = -1;
    ArbitraryDataRequest request{c.op, 2, {.handle = a}, {.handle = b}, {}, {}};
    // Slots 1 and 2 start out as the two handles; each branch then sets the pointers or number its
    // operation needs. For copy and unflatten this replaces the handle in slot 2.
    switch (c.op) {
      case ArbCopy:
        request.slot2.pointer = &made;
        break;
      case ArbFlatten:
        request.slot3.pointer = bytes.data();
        break;
      case ArbUnflatten:
        request.slot2.pointer = bytes.data();
        request.slot3.pointer = &made;
        break;
      case ArbInterpolate:
        request.slot3.number = 0.5;
        request.slot4.pointer = &made;
        break;
      default:
        request.slot3.pointer = &compared;
        break;
    }
    host.failLockAt = c.failLockAt;
    // A failed lock here gives ErrParameter, while a failure to create the value in the create
    // test gives ErrOutOfMemory.
    EXPECT_EQ(HandleArbitraryData(&host.in, &host.out, &request), ErrParameter) << c.name;
    EXPECT_TRUE(host.out.flags & OutFlagShowMessage) << c.name;
    EXPECT_STREQ(host.out.message, "Bad parameter value") << c.name;
    EXPECT_EQ(host.LocksHeld(), 0) << c.name;
    EXPECT_EQ(host.misuse, 0) << c.name;
    if (c.op == ArbCompare) {
      // A compare that cannot read its values answers different, not equal.
      EXPECT_EQ(compared, CompareDifferent) << c.name;
    }
    // The value already created belongs to the host, which disposes it;
    // nothing else was made.
    const bool makesValue = c.op != ArbFlatten && c.op != ArbCompare;
    EXPECT_EQ(made != nullptr, makesValue) << c.name;
    // The two values made above, plus the new one where the operation makes one.
    EXPECT_EQ(host.LiveHandles(), makesValue ? 3 : 2) << c.name;
    if (made != nullptr) {
      // The new value still holds the default it was created with. For unflatten the input is all
      // zero bytes, so a partly applied input would show.
      EXPECT_EQ(std::memcmp(host.Block(made), &defaults, 180), 0) << c.name;
    }
  }
}

TEST_F(RangeSettingsTest, UnknownCodesDoNothing) {
  HostHandle value = MakeDefault();
  for (int32_t op : {8, 9, 1000, -1, INT32_MIN}) {
    // Slots 2 to 4 all point here, so a write through any of them would change the marker.
    HostHandle slot = reinterpret_cast<HostHandle>(0x42);
    ArbitraryDataRequest request{op, 2, {.handle = value}, {&slot}, {&slot}, {&slot}};
    EXPECT_EQ(Run(request), 0) << op;
    EXPECT_EQ(slot, reinterpret_cast<HostHandle>(0x42)) << op;
  }
  EXPECT_EQ(host.newHandleCalls + host.lockCalls + host.disposeCalls, 0);
  EXPECT_EQ(host.LiveHandles(), 1);
  ExpectNotReported();
}

TEST_F(RangeSettingsTest, NullResultPointersAreRefusedBeforeAnyWork) {
  HostHandle value = MakeDefault();
  std::array<uint8_t, 180> bytes{};
  // Each request lacks a pointer its operation needs. Unflatten appears twice: once with no
  // pointers, once with its bytes but no place for the result.
  const ArbitraryDataRequest requests[] = {
      {ArbCreate, 2, {}, {}, {}, {}},
      {ArbCopy, 2, {.handle = value}, {}, {}, {}},
      {ArbFlatSize, 2, {}, {}, {}, {}},
      {ArbFlatten, 2, {.handle = value}, {}, {}, {}},
      {ArbUnflatten, 2, {}, {}, {}, {}},
      {ArbUnflatten, 2, {}, {bytes.data()}, {}, {}},
      {ArbInterpolate, 2, {.handle = value}, {.handle = value}, {.number = 0.5}, {}},
      {ArbCompare, 2, {.handle = value}, {.handle = value}, {}, {}},
  };
  // Taken by value because Run needs a request it may modify and the array is const.
  for (ArbitraryDataRequest request : requests) {
    EXPECT_EQ(Run(request), ErrNullArgument) << request.op;
  }
  EXPECT_EQ(HandleArbitraryData(&host.in, &host.out, nullptr), ErrNullArgument);
  EXPECT_EQ(host.newHandleCalls + host.lockCalls, 0);
  EXPECT_EQ(host.LiveHandles(), 1);
  // A missing pointer is answered with the error code alone; no message is shown to the user.
  ExpectNotReported();
}

}  // namespace
