// What the pipe's tests share: a folder of their own, files whole, the
// program's path.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

// Under the tests' own temporary folder (TEST_TMPDIR, else the system's),
// never the folder the test was started from.
inline std::filesystem::path PipeTempDir(const std::string& name) {
  std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "tintora_pipe" / name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

inline std::string FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Colour moved by the hue and the reds over frames 1..4, then colourised
// from frame 5: a frame rendered at another time than its own comes out
// otherwise.
constexpr const char* KeyedLook = R"({
  "reds": {"saturation": -30},
  "keys": [
    {"frame": 1, "master": {"hue": -40}},
    {"frame": 4, "master": {"hue": 60, "saturation": 25}},
    {"frame": 5, "colorize": {"enabled": true, "hue": 200, "saturation": 50}}
  ]
})";
