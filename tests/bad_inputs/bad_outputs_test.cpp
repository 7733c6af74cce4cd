// Outputs that cannot be written, and a run stopped by Ctrl-C: no partial or
// temporary file is left, and the input is never changed.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "bad_files.h"
#include "runtime/image_io.h"

extern char** environ;

namespace {

using BadOutputs = BadInputTest;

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

// Starts the program on its own, so that it can be sent a signal.
pid_t Start(const std::vector<std::string>& arguments, const std::string& log) {
  std::vector<char*> argv;
  std::string program = TINTORA_CLI_PATH;
  argv.push_back(program.data());
  std::vector<std::string> copies = arguments;
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = -1;
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

TEST_F(BadOutputs, InterruptedSequenceStopsAfterWholeFrames) {
  constexpr int Frames = 12;
  for (int f = 1; f <= Frames; ++f) {
    WriteGood("in." + std::to_string(1000 + f).substr(1) + ".png", 1024, 768);
  }
  std::filesystem::create_directories(Path("out"));
  const std::string log = Path("log.txt");
  const pid_t pid = Start({"render", Path("in.%03d.png"), Path("out/out.%03d.png"), "--frames",
                           "1-" + std::to_string(Frames)},
                          log);
  ASSERT_GT(pid, 0);
  // Once the first frame is out the run is under way; then ask it to stop.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!std::filesystem::exists(Path("out/out.001.png")) &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_EQ(kill(pid, SIGINT), 0);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_NE(WEXITSTATUS(status), 0);

  std::string text;
  for (uint8_t byte : ReadBytes(log)) text.push_back(char(byte));
  const auto lines = LinesStartingWith(text, "tintora render: interrupted");
  EXPECT_EQ(lines.size(), 1u) << text;

  EXPECT_TRUE(TemporaryFiles(Path("out")).empty());
  int written = 0;
  for (const auto& entry : std::filesystem::directory_iterator(Path("out"))) {
    ++written;
    // Every frame that is there is whole.
    EXPECT_EQ(tintora::host::ReadImage(entry.path().string()).error, "") << entry.path();
  }
  EXPECT_GE(written, 1);
  EXPECT_LT(written, Frames);
}

}  // namespace
