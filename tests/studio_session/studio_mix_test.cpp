// The studio's mix on the real plug-in: one undoable step, refused outside
// 0..1, and followed by the render to file and the saved preset and
// settings. The reference is the studio's own render to file at a mix of 1
// and the image, blended here.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string>

#include "host/effect_params.h"
#include "runtime/core/world.h"
#include "runtime/images/image_io.h"
#include "runtime/session/session.h"
#include "studio/output_folder.h"
#include "studio/studio_session.h"
#include "test_support/studio_session_test.h"

namespace tintora::studio {
namespace {

// Every test starts from a fresh session over one small image, with no edit made and the mix at
// its starting value of 1.
class StudioMix : public StudioSessionTest {
 protected:
  void SetUp() override {
    OpenFolderAndPlugin("tintora_studio_mix_");
    // A fatal failure inside OpenFolderAndPlugin returns from that call alone, so without this
    // check the set-up would go on with no host.
    if (HasFatalFailure()) return;
    host::OwnedWorld world;
    ASSERT_EQ(host::OwnedWorld::Make(24, 6, host::PixelFormatForBits(8), world), 0);
    for (int32_t y = 0; y < 6; ++y) {
      for (int32_t x = 0; x < 24; ++x) {
        // No channel wraps at this size: the largest values are 23 * 11 = 253 and 5 * 50 = 250,
        // and the smallest of the falling ramp is 200 - 23 * 7 = 39.
        world.Row<Pixel8>(y)[x] =
            Pixel8{255, uint8_t(x * 11), uint8_t(y * 50), uint8_t(200 - x * 7)};
      }
    }
    image_ = (root_ / "in.png").string();
    ASSERT_EQ(host::WriteImage(*world.record(), image_), "");
    std::string error;
    studio_ = StudioSession::Open(host_->GetInstance(), host_->Panel(), host_->Control(), image_,
                                  options_, &error);
    ASSERT_NE(studio_, nullptr) << error;
  }

  // Reads the pixels back from the path that Save reports, so the tests compare what reached the
  // file. The world is a member of a local, which a return does not move by itself, hence the
  // std::move.
  host::OwnedWorld Saved(SaveKind kind, const std::string& name) {
    std::filesystem::path written;
    EXPECT_TRUE(studio_->Save(kind, name, true, &written).ok());
    host::ImageReadResult read = host::ReadImage(written.string());
    EXPECT_EQ(read.error, "");
    return std::move(read.world);
  }

  nlohmann::json SavedJson(SaveKind kind, const std::string& name) {
    std::filesystem::path written;
    EXPECT_TRUE(studio_->Save(kind, name, true, &written).ok());
    return nlohmann::json::parse(std::ifstream(written));
  }

  std::string image_;
  std::unique_ptr<StudioSession> studio_;
};

TEST_F(StudioMix, TheMixIsAStepThatRendersAndSavesWithTheSettings) {
  ASSERT_TRUE(studio_->Edit(ParamMasterSaturation, -80).ok());
  // Rendered while the mix is still 1, which makes it the unblended effect that the half mix is
  // checked against.
  host::OwnedWorld alone = Saved(SaveKind::Render, "alone.png");
  // At a mix of 1 the preset leaves the key out; at 0.5 it is written.
  EXPECT_FALSE(SavedJson(SaveKind::Preset, "alone.json").contains("mix"));
  const size_t steps = studio_->State()["undoSteps"];

  ASSERT_TRUE(studio_->SetMix(0.5).ok());
  nlohmann::json state = studio_->State();
  EXPECT_EQ(state["mix"], 0.5);
  EXPECT_EQ(state["preset"]["mix"], 0.5);
  EXPECT_EQ(state["undoSteps"], steps + 1);
  EXPECT_EQ(SavedJson(SaveKind::Preset, "half.json")["mix"], 0.5);
  EXPECT_EQ(SavedJson(SaveKind::Settings, "half-settings.json")["mix"], 0.5);

  host::OwnedWorld half = Saved(SaveKind::Render, "half.png");
  host::ImageReadResult source = host::ReadImage(image_);
  ASSERT_EQ(source.error, "");
  int32_t changed = 0;
  for (int32_t y = 0; y < 6; ++y) {
    for (int32_t x = 0; x < 24; ++x) {
      const Pixel8 s = source.world.Row<Pixel8>(y)[x];
      const Pixel8 r = alone.Row<Pixel8>(y)[x];
      const Pixel8 m = half.Row<Pixel8>(y)[x];
      changed += s.red != r.red;
      // The blend at 0.5 rounds halves up: 100 and 151 add to 251, and (251 + 1) / 2 gives 126.
      EXPECT_EQ(m.red, (s.red + r.red + 1) / 2) << x << ", " << y;
      EXPECT_EQ(m.green, (s.green + r.green + 1) / 2) << x << ", " << y;
      EXPECT_EQ(m.blue, (s.blue + r.blue + 1) / 2) << x << ", " << y;
      EXPECT_EQ(m.alpha, r.alpha);
    }
  }
  // More than 72 of the 144 pixels must differ in red. If the effect changed nothing, the blend
  // checks above would hold at any mix.
  EXPECT_GT(changed, 24 * 3);

  // The same value again changes nothing, so it is no step.
  ASSERT_TRUE(studio_->SetMix(0.5).ok());
  EXPECT_EQ(studio_->State()["undoSteps"], steps + 1);

  ASSERT_TRUE(studio_->Undo().ok());
  EXPECT_EQ(studio_->State()["mix"], 1.0);
  EXPECT_EQ(studio_->State()["preset"]["master"]["saturation"], -80) << "the edit stays";
  ASSERT_TRUE(studio_->Redo().ok());
  EXPECT_EQ(studio_->State()["mix"], 0.5);

  // Settings saved with a mix bring it back when opened.
  ASSERT_TRUE(studio_->SetMix(0.25).ok());
  // The mix was moved to 0.25 first, so the 0.5 read next can only come from the file.
  ASSERT_TRUE(studio_->OpenFile("half-settings.json").ok());
  EXPECT_EQ(studio_->State()["mix"], 0.5);
}

TEST_F(StudioMix, MixesOutsideZeroToOneAreRefusedAndNoStep) {
  // NaN compares false with both limits, so a test for below 0 or above 1 would let it through.
  for (double mix : {-0.1, 1.5, std::numeric_limits<double>::quiet_NaN()}) {
    const Failure failure = studio_->SetMix(mix);
    EXPECT_EQ(failure.status, 400) << mix;
    EXPECT_EQ(failure.message, "mix: expected a number from 0 to 1");
  }
  EXPECT_EQ(studio_->State()["mix"], 1.0);
  EXPECT_EQ(studio_->State()["undoSteps"], 0);
}

}  // namespace
}  // namespace tintora::studio
