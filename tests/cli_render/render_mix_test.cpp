// `tintora render --mix`: the effect's result blended with the source by
// colour channel, against a blend made here of two other renders of the same
// file: the result alone (no --mix) and the source as read.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <type_traits>
#include <vector>

#include <sys/wait.h>

#include "runtime/core/alpha_mode.h"
#include "runtime/images/image_io.h"
#include "test_support/run_program.h"

namespace {

using tintora::host::OwnedWorld;

constexpr const char* Look =
    "--set master.saturation=60 --set master.lightness=-20 --set reds.hue=40 "
    "--set blues.saturation=-50";
constexpr int32_t Width = 48;
constexpr int32_t Height = 16;

class RenderMixTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = std::filesystem::path(::testing::TempDir()) /
             ("tintora_mix_" +
              std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
  }
  std::string Path(const std::string& name) const { return (folder / name).string(); }
  ProgramRun Render(const std::string& in, const std::string& out, const std::string& options) {
    return Tintora("render --working raw " + Path(in) + " " + Path(out) + " " + Look + " " +
                   options);
  }
  std::filesystem::path folder;
};

// Colours all over the cube with alpha beside them; float ones beyond it too.
template <class Pixel>
OwnedWorld Sample(int32_t bits) {
  OwnedWorld world;
  EXPECT_EQ(OwnedWorld::Make(Width, Height, tintora::host::PixelFormatForBits(bits), world), 0);
  using Channel = decltype(Pixel::red);
  const auto value = [](double unit) {
    if constexpr (std::is_same_v<Channel, float>) {
      return float(unit * 1.4 - 0.2);
    } else {
      const double full = sizeof(Channel) == 1 ? 255.0 : 32768.0;
      return Channel(unit * full + 0.5);
    }
  };
  for (int32_t y = 0; y < Height; ++y) {
    for (int32_t x = 0; x < Width; ++x) {
      Pixel& pixel = world.Row<Pixel>(y)[x];
      pixel.alpha = value(0.5 + 0.5 * double((x + y) % 5) / 4.0);
      pixel.red = value(double(x % 8) / 7.0);
      pixel.green = value(double(y) / double(Height - 1));
      pixel.blue = value(double((x * 7 + y * 3) % 11) / 10.0);
    }
  }
  return world;
}

OwnedWorld ReadStored(const std::string& path) {
  tintora::host::ReadImageOptions stored;
  stored.alpha = tintora::host::AlphaMode::Straight;
  tintora::host::ImageReadResult read = tintora::host::ReadImage(path, stored);
  EXPECT_EQ(read.error, "") << path;
  return std::move(read.world);
}

bool SamePixels(const OwnedWorld& a, const OwnedWorld& b) {
  const EffectWorld& one = *a.record();
  const EffectWorld& two = *b.record();
  if (one.width != two.width || one.height != two.height || one.pixelFormat != two.pixelFormat)
    return false;
  const size_t rowSize = size_t(one.width) * size_t(tintora::host::PixelBytesOf(one.pixelFormat));
  for (int32_t y = 0; y < one.height; ++y) {
    if (std::memcmp(static_cast<const uint8_t*>(one.data) + ptrdiff_t(y) * one.rowBytes,
                    static_cast<const uint8_t*>(two.data) + ptrdiff_t(y) * two.rowBytes,
                    rowSize) != 0)
      return false;
  }
  return true;
}

// Half way between the source and the result: integers to nearest, halves
// up; floats the midpoint rounded once (exact in double for these values).
// Alpha is the result's.
template <class Pixel>
void ExpectHalfWay(OwnedWorld& from, OwnedWorld& to, OwnedWorld& got) {
  using Channel = decltype(Pixel::red);
  int32_t changed = 0;
  for (int32_t y = 0; y < Height; ++y) {
    for (int32_t x = 0; x < Width; ++x) {
      const Pixel& s = from.Row<Pixel>(y)[x];
      const Pixel& r = to.Row<Pixel>(y)[x];
      const Pixel& m = got.Row<Pixel>(y)[x];
      EXPECT_EQ(std::memcmp(&m.alpha, &r.alpha, sizeof(Channel)), 0) << x << ", " << y;
      for (Channel Pixel::*c : {&Pixel::red, &Pixel::green, &Pixel::blue}) {
        Channel expected{};
        if constexpr (std::is_same_v<Channel, float>) {
          expected = float((double(s.*c) + double(r.*c)) / 2.0);
        } else {
          expected = Channel((uint32_t(s.*c) + uint32_t(r.*c) + 1) / 2);
        }
        if (s.*c != r.*c) ++changed;
        EXPECT_EQ(std::memcmp(&(m.*c), &expected, sizeof(Channel)), 0)
            << x << ", " << y << ": " << double(m.*c) << " for " << double(s.*c) << " and "
            << double(r.*c);
      }
    }
  }
  EXPECT_GT(changed, Width * Height);  // the look was at work
}

struct DepthCase {
  int32_t bits;
  const char* extension;
};

// A table of depths, each at mix 0, 0.5 and 1: 0 gives the source's pixels
// and 1 the render's, exactly; 0.5 the blend made here. The 16-bit sample
// holds values a 16-bit world holds, so that passing through the render's
// world leaves the source as it was.
TEST_F(RenderMixTest, MixesAtEveryDepthAgainstTheSourceAndTheResult) {
  for (const DepthCase& c : {DepthCase{8, "png"}, DepthCase{16, "png"}, DepthCase{32, "exr"}}) {
    SCOPED_TRACE(c.bits);
    const std::string in = "in" + std::to_string(c.bits) + "." + c.extension;
    const OwnedWorld sample = c.bits == 8    ? Sample<Pixel8>(8)
                              : c.bits == 16 ? Sample<Pixel16>(16)
                                             : Sample<PixelFloat>(32);
    ASSERT_EQ(tintora::host::WriteImage(*sample.record(), Path(in)), "");
    OwnedWorld source = ReadStored(Path(in));
    ASSERT_TRUE(SamePixels(source, sample));
    const std::string alone = "alone." + std::string(c.extension);
    ASSERT_EQ(Render(in, alone, "--alpha straight").status, 0);
    OwnedWorld result = ReadStored(Path(alone));
    for (const char* mix : {"0", "0.5", "1"}) {
      SCOPED_TRACE(mix);
      const std::string out = "mix" + std::string(mix) + "." + c.extension;
      const ProgramRun run = Render(in, out, "--alpha straight --mix " + std::string(mix));
      ASSERT_EQ(run.status, 0) << run.out;
      OwnedWorld mixed = ReadStored(Path(out));
      if (std::string(mix) == "0") {
        EXPECT_TRUE(SamePixels(mixed, source));
      } else if (std::string(mix) == "1") {
        EXPECT_TRUE(SamePixels(mixed, result));
      } else if (c.bits == 8) {
        ExpectHalfWay<Pixel8>(source, result, mixed);
      } else if (c.bits == 16) {
        ExpectHalfWay<Pixel16>(source, result, mixed);
      } else {
        ExpectHalfWay<PixelFloat>(source, result, mixed);
      }
    }
    EXPECT_FALSE(SamePixels(source, result));
  }
}

// A preset's "mix" renders as --mix does, and --mix wins over it.
TEST_F(RenderMixTest, PresetMixAndTheOptionOverIt) {
  const OwnedWorld sample = Sample<Pixel8>(8);
  ASSERT_EQ(tintora::host::WriteImage(*sample.record(), Path("in.png")), "");
  std::ofstream(Path("half.json")) << R"({"master": {"saturation": -70}, "mix": 0.5})";
  std::ofstream(Path("full.json")) << R"({"master": {"saturation": -70}})";
  const auto render = [&](const std::string& out, const std::string& options) {
    const ProgramRun run =
        Tintora("render --working raw " + Path("in.png") + " " + Path(out) + " " + options);
    EXPECT_EQ(run.status, 0) << run.out;
    return ReadStored(Path(out));
  };
  OwnedWorld preset = render("preset.png", "--preset " + Path("half.json"));
  OwnedWorld option = render("option.png", "--preset " + Path("full.json") + " --mix 0.5");
  OwnedWorld full = render("full.png", "--preset " + Path("full.json"));
  OwnedWorld over = render("over.png", "--preset " + Path("half.json") + " --mix 1");
  EXPECT_TRUE(SamePixels(preset, option));
  EXPECT_TRUE(SamePixels(over, full));
  EXPECT_FALSE(SamePixels(preset, full));
  OwnedWorld source = ReadStored(Path("in.png"));
  ExpectHalfWay<Pixel8>(source, full, preset);
}

// Premultiplied files are blended straight, between the division by alpha
// and the multiplication after it: the compositor's way by hand (oiiotool
// --unpremult, the mix on straight colour, --premult) gives the same bits.
TEST_F(RenderMixTest, PremultipliedFilesAreMixedStraight) {
  const OwnedWorld sample = Sample<PixelFloat>(32);
  ASSERT_EQ(tintora::host::WriteImage(*sample.record(), Path("in.exr")), "");
  const auto oiiotool = [](const std::string& arguments) {
    const ProgramRun run = RunProgram("oiiotool", arguments);
    EXPECT_EQ(run.status, 0) << arguments << "\n" << run.out;
  };
  oiiotool(Path("in.exr") + " --unpremult -o " + Path("straight.exr"));
  for (const char* mix : {"0", "0.5"}) {
    SCOPED_TRACE(mix);
    ProgramRun run =
        Render("in.exr", "mixed.exr", "--alpha premultiplied --mix " + std::string(mix));
    ASSERT_EQ(run.status, 0) << run.out;
    run =
        Render("straight.exr", "straight-mixed.exr", "--alpha straight --mix " + std::string(mix));
    ASSERT_EQ(run.status, 0) << run.out;
    oiiotool(Path("straight-mixed.exr") + " --premult -o " + Path("by-hand.exr"));
    EXPECT_TRUE(SamePixels(ReadStored(Path("mixed.exr")), ReadStored(Path("by-hand.exr"))));
  }
}

// Anything but a number from 0 to 1 is refused in one line before a file
// is written, on the command line and in a preset.
TEST_F(RenderMixTest, BadMixesAreRefusedInOneLine) {
  const OwnedWorld sample = Sample<Pixel8>(8);
  ASSERT_EQ(tintora::host::WriteImage(*sample.record(), Path("in.png")), "");
  for (const char* mix : {"-0.1", "1.5", "nan", "text", ""}) {
    const ProgramRun run = Render("in.png", "out.png", "--mix '" + std::string(mix) + "'");
    EXPECT_EQ(WEXITSTATUS(run.status), 2) << run.out;
    EXPECT_EQ(run.out,
              "tintora render: --mix " + std::string(mix) + ": expected a number from 0 to 1\n");
    EXPECT_FALSE(std::filesystem::exists(Path("out.png"))) << mix;
  }
  std::ofstream(Path("bad.json")) << R"({"mix": 1.5})";
  const ProgramRun run =
      Tintora("render " + Path("in.png") + " " + Path("out.png") + " --preset " + Path("bad.json"));
  EXPECT_NE(run.status, 0);
  EXPECT_EQ(run.out, "tintora render: " + Path("bad.json") +
                         ": mix: expected a number from 0 to 1, not 1.5\n");
  EXPECT_FALSE(std::filesystem::exists(Path("out.png")));
}

}  // namespace
