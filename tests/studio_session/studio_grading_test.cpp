// The studio's grading requests on the real plug-in: a range's endpoints set
// at once as one step, an area measured before and after in the file's own
// units, and the overview's hue circle after the look. The references are
// the studio's own render to file of the same settings.
#include <gtest/gtest.h>

#include <OpenImageIO/imageio.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "host/effect_params.h"
#include "runtime/core/world.h"
#include "runtime/images/image_io.h"
#include "runtime/session/session.h"
#include "studio/hue_strip.h"
#include "studio/output_folder.h"
#include "studio/studio_session.h"
#include "test_support/studio_session_test.h"

namespace tintora::studio {
namespace {

// Gives each test its own folder and plug-in, and the means to turn a world it fills into a PNG
// with a studio open on it. Rendered then supplies the reference values, by having that same
// studio save its render and reading the file back.
class StudioGrading : public StudioSessionTest {
 protected:
  void SetUp() override {
    OpenFolderAndPlugin("tintora_grading_");
    // A fatal failure inside the helper returns from the helper alone. Setup added below this line
    // would otherwise run without a plug-in.
    if (HasFatalFailure()) return;
  }

  // `bits` sets the depth of the file, which decides the units the studio reports samples in. The
  // result can be null after a failure, as the check below does not stop the test, so callers
  // assert on it before use.
  std::unique_ptr<StudioSession> Open(const host::OwnedWorld& world, int32_t bits) {
    const std::string image = (root_ / "in.png").string();
    host::WriteImageOptions write;
    write.depth = bits;
    EXPECT_EQ(host::WriteImage(*world.record(), image, write), "");
    std::string error;
    std::unique_ptr<StudioSession> studio = StudioSession::Open(
        host_->GetInstance(), host_->Panel(), host_->Control(), image, options_, &error);
    EXPECT_NE(studio, nullptr) << error;
    return studio;
  }

  void Write(const std::string& name, const std::string& text) {
    // The temporary stream closes at the end of this statement, so the text is on disk before a
    // test asks the studio to open the file.
    std::ofstream(options_.outputFolder / name) << text;
  }

  // The red, green and blue samples of the studio's full render, as the
  // file holds them.
  std::vector<uint16_t> Rendered(StudioSession& studio, int32_t* width) {
    std::filesystem::path written;
    EXPECT_TRUE(studio.Save(SaveKind::Render, "render.png", true, &written).ok());
    auto input = OIIO::ImageInput::open(written.string());
    EXPECT_TRUE(input);
    const OIIO::ImageSpec spec = input->spec();
    *width = spec.width;
    // Samples are read as 16 bits whatever the depth of the file. An 8-bit value v arrives as v *
    // 257, so 255 becomes 65535.
    std::vector<uint16_t> all(size_t(spec.width) * spec.height * spec.nchannels);
    EXPECT_TRUE(input->read_image(0, 0, 0, spec.nchannels, OIIO::TypeDesc::UINT16, all.data()));
    std::vector<uint16_t> rgb;
    // Steps by the file's own channel count, which drops alpha where there is one. The file needs
    // at least three channels.
    for (size_t at = 0; at < all.size(); at += spec.nchannels) {
      rgb.insert(rgb.end(), {all[at], all[at + 1], all[at + 2]});
    }
    return rgb;
  }
};

using Ends = std::array<int32_t, 4>;

// Takes a copy because json's non-const operator[] is used on it, and the value State returns
// could not bind to a non-const reference. The endpoints come out in the order SetRange takes
// them.
Ends EndsOf(nlohmann::json state, const std::string& range) {
  const nlohmann::json& r = state["preset"][range];
  return {r["falloffStart"], r["rangeStart"], r["rangeEnd"], r["falloffEnd"]};
}

TEST_F(StudioGrading, ARangeDraggedAlongIsOneStepAndKeepsItsEndpointsInOrder) {
  host::OwnedWorld world;
  ASSERT_EQ(host::OwnedWorld::Make(2, 2, host::PixelFormatForBits(8), world), 0);
  const std::unique_ptr<StudioSession> studio = Open(world, 8);
  ASSERT_NE(studio, nullptr);
  const Ends defaults = EndsOf(studio->State(), "greens");
  // Dragged right by 10 degrees, then by 20, let go at 30 past 359.
  ASSERT_TRUE(studio->SetRange("greens", {85, 115, 145, 175}, true).ok());
  // A last argument of true keeps the step open, and false ends it. The call that ends it here
  // names another range, yet a single undo brings the greens back and leaves nothing more to undo.
  ASSERT_TRUE(studio->SetRange("greens", {95, 125, 155, 185}, true).ok());
  EXPECT_EQ(EndsOf(studio->State(), "greens"), (Ends{95, 125, 155, 185}));
  // Endpoints may pass 359 and go on from 0: 345, 15, 45, 75 climbs 30 degrees at a time round the
  // circle.
  ASSERT_TRUE(studio->SetRange("reds", {345, 15, 45, 75}, false).ok());
  EXPECT_EQ(EndsOf(studio->State(), "reds"), (Ends{345, 15, 45, 75}));
  ASSERT_TRUE(studio->Undo().ok());
  EXPECT_EQ(EndsOf(studio->State(), "greens"), defaults) << "the whole drag is one step";
  EXPECT_EQ(studio->Undo().status, 409);

  // Order is a matter of going round once. From 10 forward to 5 is 355 degrees, and with 15 and 10
  // more that makes 380, over a full turn; 0, 90, 180, 0 comes to exactly 360 and is refused too.
  const std::vector<std::pair<Ends, std::string>> refused = {
      {{10, 5, 20, 30}, "do not follow one another"},
      {{0, 90, 180, 0}, "do not follow one another"},
      {{0, 10, 20, 360}, "from 0 to 359, not 360"},
      {{-1, 10, 20, 30}, "not -1"},
  };
  for (const auto& [ends, message] : refused) {
    const Failure failure = studio->SetRange("reds", ends, false);
    EXPECT_EQ(failure.status, 400) << ends[0];
    EXPECT_NE(failure.message.find(message), std::string::npos) << failure.message;
  }
  EXPECT_EQ(studio->SetRange("oranges", {0, 10, 20, 30}, false).status, 400);
  EXPECT_EQ(studio->Undo().status, 409) << "nothing refused became a step";

  // A drag never let go is undone whole all the same.
  ASSERT_TRUE(studio->SetRange("cyans", {140, 170, 200, 230}, true).ok());
  // This undo comes while the step is still open. It must take back the drag and also leave it
  // ready for the redo below.
  ASSERT_TRUE(studio->Undo().ok());
  EXPECT_EQ(EndsOf(studio->State(), "cyans"), (Ends{135, 165, 195, 225}));
  ASSERT_TRUE(studio->Redo().ok());
  EXPECT_EQ(EndsOf(studio->State(), "cyans"), (Ends{140, 170, 200, 230}));
}

// Every change of the settings waits for the drag on the control to end, so
// that undo takes back the drag alone.
TEST_F(StudioGrading, ChangesAreRefusedWhileTheControlIsDragged) {
  host::OwnedWorld world;
  ASSERT_EQ(host::OwnedWorld::Make(2, 2, host::PixelFormatForBits(8), world), 0);
  const std::unique_ptr<StudioSession> studio = Open(world, 8);
  ASSERT_NE(studio, nullptr);
  // Puts the reds on the control, so that the handle pressed below is theirs. This is a step of
  // its own, the one the second undo at the end takes back.
  ASSERT_TRUE(studio->Edit(ParamChannelControl, 2).ok());  // reds
  // Read after the channel is selected, so that undoing the drag alone must lead back to exactly
  // this.
  const nlohmann::json before = studio->State()["preset"];
  // On the reds' rangeStart handle (345 degrees: bar offset 117), in the
  // handle band.
  nlohmann::json reply;
  ASSERT_TRUE(studio->Press(117, 19, &reply).ok());
  // If the press had missed the handle, no drag would be under way and the refusals below would
  // prove nothing.
  ASSERT_TRUE(reply["dragging"].get<bool>());
  ASSERT_TRUE(studio->Move(125, 19, &reply).ok());
  // The calls run here, from top to bottom, while the array is being built. They must stay between
  // Press and Release; the loop below merely looks at the answers.
  const struct {
    const char* what;
    Failure failure;
  } refused[] = {
      {"an edit", studio->Edit(ParamMasterSaturation, 30)},
      {"a reset of one control", studio->ResetParam(ParamMasterHue)},
      {"a reset of a range", studio->ResetRange("greens")},
      {"a reset of all", studio->ResetAll()},
      {"an endpoint", studio->SetEndpoint("greens", "rangeEnd", 150)},
      {"a range", studio->SetRange("greens", {85, 115, 145, 175}, false)},
      {"undo", studio->Undo()},
  };
  for (const auto& r : refused) EXPECT_EQ(r.failure.status, 409) << r.what;
  ASSERT_TRUE(studio->Release(125, 19, &reply).ok());
  const nlohmann::json dragged = studio->State()["preset"];
  EXPECT_NE(dragged["reds"]["rangeStart"], before["reds"]["rangeStart"]) << "the drag moved it";
  EXPECT_EQ(dragged["master"], before["master"]) << "nothing refused was applied";
  // One undo covers the press, the move and the release together.
  ASSERT_TRUE(studio->Undo().ok());
  EXPECT_EQ(studio->State()["preset"], before);
  ASSERT_TRUE(studio->Undo().ok()) << "the channel selected";
  EXPECT_EQ(studio->Undo().status, 409) << "no step that changes nothing";
}

TEST_F(StudioGrading, AnAreaIsMeasuredInTheFilesUnitsBeforeAndAfterTheLook) {
  host::OwnedWorld world;
  ASSERT_EQ(host::OwnedWorld::Make(3, 2, host::PixelFormatForBits(16), world), 0);
  // 24030 in the world is 48059 in a 16-bit file.
  const Pixel16 pixels[3] = {
      {32768, 24030, 8000, 2000}, {32768, 20000, 12001, 4000}, {32768, 3000, 9000, 30000}};
  // Both rows get the same three pixels, which lets the mean over two rows be worked out from one
  // row below.
  for (int32_t y = 0; y < 2; ++y) {
    for (int32_t x = 0; x < 3; ++x) world.Row<Pixel16>(y)[x] = pixels[x];
  }
  const std::unique_ptr<StudioSession> studio = Open(world, 16);
  ASSERT_NE(studio, nullptr);
  // Set before the render, so that the reference file and the "after" sample both carry the look.
  ASSERT_TRUE(studio->Edit(ParamMasterHue, 40).ok());
  int32_t width = 0;
  const std::vector<uint16_t> rendered = Rendered(*studio, &width);
  ASSERT_EQ(width, 3);

  AreaSample before;
  AreaSample after;
  ASSERT_TRUE(studio->SampleArea({0, 1, 1, 1}, &before, &after).ok());
  EXPECT_EQ(before.bits, 16);
  EXPECT_EQ(before.red, 48059);
  // Row 1, column 0 starts at sample 1 * 3 * 3 = 9 of the render, with three pixels a row and
  // three samples a pixel.
  EXPECT_EQ(after.red, rendered[9]);
  EXPECT_EQ(after.green, rendered[10]);
  EXPECT_EQ(after.blue, rendered[11]);
  EXPECT_EQ(before.alpha, 65535);

  // Two columns, two rows: the mean of the four.
  ASSERT_TRUE(studio->SampleArea({1, 0, 2, 2}, &before, &after).ok());
  const auto mean = [&](int channel) {
    return (double(rendered[3 + channel]) + rendered[6 + channel]) / 2;
  };
  EXPECT_DOUBLE_EQ(after.red, mean(0));
  EXPECT_DOUBLE_EQ(after.green, mean(1));
  EXPECT_DOUBLE_EQ(after.blue, mean(2));
  // The hue belongs to the mean colour; it is not the mean of the pixels' hues.
  EXPECT_NEAR(before.hue, HueDegrees(before.red, before.green, before.blue), 1e-9);

  // The first region needs column 3 of an image with columns 0 to 2, the second starts left of the
  // image, and the third has no width.
  for (const Region& outside : {Region{2, 0, 2, 1}, Region{-1, 0, 1, 1}, Region{0, 0, 0, 1}}) {
    EXPECT_EQ(studio->SampleArea(outside, &before, &after).status, 400) << outside.x;
  }
}

TEST_F(StudioGrading, TheOverviewShowsTheHueCircleAsTheLookRendersIt) {
  host::OwnedWorld strip;
  ASSERT_EQ(MakeHueStrip(&strip), "");
  const std::unique_ptr<StudioSession> studio = Open(strip, 8);
  ASSERT_NE(studio, nullptr);
  // Goes into the output folder, since the studio is then asked for it by bare name.
  Write("look.json", R"({"master": {"saturation": -5}, "reds": {"hue": 8, "saturation": 15},)"
                     R"( "greens": {"hue": 30, "lightness": -20}, "blues": {"hue": -14}})");
  ASSERT_TRUE(studio->OpenFile("look.json").ok());
  nlohmann::json overview;
  ASSERT_TRUE(studio->Overview(&overview).ok());
  int32_t width = 0;
  const std::vector<uint16_t> rendered = Rendered(*studio, &width);
  // The strip holds one pixel per degree, so the index below is the hue in degrees and stays
  // within the first row.
  ASSERT_EQ(width, HueStripWidth);
  int changed = 0;
  for (int32_t degrees = 0; degrees < HueStripWidth; ++degrees) {
    const auto at = size_t(degrees) * 3;
    // Undoes the widening to 16 bits: an 8-bit value was multiplied by 257, so the division is
    // exact. Alpha comes first in the pixel and is full.
    Pixel8 pixel{255, uint8_t(rendered[at] / 257), uint8_t(rendered[at + 1] / 257),
                 uint8_t(rendered[at + 2] / 257)};
    EXPECT_EQ(overview["result"][degrees], HexOf(pixel)) << degrees;
    EXPECT_EQ(overview["source"][degrees], HexOf(strip.Row<Pixel8>(0)[degrees])) << degrees;
    changed += overview["result"][degrees] != overview["source"][degrees];
  }
  // Guards the comparison above, which would also pass if the look had not been applied to either
  // side.
  EXPECT_GT(changed, 300) << "the look changes nearly every hue";
  EXPECT_EQ(overview["source"][0], "#ff0000");
  EXPECT_EQ(overview["source"][120], "#00ff00");
  // Halfway from cyan at 180 to blue at 240, green is at 127.5, shown as 128 or hex 80.
  EXPECT_EQ(overview["source"][210], "#0080ff");
}

}  // namespace
}  // namespace tintora::studio
