/*
 * Checks that ReadImage and WriteImage carry pixels between image files and host worlds with the
 * right values, alpha, depth and metadata, and that failures name the file and leave nothing
 * behind. WriteRaw and ReadRaw go straight to OpenImageIO, so input and output are judged
 * independently of the code under test. A typical test writes a raw file, reads it into a world,
 * writes that world with the read's info as source, and reads the result back raw. The source info
 * matters: it tells the writer about the original's alpha, sample type and resolution.
 */
#include "runtime/images/image_io.h"

#include <OpenImageIO/imageio.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <vector>

#include "runtime/core/image_io_samples.h"

namespace tintora::host {
namespace {

namespace fs = std::filesystem;

// Gives a test an empty folder of its own and removes it afterwards.
class ImageIoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep runs in parallel from clearing each other's files.
    folder_ = fs::temp_directory_path() /
              ("tintora_image_io_" + std::to_string(getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::string PathOf(const std::string& name) const { return (folder_ / name).string(); }

  // The names in the folder, to show that nothing was left behind.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_)) {
      names.push_back(entry.path().filename().string());
    }
    // Directory iteration has no specified order, so the names are sorted before they are compared
    // with a list.
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path folder_;
};

// Writes values exactly as given, bypassing the code under test.
template <class T>
void WriteRaw(const std::string& path, int width, int height, int channels, OIIO::TypeDesc type,
              const std::vector<T>& values, float xResolution = 0) {
  // OpenImageIO picks the format from the path's extension.
  auto output = OIIO::ImageOutput::create(path);
  ASSERT_TRUE(output) << OIIO::geterror();
  OIIO::ImageSpec spec(width, height, channels, type);
  // Declares the colours as not multiplied by alpha. Otherwise the library may convert them for
  // formats that store straight alpha, and colour under zero alpha would be lost.
  spec.attribute("oiio:UnassociatedAlpha", 1);
  // 0 means that no resolution is written at all.
  if (xResolution > 0) {
    spec.attribute("XResolution", xResolution);
    spec.attribute("YResolution", xResolution);
    spec.attribute("ResolutionUnit", "in");
  }
  ASSERT_TRUE(output->open(path, spec)) << output->geterror();
  // The buffer's type comes from T and the file's from the spec, so the two may differ and the
  // library then converts.
  ASSERT_TRUE(output->write_image(OIIO::BaseTypeFromC<T>::value, values.data()))
      << output->geterror();
  // Closing can still fail while the last data is written, so it is checked too.
  ASSERT_TRUE(output->close());
}

// Returns the samples interleaved, with the file's own description in spec. On a failed open it
// records the failure and returns an empty vector, leaving spec untouched.
template <class T>
std::vector<T> ReadRaw(const std::string& path, OIIO::ImageSpec& spec) {
  OIIO::ImageSpec config;
  // The request must be given at opening; without it OpenImageIO multiplies straight colours by
  // alpha as it reads.
  config.attribute("oiio:UnassociatedAlpha", 1);
  auto input = OIIO::ImageInput::open(path, &config);
  EXPECT_TRUE(input) << OIIO::geterror();
  // EXPECT does not leave the function, so this return keeps the null input from being used.
  if (!input) return {};
  spec = input->spec();
  // The cast comes first so that the whole product is computed in size_t.
  std::vector<T> values(static_cast<size_t>(spec.width) * spec.height * spec.nchannels);
  EXPECT_TRUE(
      input->read_image(0, 0, 0, spec.nchannels, OIIO::BaseTypeFromC<T>::value, values.data()));
  return values;
}

// Returns a copy of one pixel. Pixel must be the type of the world's depth, as Row views the bytes
// as whatever type it is given.
template <class Pixel>
Pixel At(OwnedWorld& world, int32_t x, int32_t y) {
  return world.Row<Pixel>(y)[x];
}

TEST_F(ImageIoTest, EightBitPngKeepsValuesAndUnassociatedAlphaExactly) {
  // RGBA; the second pixel is fully transparent with non-zero colour.
  const std::vector<uint8_t> values = {10, 20, 30, 255, 200, 150, 100, 0, 0, 1, 254, 77};
  WriteRaw(PathOf("in.png"), 3, 1, 4, OIIO::TypeDesc::UINT8, values);
  ImageReadResult read = ReadImage(PathOf("in.png"));
  ASSERT_EQ(read.error, "");
  EXPECT_EQ(read.world.record()->pixelFormat, PixelFormatArgb8);
  EXPECT_TRUE(read.info.hasAlpha);
  // Compared by field name, because the world's pixels put alpha first while the file's samples
  // run R, G, B, A.
  for (int x = 0; x < 3; ++x) {
    const Pixel8 p = At<Pixel8>(read.world, x, 0);
    EXPECT_EQ(p.red, values[x * 4 + 0]);
    EXPECT_EQ(p.green, values[x * 4 + 1]);
    EXPECT_EQ(p.blue, values[x * 4 + 2]);
    EXPECT_EQ(p.alpha, values[x * 4 + 3]);
  }
  WriteImageOptions options;
  // Hands the writer what the read learnt about the file.
  options.source = &read.info;
  ASSERT_EQ(WriteImage(*read.world.record(), PathOf("out.png"), options), "");
  OIIO::ImageSpec spec;
  EXPECT_EQ(ReadRaw<uint8_t>(PathOf("out.png"), spec), values);
  EXPECT_EQ(spec.nchannels, 4);
  // Also shows that writing leaves no temporary file beside the output.
  EXPECT_EQ(Names(), (std::vector<std::string>{"in.png", "out.png"}));
}

TEST_F(ImageIoTest, FilesWithoutAlphaGetOpaqueAlphaWhichIsDroppedAgain) {
  const std::vector<uint16_t> values = {0, 1, 65535, 65534, 32767, 32768};
  WriteRaw(PathOf("in.tif"), 2, 1, 3, OIIO::TypeDesc::UINT16, values);
  // The depth is that of the world only; the file written back must still have 16 bits and three
  // channels.
  for (int32_t depth : {8, 16, 32}) {
    ReadImageOptions readOptions;
    readOptions.depth = depth;
    ImageReadResult read = ReadImage(PathOf("in.tif"), readOptions);
    ASSERT_EQ(read.error, "");
    EXPECT_FALSE(read.info.hasAlpha);
    OwnedWorld& world = read.world;
    // Widened to float, which holds 255, 32768 and 1.0 exactly, so one comparison serves the three
    // depths.
    const float alpha = depth == 8    ? At<Pixel8>(world, 1, 0).alpha
                        : depth == 16 ? At<Pixel16>(world, 1, 0).alpha
                                      : At<PixelFloat>(world, 1, 0).alpha;
    // Full alpha at 16 bits is 32768, not 65535.
    EXPECT_EQ(alpha, depth == 8 ? 255.0f : depth == 16 ? 32768.0f : 1.0f);
    WriteImageOptions options;
    options.source = &read.info;
    ASSERT_EQ(WriteImage(*world.record(), PathOf("out.tif"), options), "");
    OIIO::ImageSpec spec;
    // Called only to fill spec; the samples are not compared here.
    ReadRaw<uint16_t>(PathOf("out.tif"), spec);
    EXPECT_EQ(spec.nchannels, 3);
    EXPECT_EQ(spec.format, OIIO::TypeDesc::UINT16);
  }
}

TEST_F(ImageIoTest, SixteenBitFilesConvertExactlyBothWays) {
  // The values sit at the ends and around the middle of the range, where rounding and overflow
  // errors would show.
  const std::vector<uint16_t> values = {0, 1, 2, 3, 32767, 32768, 40000, 50000, 65534, 65535, 7, 9};
  for (const char* name : {"in.png", "in.tif"}) {
    WriteRaw(PathOf(name), 3, 1, 4, OIIO::TypeDesc::UINT16, values);
    ImageReadResult read = ReadImage(PathOf(name));
    ASSERT_EQ(read.error, "") << name;
    ASSERT_EQ(read.world.record()->pixelFormat, PixelFormatQd16);
    // The world has 32769 levels for the file's 65536 values, so some neighbours must merge. The
    // expected samples are therefore the world's values converted back, not the input.
    std::vector<uint16_t> expected;
    for (int x = 0; x < 3; ++x) {
      const Pixel16 p = At<Pixel16>(read.world, x, 0);
      EXPECT_EQ(p.red, Host16FromFile16(values[x * 4 + 0]));
      EXPECT_EQ(p.green, Host16FromFile16(values[x * 4 + 1]));
      EXPECT_EQ(p.blue, Host16FromFile16(values[x * 4 + 2]));
      EXPECT_EQ(p.alpha, Host16FromFile16(values[x * 4 + 3]));
      for (uint16_t h : {p.red, p.green, p.blue, p.alpha}) {
        expected.push_back(File16FromHost16(h));
      }
    }
    const std::string out = std::string("out_") + name;
    WriteImageOptions options;
    options.source = &read.info;
    ASSERT_EQ(WriteImage(*read.world.record(), PathOf(out), options), "");
    OIIO::ImageSpec spec;
    EXPECT_EQ(ReadRaw<uint16_t>(PathOf(out), spec), expected) << name;
  }
}

TEST_F(ImageIoTest, EightBitFileProcessedAtSixteenBitsComesBackUnchanged) {
  std::vector<uint8_t> values;
  // 64 pixels of four channels hold 256 samples, so each byte value occurs exactly once.
  for (int v = 0; v < 256; ++v) values.push_back(static_cast<uint8_t>(v));
  WriteRaw(PathOf("in.png"), 64, 1, 4, OIIO::TypeDesc::UINT8, values);
  ReadImageOptions readOptions;
  readOptions.depth = 16;
  ImageReadResult read = ReadImage(PathOf("in.png"), readOptions);
  ASSERT_EQ(read.error, "");
  // The last sample is at 63 * 4 + 3 = 255, and full alpha must reach 32768 exactly.
  EXPECT_EQ(At<Pixel16>(read.world, 63, 0).alpha, 32768);  // value 255
  EXPECT_EQ(At<Pixel16>(read.world, 0, 0).green, Host16FromFile8(1));
  WriteImageOptions options;
  options.source = &read.info;
  ASSERT_EQ(WriteImage(*read.world.record(), PathOf("out.png"), options), "");
  OIIO::ImageSpec spec;
  EXPECT_EQ(ReadRaw<uint8_t>(PathOf("out.png"), spec), values);
}

TEST_F(ImageIoTest, FloatExrPassesUnchangedAndNarrowsByTheRulesOnRequest) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Includes a negative, a value above 1 and a NaN, which a float file can hold but an integer
  // file cannot.
  const std::vector<float> values = {-0.25f, 0.1f, 1.0f, 0.5f, 3.5f, 1.0f / 255, nan, 0.0f};
  WriteRaw(PathOf("in.exr"), 2, 1, 4, OIIO::TypeDesc::FLOAT, values);
  // Taken as straight, so that the values come into the world as stored.
  ReadImageOptions straight;
  straight.alpha = AlphaMode::Straight;
  ImageReadResult read = ReadImage(PathOf("in.exr"), straight);
  ASSERT_EQ(read.error, "");
  ASSERT_EQ(read.world.record()->pixelFormat, PixelFormatQd32);
  const PixelFloat p = At<PixelFloat>(read.world, 0, 0);
  EXPECT_EQ(p.red, -0.25f);
  EXPECT_EQ(p.green, 0.1f);
  EXPECT_EQ(p.blue, 1.0f);
  EXPECT_EQ(p.alpha, 0.5f);

  WriteImageOptions options;
  options.source = &read.info;
  ASSERT_EQ(WriteImage(*read.world.record(), PathOf("out.exr"), options), "");
  OIIO::ImageSpec spec;
  const std::vector<float> back = ReadRaw<float>(PathOf("out.exr"), spec);
  ASSERT_EQ(back.size(), values.size());
  for (size_t i = 0; i < values.size(); ++i) {
    // NaN is unequal even to itself, so it needs a check of its own.
    if (std::isnan(values[i])) {
      EXPECT_TRUE(std::isnan(back[i]));
    } else {
      EXPECT_EQ(back[i], values[i]) << i;
    }
  }

  // Overrides the source's float samples for the writes that follow; the source itself stays set.
  options.depth = 8;
  ASSERT_EQ(WriteImage(*read.world.record(), PathOf("out8.png"), options), "");
  // Values are clamped to 0 through 1, scaled by 255 and rounded: 0.1 gives 25.5 and so 26, 0.5
  // gives 127.5 and so 128. -0.25 and NaN become 0, and 3.5 becomes 255.
  EXPECT_EQ(ReadRaw<uint8_t>(PathOf("out8.png"), spec),
            (std::vector<uint8_t>{0, 26, 255, 128, 255, 1, 0, 0}));
  options.depth = 16;
  ASSERT_EQ(WriteImage(*read.world.record(), PathOf("out16.png"), options), "");
  // The same rules with 65535: 0.1 gives 6554, and 1/255 gives exactly 257.
  EXPECT_EQ(ReadRaw<uint16_t>(PathOf("out16.png"), spec),
            (std::vector<uint16_t>{0, 6554, 65535, 32768, 65535, 257, 0, 0}));
}

// The studio's way: an OpenEXR file's colour comes into the world divided by
// alpha and goes back multiplied; where alpha is 0 the file keeps its colour
// whatever the world holds.
TEST_F(ImageIoTest, PremultipliedExrIsDividedInAndMultipliedOut) {
  // The four pixels have alphas 0.5, 0, 1 and 0, so both the dividing and the untouched cases
  // occur.
  const std::vector<float> values = {0.2f, 0.1f,  0.05f,  0.5f, 0.3f, 0.2f, 0.1f, 0.0f,
                                     0.5f, 0.25f, 0.125f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f};
  WriteRaw(PathOf("in.exr"), 4, 1, 4, OIIO::TypeDesc::FLOAT, values);
  ImageReadResult read = ReadImage(PathOf("in.exr"));
  ASSERT_EQ(read.error, "");
  // With no alpha mode given, an EXR with alpha is taken as premultiplied.
  EXPECT_TRUE(read.info.channels.premultiplied);
  PixelFloat* row = read.world.Row<PixelFloat>(0);
  EXPECT_EQ(row[0].red, 0.2f / 0.5f);
  EXPECT_EQ(row[0].blue, 0.05f / 0.5f);
  EXPECT_EQ(row[1].red, 0.3f);  // alpha 0: nothing to divide
  EXPECT_EQ(row[2].green, 0.25f);
  // Writes into the world in place, standing for an effect that changed the colour.
  row[0].red = 0.6f;
  row[1].red = row[3].red = 0.9f;  // graded where alpha is 0
  WriteImageOptions options;
  options.source = &read.info;
  ASSERT_EQ(WriteImage(*read.world.record(), PathOf("out.exr"), options), "");
  OIIO::ImageSpec spec;
  // Pixels 1 and 3 keep the file's colours: the 0.9 put into their reds must not reach the output,
  // since their alpha is 0.
  std::vector<float> expected = values;
  // The expected numbers repeat the same float steps, a division and then a multiplication, so
  // that exact comparison holds. Red becomes 0.6 * 0.5, about 0.3.
  expected[0] = 0.6f * 0.5f;
  expected[2] = (0.05f / 0.5f) * 0.5f;
  expected[1] = (0.1f / 0.5f) * 0.5f;
  EXPECT_EQ(ReadRaw<float>(PathOf("out.exr"), spec), expected);

  // The straight mode overrides that default, so red arrives as the stored 0.2.
  ReadImageOptions straight;
  straight.alpha = AlphaMode::Straight;
  ImageReadResult asStored = ReadImage(PathOf("in.exr"), straight);
  EXPECT_FALSE(asStored.info.channels.premultiplied);
  EXPECT_EQ(asStored.world.Row<PixelFloat>(0)[0].red, 0.2f);
  // A PNG's colour is straight by definition.
  WriteRaw(PathOf("in.png"), 4, 1, 4, OIIO::TypeDesc::UINT8,
           std::vector<uint8_t>{10, 20, 30, 128, 0, 0, 0, 0, 1, 2, 3, 255, 9, 9, 9, 0});
  EXPECT_FALSE(ReadImage(PathOf("in.png")).info.channels.premultiplied);
}

TEST_F(ImageIoTest, HalfFilesAreProcessedAsFloatAndWrittenAsHalf) {
  // These values are exact in half precision, so the comparison after the round trip needs no
  // tolerance.
  const std::vector<float> values = {0.25f, 0.5f, 2.0f, 1.0f};
  auto output = OIIO::ImageOutput::create(PathOf("in.exr"));
  OIIO::ImageSpec halfSpec(1, 1, 4, OIIO::TypeDesc::HALF);
  ASSERT_TRUE(output->open(PathOf("in.exr"), halfSpec));
  ASSERT_TRUE(output->write_image(OIIO::TypeDesc::FLOAT, values.data()));
  ASSERT_TRUE(output->close());
  ImageReadResult read = ReadImage(PathOf("in.exr"));
  ASSERT_EQ(read.error, "");
  // The info remembers half although the world holds 32-bit floats; this is how the output can
  // become half again.
  EXPECT_EQ(read.info.samples, FileSamples::Half);
  EXPECT_EQ(read.world.record()->pixelFormat, PixelFormatQd32);
  EXPECT_EQ(At<PixelFloat>(read.world, 0, 0).blue, 2.0f);
  WriteImageOptions options;
  options.source = &read.info;
  ASSERT_EQ(WriteImage(*read.world.record(), PathOf("out.exr"), options), "");
  OIIO::ImageSpec spec;
  EXPECT_EQ(ReadRaw<float>(PathOf("out.exr"), spec), values);
  EXPECT_EQ(spec.format, OIIO::TypeDesc::HALF);
}

TEST_F(ImageIoTest, GreyFilesSpreadIntoRgbAndAreWrittenAsRgb) {
  // One channel, then two: grey alone and grey with alpha.
  WriteRaw(PathOf("grey.png"), 2, 1, 1, OIIO::TypeDesc::UINT8, std::vector<uint8_t>{9, 200});
  WriteRaw(PathOf("greyalpha.png"), 1, 1, 2, OIIO::TypeDesc::UINT8, std::vector<uint8_t>{50, 0});
  ImageReadResult grey = ReadImage(PathOf("grey.png"));
  ASSERT_EQ(grey.error, "");
  const Pixel8 g = At<Pixel8>(grey.world, 1, 0);
  EXPECT_EQ(g.red, 200);
  EXPECT_EQ(g.green, 200);
  EXPECT_EQ(g.blue, 200);
  EXPECT_EQ(g.alpha, 255);
  WriteImageOptions options;
  options.source = &grey.info;
  ASSERT_EQ(WriteImage(*grey.world.record(), PathOf("out.png"), options), "");
  OIIO::ImageSpec spec;
  // The grey is not folded back: one channel in gives three channels out.
  EXPECT_EQ(ReadRaw<uint8_t>(PathOf("out.png"), spec),
            (std::vector<uint8_t>{9, 9, 9, 200, 200, 200}));

  ImageReadResult greyAlpha = ReadImage(PathOf("greyalpha.png"));
  ASSERT_EQ(greyAlpha.error, "");
  EXPECT_TRUE(greyAlpha.info.hasAlpha);
  const Pixel8 ga = At<Pixel8>(greyAlpha.world, 0, 0);
  EXPECT_EQ(ga.blue, 50);
  EXPECT_EQ(ga.alpha, 0);
  options.source = &greyAlpha.info;
  ASSERT_EQ(WriteImage(*greyAlpha.world.record(), PathOf("out2.png"), options), "");
  // Grey with alpha becomes four channels, and the 50 survives although the pixel is fully
  // transparent.
  EXPECT_EQ(ReadRaw<uint8_t>(PathOf("out2.png"), spec), (std::vector<uint8_t>{50, 50, 50, 0}));
}

TEST_F(ImageIoTest, JpegIsReadAsOpaqueEightBit) {
  // JPEG is lossy, so the checks below cover size, format and alpha but not the colours.
  std::vector<uint8_t> values(16 * 8 * 3, 128);
  WriteRaw(PathOf("in.jpg"), 16, 8, 3, OIIO::TypeDesc::UINT8, values);
  ImageReadResult read = ReadImage(PathOf("in.jpg"));
  ASSERT_EQ(read.error, "");
  EXPECT_EQ(read.world.record()->width, 16);
  EXPECT_EQ(read.world.record()->height, 8);
  EXPECT_EQ(read.world.record()->pixelFormat, PixelFormatArgb8);
  EXPECT_EQ(At<Pixel8>(read.world, 5, 5).alpha, 255);
  EXPECT_FALSE(read.info.hasAlpha);
}

TEST_F(ImageIoTest, ResolutionIsCarriedToTheOutput) {
  // 300 per inch; WriteRaw sets the same figure for both axes.
  WriteRaw(PathOf("in.tif"), 1, 1, 3, OIIO::TypeDesc::UINT8, std::vector<uint8_t>{1, 2, 3}, 300.0f);
  ImageReadResult read = ReadImage(PathOf("in.tif"));
  ASSERT_EQ(read.error, "");
  WriteImageOptions options;
  options.source = &read.info;
  ASSERT_EQ(WriteImage(*read.world.record(), PathOf("out.tif"), options), "");
  OIIO::ImageSpec spec;
  ReadRaw<uint8_t>(PathOf("out.tif"), spec);
  EXPECT_EQ(spec.get_float_attribute("XResolution"), 300.0f);
  EXPECT_EQ(spec.get_float_attribute("YResolution"), 300.0f);
  // The unit must travel with the numbers, or 300 could be taken as per centimetre.
  EXPECT_EQ(spec.get_string_attribute("ResolutionUnit"), "in");
}

TEST_F(ImageIoTest, ReadingFailuresNameTheFileAndTheProblem) {
  // A .png name with text inside, so the failure depends on content. The temporary stream closes
  // at the end of the statement, before the file is read.
  std::ofstream(PathOf("notes.png")) << "these are not pixels\n";
  WriteRaw(PathOf("whole.png"), 64, 64, 4, OIIO::TypeDesc::UINT8,
           std::vector<uint8_t>(64 * 64 * 4, 99));
  {
    // Header intact, pixels cut short.
    std::ifstream in(PathOf("whole.png"), std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ofstream(PathOf("cut.png"), std::ios::binary) << bytes.substr(0, bytes.size() / 2);
  }
  struct Case {
    std::string path;
    ReadImageOptions options;
    std::string problem;
  };
  // Named rather than {}: GCC 12 at -O3 takes a {}-made member string of
  // these cases for uninitialised (maybe-uninitialized).
  const ReadImageOptions plain;
  ReadImageOptions small;
  // One below the image's 4096 pixels, so the limit is missed by the smallest possible step.
  small.limits.maxPixels = 64 * 64 - 1;
  ReadImageOptions badDepth;
  badDepth.depth = 12;
  const Case cases[] = {
      {PathOf("missing.png"), plain, "no such file"},
      {PathOf("notes.png"), plain, "not an image"},
      {PathOf("cut.png"), plain, "damaged or cut short"},
      {PathOf("whole.png"), small, "larger than the limit"},
      {PathOf("whole.png"), badDepth, "not 8, 16 or 32"},
      {folder_.string(), plain, "folder"},
  };
  for (const Case& c : cases) {
    const ImageReadResult read = ReadImage(c.path, c.options);
    // The path must appear in quotes, exactly as it was passed in.
    EXPECT_NE(read.error.find("\"" + c.path + "\""), std::string::npos) << read.error;
    EXPECT_NE(read.error.find(c.problem), std::string::npos) << read.error;
    // A failed read must not hand back a partly filled world, not even for the file cut short.
    EXPECT_TRUE(read.world.empty());
  }
}

TEST_F(ImageIoTest, WritingFailuresLeaveNoFileBehind) {
  OwnedWorld world;
  ASSERT_EQ(OwnedWorld::Make(4, 4, PixelFormatArgb8, world), ErrNone);
  // An ordinary file, so that "plain/out.png" asks for a folder where none can be.
  std::ofstream(PathOf("plain")) << "a file, not a folder";
  struct Case {
    std::string path;
    std::string problem;
  };
  const Case cases[] = {
      {PathOf("missing/out.png"), "cannot be created"},
      {PathOf("plain/out.png"), "cannot be created"},
      {PathOf("out.unknownformat"), "no known image format"},
      // Read, never written: the image library has no Cineon writer.
      {PathOf("out.cin"), "OpenImageIO reads cineon files but cannot write them"},
  };
  for (const Case& c : cases) {
    const std::string error = WriteImage(*world.record(), c.path);
    EXPECT_NE(error.find("\"" + c.path + "\""), std::string::npos) << error;
    EXPECT_NE(error.find(c.problem), std::string::npos) << error;
  }
  // A zeroed record describes no image and must be refused before a file is made.
  EffectWorld nothing{};
  EXPECT_NE(WriteImage(nothing, PathOf("out.png")), "");
  WriteImageOptions badDepth;
  // The path and world are good here, so only the depth can cause the refusal.
  badDepth.depth = 24;
  EXPECT_NE(WriteImage(*world.record(), PathOf("out.png"), badDepth).find("not 8, 16 or 32"),
            std::string::npos);
  // None of the failed writes may leave an output or a temporary file, so just the file made by
  // the test remains.
  EXPECT_EQ(Names(), std::vector<std::string>{"plain"});
}

TEST_F(ImageIoTest, RefusesToWriteOverTheInputUnlessForced) {
  WriteRaw(PathOf("in.png"), 1, 1, 3, OIIO::TypeDesc::UINT8, std::vector<uint8_t>{1, 2, 3});
  ImageReadResult read = ReadImage(PathOf("in.png"));
  ASSERT_EQ(read.error, "");
  // Changes one sample so that the file shows whether it was written over: red is 1 before and 200
  // after.
  read.world.Row<Pixel8>(0)[0].red = 200;
  WriteImageOptions options;
  options.source = &read.info;
  // Through another spelling of the same path as well.
  const std::string other = (folder_ / "." / "in.png").string();
  // The path differs as text but leads to the same file, so comparing strings would miss it.
  EXPECT_NE(WriteImage(*read.world.record(), other, options).find("over the input"),
            std::string::npos);
  OIIO::ImageSpec spec;
  // The refusal must come before the input is touched.
  EXPECT_EQ(ReadRaw<uint8_t>(PathOf("in.png"), spec), (std::vector<uint8_t>{1, 2, 3}));
  // The same write now succeeds, which shows that the refusal was about the input alone.
  options.force = true;
  ASSERT_EQ(WriteImage(*read.world.record(), PathOf("in.png"), options), "");
  EXPECT_EQ(ReadRaw<uint8_t>(PathOf("in.png"), spec), (std::vector<uint8_t>{200, 2, 3}));
  // Replacing the input must leave no second file in the folder either.
  EXPECT_EQ(Names(), std::vector<std::string>{"in.png"});
}

}  // namespace
}  // namespace tintora::host
