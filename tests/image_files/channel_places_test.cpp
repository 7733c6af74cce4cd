// Which channels land where in each output format. OpenEXR keeps every
// channel by name; PNG, JPEG and DPX know channels only by their place, so
// they get the colour (and alpha where they hold one) and nothing else; TIFF
// holds further channels but not their names. Whatever an output does not
// keep as it was is named on a note line, and no other channel ever lands
// where alpha belongs.

#include <algorithm>
#include <cmath>

#include "image_fixtures.h"

namespace image_files {
namespace {

const OIIO::TypeDesc Half = OIIO::TypeHalf;
const OIIO::TypeDesc Float = OIIO::TypeFloat;

struct Input {
  const char* name;
  std::vector<Channel> channels;
  std::vector<std::string> colour;  // the channels rendered, as written in the OpenEXR output
  const char* extra;                // options of the render
};

const std::vector<Input> Inputs = {
    {"rgbz", {{"R", Half}, {"G", Half}, {"B", Half}, {"Z", Float}}, {"R", "G", "B"}, ""},
    {"rgbaz",
     {{"R", Half}, {"G", Half}, {"B", Half}, {"A", Half}, {"Z", Float}},
     {"R", "G", "B"},
     ""},
    // Grey is rendered as R=G=B and written as RGB.
    {"yz", {{"Y", Half}, {"Z", Float}}, {"R", "G", "B"}, ""},
    {"aovs",
     {{"diffuse.R", Half},
      {"diffuse.G", Half},
      {"diffuse.B", Half},
      {"specular.R", Half},
      {"specular.G", Half},
      {"specular.B", Half}},
     {"diffuse.R", "diffuse.G", "diffuse.B"},
     "--layer diffuse"},
};

// What is kept by name, by place with further channels unnamed, or by place
// alone; whether alpha is held.
struct Output {
  const char* extension;
  enum { ByName, ByPlaceWithExtras, ByPlace } naming;
  bool alpha;
  bool exactValues;  // false for a lossy format
};

const std::vector<Output> Outputs = {{"exr", Output::ByName, true, true},
                                     {"png", Output::ByPlace, true, true},
                                     {"jpg", Output::ByPlace, false, false},
                                     {"tif", Output::ByPlaceWithExtras, true, true},
                                     {"dpx", Output::ByPlace, true, true}};

bool Has(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// The largest difference a value may show after it is stored in `type`.
float StepOf(OIIO::TypeDesc type) {
  if (type == OIIO::TypeUInt8) return 0.5f / 255 + 1e-6f;
  if (type == OIIO::TypeUInt16) return 0.5f / 65535 + 1e-6f;
  return 0.0f;
}

using ChannelPlaces = ImageFileTest;

// Straight alpha throughout, so that every format holds the same colour
// values (PNG's writer divides premultiplied colour by alpha).
TEST_F(ChannelPlaces, EveryInputInEveryFormat) {
  for (const Input& input : Inputs) {
    const std::string in = Path(std::string(input.name) + "-in.exr");
    Write(in, Filled(MakeSpec(12, 8, input.channels)));
    const std::vector<std::string> inputNames = Read(in).at(0).at(0).spec.channelnames;
    const std::string options = std::string(input.extra) + " --alpha straight";
    const std::string named = Path(std::string(input.name) + "-out.exr");
    const ProgramRun reference = Render(in, named, options);
    ASSERT_EQ(reference.status, 0) << reference.out;
    const Level written = Read(named).at(0).at(0);
    const bool hasAlpha = Has(written.spec.channelnames, "A");
    // The channels besides colour and alpha, in the order the file has them.
    std::vector<std::string> others;
    for (const std::string& name : written.spec.channelnames) {
      if (!Has(input.colour, name) && name != "A") others.push_back(name);
    }

    for (const Output& output : Outputs) {
      SCOPED_TRACE(std::string(input.name) + " to " + output.extension);
      const std::string out = Path(std::string(input.name) + "." + output.extension);
      const ProgramRun run = Render(in, out, options);
      ASSERT_EQ(run.status, 0) << run.out;
      const Level level = Read(out).at(0).at(0);

      // Where each channel of the output comes from in the OpenEXR output.
      std::vector<std::string> names;
      std::vector<std::string> sources;
      if (output.naming == Output::ByName) {
        names = sources = written.spec.channelnames;
      } else {
        names = {"R", "G", "B"};
        sources = input.colour;
        if (hasAlpha && output.alpha) {
          names.push_back("A");
          sources.push_back("A");
        }
        if (output.naming == Output::ByPlaceWithExtras) {
          for (const std::string& other : others) {
            names.push_back("channel" + std::to_string(names.size()));
            sources.push_back(other);
          }
        }
      }
      EXPECT_EQ(level.spec.channelnames, names) << run.out;
      const auto alpha = std::find(names.begin(), names.end(), "A");
      EXPECT_EQ(level.spec.alpha_channel, alpha == names.end() ? -1 : int(alpha - names.begin()));

      if (output.exactValues && level.spec.channelnames == names) {
        for (size_t c = 0; c < names.size(); ++c) {
          SCOPED_TRACE(names[c] + " from " + sources[c]);
          const std::vector<float> got = ChannelValues(level, names[c]);
          const std::vector<float> want = ChannelValues(written, sources[c]);
          ASSERT_EQ(got.size(), want.size());
          const float step = StepOf(level.spec.channelformat(int(c)));
          float worst = 0.0f;
          for (size_t p = 0; p < got.size(); ++p)
            worst = std::max(worst, std::abs(got[p] - want[p]));
          EXPECT_LE(worst, step);
        }
      }

      // Nothing silently lost: a channel of the input not written under
      // its name is named on a note about this output.
      std::string notes;
      for (const std::string& note : Lines(run.out, NotePrefix)) {
        if (note.find(out) != std::string::npos) notes += note + "\n";
      }
      for (const std::string& name : inputNames) {
        const bool keptByName = Has(level.spec.channelnames, name);
        const bool greyMadeRgb = name == "Y";  // said on the input's note
        if (keptByName || greyMadeRgb) continue;
        EXPECT_NE(notes.find(name), std::string::npos) << name << " unnamed in:\n" << run.out;
      }
    }
  }
}

// A format of channels by place takes a subimage that has colour, never
// one that has none: a depth part before the beauty is left out and named.
TEST_F(ChannelPlaces, ColourlessPartIsLeftOutOfAPng) {
  Level depth = Filled(MakeSpec(10, 6, {{"Z", Float}}), 1);
  depth.spec.attribute("name", "depth");
  Level beauty = Filled(MakeSpec(10, 6, {{"R", Half}, {"G", Half}, {"B", Half}}), 2);
  beauty.spec.attribute("name", "beauty");
  Write(Path("parts.exr"), File{{depth}, {beauty}});
  const ProgramRun run = Render(Path("parts.exr"), Path("out.png"));
  ASSERT_EQ(run.status, 0) << run.out;
  // Beside the note on the half colour written as 8 bits.
  std::vector<std::string> notes;
  for (const std::string& line : Lines(run.out, NotePrefix)) {
    if (line.find("left out") != std::string::npos) notes.push_back(line);
  }
  ASSERT_EQ(notes.size(), 1u) << run.out;
  EXPECT_NE(notes[0].find("subimage 0 (Z) left out"), std::string::npos) << notes[0];
  EXPECT_EQ(Read(Path("out.png")).at(0).at(0).spec.channelnames,
            (std::vector<std::string>{"R", "G", "B"}));
}

}  // namespace
}  // namespace image_files
