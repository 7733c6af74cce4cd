/*
 * Builds the inputs for tests that expect a render to be refused, and checks how such a run ended.
 * Setup starts from an empty folder named after the running test, and teardown releases the mounts
 * before deleting that folder. The check on a refused run takes the program's captured output,
 * picks out its error lines, then looks beside the output path for leftover temporary files.
 */
#include "bad_files.h"

#include "runtime/safe_write.h"

#include <sys/mount.h>

#include <fstream>
#include <iterator>

#include "runtime/image_io.h"
#include "runtime/world.h"

namespace fs = std::filesystem;

void BadInputTest::SetUp() {
  folder = fs::path(::testing::TempDir()) /
           ("tintora_bad_" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
  // Clears what an earlier run left if it ended before TearDown.
  fs::remove_all(folder);
  fs::create_directories(folder);
}

void BadInputTest::TearDown() {
  // Unmounting comes first because a directory that is still a mount point cannot be removed.
  for (const std::string& mount : mounts) umount(mount.c_str());
  fs::remove_all(folder);
}

std::string BadInputTest::WriteGood(const std::string& name, int32_t width, int32_t height) {
  tintora::host::OwnedWorld world;
  EXPECT_EQ(
      tintora::host::OwnedWorld::Make(width, height, tintora::host::PixelFormatForBits(8), world),
      0);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      // The casts keep the low eight bits, so the pattern wraps: x = 40, y = 0 gives 280, stored
      // as 24, then 1600, stored as 64, then 0.
      world.Row<Pixel8>(y)[x] =
          Pixel8{255, uint8_t(x * 7 + y), uint8_t(y * 13 + x * x), uint8_t(x * y * 3)};
    }
  }
  const std::string path = Path(name);
  EXPECT_EQ(tintora::host::WriteImage(*world.record(), path), "") << path;
  return path;
}

std::string BadInputTest::WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes) {
  const std::string path = Path(name);
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return path;
}

bool BadInputTest::MountTmpfs(const std::string& name, int kilobytes, bool readOnly) {
  const std::string path = Path(name);
  fs::create_directories(path);
  const std::string options = "size=" + std::to_string(kilobytes) + "k";
  if (mount("tmpfs", path.c_str(), "tmpfs", readOnly ? MS_RDONLY : 0, options.c_str()) != 0) {
    return false;
  }
  // Recorded only after a successful mount, so TearDown unmounts nothing that this test did not
  // mount.
  mounts.push_back(path);
  return true;
}

void BadInputTest::ExpectRefused(const ProgramRun& run, const std::string& culprit,
                                 const std::string& output) {
  EXPECT_NE(run.status, 0) << run.out;
  const std::vector<std::string> lines = LinesStartingWith(run.out, "tintora render: ");
  // Exactly one error line is allowed; the assertion returns early otherwise, so lines[0] below
  // exists.
  ASSERT_EQ(lines.size(), 1u) << run.out;
  EXPECT_NE(lines[0].find(culprit), std::string::npos) << lines[0];
  std::error_code ignored;
  // /dev/full is a device that exists whatever the program does, so its presence proves nothing.
  if (!output.empty() && output != "/dev/full") {
    EXPECT_FALSE(fs::exists(output, ignored)) << output;
    const std::string dir = fs::path(output).parent_path().string();
    EXPECT_TRUE(TemporaryFiles(dir).empty()) << dir;
  }
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
}

std::vector<std::string> TemporaryFiles(const std::string& dir) {
  std::vector<std::string> found;
  std::error_code error;
  if (!fs::is_directory(dir, error)) return found;
  for (const auto& entry : fs::directory_iterator(dir, error)) {
    const std::string name = entry.path().filename().string();
    // Any hidden file counts: the writer's own prefix, or any other name a
    // writer might have left.
    if (name.starts_with(tintora::host::TemporaryPrefix) || name.starts_with(".")) {
      found.push_back(name);
    }
  }
  return found;
}

std::vector<std::string> LinesStartingWith(const std::string& text, const std::string& prefix) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    // A last line without a newline still counts; start then lands past the end of the text and
    // the loop stops.
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    if (line.rfind(prefix, 0) == 0) lines.push_back(line);
    start = end + 1;
  }
  return lines;
}
