// Small image files made with the image library for `tintora render` to
// work on, and what the program wrote read back with the same library, every
// channel in the type it is stored in.
#pragma once

#include <OpenImageIO/imageio.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "test_support/run_program.h"

namespace image_files {

// One MIP level of one subimage: the data window's pixels, pixel after pixel,
// each channel in the type spec.channelformat(c) gives.
struct Level {
  OIIO::ImageSpec spec;
  std::vector<unsigned char> pixels;
};
using Subimage = std::vector<Level>;  // the full-size level first
using File = std::vector<Subimage>;   // parts or pages

struct Channel {
  std::string name;
  OIIO::TypeDesc type;
};

// Alpha is declared unassociated so that the writers store values as given
// instead of dividing them by it.
OIIO::ImageSpec MakeSpec(int width, int height, const std::vector<Channel>& channels);

// The spec's pixels, every channel of every pixel a different value in 0..1
// as its type stores it; `seed` makes another image of the same shape.
Level Filled(const OIIO::ImageSpec& spec, int seed = 0);

void Write(const std::string& path, const File& file);
void Write(const std::string& path, const Level& level);
// Every subimage and MIP level of the file as stored; empty when unreadable.
File Read(const std::string& path);

// A level of `channels` of `level`, renamed to `names`, their bytes untouched.
Level Pick(const Level& level, const std::vector<std::string>& channels,
           const std::vector<std::string>& names);

// The stored bytes of the named channel, pixel after pixel; empty when the
// level has no such channel (so that comparing two of them fails).
std::vector<unsigned char> ChannelBytes(const Level& level, const std::string& name);
std::vector<float> ChannelValues(const Level& level, const std::string& name);
std::vector<std::string> ChannelTypes(const OIIO::ImageSpec& spec);

// The non-empty lines of `text` that start with `prefix`.
std::vector<std::string> Lines(const std::string& text, const std::string& prefix = "");

constexpr const char* NotePrefix = "tintora render: note: ";

class ImageFileTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::string Path(const std::string& name) const { return (folder / name).string(); }

  // `tintora render IN OUT` with settings that move every hue, saturation
  // and lightness, and `extra` options, grading the stored values as they
  // are (--working raw): these tests are of where values land, not of colour
  // spaces.
  ProgramRun Render(const std::string& in, const std::string& out,
                    const std::string& extra = "") const;
  // What the effect gives `level`'s colours: the level written alone to a
  // file `name` (whose extension chooses the format), rendered with the same
  // settings and `extra`, and read back.
  Level RenderedAlone(const Level& level, const std::string& name,
                      const std::string& extra = "") const;

  std::filesystem::path folder;
};

}  // namespace image_files
