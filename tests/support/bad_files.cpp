/*
 * Gives a test its own scratch folder, fills it with sound, noisy or raw files and small mounted
 * disks, and runs the command-line program on them. StartTintora spawns the program with both
 * output streams going to a log; RunMeasured builds on it, waits for the end and reads that log
 * back. ExpectRefused then judges a finished run by its status, its printed lines and what it left
 * on disk. Mounts are recorded as they are made, because TearDown must undo them before it deletes
 * the folder.
 */
#include "test_support/bad_files.h"
#include "test_support/output_lines.h"

#include "runtime/core/safe_write.h"

#include <OpenImageIO/imageio.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "runtime/core/world.h"
#include "runtime/images/image_io.h"

extern char** environ;

namespace fs = std::filesystem;

void BadInputTest::SetUp() {
  // The pid keeps runs of the same test at the same time (two builds, or
  // ctest -j with repeats) out of each other's folders.
  folder = fs::path(::testing::TempDir()) /
           ("tintora_bad_" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "." +
            std::to_string(getpid()));
  // A killed run leaves its folder behind and its pid can come round again, so the test clears the
  // folder before use.
  fs::remove_all(folder);
  fs::create_directories(folder);
}

void BadInputTest::TearDown() {
  // Unmounting comes first: a directory that is still a mount point cannot be removed, and
  // remove_all would throw on it.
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
      // The casts keep the low eight bits, so the pattern wraps: at x = 63, y = 0 the term x * x
      // is 3969, stored as 129.
      world.Row<Pixel8>(y)[x] =
          Pixel8{255, uint8_t(x * 7 + y), uint8_t(y * 13 + x * x), uint8_t(x * y * 3)};
    }
  }
  const std::string path = Path(name);
  EXPECT_EQ(tintora::host::WriteImage(*world.record(), path), "") << path;
  return path;
}

std::string BadInputTest::WriteNoise(const std::string& name, int32_t width, int32_t height) {
  const std::string path = Path(name);
  std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 3);
  // The start value is fixed, so each run writes the same noise. It must not be zero, since the
  // shifts and xors below would then give zero for ever.
  uint32_t state = 2463534242u;
  for (uint8_t& value : pixels) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    value = uint8_t(state);
  }
  auto output = OIIO::ImageOutput::create(path);
  EXPECT_TRUE(output != nullptr) << path;
  if (output == nullptr) return path;
  const OIIO::ImageSpec header(width, height, 3, OIIO::TypeDesc::UINT8);
  // The steps run in order and stop at the first that fails, whose error is then printed.
  EXPECT_TRUE(output->open(path, header) &&
              output->write_image(OIIO::TypeDesc::UINT8, pixels.data()) && output->close())
      << output->geterror();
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
  // Recorded only once the mount has succeeded, so TearDown unmounts nothing that was never
  // mounted.
  mounts.push_back(path);
  return true;
}

// Call it only on a small disk such as one from MountTmpfs, as it writes until the file system is
// full. The ballast file stays, which keeps the disk full for the run that follows.
void BadInputTest::FillDisk(const std::string& dir) {
  {
    std::ofstream ballast(dir + "/ballast", std::ios::binary);
    const std::vector<char> block(4096, 'b');
    // Flushing after each block makes a full disk show up here and end the loop, not later when
    // the stream closes.
    while (ballast.write(block.data(), std::streamsize(block.size())) && ballast.flush()) {
    }
  }
  struct statvfs space {};
  ASSERT_EQ(statvfs(dir.c_str(), &space), 0);
  ASSERT_EQ(space.f_bavail, 0u) << dir;
}

void BadInputTest::ExpectRefused(const ProgramRun& run, const std::string& culprit,
                                 const std::string& output) {
  EXPECT_NE(run.status, 0) << run.out;
  const std::vector<std::string> lines = LinesStartingWith(run.out, "tintora render: ");
  // Fatal, because lines[0] is read next.
  ASSERT_EQ(lines.size(), 1u) << run.out;
  EXPECT_NE(lines[0].find(culprit), std::string::npos) << lines[0];
  std::error_code ignored;
  // /dev/full is a device that exists before and after the run, so its presence says nothing about
  // a leftover output.
  if (!output.empty() && output != "/dev/full") {
    EXPECT_FALSE(fs::exists(output, ignored)) << output;
    const std::string dir = fs::path(output).parent_path().string();
    EXPECT_TRUE(TemporaryFiles(dir).empty()) << dir;
  }
}

pid_t StartTintora(const std::vector<std::string>& arguments, const std::string& log) {
  std::string program = TINTORA_CLI_PATH;
  // The argument array takes pointers to writable characters, so it points into these copies,
  // which must not change or go away before the spawn.
  std::vector<std::string> copies = arguments;
  std::vector<char*> argv = {program.data()};
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Standard error becomes a duplicate of the already opened log, so this must follow the open.
  // Both share one file offset and do not overwrite each other.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = -1;
  // posix_spawn returns an error number and may leave pid unspecified, so a failure sets it back
  // to -1.
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

MeasuredRun RunMeasured(const std::vector<std::string>& arguments, const std::string& log) {
  MeasuredRun run;
  const pid_t pid = StartTintora(arguments, log);
  if (pid < 0) return run;
  struct rusage usage {};
  // wait4 reports the usage of this one child, so earlier runs do not affect the peak. Linux gives
  // ru_maxrss in kilobytes.
  if (wait4(pid, &run.status, 0, &usage) != pid) return run;
  run.peakKilobytes = usage.ru_maxrss;
  run.out = ReadText(log);
  return run;
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  // Stream buffer iterators copy every byte, whitespace included; a file that cannot be opened
  // gives an empty result.
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
}

std::string ReadText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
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
  return OutputLines(text, prefix);
}
