// What each output format keeps of an image through `tintora render`: many
// channels never reach a writer that cannot hold them; alpha comes out
// meaning what it meant, converted where the output's files hold the other
// kind; windows are kept where the format holds them and named where not;
// attributes derived from the pixels do not outlive a grade; metadata too
// long for a JPEG is left out on one note.

#include <algorithm>
#include <cmath>

#include "image_fixtures.h"
#include "runtime/images/image_file.h"
#include "runtime/images/writer_limits.h"

namespace image_files {
namespace {

using tintora::host::WriterLimits;

const OIIO::TypeDesc Half = OIIO::TypeHalf;
const OIIO::TypeDesc Float = OIIO::TypeFloat;
const OIIO::TypeDesc UInt8 = OIIO::TypeUInt8;

// The first extension OpenImageIO gives the format.
std::string ExtensionOf(const std::string& format) {
  std::string list;
  OIIO::getattribute("extension_list", list);
  for (const auto& entry : OIIO::Strutil::splitsv(list, ";")) {
    const size_t colon = entry.find(':');
    if (entry.substr(0, colon) != format) continue;
    return std::string(OIIO::Strutil::splitsv(entry.substr(colon + 1), ",").front());
  }
  return "";
}

std::vector<std::string> NotesAbout(const ProgramRun& run, const std::string& path) {
  std::vector<std::string> notes;
  for (const std::string& line : Lines(run.out, NotePrefix)) {
    if (line.find(path) != std::string::npos) notes.push_back(line);
  }
  return notes;
}

bool AnyHas(const std::vector<std::string>& lines, const std::string& text) {
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

using OutputFormats = ImageFileTest;

// RGBA with depth, ten channels, and a grey-and-alpha part copied through
// beside a rendered one, into every format written: each writer gets only
// what it holds (DPX's writer ends the process on two channels or more than
// four), and every channel left out is named.
TEST_F(OutputFormats, ManyChannelsReachNoWriterThatCannotHoldThem) {
  Write(
      Path("rgbaz.exr"),
      Filled(MakeSpec(12, 6, {{"R", Half}, {"G", Half}, {"B", Half}, {"A", Half}, {"Z", Float}})));
  std::vector<Channel> ten = {{"R", Half}, {"G", Half}, {"B", Half}, {"A", Half}};
  for (const char* name : {"Z", "N.x", "N.y", "N.z", "id", "mask"}) ten.push_back({name, Half});
  Write(Path("ten.exr"), Filled(MakeSpec(12, 6, ten)));
  Write(Path("parts.exr"),
        File{{Filled(MakeSpec(12, 6, {{"Y", Half}, {"A", Half}}))},
             {Filled(MakeSpec(12, 6, {{"R", Half}, {"G", Half}, {"B", Half}}))}});
  struct Input {
    const char* name;
    const char* extra;
    std::vector<std::string> others;  // channels besides colour and alpha
  };
  const Input inputs[] = {
      {"rgbaz.exr", "", {"Z"}},
      {"ten.exr", "", {"Z", "N.x", "N.y", "N.z", "id", "mask"}},
      {"parts.exr", "--subimage 1", {}},
  };
  for (const WriterLimits* row = tintora::host::WriterRowsBegin();
       row != tintora::host::WriterRowsEnd(); ++row) {
    const std::string extension = ExtensionOf(row->format);
    ASSERT_NE(extension, "") << row->format;
    for (const Input& input : inputs) {
      SCOPED_TRACE(std::string(input.name) + " to " + extension);
      const std::string out = Path(std::string("out-") + input.name + "." + extension);
      const ProgramRun run = Render(Path(input.name), out, input.extra);
      ASSERT_EQ(run.status, 0) << run.out;
      const File written = Read(out);
      ASSERT_FALSE(written.empty());
      const OIIO::ImageSpec& spec = written.front().front().spec;
      const std::vector<std::string> notes = NotesAbout(run, out);
      if (row->naming == tintora::host::ChannelNaming::ByPlace) {
        EXPECT_LE(spec.nchannels, row->alpha == tintora::host::AlphaConvention::None ? 3 : 4);
      } else if (!input.others.empty()) {
        EXPECT_EQ(spec.nchannels, int(4 + input.others.size()));
      }
      for (const std::string& other : input.others) {
        if (std::find(spec.channelnames.begin(), spec.channelnames.end(), other) ==
            spec.channelnames.end()) {
          EXPECT_TRUE(AnyHas(notes, other)) << other << " unnamed in:\n" << run.out;
        }
      }
    }
  }
}

// An image wider than a format holds is refused before its writer (the JPEG
// writer would never return, RLA's would write another width).
TEST_F(OutputFormats, ImagesLargerThanAFormatHoldsAreRefused) {
  struct Case {
    const char* extension;
    int width;
    const char* says;
  };
  const Case cases[] = {{"jpg", 65501, "jpeg holds at most 65500 pixels a side, not 65501x1"},
                        {"rla", 32768, "rla holds at most 32767 pixels a side, not 32768x1"},
                        {"webp", 16384, "webp holds at most 16383 pixels a side, not 16384x1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extension);
    const std::string in = Path("wide.exr");
    Write(in, Filled(MakeSpec(c.width, 1, {{"R", Half}, {"G", Half}, {"B", Half}})));
    const std::string out = Path(std::string("wide.") + c.extension);
    const ProgramRun run = Render(in, out);
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.out.find("cannot write \"" + out + "\": " + c.says), std::string::npos)
        << run.out;
    EXPECT_FALSE(std::filesystem::exists(out));
  }
}

// A soft-edged disc whose colour is `premultiplied` or straight beside its
// alpha, which falls from 1 to 0.
Level Disc(OIIO::TypeDesc type, bool premultiplied) {
  OIIO::ImageSpec spec = MakeSpec(24, 24, {{"R", type}, {"G", type}, {"B", type}, {"A", type}});
  Level level{spec, std::vector<unsigned char>(spec.image_bytes(true))};
  for (int y = 0; y < 24; ++y) {
    for (int x = 0; x < 24; ++x) {
      const float r = std::hypot(x + 0.5f - 12.0f, y + 0.5f - 12.0f);
      const float alpha = std::clamp((11.0f - r) / 6.0f, 0.0f, 1.0f);
      const float scale = premultiplied ? alpha : 1.0f;
      const float pixel[4] = {0.9f * scale, 0.45f * scale, 0.2f * scale, alpha};
      OIIO::convert_pixel_values(OIIO::TypeFloat, pixel, type,
                                 level.pixels.data() + (size_t(y) * 24 + x) * spec.pixel_bytes(),
                                 4);
    }
  }
  return level;
}

// Alpha association by input and output: what the output says (our reader
// takes OpenEXR and TIFF marked associated as premultiplied, and the TIFF
// writer's ExtraSamples follow the label) and its colour against the same
// render written in the input's own format: the same, or divided or
// multiplied by alpha in float.
TEST_F(OutputFormats, AlphaKeepsItsMeaningInEveryFormat) {
  Level tiffAssociated = Disc(UInt8, true);
  tiffAssociated.spec.erase_attribute("oiio:UnassociatedAlpha");
  Write(Path("assoc.tif"), tiffAssociated);
  Write(Path("unassoc.tif"), Disc(UInt8, false));
  Write(Path("disc.exr"), Disc(Float, true));
  Write(Path("disc.png"), Disc(UInt8, false));
  enum Relation { Same, Divided, Multiplied };
  struct Case {
    const char* input;
    const char* output;
    bool premultiplied;  // as the output is read
    Relation colour;
    float bound;  // of a colour value against the reference made so
  };
  const float step8 = 0.5f / 255 + 1e-6f;
  const Case cases[] = {
      {"assoc.tif", "tif", true, Same, 0},
      {"unassoc.tif", "tif", false, Same, 0},
      {"disc.exr", "tif", true, Same, 0},  // float kept as float
      {"disc.png", "tif", false, Same, 0},
      {"disc.exr", "png", false, Divided, step8},
      {"assoc.tif", "png", false, Divided, step8},
      {"assoc.tif", "tga", false, Divided, step8},
      {"disc.exr", "dpx", false, Divided, 0},  // float divided by float
      {"assoc.tif", "exr", true, Same, 0.5f / 2048},
      {"disc.png", "exr", true, Multiplied, 1.0f / 2048},  // as half holds it
      {"unassoc.tif", "exr", true, Multiplied, 1.0f / 2048},
  };
  for (const Case& c : cases) {
    const std::string input = c.input;
    const std::string own = input.substr(input.rfind('.') + 1);
    SCOPED_TRACE(input + " to " + c.output);
    const std::string reference = Path("ref-" + input);
    ASSERT_EQ(Render(Path(input), reference).status, 0);
    const std::string out = Path("out-" + input + "." + c.output);
    const ProgramRun run = Render(Path(input), out);
    ASSERT_EQ(run.status, 0) << run.out;
    const tintora::host::ImageFileResult read = tintora::host::ReadImageFile(out);
    ASSERT_EQ(read.error, "");
    EXPECT_EQ(read.file.subimages.front().premultiplied, c.premultiplied);
    const std::vector<std::string> notes = NotesAbout(run, out);
    EXPECT_EQ(AnyHas(notes, "the premultiplied colour is divided by alpha"), c.colour == Divided)
        << run.out;
    EXPECT_EQ(AnyHas(notes, "the straight colour is multiplied by alpha"), c.colour == Multiplied)
        << run.out;

    const Level want = Read(reference).at(0).at(0);
    const Level got = Read(out).at(0).at(0);
    const bool integer = !got.spec.format.is_floating_point();
    const std::vector<float> alpha = ChannelValues(want, "A");
    for (const char* name : {"R", "G", "B", "A"}) {
      SCOPED_TRACE(name);
      const bool colour = std::string(name) != "A";
      const std::vector<float> values = ChannelValues(got, name);
      std::vector<float> expected = ChannelValues(want, name);
      ASSERT_EQ(values.size(), expected.size());
      float worst = 0;
      for (size_t p = 0; p < values.size(); ++p) {
        if (colour && c.colour == Multiplied) expected[p] = expected[p] * alpha[p];
        if (colour && c.colour == Divided && alpha[p] != 0) expected[p] = expected[p] / alpha[p];
        if (integer) expected[p] = std::clamp(expected[p], 0.0f, 1.0f);
        worst = std::max(worst, std::abs(values[p] - expected[p]));
      }
      EXPECT_LE(worst, c.bound);
    }
  }
}

// A data window's origin, negative or not, by format: kept where the
// format holds it, with no note; else written at 0,0 and named.
TEST_F(OutputFormats, OriginsAreKeptWhereHeldAndNamedWhereNot) {
  struct Case {
    const char* extension;
    bool negativeKept;
    bool positiveKept;
  };
  const Case cases[] = {{"exr", true, true},   {"tif", false, true},   {"png", true, true},
                        {"dpx", false, true},  {"jpg", false, false},  {"tga", false, false},
                        {"bmp", false, false}, {"webp", false, false}, {"rla", true, true}};
  struct Origin {
    int x, y;
  };
  for (const Origin origin : {Origin{-3, -2}, Origin{5, 4}}) {
    Level level = Filled(MakeSpec(8, 4, {{"R", Half}, {"G", Half}, {"B", Half}}));
    level.spec.x = level.spec.full_x = origin.x;
    level.spec.y = level.spec.full_y = origin.y;
    const std::string in = Path("origin.exr");
    Write(in, level);
    const std::string at = std::to_string(origin.x) + "," + std::to_string(origin.y);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.extension) + " at " + at);
      const std::string out = Path(std::string("out.") + c.extension);
      const ProgramRun run = Render(in, out);
      ASSERT_EQ(run.status, 0) << run.out;
      const OIIO::ImageSpec spec = Read(out).at(0).at(0).spec;
      const bool kept = origin.x < 0 ? c.negativeKept : c.positiveKept;
      EXPECT_EQ(spec.x, kept ? origin.x : 0);
      EXPECT_EQ(spec.y, kept ? origin.y : 0);
      const std::vector<std::string> notes = NotesAbout(run, out);
      EXPECT_EQ(AnyHas(notes, "data window origin: the image at " + at + " is written at 0,0"),
                !kept)
          << run.out;
      EXPECT_FALSE(AnyHas(notes, "display window")) << run.out;
    }
  }
}

TEST_F(OutputFormats, DisplayWindowsAreKeptWhereHeldAndNamedWhereNot) {
  struct Case {
    const char* extension;
    int fullX;  // of the display window, 16x8 about a data window at 0,0
    bool kept;
  };
  const Case cases[] = {{"exr", 0, true},   {"tif", 0, true},  {"dpx", 0, true},
                        {"png", 0, false},  {"exr", -2, true}, {"tif", -2, false},
                        {"dpx", -2, false}, {"rla", -2, true}, {"jpg", 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.extension) + " display at " + std::to_string(c.fullX));
    Level level = Filled(MakeSpec(8, 4, {{"R", Half}, {"G", Half}, {"B", Half}}));
    level.spec.full_x = level.spec.full_y = c.fullX;
    level.spec.full_width = 16;
    level.spec.full_height = 8;
    const std::string in = Path("display.exr");
    Write(in, level);
    const std::string out = Path(std::string("out.") + c.extension);
    const ProgramRun run = Render(in, out);
    ASSERT_EQ(run.status, 0) << run.out;
    const OIIO::ImageSpec spec = Read(out).at(0).at(0).spec;
    EXPECT_EQ(spec.roi_full(), c.kept ? level.spec.roi_full() : spec.roi());
    EXPECT_EQ(AnyHas(NotesAbout(run, out), "display window"), !c.kept) << run.out;
  }
}

// A texture made by maketx carries attributes of its pixels (their hash, by
// which the texture system takes two files for one, and their average
// colour): they describe the original, so a graded copy does not keep them.
TEST_F(OutputFormats, GradedTexturesLoseTheAttributesOfTheirOriginalsPixels) {
  Write(Path("plate.exr"), Filled(MakeSpec(32, 32, {{"R", Half}, {"G", Half}, {"B", Half}})));
  const std::string texture = Path("texture.exr");
  const ProgramRun made = RunProgram("maketx", Path("plate.exr") + " -o " + texture);
  ASSERT_EQ(made.status, 0) << made.out;
  const File original = Read(texture);
  ASSERT_FALSE(original.empty());
  const char* derived[] = {"oiio:SHA-1", "oiio:AverageColor"};
  for (const char* name : derived) {
    ASSERT_NE(original[0][0].spec.find_attribute(name), nullptr) << name << " not made by maketx";
  }
  const std::string graded = Path("graded.exr");
  const ProgramRun run = Render(texture, graded);
  ASSERT_EQ(run.status, 0) << run.out;
  const File out = Read(graded);
  ASSERT_EQ(out.size(), 1u);
  ASSERT_EQ(out[0].size(), original[0].size());
  for (const Level& level : out[0]) {
    for (const char* name : {"oiio:SHA-1", "oiio:AverageColor", "oiio:ConstantColor"}) {
      EXPECT_EQ(level.spec.find_attribute(name), nullptr) << name;
    }
  }
  EXPECT_EQ(out[0][0].spec.get_string_attribute("textureformat"), "Plain Texture");

  // A part copied through keeps what describes it.
  Level part = Filled(MakeSpec(8, 4, {{"R", Half}, {"G", Half}, {"B", Half}}));
  part.spec.attribute("oiio:AverageColor", "0.5,0.5,0.5");
  Write(Path("parts.exr"), File{{part}, {part}});
  ASSERT_EQ(Render(Path("parts.exr"), Path("parts-out.exr"), "--subimage 1").status, 0);
  const File parts = Read(Path("parts-out.exr"));
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[0][0].spec.get_string_attribute("oiio:AverageColor"), "0.5,0.5,0.5");
  EXPECT_EQ(parts[1][0].spec.find_attribute("oiio:AverageColor"), nullptr);
}

// Thousands of attributes bound for a JPEG: one note for all that is left
// out, naming how many and of which kinds, and the rest written.
TEST_F(OutputFormats, MetadataTooLongForJpegIsLeftOutOnOneNote) {
  Level level = Filled(MakeSpec(16, 8, {{"R", Half}, {"G", Half}, {"B", Half}}));
  for (int i = 0; i < 3000; ++i) {
    level.spec.attribute("camera:take" + std::to_string(i), std::string(100, 'c'));
  }
  level.spec.attribute("Artist", "kept");
  Write(Path("many.exr"), level);
  const std::string out = Path("out.jpg");
  const ProgramRun run = Render(Path("many.exr"), out);
  ASSERT_EQ(run.status, 0) << run.out;
  std::vector<std::string> notes;
  for (const std::string& note : NotesAbout(run, out)) {
    if (note.find("jpeg metadata") != std::string::npos) notes.push_back(note);
  }
  ASSERT_EQ(notes.size(), 1u) << run.out;
  // 48000 bytes of text fit: fewer than 480 of the 3000 stay beside the
  // short attributes, and those are all that go.
  const size_t count = notes[0].find(" attributes (");
  ASSERT_NE(count, std::string::npos) << notes[0];
  const int leftOut = std::stoi(notes[0].substr(notes[0].rfind(' ', count - 1) + 1));
  EXPECT_GT(leftOut, 2520);
  EXPECT_LT(leftOut, 2540);  // beside the longest of the short ones
  EXPECT_NE(notes[0].find("(camera "), std::string::npos) << notes[0];
  const OIIO::ImageSpec spec = Read(out).at(0).at(0).spec;
  EXPECT_EQ(spec.get_string_attribute("Artist"), "kept");
}

}  // namespace
}  // namespace image_files
