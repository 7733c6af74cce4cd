// ReadTextFile, under every settings and preset reader: what is not a
// regular file, or is larger than any look, is refused before it is read.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "runtime/settings/json_reading.h"
#include "runtime/settings/settings_file.h"

namespace tintora::host {
namespace {

namespace fs = std::filesystem;

class TextFile : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fs::path(::testing::TempDir()) / ("tintora_text_file_" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(folder); }
  std::string Path(const std::string& name) const { return (folder / name).string(); }
  // A file of `size` bytes that takes no room on the disk.
  std::string Sparse(const std::string& name, int64_t size) const {
    const std::string path = Path(name);
    std::ofstream(path).close();
    EXPECT_EQ(truncate(path.c_str(), off_t(size)), 0);
    return path;
  }

  fs::path folder;
};

TEST_F(TextFile, SpecialAndOversizedFilesAreRefusedUnread) {
  ASSERT_EQ(mkfifo(Path("fifo.json").c_str(), 0600), 0);  // no writer: a read would wait
  fs::create_directories(Path("folder.json"));
  const std::string tooLarge = Sparse("large.json", MaxTextFileBytes + 1);
  const struct {
    std::string path;
    std::string error;
  } cases[] = {
      {"/dev/zero", "/dev/zero: is not a regular file"},
      {"/dev/null", "/dev/null: is not a regular file"},
      {Path("fifo.json"), Path("fifo.json") + ": is not a regular file"},
      {Path("folder.json"), Path("folder.json") + ": is a folder, not a file"},
      {tooLarge, tooLarge + ": 16777217 bytes, more than the 16 MB a settings or preset file "
                            "may hold"},
      {Path("missing.json"), Path("missing.json") + ": cannot be opened"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    std::string text = "unchanged";
    EXPECT_EQ(ReadTextFile(c.path, &text), c.error);
    EXPECT_EQ(text, "unchanged");
  }
  // The settings reader says the same.
  EXPECT_EQ(ReadSettingsFile("/dev/zero").error, "/dev/zero: is not a regular file");
}

TEST_F(TextFile, FilesUpToTheLimitAreReadWhole) {
  const std::string atLimit = Sparse("limit.json", MaxTextFileBytes);
  std::string text;
  ASSERT_EQ(ReadTextFile(atLimit, &text), "");
  EXPECT_EQ(text, std::string(size_t(MaxTextFileBytes), '\0'));
  std::ofstream(Path("small.json"), std::ios::binary) << "{\"a\": 1}\n";
  ASSERT_EQ(ReadTextFile(Path("small.json"), &text), "");
  EXPECT_EQ(text, "{\"a\": 1}\n");
  std::ofstream(Path("empty.json")).close();
  ASSERT_EQ(ReadTextFile(Path("empty.json"), &text), "");
  EXPECT_EQ(text, "");
}

}  // namespace
}  // namespace tintora::host
