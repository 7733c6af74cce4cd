// Frames rendered through the host by the real plug-in, compared pixel for
// pixel with the engine's kernels run directly on the same input.

#include <cstring>
#include <memory>
#include <vector>

#include "engine/adjust_state.h"
#include "engine/kernels.h"
#include "host/service_suites.h"
#include "render_fixture.h"

namespace {

using tintora::host::Outcome;
using tintora::host::OwnedWorld;
using tintora::host::RenderPath;

// The flag picks one of two fixed sets of values. Each set is written out twice, in Expected for
// the engine's state and in Apply for the plug-in's settings, and the two must be changed
// together.
struct Settings {
  bool colorize;
};

// Adjustment settings touching the master amounts, two ranges' amounts and
// an endpoint; or a colourise setting.
void Apply(RenderTest& test, const Settings& settings);

// What the plug-in should produce: its state built as a render builds it,
// the kernel of the depth and mode run over every row.
OwnedWorld Expected(OwnedWorld& input, const Settings& settings) {
  auto state = std::make_unique<AdjustState>();
  ResetAdjustStateDefaults(*state);
  const int32_t bits = tintora::host::BitsPerChannelOf(input.record()->pixelFormat);
  if (settings.colorize) {
    state->colorize = 1;
    state->colorizeHue = 200;
    state->colorizeSaturation = 60;
    state->colorizeLightness = -20;
    // Only 8 bits has tables of its own; 16 bits and float share the deep ones.
    if (bits == 8) {
      BuildColorizeTables8(*state);
    } else {
      EXPECT_EQ(BuildColorizeTablesDeep(*state), 0);
    }
  } else {
    // These indices match the names used in Apply: 0 is reds, 2 is greens and 4 is blues.
    state->master.saturation = 30;
    state->master.lightness = 5;
    state->ranges[0].hue = 40;
    state->ranges[4].lightness = -50;
    state->ranges[2].rangeStart = 100;
    if (bits == 8) {
      BuildTables8(*state);
    } else {
      BuildTablesDeep(*state);
    }
  }
  OwnedWorld output = FilledLike(input, 0);
  // Each kernel call below gets the start of a row and no pixel count, so the width travels in the
  // context.
  KernelContext context{state.get(), uint32_t(input.record()->width)};
  for (int32_t y = 0; y < input.record()->height; ++y) {
    int32_t err = 0;
    if (bits == 8) {
      err = (settings.colorize ? ColorizePixels8 : AdjustPixels8)(
          &context, 0, y, input.Row<Pixel8>(y), output.Row<Pixel8>(y));
    } else if (bits == 16) {
      err = (settings.colorize ? ColorizePixels16 : AdjustPixels16)(
          &context, 0, y, input.Row<Pixel16>(y), output.Row<Pixel16>(y));
    } else {
      err = (settings.colorize ? ColorizePixelsFloat : AdjustPixelsFloat)(
          &context, 0, y, input.Row<PixelFloat>(y), output.Row<PixelFloat>(y));
    }
    EXPECT_EQ(err, 0);
  }
  return output;
}

// Returns void because the ASSERT macros need it. A failed one leaves only this function, and the
// calling test goes on. Nothing here turns colorize off again, so on one instance the adjustment
// settings have to be applied before the colorize ones.
void Apply(RenderTest& test, const Settings& settings) {
  if (settings.colorize) {
    ASSERT_EQ(tintora::host::SetField(*test.instance, "colorize.hue", 200), "");
    ASSERT_EQ(tintora::host::SetField(*test.instance, "colorize.saturation", 60), "");
    ASSERT_EQ(tintora::host::SetField(*test.instance, "colorize.lightness", -20), "");
    ASSERT_EQ(tintora::host::SetField(*test.instance, "colorize.enabled", 1), "");
  } else {
    for (auto [key, value] : {std::pair{"master.saturation", 30},
                              {"master.lightness", 5},
                              {"reds.hue", 40},
                              {"blues.lightness", -50},
                              {"greens.rangeStart", 100}}) {
      ASSERT_EQ(tintora::host::SetField(*test.instance, key, value), "") << key;
    }
  }
}

// The name becomes the last part of the test's name, so it must be unique in the list and hold
// only letters, digits or underscores.
struct KernelCase {
  const char* name;
  int32_t bits;
  bool colorize;
};

class KernelChoiceTest : public RenderTest, public ::testing::WithParamInterface<KernelCase> {};

// Whatever the plug-in built last, a render rebuilds the tables of its depth
// and mode and runs the matching kernel over the whole output.
TEST_P(KernelChoiceTest, RendersAsTheKernelOfItsDepthAndMode) {
  const KernelCase& c = GetParam();
  Apply(*this, {c.colorize});
  for (RenderPath path : {RenderPath::Smart, RenderPath::Classic}) {
    OwnedWorld input = PatternWorld(61, 37, c.bits);
    // The output starts as 0x5A bytes while Expected starts from zeros, so a pixel that neither
    // side writes shows up as a difference.
    OwnedWorld output = FilledLike(input, 0x5A);
    Outcome outcome = Render(input, output, path);
    ASSERT_EQ(outcome.error, 0) << outcome.message;
    OwnedWorld expected = Expected(input, {c.colorize});
    EXPECT_TRUE(SameWorld(output, expected)) << (path == RenderPath::Smart ? "smart" : "classic");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Depths, KernelChoiceTest,
    ::testing::Values(KernelCase{"adjust8", 8, false}, KernelCase{"colorize8", 8, true},
                      KernelCase{"adjust16", 16, false}, KernelCase{"colorize16", 16, true},
                      KernelCase{"adjustFloat", 32, false}, KernelCase{"colorizeFloat", 32, true}),
    [](const auto& info) { return info.param.name; });

// Renders into an output whose extent is smaller than the frame, and checks both that the inside
// is rendered and that the outside keeps its fill.
TEST_F(RenderTest, ClassicRenderTouchesExactlyTheExtent) {
  Apply(*this, {false});
  struct Extent {
    EffectRect rect;
  };
  // In order: an inner rectangle, the full frame, an empty one (left and right both 5) for which
  // nothing may change, and the single pixel in the bottom right corner of the 40x30 frame.
  for (Extent e : {Extent{{3, 2, 17, 9}}, Extent{{0, 0, 40, 30}}, Extent{{5, 0, 5, 30}},
                   Extent{{39, 29, 40, 30}}}) {
    OwnedWorld input = PatternWorld(40, 30, 8);
    OwnedWorld output = FilledLike(input, 0xA5);
    output.record()->extent = e.rect;
    ASSERT_EQ(Render(input, output, RenderPath::Classic).error, 0);

    OwnedWorld expected = Expected(input, {false});
    // Starts from the same 0xA5 fill as the output and takes over the kernel's pixels inside the
    // extent only. For the first case that is columns 3 to 16 and rows 2 to 8.
    OwnedWorld wanted = FilledLike(input, 0xA5);
    for (int32_t y = e.rect.top; y < e.rect.bottom; ++y) {
      for (int32_t x = e.rect.left; x < e.rect.right; ++x) {
        wanted.Row<Pixel8>(y)[x] = expected.Row<Pixel8>(y)[x];
      }
    }
    EXPECT_TRUE(SameWorld(output, wanted))
        << e.rect.left << "," << e.rect.top << "," << e.rect.right << "," << e.rect.bottom;
  }
}

// What the test's pre-render callback saw and answers.
struct PreRenderSeen {
  RenderRequest request;
  // The test expects 0 for index and checkoutId, so -1 tells a callback that never ran from one
  // that was given zeros.
  int32_t index = -1;
  int32_t checkoutId = -1;
  int32_t time = -1;
};
// Global because AnswerCheckout is a plain function and has no other way to reach the test. It is
// not reset between tests, so another test using it would have to do that first.
PreRenderSeen seen;

int32_t AnswerCheckout(EffectRef, int32_t index, int32_t checkoutId, const RenderRequest* request,
                       int32_t time, int32_t, int32_t, CheckoutResult* out) {
  seen.request = *request;
  seen.index = index;
  seen.checkoutId = checkoutId;
  seen.time = time;
  // These differ from each other and from the request's 4, 5, 6, 7, so neither a swap of the two
  // nor an echo of the request can pass.
  out->resultRect = EffectRect{1, 2, 30, 40};
  out->maxResultRect = EffectRect{-8, -9, 50, 60};
  out->solid = 1;
  return 0;
}

TEST_F(RenderTest, SmartPreRenderPassesTheLayersRectanglesAndSolidFlagThrough) {
  // The 12 set here is the time the callback must be asked for below.
  instance->SetTime(12, 1, 24);
  RenderRequest request{};
  request.rect = EffectRect{4, 5, 6, 7};
  request.field = 2;
  request.channelMask = 0xF;
  // Values the host keeps for itself: 100 to 103 in the request must reach the callback unchanged,
  // and 0, 7, 14 and 21 in the output must still be there after the call.
  for (int32_t i = 0; i < 4; ++i) request.hostReserved[i] = 100 + i;
  PreRenderOutput output{};
  for (int32_t i = 0; i < 4; ++i) output.hostReserved[i] = 7 * i;
  PreRenderCallbacks callbacks{AnswerCheckout};
  PreRenderExtra extra{&request, &output, &callbacks};

  ASSERT_EQ(instance->Send(CmdSmartPreRender, &extra).error, 0);
  // Compares the whole struct, so a field dropped on the way to the callback is noticed even if it
  // has no check of its own.
  EXPECT_EQ(std::memcmp(&seen.request, &request, sizeof(request)), 0);
  EXPECT_EQ(seen.index, 0);
  EXPECT_EQ(seen.checkoutId, 0);
  EXPECT_EQ(seen.time, 12);
  const EffectRect result{1, 2, 30, 40};
  const EffectRect maxResult{-8, -9, 50, 60};
  EXPECT_EQ(std::memcmp(&output.resultRect, &result, sizeof(EffectRect)), 0);
  EXPECT_EQ(std::memcmp(&output.maxResultRect, &maxResult, sizeof(EffectRect)), 0);
  EXPECT_EQ(output.solid, 1);
  for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(output.hostReserved[i], 7 * i);
}

// An unknown format must end both render paths with an error and a message, leaving the instance's
// state byte for byte as it was.
TEST_F(RenderTest, UnexpectedPixelFormatEndsTheRenderBeforeAnyTableIsRebuilt) {
  Apply(*this, {false});
  const auto* state = static_cast<const AdjustState*>(*instance->SequenceData());
  // Taken once, before the loop, so the state after each of the two renders is compared with the
  // same starting point.
  std::vector<uint8_t> before(sizeof(AdjustState));
  std::memcpy(before.data(), state, before.size());

  for (RenderPath path : {RenderPath::Smart, RenderPath::Classic}) {
    OwnedWorld input = PatternWorld(8, 4, 8);
    OwnedWorld output = FilledLike(input, 0);
    // Overwritten only after both worlds exist, because FilledLike hands the input's format to
    // Make. The buffers stay those of 8-bit worlds.
    input.record()->pixelFormat = 0x21212121;
    output.record()->pixelFormat = 0x21212121;
    Outcome outcome = Render(input, output, path);
    EXPECT_EQ(outcome.error, ErrHostService);
    EXPECT_TRUE(outcome.ShowsMessage());
    EXPECT_EQ(outcome.message, "Unexpected pixel format in Kelda_GetEffectWorldRGBDepth()");
    EXPECT_EQ(std::memcmp(before.data(), *instance->SequenceData(), before.size()), 0);
  }
}

// Removing the suite makes a float render fail with an error code alone, with no message to show.
TEST_F(RenderTest, FloatRenderWithoutTheFloatIterationSuiteFails) {
  host.Suites().Remove(TEVRA_ITERATE_FLOAT_SUITE, IterateFloatSuiteVersion);
  OwnedWorld input = PatternWorld(8, 4, 32);
  OwnedWorld output = FilledLike(input, 0);
  Outcome outcome = Render(input, output);
  EXPECT_EQ(outcome.error, ErrMissingSuite);
  EXPECT_FALSE(outcome.ShowsMessage());
  // 8 and 16 bits do not need it.
  OwnedWorld input8 = PatternWorld(8, 4, 8);
  // The suite is still removed here, and the instance is the one whose float render just failed,
  // so that failure must not spoil later renders.
  OwnedWorld output8 = FilledLike(input8, 0);
  EXPECT_EQ(Render(input8, output8).error, 0);
}

TEST_F(RenderTest, ThreadedRenderEqualsSingleThreadedAtEveryDepth) {
  // The order matters: Apply with false does not clear colorize, so running true first would leave
  // it on for the second round.
  for (bool colorize : {false, true}) {
    Apply(*this, {colorize});
    for (int32_t bits : {8, 16, 32}) {
      // Neither side is a multiple of 8, so the rows cannot be shared out evenly among eight
      // threads.
      OwnedWorld input = PatternWorld(301, 203, bits, 7);
      host.SetThreadCount(1);
      OwnedWorld single = FilledLike(input, 0);
      ASSERT_EQ(Render(input, single).error, 0);
      host.SetThreadCount(8);
      OwnedWorld threaded = FilledLike(input, 0);
      ASSERT_EQ(Render(input, threaded).error, 0);
      // Without this, a thread count that was not taken up would leave two single-threaded renders
      // being compared, and the test would pass without showing anything.
      EXPECT_EQ(host.Iteration().threadCount(), 8);
      EXPECT_TRUE(SameWorld(single, threaded)) << bits << (colorize ? " colorize" : "");
    }
  }
}

}  // namespace
