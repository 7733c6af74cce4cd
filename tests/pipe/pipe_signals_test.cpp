// A signal stops `tintora pipe` after the frame in hand: every frame it has
// rendered is written whole, and it ends as render does, with 128 + the
// signal's number.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "pipe_test_support.h"

namespace {

constexpr int64_t FrameBytes = 16 * 8 * 3;  // 16x8 rgb24

struct Running {
  pid_t pid = -1;
  int input = -1;   // the program's standard input
  int output = -1;  // its standard output
  int errors = -1;  // its standard error
};

Running Start() {
  int in[2], out[2], err[2];
  Running run;
  if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) return run;
  run.pid = fork();
  if (run.pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
    execl(TINTORA_CLI_PATH, "tintora", "pipe", "--size", "16x8", "--pix-fmt", "rgb24", "--set",
          "master.hue=90", nullptr);
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  close(err[1]);
  run.input = in[1];
  run.output = out[0];
  run.errors = err[0];
  return run;
}

// Reads until `bytes` are in or the end comes.
std::string ReadAll(int fd, int64_t bytes = -1) {
  std::string text;
  char buffer[4096];
  while (bytes < 0 || int64_t(text.size()) < bytes) {
    const size_t want =
        bytes < 0 ? sizeof(buffer) : std::min<size_t>(sizeof(buffer), size_t(bytes) - text.size());
    const ssize_t n = read(fd, buffer, want);
    if (n <= 0) break;
    text.append(buffer, size_t(n));
  }
  return text;
}

TEST(PipeSignals, ASignalWhileWaitingForAFrameEndsTheRunWithTheFramesBeforeItWritten) {
  const struct {
    int signal;
    int status;
    const char* reason;
  } cases[] = {{SIGINT, 130, "interrupted"}, {SIGTERM, 143, "terminated"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    Running run = Start();
    ASSERT_GT(run.pid, 0);
    // Two frames in and both out: the program then waits for the third,
    // which never comes.
    std::string frames(size_t(FrameBytes * 2), '\0');
    for (size_t i = 0; i < frames.size(); ++i) frames[i] = char(i * 37);
    ASSERT_EQ(write(run.input, frames.data(), frames.size()), ssize_t(frames.size()));
    const std::string rendered = ReadAll(run.output, FrameBytes * 2);
    ASSERT_EQ(int64_t(rendered.size()), FrameBytes * 2);
    EXPECT_NE(rendered, frames);
    kill(run.pid, c.signal);
    EXPECT_EQ(ReadAll(run.output), "");
    EXPECT_EQ(ReadAll(run.errors), "tintora pipe: " + std::string(c.reason) +
                                       " before frame 2; the 2 frames before it are written\n");
    int status = 0;
    ASSERT_EQ(waitpid(run.pid, &status, 0), run.pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == c.status) << status;
    for (int fd : {run.input, run.output, run.errors}) close(fd);
  }
}

}  // namespace
