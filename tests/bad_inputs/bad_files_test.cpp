// Damaged and unsuitable input files: each is refused with one line naming
// it, nothing is written, and the input is left as it was.

#include <OpenImageIO/imageio.h>
#include <sys/wait.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include "runtime/images/image_file.h"
#include "runtime/images/image_io.h"
#include "test_support/bad_files.h"

namespace {

std::vector<uint8_t> Truncated(std::vector<uint8_t> bytes) {
  bytes.resize(bytes.size() / 2);
  return bytes;
}

// The format's first bytes (so that the file is taken for one) followed by
// noise in place of the rest.
std::vector<uint8_t> Scrambled(std::vector<uint8_t> bytes, size_t keep) {
  for (size_t i = keep; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 151 + 77);
  return bytes;
}

void Append32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
}

void AppendChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
  Append32(out, uint32_t(data.size()));
  std::vector<uint8_t> body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  out.insert(out.end(), body.begin(), body.end());
  Append32(out, uint32_t(crc32(0, body.data(), uInt(body.size()))));
}

// A well-formed PNG whose header claims width x height pixels of RGB.
std::vector<uint8_t> PngClaiming(uint32_t width, uint32_t height) {
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  std::vector<uint8_t> header;
  Append32(header, width);
  Append32(header, height);
  header.insert(header.end(), {8, 2, 0, 0, 0});
  AppendChunk(png, "IHDR", header);
  uint8_t raw[16] = {};
  uLongf size = compressBound(sizeof raw);
  std::vector<uint8_t> packed(size);
  compress(packed.data(), &size, raw, sizeof raw);
  packed.resize(size);
  AppendChunk(png, "IDAT", packed);
  AppendChunk(png, "IEND", {});
  return png;
}

void AppendLittle(std::vector<uint8_t>& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

// A small RGB TIFF whose one tile is declared tileSide x tileSide pixels: a
// reader that believed it would allocate the whole tile before reading any.
std::vector<uint8_t> TiffWithTiles(uint32_t tileSide) {
  struct Entry {
    uint16_t tag, type;
    uint32_t count, value;
  };
  constexpr uint16_t Short = 3, Long = 4;
  constexpr uint32_t EntryCount = 12;
  constexpr uint32_t BitsOffset = 8 + 2 + EntryCount * 12 + 4;
  constexpr uint32_t DataOffset = BitsOffset + 6;
  const Entry entries[EntryCount] = {
      {256, Short, 1, 64},         {257, Short, 1, 64},         // width, height
      {258, Short, 3, BitsOffset}, {259, Short, 1, 1},          // 8 bits, no compression
      {262, Short, 1, 2},          {277, Short, 1, 3},          // RGB
      {284, Short, 1, 1},          {322, Short, 1, tileSide},   // contiguous, tile width
      {323, Short, 1, tileSide},   {324, Long, 1, DataOffset},  // tile length, offsets
      {325, Long, 1, 16},          {339, Short, 1, 1},          // byte counts, unsigned samples
  };
  std::vector<uint8_t> tiff = {'I', 'I', 42, 0};
  AppendLittle(tiff, 8, 4);
  AppendLittle(tiff, EntryCount, 2);
  for (const Entry& e : entries) {
    AppendLittle(tiff, e.tag, 2);
    AppendLittle(tiff, e.type, 2);
    AppendLittle(tiff, e.count, 4);
    AppendLittle(tiff, e.value, e.type == Short && e.count == 1 ? 2 : 4);
    if (e.type == Short && e.count == 1) AppendLittle(tiff, 0, 2);
  }
  AppendLittle(tiff, 0, 4);  // no further directory
  for (int i = 0; i < 3; ++i) AppendLittle(tiff, 8, 2);
  tiff.resize(tiff.size() + 16, 0x80);
  return tiff;
}

using BadInputFiles = BadInputTest;

TEST_F(BadInputFiles, DamagedImagesAreRefusedByName) {
  struct Case {
    const char* name;
    const char* good;  // the image it is made from; null: made from nothing
    std::function<std::vector<uint8_t>(std::vector<uint8_t>)> damage;
  };
  const Case cases[] = {
      {"cut.png", "a.png", Truncated},
      {"cut.tif", "a.tif", Truncated},
      {"cut.exr", "a.exr", Truncated},
      {"cut.jpg", "a.jpg", Truncated},
      {"noise.png", "a.png", [](auto b) { return Scrambled(b, 8); }},
      {"noise.tif", "a.tif", [](auto b) { return Scrambled(b, 4); }},
      {"noise.exr", "a.exr", [](auto b) { return Scrambled(b, 4); }},
      {"noise.jpg", "a.jpg", [](auto b) { return Scrambled(b, 4); }},
      {"empty.png", nullptr, [](auto) { return std::vector<uint8_t>{}; }},
      {"words.png", nullptr,
       [](auto) { return std::vector<uint8_t>{'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'g'}; }},
      {"words.txt", nullptr,
       [](auto) {
         return std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o'};
       }},
      {"huge.png", nullptr, [](auto) { return PngClaiming(100000, 100000); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> good =
        c.good != nullptr ? ReadBytes(WriteGood(c.good)) : std::vector<uint8_t>{};
    const std::string input = WriteBytes(c.name, c.damage(good));
    const std::vector<uint8_t> before = ReadBytes(input);
    const std::string output = Path("out.png");
    ExpectRefused(Tintora("render " + input + " " + output), input, output);
    EXPECT_EQ(ReadBytes(input), before);
  }
}

// Headers that claim more than the run may hold are refused from the header
// alone: one line naming the file and why, and the program never comes near
// the memory the header asks for.
TEST_F(BadInputFiles, HeadersClaimingTooMuchAreRefusedBeforeAllocating) {
  const struct {
    std::string input;
    std::vector<std::string> options;
    std::string reason;
  } cases[] = {
      {WriteBytes("tiles.tif", TiffWithTiles(65520)),
       {},
       "its tiles of 65520x65520 are larger than any sound file's"},
      // 512 x 512 pixels of 3 bytes, as many encoded, and two worlds of 32
      // bytes a pixel for its one band.
      {WriteNoise("big.png", 512, 512),
       {"--max-memory", "1MB"},
       "it needs about 10 MB to render, more than the 1 MB memory limit (--max-memory)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    const std::vector<uint8_t> before = ReadBytes(c.input);
    const std::string output = Path("out.png");
    std::vector<std::string> arguments = {"render", c.input, output};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const MeasuredRun run = RunMeasured(arguments, Path("log.txt"));
    ASSERT_TRUE(WIFEXITED(run.status)) << run.status;
    EXPECT_EQ(WEXITSTATUS(run.status), 1);
    EXPECT_EQ(run.out, "tintora render: cannot read \"" + c.input + "\": " + c.reason + "\n");
    // The program itself with its libraries holds about 150 MB.
    EXPECT_LT(run.peakKilobytes, 512 * 1024);
    EXPECT_FALSE(std::filesystem::exists(output));
    EXPECT_EQ(ReadBytes(c.input), before);
  }
}

TEST_F(BadInputFiles, MemoryLimitIsASetting) {
  const std::string input = WriteNoise("big.png", 512, 512);
  const std::string output = Path("out.png");
  ExpectRefused(Tintora("render --max-memory 8MB " + input + " " + output), input, output);
  EXPECT_EQ(Tintora("render --max-memory 10MB " + input + " " + output).status, 0);
  EXPECT_EQ(tintora::host::ReadImage(output).error, "");
}

// The two worlds of a render are made for one subimage at a time, so a file
// of several needs its pixels (and its encoded output) and the worlds of its
// largest image only.
TEST_F(BadInputFiles, MemoryLimitCountsTheWorldsOfOneSubimage) {
  // Four pages of 128 x 128 RGB: 192 KB of pixels, 192 KB encoded and 512 KB
  // of worlds.
  constexpr int Pages = 4, Side = 128;
  const std::string input = Path("pages.tif");
  {
    auto tiff = OIIO::ImageOutput::create(input);
    ASSERT_TRUE(tiff != nullptr);
    const std::vector<OIIO::ImageSpec> headers(
        Pages, OIIO::ImageSpec(Side, Side, 3, OIIO::TypeDesc::UINT8));
    const std::vector<uint8_t> pixels(Side * Side * 3, 100);
    bool ok = tiff->open(input, Pages, headers.data());
    for (int page = 0; ok && page < Pages; ++page) {
      if (page > 0) ok = tiff->open(input, headers[page], OIIO::ImageOutput::AppendSubimage);
      ok = ok && tiff->write_image(OIIO::TypeDesc::UINT8, pixels.data());
    }
    ASSERT_TRUE(ok && tiff->close()) << tiff->geterror();
  }
  const std::string output = Path("out.tif");
  const ProgramRun run = Tintora("render --max-memory 1MB " + input + " " + output);
  EXPECT_EQ(run.status, 0) << run.out;
  const tintora::host::ImageFileResult read = tintora::host::ReadImageFile(output);
  EXPECT_EQ(read.error, "");
  EXPECT_EQ(read.file.subimages.size(), size_t{Pages});
}

TEST_F(BadInputFiles, FormatsOutsideTheUsualOnesAreReadOnlyWhenAskedFor) {
  for (const char* name : {"a.bmp", "a.sgi"}) {
    SCOPED_TRACE(name);
    const std::string input = WriteGood(name);
    const std::string format = std::filesystem::path(name).extension().string().substr(1);
    const std::string output = Path("out.png");
    const ProgramRun refused = Tintora("render " + input + " " + output);
    EXPECT_NE(refused.status, 0);
    EXPECT_EQ(refused.out, "tintora render: cannot read \"" + input + "\": " + format +
                               " files are read only with --any-format\n");
    EXPECT_FALSE(std::filesystem::exists(output));

    const ProgramRun rendered = Tintora("render --any-format " + input + " " + output);
    EXPECT_EQ(rendered.status, 0) << rendered.out;
    const tintora::host::ImageReadResult read = tintora::host::ReadImage(output);
    EXPECT_EQ(read.error, "");
    EXPECT_EQ(read.info.width, 64);
    EXPECT_EQ(read.info.height, 48);
    std::filesystem::remove(output);
  }
}

TEST_F(BadInputFiles, AFileIsReadByTheReaderOfItsExtension) {
  const std::string input = WriteBytes("png.exr", ReadBytes(WriteGood("a.png")));
  const std::string output = Path("out.png");
  const ProgramRun run = Tintora("render " + input + " " + output);
  ExpectRefused(run, input, output);
  const std::string expected =
      "tintora render: cannot read \"" + input + "\": not an image file of the openexr format";
  EXPECT_EQ(run.out.substr(0, expected.size()), expected);
  EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1);
}

// A header text that no JPEG segment holds is left out with a note, not
// handed to libjpeg, which would end the program; one that fits is kept.
TEST_F(BadInputFiles, MetadataTooLongForJpegIsLeftOutWithANote) {
  for (const size_t bytes : {size_t{70000}, size_t{30000}}) {
    SCOPED_TRACE(bytes);
    const std::string input = Path("described-" + std::to_string(bytes) + ".tif");
    const std::string description(bytes, 'd');
    {
      auto tiff = OIIO::ImageOutput::create(input);
      ASSERT_TRUE(tiff != nullptr);
      OIIO::ImageSpec header(64, 48, 3, OIIO::TypeDesc::UINT8);
      header.attribute("ImageDescription", description);
      header.attribute("Artist", "kept");
      const std::vector<uint8_t> pixels(64 * 48 * 3, 100);
      ASSERT_TRUE(tiff->open(input, header) &&
                  tiff->write_image(OIIO::TypeDesc::UINT8, pixels.data()) && tiff->close())
          << tiff->geterror();
    }
    // The TIFF reader gives at most 64 KB of a text, whatever the file holds.
    const tintora::host::ImageFileResult read = tintora::host::ReadImageFile(input);
    ASSERT_EQ(read.error, "");
    const size_t length =
        read.file.subimages[0].levels[0].spec.get_string_attribute("ImageDescription").size();
    ASSERT_EQ(length, std::min(bytes, size_t{65536}));
    const bool fits = bytes < 48000;

    const std::string output = Path("out-" + std::to_string(bytes) + ".jpg");
    const ProgramRun run = Tintora("render " + input + " " + output);
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.out, fits ? std::string()
                            : "tintora render: note: \"" + output +
                                  "\": jpeg metadata segments hold at most 64 KB: "
                                  "ImageDescription (" +
                                  std::to_string(length) + " bytes) left out\n");
    const tintora::host::ImageFileResult jpeg = tintora::host::ReadImageFile(output);
    ASSERT_EQ(jpeg.error, "");
    EXPECT_EQ(jpeg.file.format, "jpeg");
    const OIIO::ImageSpec& written = jpeg.file.subimages[0].levels[0].spec;
    EXPECT_EQ(written.width, 64);
    EXPECT_EQ(written.height, 48);
    EXPECT_EQ(written.get_string_attribute("ImageDescription"), fits ? description : "");
    EXPECT_EQ(written.get_string_attribute("Artist"), "kept");
  }
}

TEST_F(BadInputFiles, FoldersAndMissingFilesAreRefusedByName) {
  std::filesystem::create_directories(Path("folder.png"));
  for (const std::string& input : {Path("folder.png"), Path("missing.png")}) {
    ExpectRefused(Tintora("render " + input + " " + Path("out.png")), input, Path("out.png"));
  }
}

TEST_F(BadInputFiles, PixelLimitIsASetting) {
  const std::string input = WriteGood("a.png", 64, 48);
  const std::string output = Path("out.png");
  const ProgramRun refused = Tintora("render --max-pixels 3071 " + input + " " + output);
  ExpectRefused(refused, input, output);
  EXPECT_NE(refused.out.find("3071"), std::string::npos) << refused.out;
  EXPECT_EQ(Tintora("render --max-pixels 3072 " + input + " " + output).status, 0);
  EXPECT_TRUE(std::filesystem::exists(output));
}

}  // namespace
