// A scratch folder for one test, with the damaged files the tests feed to
// `tintora render`, and the checks every refused run must pass.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "test_support/run_program.h"

class BadInputTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::string Path(const std::string& name) const { return (folder / name).string(); }
  // A good 64x48 image in the format of `name`'s extension.
  std::string WriteGood(const std::string& name, int32_t width = 64, int32_t height = 48);
  // An RGB 8-bit image of noise, which no codec makes much smaller than its
  // pixels, in the format of `name`'s extension.
  std::string WriteNoise(const std::string& name, int32_t width, int32_t height);
  std::string WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes);
  // A tmpfs of `kilobytes` at `name`, read-only if asked; false when this
  // machine does not let the test mount one.
  bool MountTmpfs(const std::string& name, int kilobytes, bool readOnly);
  // Fills the disk that holds `dir` to its last block.
  void FillDisk(const std::string& dir);

  // The run failed with one line of its own naming `culprit`, and left
  // neither `output` nor a temporary file beside it.
  void ExpectRefused(const ProgramRun& run, const std::string& culprit, const std::string& output);

  std::filesystem::path folder;
  std::vector<std::string> mounts;
};

// Starts the program on its own, its standard output and error going to
// `log`, so that it can be sent a signal; -1 when it could not start.
pid_t StartTintora(const std::vector<std::string>& arguments, const std::string& log);

struct MeasuredRun {
  int status = -1;  // as waitpid gives it
  std::string out;  // standard output and error
  long peakKilobytes = 0;
};
// Runs the program to its end and says how much memory it held at most.
MeasuredRun RunMeasured(const std::vector<std::string>& arguments, const std::string& log);

std::vector<uint8_t> ReadBytes(const std::string& path);
std::string ReadText(const std::string& path);
// Names in `dir` that look like the program's temporary files.
std::vector<std::string> TemporaryFiles(const std::string& dir);
// The lines of `text` that start with `prefix`.
std::vector<std::string> LinesStartingWith(const std::string& text, const std::string& prefix);
