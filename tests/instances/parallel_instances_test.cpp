// Two instances of the effect with different settings, rendered by one host
// at the same time from two threads: each gives the pixels it gives alone.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "runtime/core/frame_render.h"
#include "runtime/core/host.h"
#include "runtime/core/instance.h"
#include "runtime/core/world.h"
#include "runtime/settings/settings_io.h"
#include "test_support/plugin_instance.h"

namespace {

using tintora::host::FrameRender;
using tintora::host::Instance;
using tintora::host::OwnedWorld;
using tintora::host::PixelFormatForBits;

// Height must stay at 256 or less, since Input takes alpha as 255 - y; at 48 rows it runs from 255
// down to 208.
constexpr int32_t Width = 96;
constexpr int32_t Height = 48;
constexpr int Rounds = 4;

// Fills a world with a fixed pattern. Channels are worked out in 0..255, then scaled: times 128 at
// 16 bits, which peaks at 32640, and over 255 at float, giving 0..1. At x = 2, y = 3, r is (106 +
// 21) % 256 = 127 and b is (58 + 213) % 256 = 15.
OwnedWorld Input(int32_t bits) {
  OwnedWorld world;
  EXPECT_EQ(OwnedWorld::Make(Width, Height, PixelFormatForBits(bits), world), 0);
  for (int32_t y = 0; y < Height; ++y) {
    for (int32_t x = 0; x < Width; ++x) {
      const int32_t a = 255 - y, r = (x * 53 + y * 7) % 256, g = (x * 97 + y * 3) % 256,
                    b = (x * 29 + y * 71) % 256;
      if (bits == 8) {
        world.Row<Pixel8>(y)[x] = Pixel8{uint8_t(a), uint8_t(r), uint8_t(g), uint8_t(b)};
      } else if (bits == 16) {
        world.Row<Pixel16>(y)[x] =
            Pixel16{uint16_t(a * 128), uint16_t(r * 128), uint16_t(g * 128), uint16_t(b * 128)};
      } else {
        world.Row<PixelFloat>(y)[x] = PixelFloat{a / 255.0f, r / 255.0f, g / 255.0f, b / 255.0f};
      }
    }
  }
  return world;
}

// Copies rowBytes times height bytes, so any row padding is compared too. rowBytes must be
// positive.
std::vector<uint8_t> Bytes(const OwnedWorld& world) {
  const EffectWorld& w = *world.record();
  const auto* data = static_cast<const uint8_t*>(w.data);
  return std::vector<uint8_t>(data, data + size_t(w.rowBytes) * size_t(w.height));
}

class ParallelInstances : public tintora::test::PluginInstanceTest {
 protected:
  ParallelInstances() : PluginInstanceTest(Options()) {}

  void SetUp() override {
    PluginInstanceTest::SetUp();
    // A fatal failure in the base SetUp returns only from that function, so it has to be checked
    // here before instance is used.
    if (HasFatalFailure()) return;
    instances[0] = instance.get();
    instances[1] = AddInstance();
    ASSERT_FALSE(HasFatalFailure());
    // One adjusts hues and a colour range; the other colourises.
    const std::pair<const char*, int32_t> first[] = {
        {"master.hue", 40}, {"reds.saturation", -60}, {"greens.lightness", 25}};
    const std::pair<const char*, int32_t> second[] = {{"colorize.enabled", 1},
                                                      {"colorize.hue", 200},
                                                      {"colorize.saturation", 70},
                                                      {"colorize.lightness", -10}};
    for (const auto& [key, value] : first)
      ASSERT_EQ(tintora::host::SetField(*instances[0], key, value), "");
    for (const auto& [key, value] : second)
      ASSERT_EQ(tintora::host::SetField(*instances[1], key, value), "");
  }
  // Returns the error code rather than asserting, so that the second thread can leave the check to
  // the main one.
  int32_t Render(Instance& instance, const OwnedWorld& input, OwnedWorld& output) {
    FrameRender frame;
    frame.input = input.record();
    frame.output = output.record();
    return tintora::host::RenderFrameAt(instance, frame).error;
  }

  Instance* instances[2] = {};

 private:
  // Rows of each render are spread over the host's threads too.
  static tintora::test::InstanceOptions Options() {
    // Options is static because it runs as the base constructor's argument, before the base
    // exists.
    tintora::test::InstanceOptions options;
    options.threads = 4;
    return options;
  }
};

TEST_F(ParallelInstances, RenderTheSamePixelsAsAloneAtEveryDepth) {
  EXPECT_NE(instances[0]->SequenceData(), instances[1]->SequenceData());
  for (int32_t bits : {8, 16, 32}) {
    SCOPED_TRACE(std::to_string(bits) + " bits");
    const OwnedWorld input = Input(bits);
    std::vector<uint8_t> alone[2];
    for (int i = 0; i < 2; ++i) {
      OwnedWorld output;
      ASSERT_EQ(OwnedWorld::Make(Width, Height, PixelFormatForBits(bits), output), 0);
      ASSERT_EQ(Render(*instances[i], input, output), 0);
      alone[i] = Bytes(output);
    }
    // If both settings gave equal pixels, a render that used the other instance's settings would
    // pass unnoticed below.
    ASSERT_NE(alone[0], alone[1]);

    for (int round = 0; round < Rounds; ++round) {
      OwnedWorld outputs[2];
      // Starting at -1 makes a result that was never stored fail the check for 0.
      int32_t errors[2] = {-1, -1};
      for (auto& output : outputs) {
        ASSERT_EQ(OwnedWorld::Make(Width, Height, PixelFormatForBits(bits), output), 0);
      }
      // The threads read one input but write to separate outputs and error slots, so the test
      // needs no lock of its own. No ASSERT may stand between here and the join: its early return
      // would destroy a joinable thread, which ends the program.
      std::thread second([&] { errors[1] = Render(*instances[1], input, outputs[1]); });
      errors[0] = Render(*instances[0], input, outputs[0]);
      second.join();
      for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(errors[i], 0) << "instance " << i;
        EXPECT_EQ(Bytes(outputs[i]), alone[i]) << "instance " << i << ", round " << round;
      }
    }
  }
}

}  // namespace
