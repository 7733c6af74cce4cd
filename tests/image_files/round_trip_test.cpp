// Files of many channels, parts, pages and windows through `tintora render`:
// the effect's colours land in the colour channels, and everything else
// comes back as it was.

#include <algorithm>

#include "image_fixtures.h"

namespace image_files {
namespace {

namespace fs = std::filesystem;

// The tests run the program on files they build themselves and compare what it writes, byte for
// byte. A File is indexed by subimage and then by level, so out[0][0] is the main picture of the
// first part or page. No reference pictures are stored: the expected colours come from
// RenderedAlone, which gets the same pixels as a simple one-picture file, often after Pick has
// chosen and renamed channels. Since both sides come from the program, several tests also require
// the result to differ from the input; otherwise a render that changed nothing would pass.
const OIIO::TypeDesc Half = OIIO::TypeHalf;
const OIIO::TypeDesc Float = OIIO::TypeFloat;
const OIIO::TypeDesc UInt8 = OIIO::TypeUInt8;
const OIIO::TypeDesc UInt16 = OIIO::TypeUInt16;

const std::vector<Channel> Rgba = {{"R", Half}, {"G", Half}, {"B", Half}, {"A", Half}};
// Z is Float among Half channels, so a writer that brought the channels to one common type would
// fail the ChannelTypes comparisons.
const std::vector<Channel> Layered = {
    {"R", Half},          {"G", Half},          {"B", Half},         {"A", Half},
    {"Z", Float},         {"diffuse.R", Half},  {"diffuse.G", Half}, {"diffuse.B", Half},
    {"specular.R", Half}, {"specular.G", Half}, {"specular.B", Half}};

// Names of the folder's entries: a refused run leaves nothing beside its
// input, not even a temporary file.
std::vector<std::string> Entries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  // directory_iterator gives entries in no particular order, so they are sorted before being
  // compared with a fixed list.
  std::sort(names.begin(), names.end());
  return names;
}

using ExrLayers = ImageFileTest;

TEST_F(ExrLayers, OnlyRgbChangeAndTheyChangeAsAPlainFileDoes) {
  const Level layered = Filled(MakeSpec(24, 16, Layered));
  Write(Path("layered.exr"), layered);
  // The file is read back to serve as the "before" picture, rather than using the Level in memory.
  // Whatever the EXR format does to channel order on writing is then on both sides of the
  // comparisons.
  const File in = Read(Path("layered.exr"));
  ASSERT_EQ(in.size(), 1u);
  const ProgramRun run = Render(Path("layered.exr"), Path("out.exr"));
  ASSERT_EQ(run.status, 0) << run.out;
  // Only which alpha was used: nothing is lost.
  const std::vector<std::string> notes = Lines(run.out, NotePrefix);
  // Exactly one note is allowed, so a second one, such as a warning of dropped data, fails the
  // test.
  ASSERT_EQ(notes.size(), 1u) << run.out;
  EXPECT_NE(notes[0].find("alpha taken as premultiplied"), std::string::npos) << notes[0];
  const File out = Read(Path("out.exr"));
  ASSERT_EQ(out.size(), 1u);
  ASSERT_EQ(out[0].size(), 1u);
  const Level& before = in[0][0];
  const Level& after = out[0][0];
  EXPECT_EQ(after.spec.channelnames, before.spec.channelnames);
  EXPECT_EQ(ChannelTypes(after.spec), ChannelTypes(before.spec));

  // The same four channels in a file of their own, without Z or the layers, give the expected
  // colours.
  const Level alone =
      RenderedAlone(Pick(layered, {"R", "G", "B", "A"}, {"R", "G", "B", "A"}), "plain.exr");
  for (const std::string& name : before.spec.channelnames) {
    SCOPED_TRACE(name);
    if (name == "R" || name == "G" || name == "B") {
      EXPECT_EQ(ChannelBytes(after, name), ChannelBytes(alone, name));
      // Needed beside the check above: if the effect did nothing, the layered and the plain render
      // would still agree with each other.
      EXPECT_NE(ChannelBytes(after, name), ChannelBytes(before, name));
    } else {
      EXPECT_EQ(ChannelBytes(after, name), ChannelBytes(before, name));
    }
  }
  // The loop has shown that A equals the input's. This shows that the plain render treats alpha
  // the same way, so the two runs agree on all four channels.
  EXPECT_EQ(ChannelBytes(after, "A"), ChannelBytes(alone, "A"));
}

TEST_F(ExrLayers, LayerOptionRendersThatLayerAlone) {
  const Level layered = Filled(MakeSpec(24, 16, Layered), 3);
  Write(Path("layered.exr"), layered);
  const File in = Read(Path("layered.exr"));
  ASSERT_EQ(in.size(), 1u);
  const ProgramRun run = Render(Path("layered.exr"), Path("out.exr"), "--layer diffuse");
  ASSERT_EQ(run.status, 0) << run.out;
  const File out = Read(Path("out.exr"));
  ASSERT_EQ(out.size(), 1u);
  const Level& before = in[0][0];
  const Level& after = out[0][0];
  EXPECT_EQ(after.spec.channelnames, before.spec.channelnames);
  EXPECT_EQ(ChannelTypes(after.spec), ChannelTypes(before.spec));

  // The layer's channels are renamed to R, G and B, so the program sees them as an ordinary
  // picture without alpha.
  const Level alone = RenderedAlone(
      Pick(layered, {"diffuse.R", "diffuse.G", "diffuse.B"}, {"R", "G", "B"}), "diffuse.exr");
  for (const std::string& name : before.spec.channelnames) {
    SCOPED_TRACE(name);
    if (name.starts_with("diffuse.")) {
      // substr(8) drops the eight characters of "diffuse.", so "diffuse.R" is compared with "R" of
      // the plain render.
      EXPECT_EQ(ChannelBytes(after, name), ChannelBytes(alone, name.substr(8)));
      EXPECT_NE(ChannelBytes(after, name), ChannelBytes(before, name));
    } else {
      // The unprefixed R, G and B fall in this branch too: with a layer chosen, the main colours
      // must stay as they were.
      EXPECT_EQ(ChannelBytes(after, name), ChannelBytes(before, name));
    }
  }
}

TEST_F(ExrLayers, FileOfOnlyLayersIsRefusedNamingThem) {
  const std::string in = Path("layers.exr");
  // No channel here is plainly R, G or B, so there is no main picture to render without --layer.
  Write(in, Filled(MakeSpec(8, 6,
                            {{"diffuse.R", Half},
                             {"diffuse.G", Half},
                             {"diffuse.B", Half},
                             {"spec.R", Half},
                             {"spec.G", Half},
                             {"spec.B", Half}})));
  const ProgramRun run = Render(in, Path("out.exr"));
  EXPECT_NE(run.status, 0);
  const std::vector<std::string> lines = Lines(run.out);
  // The refusal must be a single line that holds both the input's path and the list of layers a
  // user could pick from.
  ASSERT_EQ(lines.size(), 1u) << run.out;
  EXPECT_NE(lines[0].find(in), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("diffuse, spec"), std::string::npos) << lines[0];
  EXPECT_EQ(Entries(folder), std::vector<std::string>{"layers.exr"});
}

using Subimages = ImageFileTest;

// Subimage 0 has colour; subimage 1 holds only depth and cannot be rendered.
File TwoParts() {
  Level beauty = Filled(MakeSpec(20, 12, Rgba), 1);
  // The names are set so that the test can tell whether each part keeps its own after the render.
  beauty.spec.attribute("name", "beauty");
  Level depth = Filled(MakeSpec(20, 12, {{"Z", Float}}), 2);
  depth.spec.attribute("name", "depth");
  return {{beauty}, {depth}};
}

TEST_F(Subimages, BothExrPartsComeBackWithTheirNames) {
  const File parts = TwoParts();
  Write(Path("parts.exr"), parts);
  const ProgramRun run = Render(Path("parts.exr"), Path("out.exr"));
  ASSERT_EQ(run.status, 0) << run.out;
  const File out = Read(Path("out.exr"));
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0][0].spec.get_string_attribute("name"), "beauty");
  EXPECT_EQ(out[1][0].spec.get_string_attribute("name"), "depth");

  const Level alone = RenderedAlone(parts[0][0], "beauty.exr");
  // The pixel buffers below are compared whole, which means something only when the channels are
  // the same and in the same order, so the names are checked first.
  EXPECT_EQ(out[0][0].spec.channelnames, alone.spec.channelnames);
  EXPECT_EQ(out[0][0].pixels, alone.pixels);
  EXPECT_NE(out[0][0].pixels, parts[0][0].pixels);
  EXPECT_EQ(out[1][0].spec.channelnames, std::vector<std::string>{"Z"});
  EXPECT_EQ(ChannelTypes(out[1][0].spec), std::vector<std::string>{"float"});
  EXPECT_EQ(out[1][0].pixels, parts[1][0].pixels);
}

TEST_F(Subimages, SubimageOptionChoosesThePartToRender) {
  Write(Path("parts.exr"), TwoParts());
  // Part 1 has just a Z channel. Asking for it by number must be an error that leaves no output,
  // not a silent copy.
  const ProgramRun refused = Render(Path("parts.exr"), Path("depth-out.exr"), "--subimage 1");
  EXPECT_NE(refused.status, 0);
  const std::vector<std::string> lines = Lines(refused.out);
  ASSERT_EQ(lines.size(), 1u) << refused.out;
  EXPECT_NE(lines[0].find(Path("parts.exr")), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("no R, G and B channels"), std::string::npos) << lines[0];
  EXPECT_FALSE(fs::exists(Path("depth-out.exr")));

  // Subimage 0 is the only one with colour, so rendering it alone gives what
  // rendering every part gives.
  const ProgramRun chosen = Render(Path("parts.exr"), Path("beauty-out.exr"), "--subimage 0");
  ASSERT_EQ(chosen.status, 0) << chosen.out;
  const ProgramRun every = Render(Path("parts.exr"), Path("every-out.exr"));
  ASSERT_EQ(every.status, 0) << every.out;
  const File beautyOut = Read(Path("beauty-out.exr"));
  const File everyOut = Read(Path("every-out.exr"));
  // Choosing one subimage does not cut the file down to it: the depth part must still be there.
  ASSERT_EQ(beautyOut.size(), 2u);
  ASSERT_EQ(everyOut.size(), 2u);
  for (size_t s = 0; s < 2; ++s) EXPECT_EQ(beautyOut[s][0].pixels, everyOut[s][0].pixels) << s;
}

// Pages of different sizes and colours.
File ThreePages() {
  const std::vector<Channel> rgb = {{"R", UInt8}, {"G", UInt8}, {"B", UInt8}};
  // The three sizes differ (16x8, 12x10, 8x8), so a page written in the wrong place or with the
  // first page's size is noticed.
  return {{Filled(MakeSpec(16, 8, rgb), 0)},
          {Filled(MakeSpec(12, 10, rgb), 1)},
          {Filled(MakeSpec(8, 8, rgb), 2)}};
}

TEST_F(Subimages, EveryTiffPageIsRenderedAsIfItWereItsOwnFile) {
  const File pages = ThreePages();
  Write(Path("pages.tif"), pages);
  const ProgramRun run = Render(Path("pages.tif"), Path("out.tif"));
  ASSERT_EQ(run.status, 0) << run.out;
  const File out = Read(Path("out.tif"));
  ASSERT_EQ(out.size(), pages.size());
  for (size_t s = 0; s < pages.size(); ++s) {
    SCOPED_TRACE(s);
    // Each page is rendered from its own file, page0.tif to page2.tif, so nothing of a
    // neighbouring page can reach the expected pixels.
    const Level alone = RenderedAlone(pages[s][0], "page" + std::to_string(s) + ".tif");
    EXPECT_EQ(out[s][0].spec.width, pages[s][0].spec.width);
    EXPECT_EQ(out[s][0].spec.height, pages[s][0].spec.height);
    EXPECT_EQ(out[s][0].pixels, alone.pixels);
    EXPECT_NE(out[s][0].pixels, pages[s][0].pixels);
  }
}

TEST_F(Subimages, SubimageOptionRendersOnePageAndCopiesTheOthers) {
  const File pages = ThreePages();
  Write(Path("pages.tif"), pages);
  // The middle page is chosen so that an index off by one in either direction would change a page
  // that must stay as it was.
  const ProgramRun run = Render(Path("pages.tif"), Path("out.tif"), "--subimage 1");
  ASSERT_EQ(run.status, 0) << run.out;
  const File out = Read(Path("out.tif"));
  ASSERT_EQ(out.size(), pages.size());
  EXPECT_EQ(out[0][0].pixels, pages[0][0].pixels);
  EXPECT_EQ(out[1][0].pixels, RenderedAlone(pages[1][0], "page1.tif").pixels);
  EXPECT_EQ(out[2][0].pixels, pages[2][0].pixels);
}

using Windows = ImageFileTest;

TEST_F(Windows, OffsetDataWindowAndDisplayWindowAreKept) {
  Level level = Filled(MakeSpec(60, 40, Rgba));
  // Copied before the offsets are set, so it holds the same pixels with the data window still at
  // the origin.
  const Level atOrigin = level;
  level.spec.x = 6;
  level.spec.y = 4;
  level.spec.full_x = 0;
  level.spec.full_y = 0;
  level.spec.full_width = 72;
  level.spec.full_height = 48;
  Write(Path("window.exr"), level);
  const ProgramRun run = Render(Path("window.exr"), Path("out.exr"));
  ASSERT_EQ(run.status, 0) << run.out;
  const File out = Read(Path("out.exr"));
  ASSERT_EQ(out.size(), 1u);
  const OIIO::ImageSpec& spec = out[0][0].spec;
  // ROI takes begin and end pairs for x, y, z and channels, with the end left out of the range.
  // The data window of 60x40 at (6, 4) therefore ends at 6 + 60 = 66 and 4 + 40 = 44.
  EXPECT_EQ(spec.roi(), OIIO::ROI(6, 66, 4, 44, 0, 1, 0, 4));
  EXPECT_EQ(spec.roi_full(), OIIO::ROI(0, 72, 0, 48, 0, 1, 0, 4));
  // The effect works on each pixel alone: where the window sits changes
  // nothing of its colours.
  EXPECT_EQ(out[0][0].pixels, RenderedAlone(atOrigin, "origin.exr").pixels);
}

using Grey = ImageFileTest;

TEST_F(Grey, GreyPngsAreWrittenAsTheEffectOnEqualRgb) {
  struct Case {
    const char* name;
    std::vector<Channel> channels;
    // These options go to both the grey render and the RGB one it is compared with.
    const char* extra;
    const char* shape;  // as the note names it
    // Whether R, G and B must still be equal to one another after the effect.
    bool staysGrey;
  };
  const Case cases[] = {
      {"grey", {{"Y", UInt8}}, "", "RGB", true},
      {"grey-alpha", {{"Y", UInt8}, {"A", UInt8}}, "", "RGBA", true},
      {"grey16-alpha", {{"Y", UInt16}, {"A", UInt16}}, "", "RGBA", true},
      // Colourising gives grey a hue: the three channels part.
      {"grey-colourised", {{"Y", UInt8}}, "--colorize 200,60,0", "RGB", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Level grey = Filled(MakeSpec(16, 10, c.channels), 4);
    const std::string in = Path(std::string(c.name) + ".png");
    const std::string out = Path(std::string(c.name) + "-out.png");
    Write(in, grey);
    const ProgramRun run = Render(in, out, c.extra);
    ASSERT_EQ(run.status, 0) << run.out;
    const std::vector<std::string> notes = Lines(run.out, NotePrefix);
    ASSERT_EQ(notes.size(), 1u) << run.out;
    EXPECT_NE(notes[0].find("grey"), std::string::npos) << notes[0];
    EXPECT_TRUE(notes[0].ends_with(std::string(" as ") + c.shape)) << notes[0];

    const bool alpha = c.channels.size() == 2;
    // Repeating Y three times builds the equal-RGB picture that the grey file should be treated
    // as; alpha is carried over when there is one.
    const Level rgb = alpha ? Pick(grey, {"Y", "Y", "Y", "A"}, {"R", "G", "B", "A"})
                            : Pick(grey, {"Y", "Y", "Y"}, {"R", "G", "B"});
    const Level alone = RenderedAlone(rgb, std::string(c.name) + "-rgb.png", c.extra);
    const File written = Read(out);
    ASSERT_EQ(written.size(), 1u);
    const Level& result = written[0][0];
    EXPECT_EQ(result.spec.channelnames, rgb.spec.channelnames);
    EXPECT_EQ(ChannelTypes(result.spec), ChannelTypes(rgb.spec));
    EXPECT_EQ(result.pixels, alone.pixels);
    EXPECT_NE(ChannelBytes(result, "R"), ChannelBytes(grey, "Y"));
    // Two truth values are compared, so a false staysGrey demands that R differ from G, and on the
    // next line from B, rather than skipping the check.
    EXPECT_EQ(ChannelBytes(result, "R") == ChannelBytes(result, "G"), c.staysGrey);
    EXPECT_EQ(ChannelBytes(result, "R") == ChannelBytes(result, "B"), c.staysGrey);
  }
}

}  // namespace
}  // namespace image_files
