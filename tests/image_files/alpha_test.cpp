// Alpha as the file means it: premultiplied colour (OpenEXR, TIFF marked
// associated) is graded divided by alpha and multiplied again, straight
// colour (PNG, TIFF marked unassociated) as it is stored; --alpha and a
// preset's "alpha" overrule the header.

#include <algorithm>
#include <cmath>
#include <fstream>

#include "image_fixtures.h"

namespace image_files {
namespace {

const OIIO::TypeDesc Float = OIIO::TypeFloat;
const OIIO::TypeDesc UInt8 = OIIO::TypeUInt8;

constexpr const char* Lighter = "--set master.lightness=40";
// A grade that moves hue, saturation and lightness.
constexpr const char* Grade =
    "--set master.hue=20 --set master.saturation=30 --set "
    "master.lightness=25 --set reds.saturation=-40";

// A soft-edged disc as a renderer leaves it: orange colour premultiplied by an
// alpha that falls from 1 to 0 over 8 pixels, and empty pixels around it.
Level SoftDisc(OIIO::TypeDesc type, bool associated) {
  OIIO::ImageSpec spec = MakeSpec(64, 64, {{"R", type}, {"G", type}, {"B", type}, {"A", type}});
  if (associated) spec.erase_attribute("oiio:UnassociatedAlpha");
  Level level{spec, std::vector<unsigned char>(spec.image_bytes(true))};
  const float colour[3] = {0.9f, 0.3f, 0.1f};
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      const float r = std::hypot(x + 0.5f - 32.0f, y + 0.5f - 32.0f);
      const float alpha = std::clamp((26.0f - r) / 8.0f, 0.0f, 1.0f);
      const float pixel[4] = {colour[0] * alpha, colour[1] * alpha, colour[2] * alpha, alpha};
      OIIO::convert_pixel_values(OIIO::TypeFloat, pixel, type,
                                 level.pixels.data() + (size_t(y) * 64 + x) * spec.pixel_bytes(),
                                 4);
    }
  }
  return level;
}

// Pixels whose colour exceeds their alpha: what premultiplied colour cannot
// hold.
int BrighterThanAlpha(const Level& level) {
  const std::vector<float> a = ChannelValues(level, "A");
  const std::vector<float> r = ChannelValues(level, "R");
  const std::vector<float> g = ChannelValues(level, "G");
  const std::vector<float> b = ChannelValues(level, "B");
  if (a.empty() || r.size() != a.size() || g.size() != a.size() || b.size() != a.size()) return -1;
  int count = 0;
  for (size_t p = 0; p < a.size(); ++p) count += std::max({r[p], g[p], b[p]}) > a[p];
  return count;
}

bool HasNoteWith(const ProgramRun& run, const std::string& text) {
  for (const std::string& note : Lines(run.out, NotePrefix)) {
    if (note.find(text) != std::string::npos) return true;
  }
  return false;
}

using Alpha = ImageFileTest;

TEST_F(Alpha, EmptyExrPixelsStayEmpty) {
  const std::string in = Path("empty.exr");
  ASSERT_EQ(
      RunProgram("oiiotool", "--pattern constant:color=0,0,0,0 64x64 4 -d half -o " + in).status,
      0);
  const ProgramRun run =
      Tintora("render --working raw " + in + " " + Path("out.exr") + " " + Lighter);
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_TRUE(HasNoteWith(run, "alpha taken as premultiplied")) << run.out;
  const File before = Read(in);
  const File after = Read(Path("out.exr"));
  ASSERT_FALSE(after.empty());
  EXPECT_EQ(after[0][0].pixels, before[0][0].pixels);

  // Graded as straight colour, the empty pixels get colour: what the
  // program did before it read alpha as the file means it.
  const ProgramRun straight = Tintora("render --working raw " + in + " " + Path("straight.exr") +
                                      " " + Lighter + " --alpha straight");
  ASSERT_EQ(straight.status, 0) << straight.out;
  const File veiled = Read(Path("straight.exr"));
  ASSERT_FALSE(veiled.empty());
  EXPECT_NEAR(ChannelValues(veiled[0][0], "R").front(), 0.4f, 0.001f);  // as half holds it
  EXPECT_EQ(ChannelValues(veiled[0][0], "A").front(), 0.0f);
}

// Premultiplied colour graded unpremultiplied never exceeds its alpha, at
// float and at 8 bits (the rounding of colour times alpha cannot pass the
// rounding of alpha, so the comparison is exact).
TEST_F(Alpha, SoftEdgedDiscKeepsColourWithinAlpha) {
  struct Case {
    const char* name;
    OIIO::TypeDesc type;
  };
  for (const Case& c : {Case{"disc.exr", Float}, Case{"disc.tif", UInt8}}) {
    SCOPED_TRACE(c.name);
    const Level disc = SoftDisc(c.type, true);
    Write(Path(c.name), disc);
    const std::string out = Path(std::string("out-") + c.name);
    const ProgramRun run =
        Tintora("render --working raw " + Path(c.name) + " " + out + " " + Lighter);
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(HasNoteWith(run, "alpha taken as premultiplied")) << run.out;
    const Level graded = Read(out).at(0).at(0);
    EXPECT_EQ(BrighterThanAlpha(graded), 0);
    EXPECT_EQ(ChannelBytes(graded, "A"), ChannelBytes(disc, "A"));
    EXPECT_NE(ChannelBytes(graded, "R"), ChannelBytes(disc, "R"));

    const std::string veiled = Path(std::string("straight-") + c.name);
    ASSERT_EQ(Tintora("render --working raw " + Path(c.name) + " " + veiled + " " + Lighter +
                      " --alpha straight")
                  .status,
              0);
    EXPECT_GT(BrighterThanAlpha(Read(veiled).at(0).at(0)), 1000);
  }
}

// The compositor's way by hand (oiiotool --unpremult, the grade on straight
// colour, --premult) gives the same bits as the program, and so does the
// disc merged over a plate: both divide and multiply one float by another.
TEST_F(Alpha, ExrEqualsUnpremultGradePremultByHand) {
  const std::string disc = Path("disc.exr");
  Write(disc, SoftDisc(Float, true));
  auto oiiotool = [](const std::string& arguments) {
    const ProgramRun run = RunProgram("oiiotool", arguments);
    EXPECT_EQ(run.status, 0) << arguments << "\n" << run.out;
  };
  const ProgramRun run =
      Tintora("render --working raw " + disc + " " + Path("graded.exr") + " " + Grade);
  ASSERT_EQ(run.status, 0) << run.out;
  oiiotool(disc + " --unpremult -o " + Path("straight.exr"));
  const ProgramRun straight =
      Tintora("render --working raw " + Path("straight.exr") + " " + Path("straight-graded.exr") +
              " " + Grade + " --alpha straight");
  ASSERT_EQ(straight.status, 0) << straight.out;
  oiiotool(Path("straight-graded.exr") + " --premult -o " + Path("by-hand.exr"));
  const Level program = Read(Path("graded.exr")).at(0).at(0);
  const Level byHand = Read(Path("by-hand.exr")).at(0).at(0);
  for (const char* name : {"R", "G", "B", "A"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(ChannelBytes(program, name), ChannelBytes(byHand, name));
  }

  oiiotool("--pattern constant:color=0.2,0.35,0.5,1 64x64 4 -d float -o " + Path("plate.exr"));
  oiiotool(Path("graded.exr") + " " + Path("plate.exr") + " --over -o " + Path("merged.exr"));
  oiiotool(Path("by-hand.exr") + " " + Path("plate.exr") + " --over -o " +
           Path("merged-by-hand.exr"));
  const Level merged = Read(Path("merged.exr")).at(0).at(0);
  EXPECT_EQ(merged.pixels, Read(Path("merged-by-hand.exr")).at(0).at(0).pixels);
  // Around the disc the plate shows through untouched: no veil.
  const Level plate = Read(Path("plate.exr")).at(0).at(0);
  EXPECT_EQ(ChannelValues(merged, "R").front(), ChannelValues(plate, "R").front());
  EXPECT_EQ(ChannelValues(merged, "B").front(), ChannelValues(plate, "B").front());
}

// TIFF says which alpha it holds; the output says what the render took.
TEST_F(Alpha, TiffIsReadAndWrittenAsItsHeaderSays) {
  struct Case {
    bool associated;
    const char* extra;
    bool premultiplied;  // taken so
  };
  for (const Case& c :
       {Case{true, "", true}, Case{false, "", false}, Case{true, "--alpha straight", false},
        Case{false, "--alpha premultiplied", true}}) {
    SCOPED_TRACE(std::string(c.associated ? "associated " : "unassociated ") + c.extra);
    const Level disc = SoftDisc(UInt8, c.associated);
    Write(Path("in.tif"), disc);
    const ProgramRun run = Tintora("render --working raw " + Path("in.tif") + " " +
                                   Path("out.tif") + " " + Lighter + " " + c.extra);
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(HasNoteWith(run, "alpha taken as premultiplied"), c.premultiplied) << run.out;
    const Level graded = Read(Path("out.tif")).at(0).at(0);
    EXPECT_EQ(graded.spec.get_int_attribute("tiff:UnassociatedAlpha", 0), !c.premultiplied);
    EXPECT_EQ(BrighterThanAlpha(graded) == 0, c.premultiplied);
  }
}

TEST_F(Alpha, PresetSaysWhichAndTheCommandLineWins) {
  const std::string in = Path("empty.exr");
  Write(in, Level{MakeSpec(8, 4, {{"R", Float}, {"G", Float}, {"B", Float}, {"A", Float}}),
                  std::vector<unsigned char>(8 * 4 * 16, 0)});
  const std::string look = Path("look.json");
  std::ofstream(look) << R"({"alpha": "straight", "master": {"lightness": 40}})";
  struct Case {
    const char* extra;
    bool veiled;
    const char* note;
  };
  for (const Case& c :
       {Case{"", true, "as \"alpha\" of "}, Case{"--alpha premultiplied", false, "as --alpha says"},
        Case{"--alpha auto", false, "as the file says"}}) {
    SCOPED_TRACE(c.extra);
    const ProgramRun run = Tintora("render --working raw " + in + " " + Path("out.exr") +
                                   " --preset " + look + " " + c.extra);
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(HasNoteWith(run, c.note)) << run.out;
    EXPECT_EQ(ChannelValues(Read(Path("out.exr")).at(0).at(0), "R").front() > 0, c.veiled);
  }

  std::ofstream(look) << R"({"alpha": "linear"})";
  const ProgramRun wrong =
      Tintora("render --working raw " + in + " " + Path("wrong.exr") + " --preset " + look);
  EXPECT_NE(wrong.status, 0);
  const std::vector<std::string> lines = Lines(wrong.out);
  ASSERT_EQ(lines.size(), 1u) << wrong.out;
  EXPECT_NE(lines[0].find(look), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("alpha: expected auto, premultiplied or straight"), std::string::npos)
      << lines[0];
  EXPECT_FALSE(std::filesystem::exists(Path("wrong.exr")));
  const ProgramRun option =
      Tintora("render --working raw " + in + " " + Path("wrong.exr") + " --alpha linear");
  EXPECT_EQ(option.status >> 8, 2) << option.out;
}

}  // namespace
}  // namespace image_files
