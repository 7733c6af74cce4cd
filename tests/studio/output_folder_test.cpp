#include "studio/output_folder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace tintora::studio {
namespace {

namespace fs = std::filesystem;

class OutputFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("tintora-studio-out-" + std::to_string(getpid()));
    fs::remove_all(folder_);
    ASSERT_EQ(PrepareOutputFolder(folder_.string(), &real_), "");
  }
  void TearDown() override { fs::remove_all(folder_); }

  fs::path folder_;
  fs::path real_;
};

TEST_F(OutputFolderTest, PlainNamesLandInTheFolder) {
  for (const char* name : {"settings.json", "look v2.json", "render.PNG", ".hidden", "a..b"}) {
    const OutputPath out = ResolveOutputName(real_, name);
    EXPECT_EQ(out.error, "") << name;
    EXPECT_EQ(out.path, real_ / name);
  }
  std::ofstream(real_ / "existing.json") << "{}";
  EXPECT_EQ(ResolveOutputName(real_, "existing.json").error, "");
}

TEST_F(OutputFolderTest, NamesThatLeaveTheFolderAreRefused) {
  const struct {
    std::string name;
    std::string error;
  } cases[] = {
      {"", "a file name is needed"},
      {".", "\".\" is not a file name"},
      {"..", "\"..\" is not a file name"},
      {"../up.json", "the file name may not contain a folder separator"},
      {"/etc/passwd", "the file name may not contain a folder separator"},
      {"sub/file.json", "the file name may not contain a folder separator"},
      {"sub\\file.json", "the file name may not contain a folder separator"},
      {std::string("nul\0.json", 9), "the file name may not contain control characters"},
      {"line\nbreak", "the file name may not contain control characters"},
      {std::string(256, 'a'), "the file name is longer than 255 bytes"},
  };
  for (const auto& c : cases) {
    const OutputPath out = ResolveOutputName(real_, c.name);
    EXPECT_EQ(out.error, c.error) << c.name;
    EXPECT_TRUE(out.path.empty());
  }
}

TEST_F(OutputFolderTest, LinksAndFoldersAreNotWrittenThrough) {
  fs::create_symlink(fs::temp_directory_path(), real_ / "away");
  fs::create_symlink(real_ / "missing.json", real_ / "dangling.json");
  fs::create_directory(real_ / "sub");
  EXPECT_EQ(ResolveOutputName(real_, "away").error,
            "\"away\" is a link; the studio writes only plain files");
  EXPECT_EQ(ResolveOutputName(real_, "dangling.json").error,
            "\"dangling.json\" is a link; the studio writes only plain files");
  EXPECT_EQ(ResolveOutputName(real_, "sub").error, "\"sub\" exists and is not a plain file");
}

TEST_F(OutputFolderTest, TheFolderIsMadeAndResolved) {
  const fs::path nested = folder_ / "a" / "b";
  fs::path real;
  ASSERT_EQ(PrepareOutputFolder((folder_ / "a" / ".." / "a" / "b").string(), &real), "");
  EXPECT_TRUE(fs::is_directory(nested));
  EXPECT_EQ(real, fs::canonical(nested));

  std::ofstream(folder_ / "file") << "x";
  EXPECT_NE(PrepareOutputFolder((folder_ / "file").string(), &real), "");
}

}  // namespace
}  // namespace tintora::studio
