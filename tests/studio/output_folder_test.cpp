/*
 * Checks that the names a save is given land as plain files inside one output folder, and that a
 * write stays there even when the folder is tampered with after the name was resolved. The fixture
 * prepares a folder on disk and opens it; the tests pass names to ResolveOutputName and then
 * compare its error, its path or what the disk holds. Errors are returned as text, and an empty
 * string means success.
 */
#include "studio/output_folder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "runtime/core/safe_write.h"

namespace tintora::studio {
namespace {

namespace fs = std::filesystem;

class OutputFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's folder;
    // remove_all clears what an earlier process with the same id may have left.
    folder_ = fs::temp_directory_path() / ("tintora-studio-out-" + std::to_string(getpid()));
    fs::remove_all(folder_);
    ASSERT_EQ(PrepareOutputFolder(folder_.string(), &real_), "");
    std::string error;
    // Opened by the resolved path, because the tests compare results with real_ / name, which
    // differs from folder_ where the temporary directory is reached through a link. A failed
    // ASSERT here keeps the test body from running, so the tests use out_ without checking it.
    out_ = OutputFolder::Open(real_, &error);
    ASSERT_NE(out_, nullptr) << error;
  }
  void TearDown() override { fs::remove_all(folder_); }

  fs::path folder_;
  fs::path real_;
  std::unique_ptr<OutputFolder> out_;
};

TEST_F(OutputFolderTest, PlainNamesLandInTheFolder) {
  // A leading dot and two dots inside a name are allowed; it is the whole names "." and ".." that
  // are refused.
  for (const char* name : {"settings.json", "look v2.json", "render.PNG", ".hidden", "a..b"}) {
    const OutputPath out = ResolveOutputName(*out_, name);
    EXPECT_EQ(out.error, "") << name;
    EXPECT_EQ(out.path, real_ / name);
  }
  EXPECT_EQ(ResolveOutputName(*out_, "caf\xc3\xa9 \xf0\x9f\x8e\xa8.json").error, "");
  EXPECT_FALSE(ResolveOutputName(*out_, "existing.json").exists);
  // The unnamed stream closes at the end of the statement, so the file is on disk before the next
  // lookup. An existing plain file is no error, it is reported through exists.
  std::ofstream(real_ / "existing.json") << "{}";
  EXPECT_EQ(ResolveOutputName(*out_, "existing.json").error, "");
  EXPECT_TRUE(ResolveOutputName(*out_, "existing.json").exists);
}

TEST_F(OutputFolderTest, NamesThatLeaveTheFolderAreRefused) {
  // The NUL case gives its length, 9, since a plain literal would end at the NUL and become the
  // valid name "nul". 256 bytes is one past the limit. \xe9 is a lone Latin-1 byte, \xc0\xae an
  // overlong '.', and \xed\xa0\x80 a surrogate, none of them well-formed UTF-8.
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
      {"caf\xe9.json", "the file name is not valid UTF-8"},
      {"\xc0\xae.json", "the file name is not valid UTF-8"},
      {"\xed\xa0\x80.json", "the file name is not valid UTF-8"},
  };
  for (const auto& c : cases) {
    const OutputPath out = ResolveOutputName(*out_, c.name);
    EXPECT_EQ(out.error, c.error) << c.name;
    EXPECT_TRUE(out.path.empty());
  }
}

TEST_F(OutputFolderTest, LinksAndFoldersAreNotWrittenThrough) {
  fs::create_symlink(fs::temp_directory_path(), real_ / "away");
  // Its target does not exist, so a check that followed the link would take the name for a free
  // one.
  fs::create_symlink(real_ / "missing.json", real_ / "dangling.json");
  fs::create_directory(real_ / "sub");
  EXPECT_EQ(ResolveOutputName(*out_, "away").error,
            "\"away\" is a link; the studio writes only plain files");
  EXPECT_EQ(ResolveOutputName(*out_, "dangling.json").error,
            "\"dangling.json\" is a link; the studio writes only plain files");
  EXPECT_EQ(ResolveOutputName(*out_, "sub").error, "\"sub\" exists and is not a plain file");
}

// A missing or unreadable file gives an empty string, which matches none of the contents expected
// below.
std::string Contents(const fs::path& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Each trick puts a file outside the folder where a save would reach it; the
// save must leave it as it was.
TEST_F(OutputFolderTest, SavesDoNotReachThroughLinks) {
  const fs::path out = real_ / "out";
  const fs::path moved = real_ / "moved";
  const fs::path outside = real_ / "outside";
  const fs::path victim = outside / "victim.json";
  const struct {
    const char* trick;
    std::function<void()> play;  // after the name is resolved, before the write
    fs::path landed;             // where the written file must end up
  } cases[] = {
      {"a link put at the name", [&] { fs::create_symlink(victim, out / "a.json"); },
       out / "a.json"},
      {"a hard link in the folder", [&] { fs::create_hard_link(victim, out / "a.json"); },
       out / "a.json"},
      {"the folder replaced by a link",
       [&] {
         // The folder was opened before this rename, so its file must turn up in moved. A write
         // that looked the path up again would make outside/a.json instead.
         fs::rename(out, moved);
         fs::create_symlink(outside, out);
       },
       moved / "a.json"},
  };
  for (const auto& c : cases) {
    // remove_all removes a link itself, not what it leads to, so each round starts with none of
    // the last one's files.
    for (const fs::path& made : {out, moved, outside}) fs::remove_all(made);
    fs::create_directory(out);
    fs::create_directory(outside);
    std::ofstream(victim) << "outside";
    std::string error;
    const std::unique_ptr<OutputFolder> folder = OutputFolder::Open(out, &error);
    ASSERT_NE(folder, nullptr) << error;
    const OutputPath target = ResolveOutputName(*folder, "a.json");
    ASSERT_EQ(target.error, "") << c.trick;
    c.play();
    EXPECT_EQ(host::WriteFileSafely(target.writePath, std::string_view("saved")), "") << c.trick;
    EXPECT_EQ(Contents(victim), "outside") << c.trick;
    // A count of 1 shows that the hard link was replaced by a new file. Writing into it in place
    // would leave the count at 2 and "saved" in the victim.
    EXPECT_EQ(fs::hard_link_count(victim), 1u) << c.trick;
    EXPECT_FALSE(fs::is_symlink(c.landed)) << c.trick;
    EXPECT_EQ(Contents(c.landed), "saved") << c.trick;
  }
}

TEST_F(OutputFolderTest, TheFolderIsMadeAndResolved) {
  const fs::path nested = folder_ / "a" / "b";
  fs::path real;
  // Neither a nor b exists yet: both levels have to be made, and the ".." must be gone from the
  // resolved path.
  ASSERT_EQ(PrepareOutputFolder((folder_ / "a" / ".." / "a" / "b").string(), &real), "");
  EXPECT_TRUE(fs::is_directory(nested));
  EXPECT_EQ(real, fs::canonical(nested));

  // A plain file where the folder should be is an error.
  std::ofstream(folder_ / "file") << "x";
  EXPECT_NE(PrepareOutputFolder((folder_ / "file").string(), &real), "");
}

}  // namespace
}  // namespace tintora::studio
