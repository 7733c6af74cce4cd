// The studio's state carries what the host said of the look opened last:
// each value outside its control's limits and what the effect uses for it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "runtime/core/world.h"
#include "runtime/images/image_io.h"
#include "runtime/session/session.h"
#include "studio/output_folder.h"
#include "studio/studio_session.h"
#include "test_support/studio_session_test.h"

namespace tintora::studio {
namespace {

class StudioLookNotes : public StudioSessionTest {
 protected:
  void SetUp() override {
    OpenFolderAndPlugin("tintora_studio_");
    if (HasFatalFailure()) return;
    image_ = (root_ / "in.png").string();
    host::OwnedWorld world;
    ASSERT_EQ(host::OwnedWorld::Make(4, 3, host::PixelFormatForBits(8), world), 0);
    ASSERT_EQ(host::WriteImage(*world.record(), image_), "");
  }

  std::unique_ptr<StudioSession> Open() {
    std::string error;
    std::unique_ptr<StudioSession> studio = StudioSession::Open(
        host_->GetInstance(), host_->Panel(), host_->Control(), image_, options_, &error);
    EXPECT_NE(studio, nullptr) << error;
    return studio;
  }

  void Write(const std::string& name, const std::string& text) {
    std::ofstream(options_.outputFolder / name) << text;
  }

  std::string image_;
};

using Notes = std::vector<std::string>;

TEST_F(StudioLookNotes, TheStartingLooksNotesAreInTheState) {
  options_.lookNotes = {
      "look.json: reds.saturation: 150 is outside -100..100; the effect uses 100"};
  const std::unique_ptr<StudioSession> studio = Open();
  ASSERT_NE(studio, nullptr);
  EXPECT_EQ(studio->State()["notes"].get<Notes>(), options_.lookNotes);
}

TEST_F(StudioLookNotes, OpeningALookReplacesTheNotesWithItsOwn) {
  const std::unique_ptr<StudioSession> studio = Open();
  ASSERT_NE(studio, nullptr);
  EXPECT_EQ(studio->State()["notes"].get<Notes>(), Notes{});

  Write("wild.json", R"({"master": {"lightness": -101}, "keys": [{"frame": 0},)"
                     R"( {"frame": 4, "blues": {"falloffEnd": 360}}]})");
  ASSERT_TRUE(studio->OpenFile("wild.json").ok());
  // Named as the user knows the file, in the folder given.
  const std::string shown = (options_.outputFolder / "wild.json").string();
  EXPECT_EQ(
      studio->State()["notes"].get<Notes>(),
      (Notes{shown + ": master.lightness: -101 is outside -100..100; the effect uses -100",
             shown + ": keys[1].blues.falloffEnd: 360 is outside 0..359; the effect uses 0"}));
  EXPECT_EQ(studio->State()["preset"]["master"]["lightness"], -101);

  // A file refused keeps the notes of the look in use; one taken replaces
  // them.
  Write("broken.json", R"({"reds": {"glow": 1}})");
  EXPECT_EQ(studio->OpenFile("broken.json").status, 400);
  EXPECT_EQ(studio->State()["notes"].size(), 2u);
  Write("tame.json", R"({"master": {"lightness": -100}, "reds": {"rangeStart": 359}})");
  ASSERT_TRUE(studio->OpenFile("tame.json").ok());
  EXPECT_EQ(studio->State()["notes"].get<Notes>(), Notes{});
}

}  // namespace
}  // namespace tintora::studio
