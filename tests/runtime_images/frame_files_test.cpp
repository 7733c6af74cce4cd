/*
 * Checks which frame numbers FindFramesOnDisk reports for a file name pattern, which gaps it names
 * and how it fails. Touch creates small files in a folder of the test's own, and Find parses a
 * pattern inside that folder and searches the disk. The files hold no image data, so the results
 * rest on names and file kinds alone.
 */
#include "runtime/images/frame_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace tintora::host {
namespace {

namespace fs = std::filesystem;

// There is no TearDown: a test's folder stays until the same test runs again, and SetUp then
// clears it.
class FrameFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fs::path(::testing::TempDir()) /
             ("tintora_frame_files_" +
              std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  void Touch(const std::string& name) const {
    fs::create_directories((folder / name).parent_path());
    std::ofstream(folder / name) << "x";
  }
  // The pattern is joined to the folder before parsing, and the same full path goes to the search
  // for use in its errors. Parsing is expected to succeed, so failures under test come from the
  // search.
  FramesFound Find(const std::string& pattern) const {
    const std::string path = (folder / pattern).string();
    const FramePatternResult parsed = ParseFramePattern(path);
    EXPECT_EQ(parsed.error, "") << pattern;
    return FindFramesOnDisk(parsed.pattern, path);
  }
  fs::path folder;
};

// The files whose names the pattern gives their numbers, whatever else the
// folder holds.
TEST_F(FrameFiles, FindsTheFramesThePatternNames) {
  // The names probe padding, which is a minimum width. For "#", four digits here, 0007 and 12345
  // match, but 007 is too short and 01003 has a needless zero. 99999999999 does not fit a 32-bit
  // frame number.
  for (const char* name : {"shot.1001.exr",  "shot.1002.exr",
                           "shot.1005.exr",  "shot.12345.exr",
                           "shot.0007.exr",  "shot.007.exr",
                           "shot.01003.exr", "shot.1004.exr.tmp",
                           "shot.1006.tif",  "shot.x1008.exr",
                           "shotA1009.exr",  "other.1010.exr",
                           "shot.-001.exr",  "shot.99999999999.exr",
                           "plain.7.png",    "plain.07.png",
                           "plain.12.png",   "at.07.png",
                           "at.7.png",       "at.123.png"}) {
    Touch(name);
  }
  fs::create_directories(folder / "shot.1011.exr");  // a folder is not a frame
  // A link to a file does count as a frame, so 1012 is expected below.
  fs::create_symlink(folder / "shot.1001.exr", folder / "shot.1012.exr");
  // Both "#" and "@@@" find frame 7, but through different files: shot.0007.exr and shot.007.exr.
  // Likewise "%d" takes plain.7.png and not plain.07.png, while "@@" takes at.07.png and not
  // at.7.png.
  const struct {
    const char* pattern;
    std::vector<int32_t> frames;
  } cases[] = {
      {"shot.#.exr", {7, 1001, 1002, 1005, 1012, 12345}},
      {"shot.%04d.exr", {7, 1001, 1002, 1005, 1012, 12345}},
      {"shot.@@@.exr", {7, 1001, 1002, 1005, 1012, 12345}},
      {"plain.%d.png", {7, 12}},
      {"at.@@.png", {7, 123}},
      {"shot.1-3#.exr", {7, 1001, 1002, 1005, 1012, 12345}},  // the inline list is not the name's
  };
  for (const auto& c : cases) {
    const FramesFound found = Find(c.pattern);
    EXPECT_EQ(found.error, "") << c.pattern;
    EXPECT_EQ(found.frames, c.frames) << c.pattern;
  }
}

TEST_F(FrameFiles, NamesTheGapsBetweenTheFirstAndTheLast) {
  for (const char* name : {"a.0001.exr", "a.0002.exr", "a.0005.exr", "a.0007.exr"}) Touch(name);
  const FramesFound found = Find("a.#.exr");
  EXPECT_EQ(found.frames, (std::vector<int32_t>{1, 2, 5, 7}));
  EXPECT_EQ(found.missing, (std::vector<int32_t>{3, 4, 6}));
  // A single frame is both first and last, so nothing can be missing.
  Touch("b.0001.exr");
  EXPECT_TRUE(Find("b.#.exr").missing.empty());
}

TEST_F(FrameFiles, NoneFoundOrNoFolderIsAnErrorNamingThePattern) {
  Touch("a.0001.exr");
  // In order: no such name, another extension, an absent folder, and a number in the folder part
  // of the path.
  for (const char* pattern : {"z.#.exr", "a.#.png", "nowhere/a.#.exr", "a.%04d/x.exr"}) {
    const FramesFound found = Find(pattern);
    EXPECT_TRUE(found.frames.empty()) << pattern;
    EXPECT_NE(found.error.find((folder / pattern).string()), std::string::npos) << found.error;
  }
}

}  // namespace
}  // namespace tintora::host
