/*
 * Checks how many frames may be rendered at once and how the memory of one frame is estimated.
 * FrameMemoryOf turns an image file into the bytes it holds, the writer's copy and the band
 * worlds, and FramesInFlight sets those against a budget and an upper count. WriterKeepsImage
 * tells from the output path whether a writer's copy arises at all.
 */
#include "runtime/images/frames_in_flight.h"

#include <gtest/gtest.h>

#include "runtime/core/render_bands.h"

namespace tintora::host {
namespace {

constexpr int64_t MiB = int64_t{1} << 20;

// A file of one 3840x2160 RGB image of `type`, its pixels allocated.
ImageFile Frame4K(OIIO::TypeDesc type, int channels = 3) {
  // Pixels are allocated to the level's full size but never filled, since only sizes matter here.
  ImageLevel level;
  level.spec = OIIO::ImageSpec(3840, 2160, channels, type);
  level.pixels.resize(size_t(LevelBytes(level.spec)));
  ImageFile file;
  file.subimages.push_back(ImageSubimage{{std::move(level)}});
  return file;
}

TEST(FramesInFlight, FromTheBudgetTheSharesAndTheUsersCount) {
  const int64_t pixels16 = 3840 * 2160 * 3 * 2;  // 47.5 MiB
  // The fields are held, writerCopy and bandWorlds. Held is doubled for the frame's pixels plus
  // their encoded copy.
  const FrameMemory tiff16{2 * pixels16, 0, 16 * MiB};
  const FrameMemory dpx10{2 * pixels16, pixels16, 16 * MiB};
  const FrameMemory exrFloat{2 * 3840 * 2160 * 4 * 4, 0, 16 * MiB};  // 253 MiB
  const FrameMemory small{4 * MiB, 2 * MiB, 1 * MiB};
  // 12 GiB, enough that the budget limits none of the cases using it.
  const int64_t plenty = int64_t{12} << 30;
  struct Case {
    const char* what;
    FrameMemory frame;
    int64_t budget;
    int most;
    bool chosen;
    int frames;
  };
  // The band worlds come off the budget once, and the rest is divided by held plus writerCopy. A
  // default count is also bounded by 768 MiB over that sum: 768 / 253 gives 3 for the float EXR,
  // while 768 / 600 gives 1 and is raised to 2. Only the budget can push the count down to 1 when
  // more are permitted.
  const Case cases[] = {
      {"4K 16-bit TIFF: four by the cores", tiff16, plenty, 4, false, 4},
      {"4K DPX: four, its writer's copy counted within the share", dpx10, plenty, 4, false, 4},
      {"...and within the budget", dpx10, 16 * MiB + 3 * (dpx10.held + dpx10.writerCopy), 4, false,
       3},
      {"4K DPX at the user's count", dpx10, plenty, 4, true, 4},
      {"4K float EXR: three by the 768 MiB share", exrFloat, plenty, 4, false, 3},
      {"...not fewer than two by that share", FrameMemory{600 * MiB, 0, 0}, plenty, 4, false, 2},
      {"...nor more than the user's one", exrFloat, plenty, 1, false, 1},
      {"small DPX frames keep the cores' four", small, plenty, 4, false, 4},
      {"a budget of two frames and the worlds", tiff16, 16 * MiB + 2 * tiff16.held, 4, true, 2},
      {"the budget lowers the default too", tiff16, 16 * MiB + 3 * tiff16.held, 4, false, 3},
      {"a budget below one frame still renders one", tiff16, 10 * MiB, 4, false, 1},
      {"an 8K DPX frame: two, not fewer by the share",
       FrameMemory{4 * dpx10.held, 4 * dpx10.writerCopy, 64 * MiB}, plenty, 4, false, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FramesInFlight(c.frame, c.budget, c.most, c.chosen), c.frames) << c.what;
  }
}

TEST(FramesInFlight, AFramesMemoryCountsItsPixelsTheEncodedCopyAndTheWritersCopy) {
  const ImageFile file = Frame4K(OIIO::TypeDesc::UINT16);
  const int64_t pixels = 3840 * 2160 * 3 * 2;
  // Depth 0 keeps the file's own 16 bits, so the encoded copy is as large as the pixels. The last
  // argument adds the writer's copy.
  const FrameMemory kept = FrameMemoryOf(file, 0, true);
  EXPECT_EQ(kept.held, 2 * pixels);
  EXPECT_EQ(kept.writerCopy, pixels);
  EXPECT_EQ(kept.bandWorlds, BandWorldBytes(3840, 2160));
  EXPECT_EQ(FrameMemoryOf(file, 0, false).writerCopy, 0);
  // Written at 32 bits, the encoded copy is counted at that depth.
  EXPECT_EQ(FrameMemoryOf(file, 32, false).held, pixels + 2 * pixels);
}

TEST(FramesInFlight, OnlyTheDpxWriterKeepsACopy) {
  EXPECT_TRUE(WriterKeepsImage("out.0001.dpx"));
  // The paths name no real files, so the answer comes from the name; an unknown extension counts
  // as keeping no copy.
  for (const char* path : {"out.exr", "out.tif", "out.png", "out.jpg", "out.unknown"}) {
    EXPECT_FALSE(WriterKeepsImage(path)) << path;
  }
}

}  // namespace
}  // namespace tintora::host
