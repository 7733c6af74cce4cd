// Metadata, compression, tiling, MIP levels, quality and depth of files
// through `tintora render`: the output is encoded as the input was unless
// told otherwise, and says what it cannot hold.

#include <cmath>
#include <cstring>

#include "image_fixtures.h"
#include "runtime/images/jpeg_quality.h"

namespace image_files {
namespace {

// Every test here writes a small fixture file, runs the renderer on it, asserts a zero exit status
// and only then reads the output back to compare its attributes, channel types or bytes. Where a
// property must leave the picture alone, the expected pixels come from RenderedAlone on the same
// level without that property, so a difference can only be due to the property. Several tests also
// read the fixture itself back first, so that something its writer dropped is not blamed on the
// render.
const OIIO::TypeDesc Half = OIIO::TypeHalf;
const OIIO::TypeDesc Float = OIIO::TypeFloat;
const OIIO::TypeDesc UInt8 = OIIO::TypeUInt8;
const OIIO::TypeDesc UInt16 = OIIO::TypeUInt16;

const std::vector<Channel> Rgb8 = {{"R", UInt8}, {"G", UInt8}, {"B", UInt8}};
const std::vector<Channel> Rgba = {{"R", Half}, {"G", Half}, {"B", Half}, {"A", Half}};
const std::vector<Channel> RgbaZ = {
    {"R", Half}, {"G", Half}, {"B", Half}, {"A", Half}, {"Z", Float}};

// The only level of the file's only subimage; an empty level (that fails
// every comparison) when the file holds anything else.
Level OnlyLevel(const std::string& path) {
  const File file = Read(path);
  // These are EXPECT checks because gtest's ASSERT macros return without a value, which a function
  // returning a Level does not allow. The test therefore goes on after a failure, and the return
  // below guards its indexing against an empty file. With extra subimages or levels the failure is
  // recorded and the first level is still returned.
  EXPECT_EQ(file.size(), 1u) << path;
  EXPECT_TRUE(!file.empty() && file[0].size() == 1) << path;
  return file.empty() || file[0].empty() ? Level{} : file[0][0];
}

std::vector<unsigned char> BytesOf(const OIIO::ParamValue& value) {
  const auto* data = static_cast<const unsigned char*>(value.data());
  // The braces pick the vector's iterator-pair constructor, copying datasize() bytes from data.
  // This suits numeric attributes; a string attribute holds a pointer to its characters, so
  // callers must compare strings another way.
  return {data, data + value.datasize()};
}

// The smallest profile the PNG library accepts for an RGB image: a display
// profile header without tags. The bytes after it make the copy checkable.
std::vector<unsigned char> IccProfile() {
  // 160 bytes are the 128 of an ICC header, four for the tag count and 28 of filler. Bytes that no
  // call below sets stay zero, and that gives a tag count of zero.
  std::vector<unsigned char> icc(160, 0);
  // Copies exactly four characters, leaving out the literal's terminator, so each text must be at
  // least four long.
  auto put = [&](size_t at, const char* text) { std::memcpy(icc.data() + at, text, 4); };
  auto put32 = [&](size_t at, uint32_t value) {
    // ICC numbers are big-endian: the shifts run 24, 16, 8, 0 and the cast keeps the low byte. The
    // size 160 becomes 00 00 00 A0.
    for (int i = 0; i < 4; ++i) icc[at + size_t(i)] = uint8_t(value >> (24 - 8 * i));
  };
  // The header states the profile's whole length, and the PNG library compares it with the data it
  // gets. Taking it from the vector keeps the two equal if the size above changes.
  put32(0, uint32_t(icc.size()));
  put32(8, 0x02100000);  // version 2.1
  put(12, "mntr");
  put(16, "RGB ");
  put(20, "XYZ ");
  put(36, "acsp");
  // The three values are 16.16 fixed point: 0xF6D6 / 65536 is about 0.9642, 0x00010000 is 1 and
  // 0xD32D / 65536 is about 0.8249.
  put32(68, 0x0000F6D6);  // the D50 white the connection space is defined in
  put32(72, 0x00010000);
  put32(76, 0x0000D32D);
  // Starts after the tag count, which has to stay zero. The first filler byte is 132 * 7 + 3 =
  // 927, stored modulo 256 as 159.
  for (size_t i = 132; i < icc.size(); ++i) icc[i] = uint8_t(i * 7 + 3);
  return icc;
}

using Metadata = ImageFileTest;

TEST_F(Metadata, ExrAttributesComeBackEqual) {
  Level level = Filled(MakeSpec(16, 8, Rgba));
  const uint32_t timecode[2] = {0x01020304, 0};  // 01:02:03:04
  // 24000/1001 is about 23.976 and has no exact float, so a rate that passed through a float on
  // the way would fail the type or byte comparison.
  const int32_t fps[2] = {24000, 1001};
  const float chromaticities[8] = {0.64f, 0.33f, 0.3f, 0.6f, 0.15f, 0.06f, 0.3127f, 0.329f};
  level.spec.attribute("smpte:TimeCode", OIIO::TypeTimeCode, timecode);
  level.spec.attribute("FramesPerSecond", OIIO::TypeRational, fps);
  level.spec.attribute("chromaticities", OIIO::TypeDesc(OIIO::TypeDesc::FLOAT, 8), chromaticities);
  level.spec.attribute("camera:serialNumber", "A7-00421");
  Write(Path("in.exr"), level);
  const ProgramRun run = Render(Path("in.exr"), Path("out.exr"));
  ASSERT_EQ(run.status, 0) << run.out;
  const Level out = OnlyLevel(Path("out.exr"));
  for (const char* name :
       {"smpte:TimeCode", "FramesPerSecond", "chromaticities", "camera:serialNumber"}) {
    SCOPED_TRACE(name);
    // The expected value comes from the spec in memory, not from in.exr read back, so a loss in
    // either the fixture's writer or the render fails the test.
    const OIIO::ParamValue* wanted = level.spec.find_attribute(name);
    const OIIO::ParamValue* got = out.spec.find_attribute(name);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->type(), wanted->type());
    // Strings are compared as text because BytesOf would yield the bytes of a pointer.
    if (wanted->type() == OIIO::TypeString) {
      EXPECT_EQ(got->get_string(), wanted->get_string());
    } else {
      EXPECT_EQ(BytesOf(*got), BytesOf(*wanted));
    }
  }
}

TEST_F(Metadata, OrientationIsKeptAsATagAndNotApplied) {
  for (const char* extension : {"tif", "jpg"}) {
    SCOPED_TRACE(extension);
    const std::string format = extension;
    const Level upright = Filled(MakeSpec(24, 10, Rgb8));
    Level turned = upright;
    turned.spec.attribute("Orientation", 6);  // shown turned a quarter clockwise
    Write(Path("turned." + format), turned);
    const ProgramRun run = Render(Path("turned." + format), Path("out." + format));
    ASSERT_EQ(run.status, 0) << run.out;
    const Level out = OnlyLevel(Path("out." + format));
    // Tag and size are checked together: applying the quarter turn would give 10x24, and applying
    // it while keeping the tag would turn the picture twice in a viewer.
    EXPECT_EQ(out.spec.get_int_attribute("Orientation"), 6);
    EXPECT_EQ(out.spec.width, 24);
    EXPECT_EQ(out.spec.height, 10);
    // The codec is deterministic: the same pixels at the same quality give
    // the same file pixels, with or without the tag.
    EXPECT_EQ(out.pixels, RenderedAlone(upright, "upright." + format).pixels);
  }
}

TEST_F(Metadata, IccProfileIsKeptByteForByte) {
  const std::vector<unsigned char> icc = IccProfile();
  for (const char* extension : {"png", "tif"}) {
    SCOPED_TRACE(extension);
    const std::string format = extension;
    Level level = Filled(MakeSpec(12, 8, Rgb8));
    // The profile is one attribute of array type, 160 uint8 values, so BytesOf returns all of it
    // at once.
    level.spec.attribute("ICCProfile", OIIO::TypeDesc(OIIO::TypeDesc::UINT8, int(icc.size())),
                         icc.data());
    Write(Path("in." + format), level);
    const Level in = OnlyLevel(Path("in." + format));
    ASSERT_NE(in.spec.find_attribute("ICCProfile"), nullptr) << "the fixture's writer dropped it";
    const ProgramRun run = Render(Path("in." + format), Path("out." + format));
    ASSERT_EQ(run.status, 0) << run.out;
    const Level out = OnlyLevel(Path("out." + format));
    const OIIO::ParamValue* kept = out.spec.find_attribute("ICCProfile");
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(BytesOf(*kept), icc);
  }
}

using Encoding = ImageFileTest;

TEST_F(Encoding, ExrCompressionIsKeptUnlessOverridden) {
  struct Case {
    const char* written;  // as the fixture asks the writer
    const char* option;
    const char* compression;  // as the output's reader names it
    float dwaLevel;           // 0: not checked (the input's: DwaLevelOfTheInputIsKept)
  };
  // The first two cases give no option and expect the input's compression; the last two expect the
  // option to win, once dropping a DWA level and once bringing one in.
  const Case cases[] = {
      {"dwaa:60", "", "dwaa", 0},
      {"piz", "", "piz", 0},
      {"dwaa:60", "--compression zip", "zip", 0},
      {"zip", "--compression dwab:90", "dwab", 90},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.written) + " " + c.option);
    Level level = Filled(MakeSpec(32, 32, Rgba));
    // The writer takes name and level joined in one string, while the reader reports them as two
    // attributes. That is why the expected compression is "dwaa" and not "dwaa:60".
    level.spec.attribute("compression", c.written);
    Write(Path("in.exr"), level);
    const ProgramRun run = Render(Path("in.exr"), Path("out.exr"), c.option);
    ASSERT_EQ(run.status, 0) << run.out;
    const OIIO::ImageSpec spec = OnlyLevel(Path("out.exr")).spec;
    EXPECT_EQ(spec.get_string_attribute("compression"), c.compression);
    if (c.dwaLevel > 0) {
      EXPECT_EQ(spec.get_float_attribute("openexr:dwaCompressionLevel"), c.dwaLevel);
    }
  }
}

TEST_F(Encoding, DwaLevelOfTheInputIsKept) {
  Level level = Filled(MakeSpec(32, 32, Rgba));
  level.spec.attribute("compression", "dwaa:60");
  Write(Path("in.exr"), level);
  // Confirms that the fixture carries the level. 60 differs from OpenEXR's default of 45, so a
  // level lost in the render would show.
  ASSERT_EQ(OnlyLevel(Path("in.exr")).spec.get_float_attribute("openexr:dwaCompressionLevel"), 60);
  const ProgramRun run = Render(Path("in.exr"), Path("out.exr"));
  ASSERT_EQ(run.status, 0) << run.out;
  const OIIO::ImageSpec spec = OnlyLevel(Path("out.exr")).spec;
  EXPECT_EQ(spec.get_string_attribute("compression"), "dwaa");
  EXPECT_EQ(spec.get_float_attribute("openexr:dwaCompressionLevel"), 60);
}

TEST_F(Encoding, TiledExrStaysTiledWithItsTileSize) {
  Level level = Filled(MakeSpec(40, 24, Rgba));
  // Must be copied before the tile size is set, since it is the untiled reference for the pixel
  // comparison at the end.
  const Level scanlines = level;
  // Width and height differ so that swapping them is caught, and 40 is no multiple of 16, so the
  // last tile of each row is only partly filled.
  level.spec.tile_width = 16;
  level.spec.tile_height = 8;
  Write(Path("tiled.exr"), level);
  const ProgramRun run = Render(Path("tiled.exr"), Path("out.exr"));
  ASSERT_EQ(run.status, 0) << run.out;
  const Level out = OnlyLevel(Path("out.exr"));
  EXPECT_EQ(out.spec.tile_width, 16);
  EXPECT_EQ(out.spec.tile_height, 8);
  EXPECT_EQ(out.pixels, RenderedAlone(scanlines, "scanlines.exr").pixels);
}

TEST_F(Encoding, MipmappedExrKeepsItsLevels) {
  // 32x16 halved down to 1x1.
  Subimage levels;
  for (int m = 0; m < 6; ++m) {
    // The sizes are 32x16, 16x8, 8x4, 4x2, 2x1 and 1x1. The clamp matters at m = 5, where 16 >> 5
    // is 0.
    OIIO::ImageSpec spec = MakeSpec(std::max(32 >> m, 1), std::max(16 >> m, 1), RgbaZ);
    // OpenEXR stores MIP levels only in tiled files, and one tile size serves all levels, even
    // those smaller than a tile.
    spec.tile_width = spec.tile_height = 16;
    spec.attribute("textureformat", "Plain Texture");
    spec.attribute("openexr:levelmode", 1);
    levels.push_back(Filled(spec, m));
  }
  Write(Path("mip.exr"), File{levels});
  const File in = Read(Path("mip.exr"));
  ASSERT_EQ(in.size(), 1u);
  ASSERT_EQ(in[0].size(), levels.size()) << "the fixture's writer dropped levels";
  const ProgramRun run = Render(Path("mip.exr"), Path("out.exr"));
  ASSERT_EQ(run.status, 0) << run.out;
  const File out = Read(Path("out.exr"));
  ASSERT_EQ(out.size(), 1u);
  ASSERT_EQ(out[0].size(), levels.size());

  // The reference is the top level with neither Z nor smaller levels, so the comparison shows that
  // neither affects the rendered colour.
  const Level alone =
      RenderedAlone(Pick(levels[0], {"R", "G", "B", "A"}, {"R", "G", "B", "A"}), "top.exr");
  for (const char* name : {"R", "G", "B", "A"}) {
    EXPECT_EQ(ChannelBytes(out[0][0], name), ChannelBytes(alone, name)) << name;
  }
  for (size_t m = 0; m < levels.size(); ++m) {
    SCOPED_TRACE(m);
    // The region covers the channel range as well as the pixel window, so a lost channel fails
    // here too.
    EXPECT_EQ(out[0][m].spec.roi(), in[0][m].spec.roi());
    EXPECT_EQ(out[0][m].spec.tile_width, 16);
    EXPECT_EQ(out[0][m].spec.tile_height, 16);
    // Z is not rendered, so at each level it must equal the input's own bytes, unlike the colour
    // checked below.
    EXPECT_EQ(ChannelBytes(out[0][m], "Z"), ChannelBytes(in[0][m], "Z"));
    // The smaller levels are made again from the rendered one, not left as
    // the input's colours.
    if (m > 0) {
      EXPECT_NE(ChannelBytes(out[0][m], "R"), ChannelBytes(in[0][m], "R"));
    }
  }
}

TEST_F(Encoding, JpegQualityIsKeptUnlessOverridden) {
  struct Case {
    const char* option;
    int quality;
  };
  for (const Case& c : {Case{"", 92}, Case{"--quality 70", 70}}) {
    SCOPED_TRACE(c.option);
    Level level = Filled(MakeSpec(32, 16, Rgb8));
    level.spec.attribute("CompressionQuality", 92);
    Write(Path("in.jpg"), level);
    // JPEG stores quantization tables and no quality number, so the quality is read from the file
    // by a helper. The fixture must show 92 first, or the case without an option would prove
    // nothing.
    ASSERT_EQ(tintora::host::JpegQualityOfFile(Path("in.jpg")), 92);
    const ProgramRun run = Render(Path("in.jpg"), Path("out.jpg"), c.option);
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(tintora::host::JpegQualityOfFile(Path("out.jpg")), c.quality);
  }
}

TEST_F(Encoding, TenBitDpxStaysTenBit) {
  Level level = Filled(MakeSpec(16, 8, {{"R", UInt16}, {"G", UInt16}, {"B", UInt16}}));
  // The samples are 16-bit in memory; this attribute asks the writer for 10 bits in the file.
  level.spec.attribute("oiio:BitsPerSample", 10);
  Write(Path("in.dpx"), level);
  const Level in = OnlyLevel(Path("in.dpx"));
  ASSERT_EQ(in.spec.get_int_attribute("oiio:BitsPerSample"), 10);
  const ProgramRun run = Render(Path("in.dpx"), Path("out.dpx"));
  ASSERT_EQ(run.status, 0) << run.out;
  const Level out = OnlyLevel(Path("out.dpx"));
  // The bit count needs its own check, because 10-bit samples are read into 16-bit channels and
  // the channel types alone would not reveal a change to 16 bits.
  EXPECT_EQ(out.spec.get_int_attribute("oiio:BitsPerSample"), 10);
  EXPECT_EQ(ChannelTypes(out.spec), ChannelTypes(in.spec));
  // Guards against a plain copy of the input, which would pass the checks above.
  EXPECT_NE(out.pixels, in.pixels);
}

TEST_F(Encoding, ChannelsPngCannotHoldAreNamedInOneNote) {
  Write(Path("depth.exr"), Filled(MakeSpec(16, 8, RgbaZ)));
  const ProgramRun run = Render(Path("depth.exr"), Path("out.png"));
  ASSERT_EQ(run.status, 0) << run.out;
  // Beside the notes on alpha (the EXR's premultiplied colour is made
  // straight for the PNG).
  std::vector<std::string> notes;
  for (const std::string& line : Lines(run.out, NotePrefix)) {
    if (line.find("left out") != std::string::npos) notes.push_back(line);
  }
  ASSERT_EQ(notes.size(), 1u) << run.out;
  EXPECT_NE(notes[0].find(Path("out.png")), std::string::npos) << notes[0];
  // The colon directly before Z means that no other channel is listed ahead of it, such as an
  // alpha that the PNG does hold.
  EXPECT_NE(notes[0].find(": Z left out"), std::string::npos) << notes[0];
  EXPECT_EQ(OnlyLevel(Path("out.png")).spec.channelnames,
            (std::vector<std::string>{"R", "G", "B", "A"}));
}

using Depth = ImageFileTest;

TEST_F(Depth, OutDepthSetsTheColourChannelsType) {
  Write(Path("in.tif"),
        Filled(MakeSpec(24, 12, {{"R", UInt16}, {"G", UInt16}, {"B", UInt16}, {"A", UInt16}})));
  const ProgramRun to8 = Render(Path("in.tif"), Path("out8.tif"), "--out-depth 8");
  ASSERT_EQ(to8.status, 0) << to8.out;
  // Same input and effect as the run above, differing only in output depth, so the two files can
  // be compared value by value.
  const ProgramRun toFloat = Render(Path("in.tif"), Path("out32.tif"), "--out-depth 32");
  ASSERT_EQ(toFloat.status, 0) << toFloat.out;
  const Level out8 = OnlyLevel(Path("out8.tif"));
  const Level out32 = OnlyLevel(Path("out32.tif"));
  EXPECT_EQ(ChannelTypes(out8.spec), std::vector<std::string>(4, "uint8"));
  EXPECT_EQ(ChannelTypes(out32.spec), std::vector<std::string>(4, "float"));
  // Both are the one 16-bit render: as floats its values h/32768 are exact,
  // and 8 bits round h*255/32768 to nearest, halves up, which the same
  // rounding of the floats gives exactly.
  for (const char* name : {"R", "G", "B", "A"}) {
    SCOPED_TRACE(name);
    const std::vector<unsigned char> bytes = ChannelBytes(out8, name);
    const std::vector<float> values = ChannelValues(out32, name);
    ASSERT_EQ(bytes.size(), values.size());
    for (size_t p = 0; p < values.size(); ++p) {
      // For h = 16384 the float is 0.5, and 0.5 * 255 + 0.5 = 128 gives byte 128, the tie 127.5
      // rounded up. Working in double keeps the product exact, so ties are not shifted by float
      // rounding.
      EXPECT_EQ(bytes[p], uint8_t(std::floor(double(values[p]) * 255 + 0.5))) << p;
    }
  }
}

}  // namespace
}  // namespace image_files
