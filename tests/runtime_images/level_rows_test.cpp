// A TIFF level written in runs of strips is byte for byte the file the
// writer makes of the whole level at once.
#include "runtime/images/level_rows.h"

#include <OpenImageIO/imageio.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace tintora::host {
namespace {

namespace fs = std::filesystem;

// Runs are half-open row ranges that follow on from each other and cover the height exactly. Each
// starts on a strip boundary, and a leftover of one strip, whole or partial, is merged into the
// run before it. With 101 rows, 10 a strip and 3 strips a run, the leftover 90-101 is two strips
// (10 rows and 1), so it stays a run of its own. A level of a single strip has no earlier run to
// join and stays one run; a height of 0 gives none.
TEST(StripRuns, WholeStripsAndNoRunOfOneStripAlone) {
  struct Case {
    int32_t height, rowsPerStrip, stripsPerRun;
    std::vector<std::pair<int32_t, int32_t>> runs;
  };
  const Case cases[] = {
      {2160, 32, 15, {{0, 480}, {480, 960}, {960, 1440}, {1440, 1920}, {1920, 2160}}},
      {100, 10, 3, {{0, 30}, {30, 60}, {60, 100}}},  // 90-100 joins the run before
      {95, 10, 3, {{0, 30}, {30, 60}, {60, 95}}},    // a partial last strip, likewise
      {91, 10, 3, {{0, 30}, {30, 60}, {60, 91}}},
      {101, 10, 3, {{0, 30}, {30, 60}, {60, 90}, {90, 101}}},
      {40, 10, 1, {{0, 20}, {20, 40}}},  // at least two strips a run
      {64, 32, 2, {{0, 64}}},
      {20, 32, 2, {{0, 20}}},
      {1, 1, 2, {{0, 1}}},
      {0, 32, 2, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::pair<int32_t, int32_t>> got;
    for (const RowRun& run : StripRuns(c.height, c.rowsPerStrip, c.stripsPerRun)) {
      got.emplace_back(run.first, run.end);
    }
    EXPECT_EQ(got, c.runs) << c.height << " rows, " << c.rowsPerStrip << " a strip";
  }
}

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string, not an error.
std::string BytesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(WriteLevelPixels, TiffInRunsIsTheWholeLevelsFile) {
  // The process id keeps test processes running at the same time out of each other's files.
  const fs::path folder =
      fs::temp_directory_path() / ("tintora_level_rows_" + std::to_string(getpid()));
  fs::create_directories(folder);
  struct Case {
    int width, height, channels;
    OIIO::TypeDesc type;
    std::string compression;
    int rowsPerStrip;  // 0: the writer's own
    int stripsPerRun;
  };
  // zip of 8 and 16 bits is what the writer compresses in parallel, the
  // rest it encodes row by row; heights cut the last strip or not.
  const Case cases[] = {
      {67, 130, 3, OIIO::TypeDesc::UINT16, "zip", 0, 2},
      {67, 128, 3, OIIO::TypeDesc::UINT16, "zip", 0, 2},
      {67, 96, 3, OIIO::TypeDesc::UINT16, "zip", 0, 2},
      {67, 129, 4, OIIO::TypeDesc::UINT8, "zip", 8, 3},
      {67, 41, 3, OIIO::TypeDesc::UINT8, "zip", 8, 2},
      {67, 40, 3, OIIO::TypeDesc::UINT16, "zip", 0, 2},
      {67, 130, 3, OIIO::TypeDesc::UINT16, "zip", 16, 0},
      {67, 130, 3, OIIO::TypeDesc::UINT16, "lzw", 8, 2},
      {67, 130, 3, OIIO::TypeDesc::FLOAT, "zip", 8, 2},
      {67, 130, 3, OIIO::TypeDesc::UINT8, "jpeg", 8, 2},
      {67, 130, 3, OIIO::TypeDesc::UINT8, "none", 8, 2},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(index);
    OIIO::ImageSpec spec(c.width, c.height, c.channels, c.type);
    spec.attribute("compression", c.compression);
    // With 0 the attribute stays unset, so the writer picks the strip height itself.
    if (c.rowsPerStrip > 0) spec.attribute("tiff:RowsPerStrip", c.rowsPerStrip);
    std::vector<unsigned char> pixels(spec.image_bytes(true));
    // Seeding with the case's index gives the same pixels on every run of the test.
    std::mt19937 random{uint32_t(index)};
    // Bytes under 64 also keep the FLOAT case free of NaNs and infinities: the largest value,
    // 0x3F3F3F3F, is about 0.75.
    for (unsigned char& byte : pixels) byte = static_cast<unsigned char>(random() % 64);
    std::string files[2];
    // Pass 0 writes the level in one call, pass 1 in runs, from the same spec and pixels, so only
    // the way of writing can make the files differ.
    for (int runs = 0; runs < 2; ++runs) {
      files[runs] =
          (folder / (std::to_string(index) + "_" + std::to_string(runs) + ".tif")).string();
      auto output = OIIO::ImageOutput::create(files[runs]);
      ASSERT_TRUE(output && output->open(files[runs], spec)) << OIIO::geterror();
      const bool written =
          runs == 0 ? output->write_image(c.type, pixels.data())
                    : WriteLevelPixels(*output, spec, c.type, pixels.data(), c.stripsPerRun);
      ASSERT_TRUE(written) << output->geterror();
      // The file must be closed before its bytes are read back, as the writer may still have data
      // to put out.
      ASSERT_TRUE(output->close());
    }
    const std::string whole = BytesOf(files[0]);
    // Two unreadable files would both come back empty and compare equal.
    EXPECT_GT(whole.size(), 0u);
    EXPECT_TRUE(whole == BytesOf(files[1]));
    ++index;
  }
  fs::remove_all(folder);
}

}  // namespace
}  // namespace tintora::host
