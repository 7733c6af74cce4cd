/*
 * Checks how pixel buffers are described, allocated and owned, and the suite of function pointers
 * that hands them out as plain pointers. One table of formats drives the tests of sizes,
 * allocation and the suite. An owned world is made through an output argument and passed on by
 * moving, while one from the suite must be given back through it once. Failures come as error
 * codes, and the tests also check what a refused call leaves behind.
 */
#include "runtime/core/world.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

#include "runtime/core/world_suite.h"

namespace tintora::host {
namespace {

struct FormatCase {
  uint32_t format;
  int32_t pixelBytes;
  int32_t bits;
};

// A pixel has four channels, so it takes 4 * bits / 8 bytes: 4, 8 or 16.
constexpr FormatCase Formats[] = {
    {PixelFormatArgb8, 4, 8},  {PixelFormatQd16, 8, 16},     {PixelFormatCd16, 8, 16},
    {PixelFormatQd32, 16, 32}, {PixelFormatCdFloat, 16, 32},
};

// Unknown codes and depths answer 0. Two formats share 16 bits and two share 32, so going back
// from a depth has to pick one, the Qd format.
TEST(World, FormatCodesGivePixelSizeAndDepth) {
  for (const FormatCase& c : Formats) {
    EXPECT_EQ(PixelBytesOf(c.format), c.pixelBytes) << std::hex << c.format;
    EXPECT_EQ(BitsPerChannelOf(c.format), c.bits) << std::hex << c.format;
  }
  EXPECT_EQ(PixelBytesOf(0), 0);
  EXPECT_EQ(BitsPerChannelOf(0x12345678), 0);
  EXPECT_EQ(PixelFormatForBits(8), PixelFormatArgb8);
  EXPECT_EQ(PixelFormatForBits(16), PixelFormatQd16);
  EXPECT_EQ(PixelFormatForBits(32), PixelFormatQd32);
  EXPECT_EQ(PixelFormatForBits(12), 0u);
}

TEST(World, MadeWorldIsDescribedZeroedAndAligned) {
  for (const FormatCase& c : Formats) {
    OwnedWorld world;
    // Seventeen pixels of 4 bytes make 68, so a row may need padding to reach the alignment; its
    // size is therefore checked as a minimum.
    ASSERT_EQ(OwnedWorld::Make(17, 3, c.format, world), ErrNone);
    const EffectWorld& r = *world.record();
    EXPECT_EQ(r.width, 17);
    EXPECT_EQ(r.height, 3);
    EXPECT_EQ(r.extent.left, 0);
    EXPECT_EQ(r.extent.top, 0);
    EXPECT_EQ(r.extent.right, 17);
    EXPECT_EQ(r.extent.bottom, 3);
    EXPECT_EQ(r.pixelFormat, c.format);
    EXPECT_GE(r.rowBytes, 17 * c.pixelBytes);
    EXPECT_EQ(r.rowBytes % WorldRowAlignment, 0);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(r.data) % WorldRowAlignment, 0u);
    for (int32_t y = 0; y < 3; ++y) {
      // Runs to rowBytes, so any padding must be zero too.
      for (int32_t i = 0; i < r.rowBytes; ++i) ASSERT_EQ(world.RowBytes(y)[i], 0);
    }
  }
}

// empty() tells that no world is held, not that its size is zero.
TEST(World, EmptySizesAreWorlds) {
  OwnedWorld world;
  ASSERT_EQ(OwnedWorld::Make(0, 0, PixelFormatArgb8, world), ErrNone);
  EXPECT_FALSE(world.empty());
  EXPECT_EQ(world.record()->rowBytes, 0);
}

TEST(World, RefusesImpossibleSizesAndKeepsTheOldWorld) {
  struct Case {
    int32_t width, height;
    uint32_t format;
  };
  // INT32_MAX / 16 pixels of 16 bytes come to 2147483632, which still fits in 32 bits, so
  // comparing the plain product with the limit would not refuse it.
  const Case cases[] = {
      {-1, 4, PixelFormatArgb8},
      {4, -1, PixelFormatArgb8},
      {4, 4, 0x12345678},
      {INT32_MAX, 1, PixelFormatArgb8},
      {INT32_MAX / 16, 1, PixelFormatQd32},  // row beyond 32 bits
      {1 << 20, 1 << 20, PixelFormatArgb8},  // beyond MaxWorldBytes
  };
  OwnedWorld world;
  ASSERT_EQ(OwnedWorld::Make(2, 2, PixelFormatArgb8, world), ErrNone);
  void* data = world.record()->data;
  for (const Case& c : cases) {
    EXPECT_EQ(OwnedWorld::Make(c.width, c.height, c.format, world), ErrParameter)
        << c.width << "x" << c.height;
    // The same address shows that a refused call did not free or replace the old pixels.
    EXPECT_EQ(world.record()->data, data);
    EXPECT_EQ(world.record()->width, 2);
  }
}

TEST(World, MovingHandsOverThePixels) {
  OwnedWorld first;
  ASSERT_EQ(OwnedWorld::Make(5, 5, PixelFormatQd16, first), ErrNone);
  void* data = first.record()->data;
  // The pixels stay where they are, so their address holds under the new owner.
  OwnedWorld second(std::move(first));
  EXPECT_TRUE(first.empty());
  EXPECT_EQ(second.record()->data, data);
  OwnedWorld third;
  third = std::move(second);
  EXPECT_TRUE(second.empty());
  EXPECT_EQ(third.record()->data, data);
  EXPECT_EQ(third.record()->width, 5);
}

TEST(WorldSuite, MakesAnswersAndFreesWorldsOfEveryFormat) {
  const WorldSuite2* suite = GetWorldSuite2();
  for (const FormatCase& c : Formats) {
    EffectWorld* world = nullptr;
    ASSERT_EQ(suite->newWorld(nullptr, 9, 4, c.format, &world), ErrNone);
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(world->width, 9);
    uint32_t format = 0;
    EXPECT_EQ(suite->getPixelFormat(world, &format), ErrNone);
    EXPECT_EQ(format, c.format);
    EXPECT_EQ(suite->disposeWorld(nullptr, world), ErrNone);
    EXPECT_EQ(suite->disposeWorld(nullptr, world), ErrParameter);  // already freed
  }
}

TEST(WorldSuite, RefusesBadArguments) {
  const WorldSuite2* suite = GetWorldSuite2();
  // A start value other than null shows that the refused call itself clears the output.
  EffectWorld* world = reinterpret_cast<EffectWorld*>(1);
  EXPECT_EQ(suite->newWorld(nullptr, -3, 4, PixelFormatArgb8, &world), ErrParameter);
  EXPECT_EQ(world, nullptr);
  EXPECT_EQ(suite->newWorld(nullptr, 3, 4, PixelFormatArgb8, nullptr), ErrNullArgument);
  EXPECT_EQ(suite->disposeWorld(nullptr, nullptr), ErrNullArgument);
  // The suite did not make this one, so it must refuse to free it, yet it can still read its
  // format.
  EffectWorld foreign{};
  EXPECT_EQ(suite->disposeWorld(nullptr, &foreign), ErrParameter);
  uint32_t format = 0;
  EXPECT_EQ(suite->getPixelFormat(nullptr, &format), ErrNullArgument);
  EXPECT_EQ(suite->getPixelFormat(&foreign, nullptr), ErrNullArgument);
  foreign.pixelFormat = 0x99;  // answered as it stands, known or not
  EXPECT_EQ(suite->getPixelFormat(&foreign, &format), ErrNone);
  EXPECT_EQ(format, 0x99u);
}

}  // namespace
}  // namespace tintora::host
