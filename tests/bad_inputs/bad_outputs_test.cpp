// Outputs that cannot be written, and a run stopped by a signal: no partial or
// temporary file is left, a file written before is kept, and the input is
// never changed.

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <iterator>
#include <thread>

#include "runtime/images/image_io.h"
#include "test_support/bad_files.h"

namespace {

// A command writing one kind of file, first a good one and then one that does
// not fit the disk.
struct FullDiskCase {
  using Command = std::function<std::string(const std::string& out)>;
  const char* file;
  const char* program;  // the one the message comes from
  Command first;        // writes the good file
  Command second;       // would write the one that does not fit
  bool fill;            // the new file is small: fill the disk first
};

class BadOutputs : public BadInputTest {
 protected:
  // The second command fails with one line, and leaves the good file whole
  // and no temporary file beside it.
  void ExpectFullDiskKeepsPreviousFile(const FullDiskCase& c) {
    constexpr int DiskKilobytes = 64;
    // Where there is room the new file is written, and differs from the old.
    std::filesystem::create_directories(Path("roomy"));
    const std::string roomy = Path("roomy/") + c.file;
    ASSERT_EQ(Tintora(c.second(roomy)).status, 0);
    const std::vector<uint8_t> wanted = ReadBytes(roomy);
    if (!c.fill) {
      ASSERT_GT(wanted.size(), size_t{DiskKilobytes} << 10);
    }

    const std::string disk = "disk" + std::to_string(disks_++);
    if (!MountTmpfs(disk, DiskKilobytes, false)) GTEST_SKIP() << "cannot mount a tmpfs here";
    const std::string output = Path(disk + "/" + c.file);
    ASSERT_EQ(Tintora(c.first(output)).status, 0);
    const std::vector<uint8_t> before = ReadBytes(output);
    ASSERT_FALSE(before.empty());
    ASSERT_NE(before, wanted);
    if (c.fill) FillDisk(Path(disk));

    const ProgramRun run = Tintora(c.second(output));
    EXPECT_NE(run.status, 0);
    EXPECT_EQ(run.out, "tintora " + std::string(c.program) + ": cannot write \"" + output +
                           "\": No space left on device\n");
    EXPECT_EQ(ReadBytes(output), before);
    EXPECT_EQ(TemporaryFiles(Path(disk)), std::vector<std::string>{});
  }

 private:
  int disks_ = 0;
};

TEST_F(BadOutputs, OutputsThatCannotBeWrittenAreRefusedByName) {
  const std::string input = WriteGood("a.png");
  const std::vector<uint8_t> before = ReadBytes(input);
  WriteBytes("plain-file", {'x'});
  const std::string outputs[] = {
      Path("no-such-folder/out.png"),
      Path("plain-file/out.png"),  // a folder that is a file
      "/dev/full",                 // not a file name an image format claims
  };
  for (const std::string& output : outputs) {
    SCOPED_TRACE(output);
    ExpectRefused(Tintora("render " + input + " " + output), output, output);
  }
  EXPECT_EQ(ReadBytes(input), before);
}

TEST_F(BadOutputs, ReadOnlyAndFullDisksLeaveNothingBehind) {
  if (!MountTmpfs("read-only", 64, true) || !MountTmpfs("tiny", 8, false)) {
    GTEST_SKIP() << "cannot mount a tmpfs here";
  }
  // Large enough not to fit the tiny disk even when compressed.
  const std::string input = WriteGood("a.tif", 256, 256);
  const std::vector<uint8_t> before = ReadBytes(input);
  for (const std::string& output : {Path("read-only/out.tif"), Path("tiny/out.tif")}) {
    SCOPED_TRACE(output);
    ExpectRefused(Tintora("render " + input + " " + output), output, output);
  }
  EXPECT_EQ(ReadBytes(input), before);
}

// For each kind of file the program saves, a good file at the destination
// and a disk on which the new one does not fit: the run fails with one line,
// and the good file stays as it was.
TEST_F(BadOutputs, FullDisksKeepThePreviousFileOfEveryKind) {
  const std::string small = WriteGood("small.tif", 16, 16);
  const std::string noise = WriteNoise("noise.tif", 512, 512);
  const std::string presetA = Path("a.json"), presetB = Path("b.json");
  ASSERT_EQ(Tintora("edit --save " + presetA + " --select reds --hue 30").status, 0);
  ASSERT_EQ(Tintora("edit --save " + presetB + " --select greens --saturation -60").status, 0);
  const std::string settingsA = Path("a.settings"), settingsB = Path("b.settings");
  ASSERT_EQ(Tintora("preset convert " + presetA + " " + settingsA + " --to settings").status, 0);
  ASSERT_EQ(Tintora("preset convert " + presetB + " " + settingsB + " --to settings").status, 0);
  auto hexOf = [](const std::string& preset) {
    std::string hex = Tintora("preset to-hex " + preset).out;
    while (!hex.empty() && hex.back() == '\n') hex.pop_back();
    return hex;
  };
  const std::string hexA = hexOf(presetA), hexB = hexOf(presetB);
  ASSERT_EQ(hexA.size(), 360u);

  const FullDiskCase cases[] = {
      {"out.png", "render", [&](auto out) { return "render " + small + " " + out; },
       [&](auto out) { return "render " + noise + " " + out; }, false},
      {"out.jpg", "render", [&](auto out) { return "render " + small + " " + out; },
       [&](auto out) { return "render " + noise + " " + out; }, false},
      {"out.exr", "render", [&](auto out) { return "render " + small + " " + out; },
       [&](auto out) { return "render " + noise + " " + out; }, false},
      {"edited.json", "edit",
       [&](auto out) { return "edit --save " + out + " --select reds --hue 30"; },
       [&](auto out) { return "edit --save " + out + " --select reds --hue 60"; }, true},
      {"settings.json", "preset",
       [&](auto out) { return "preset convert " + presetA + " " + out + " --to settings"; },
       [&](auto out) { return "preset convert " + presetB + " " + out + " --to settings"; }, true},
      {"preset.json", "preset",
       [&](auto out) { return "preset convert " + settingsA + " " + out + " --to preset"; },
       [&](auto out) { return "preset convert " + settingsB + " " + out + " --to preset"; }, true},
      {"hex.json", "preset", [&](auto out) { return "preset from-hex -o " + out + " " + hexA; },
       [&](auto out) { return "preset from-hex -o " + out + " " + hexB; }, true},
  };
  for (const FullDiskCase& c : cases) {
    SCOPED_TRACE(c.file);
    ExpectFullDiskKeepsPreviousFile(c);
    if (IsSkipped()) return;
  }
}

TEST_F(BadOutputs, ControlPictureOnAFullDiskKeepsThePreviousFile) {
  ExpectFullDiskKeepsPreviousFile(
      {"control.png", "control", [](auto out) { return "control " + out + " --scale 2"; },
       [](auto out) { return "control " + out + " --scale 16"; }, true});
}

TEST_F(BadOutputs, SignalledSequenceStopsAfterWholeFrames) {
  constexpr int Frames = 12;
  auto frameName = [](const std::string& stem, int frame) {
    return stem + "." + std::to_string(1000 + frame).substr(1) + ".png";
  };
  for (int f = 1; f <= Frames; ++f) WriteGood(frameName("in", f), 1024, 768);
  const struct {
    int signal;
    int status;
    const char* reason;
  } cases[] = {
      {SIGINT, 130, "interrupted"},
      {SIGTERM, 143, "terminated"},
      {SIGHUP, 129, "hung up"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    const std::string out = Path("out-" + std::to_string(c.signal));
    std::filesystem::create_directories(out);
    const std::string log = Path("log-" + std::to_string(c.signal) + ".txt");
    const pid_t pid = StartTintora({"render", Path("in.%03d.png"), out + "/out.%03d.png",
                                    "--frames", "1-" + std::to_string(Frames)},
                                   log);
    ASSERT_GT(pid, 0);
    // Once the first frame is out the run is under way; then ask it to stop.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!std::filesystem::exists(frameName(out + "/out", 1)) &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(kill(pid, c.signal), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), c.status);

    // The frames written are the first ones, each of them whole.
    EXPECT_EQ(TemporaryFiles(out), std::vector<std::string>{});
    int written = 0;
    while (written < Frames && std::filesystem::exists(frameName(out + "/out", written + 1))) {
      ++written;
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(out), {}), written);
    for (int f = 1; f <= written; ++f) {
      const tintora::host::ImageReadResult read =
          tintora::host::ReadImage(frameName(out + "/out", f));
      EXPECT_EQ(read.error, "") << f;
      EXPECT_EQ(read.info.width, 1024);
      EXPECT_EQ(read.info.height, 768);
    }
    ASSERT_GE(written, 1);
    ASSERT_LT(written, Frames);
    // A line for each frame written, the summary, then why the run stopped.
    const std::string text = ReadText(log);
    size_t lines = 0;
    for (size_t at = text.find("  written\n"); at != std::string::npos;
         at = text.find("  written\n", at + 1)) {
      ++lines;
    }
    EXPECT_EQ(lines, size_t(written)) << text;
    const std::string last = "tintora render: " + std::string(c.reason) + " before " +
                             frameName(Path("in"), written + 1) +
                             "; the frames before it are written\n";
    ASSERT_GE(text.size(), last.size());
    EXPECT_EQ(text.substr(text.size() - last.size()), last) << text;
  }
}

// The thread of `pid` blocked writing to its standard output, if any.
bool WritingToStandardOutput(pid_t pid) {
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
    // "1 0x1 ..." is write(1, ...) on x86-64, "64 0x1" on arm64.
    const std::string call = ReadText((task.path() / "syscall").string());
    if (call.rfind("1 0x1 ", 0) == 0 || call.rfind("64 0x1 ", 0) == 0) return true;
  }
  return false;
}

// A signal that comes once the last frame is written stops nothing: the run
// ends as a finished one, so that a farm does not run the chunk again. The
// run is held after its last frame by a full pipe on its standard output.
TEST_F(BadOutputs, SignalAfterTheLastFrameIsNoFailure) {
  WriteGood("in.001.png");
  const std::string log = Path("log.fifo");
  ASSERT_EQ(mkfifo(log.c_str(), 0600), 0);
  const int reader = open(log.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  const int filler = open(log.c_str(), O_WRONLY | O_NONBLOCK);
  ASSERT_GE(filler, 0);
  const std::string block(4096, 'x');
  while (write(filler, block.data(), block.size()) > 0) {
  }
  const pid_t pid = StartTintora(
      {"render", Path("in.%03d.png"), Path("out.%03d.png"), "--frames", "1", "--log", "lines"},
      log);
  ASSERT_GT(pid, 0);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!(std::filesystem::exists(Path("out.001.png")) && WritingToStandardOutput(pid)) &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_TRUE(WritingToStandardOutput(pid));
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  close(filler);
  fcntl(reader, F_SETFL, 0);
  std::string said;
  char buffer[4096];
  for (ssize_t got; (got = read(reader, buffer, sizeof buffer)) > 0;) said.append(buffer, got);
  close(reader);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << said.substr(said.find_first_not_of('x'));
  EXPECT_EQ(tintora::host::ReadImage(Path("out.001.png")).error, "");
}

// A run killed outright leaves its temporary file; the next run writing into
// the folder removes it. A temporary still held by its writer (here a
// process in a PID namespace of its own where the machine allows one, as a
// farm task in another container would be, whose pid means nothing here) is
// kept, and so are names that are not the program's.
TEST_F(BadOutputs, StaleTemporaryOfADeadRunIsRemoved) {
  const std::string stale = ".tintora-00000000deadbeef.tmp";
  const std::string live = ".tintora-00000000feedface.tmp";
  const std::string other = ".tintora-tmp.1.deadbeef.out.png";
  for (const std::string& name : {stale, live, other}) WriteBytes(name, {'l', 'e', 'f', 't'});
  int ready[2];
  int release[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(release), 0);
  const pid_t holder = fork();
  if (holder == 0) {
    close(ready[0]);
    close(release[1]);
    if (unshare(CLONE_NEWPID) == 0 && fork() != 0) {
      wait(nullptr);  // the new namespace's first process holds the lock
      _exit(0);
    }
    const int fd = open(Path(live).c_str(), O_WRONLY);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    const char held = (fd >= 0 && fcntl(fd, F_OFD_SETLK, &lock) == 0) ? 'y' : 'n';
    if (write(ready[1], &held, 1) != 1) _exit(1);
    char ignored = 0;
    (void)!read(release[0], &ignored, 1);
    _exit(0);
  }
  close(ready[1]);
  close(release[0]);
  char held = 0;
  ASSERT_EQ(read(ready[0], &held, 1), 1);
  close(ready[0]);
  ASSERT_EQ(held, 'y');

  const std::string input = WriteGood("a.png");
  const ProgramRun run = Tintora("render " + input + " " + Path("out.png"));
  close(release[1]);
  ASSERT_EQ(waitpid(holder, nullptr, 0), holder);
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(tintora::host::ReadImage(Path("out.png")).error, "");
  EXPECT_FALSE(std::filesystem::exists(Path(stale)));
  std::vector<std::string> left = TemporaryFiles(folder.string());
  std::sort(left.begin(), left.end());
  std::vector<std::string> kept = {live, other};
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(left, kept);
  for (const std::string& name : kept) EXPECT_EQ(ReadText(Path(name)), "left");
}

}  // namespace
