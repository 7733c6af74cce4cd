// The table of what each writer holds, tried on the writers themselves:
// every shape a row says its format holds is handed to that writer and read
// back as it was given (channel counts, types, subimages, MIP levels, the
// windows' places). A row claiming more than its writer takes fails here; a
// writer that ended the process on it would end this test.

#include "runtime/images/writer_limits.h"

#include <OpenImageIO/imageio.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "runtime/images/image_file.h"

namespace tintora::host {
namespace {

namespace fs = std::filesystem;

class WriterLimitsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              ("tintora_writer_limits_" + std::to_string(getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  // A file name of the format, by the first extension OpenImageIO gives it;
  // "" for a format without one.
  std::string PathFor(const std::string& format, const std::string& name) const {
    std::string list;
    OIIO::getattribute("extension_list", list);
    for (const auto& entry : OIIO::Strutil::splitsv(list, ";")) {
      const size_t colon = entry.find(':');
      if (entry.substr(0, colon) != format) continue;
      const auto extensions = OIIO::Strutil::splitsv(entry.substr(colon + 1), ",");
      return (folder_ / (name + "." + std::string(extensions.front()))).string();
    }
    return "";
  }

  fs::path folder_;
};

struct Shape {
  int width = 8, height = 4;  // of the first level
  int channels = 3;
  OIIO::TypeDesc type = OIIO::TypeUInt8;
  int x = 0, y = 0;          // the data window's origin
  int fullX = 0, fullY = 0;  // the display window's, 20x10
  bool display = false;      // with a display window apart from the data window
  int subimages = 1;
  int levels = 1;
};

std::string Describe(const Shape& s) {
  return std::to_string(s.width) + "x" + std::to_string(s.height) + ", " +
         std::to_string(s.channels) + " channels of " + s.type.c_str() + " at " +
         std::to_string(s.x) + "," + std::to_string(s.y) +
         (s.display ? " display at " + std::to_string(s.fullX) + "," + std::to_string(s.fullY)
                    : "") +
         ", " + std::to_string(s.subimages) + " subimage(s), " + std::to_string(s.levels) +
         " level(s)";
}

OIIO::ImageSpec SpecOf(const Shape& shape, int level) {
  OIIO::ImageSpec spec(std::max(shape.width >> level, 1), std::max(shape.height >> level, 1),
                       shape.channels, shape.type);
  spec.x = shape.x;
  spec.y = shape.y;
  spec.full_x = shape.display ? shape.fullX : shape.x;
  spec.full_y = shape.display ? shape.fullY : shape.y;
  spec.full_width = shape.display ? 20 : spec.width;
  spec.full_height = shape.display ? 10 : spec.height;
  if (shape.channels == 2 || shape.channels == 4) spec.alpha_channel = shape.channels - 1;
  if (shape.levels > 1) {
    spec.tile_width = spec.tile_height = 16;
    // What OpenEXR's writer makes a MIP-mapped file of.
    spec.attribute("textureformat", "Plain Texture");
    spec.attribute("openexr:levelmode", 1);
  }
  return spec;
}

// Writes the shape with the format's writer and reads it back; a failure
// names what differs.
void ExpectHeld(const std::string& path, const Shape& shape) {
  SCOPED_TRACE(path + ": " + Describe(shape));
  auto output = OIIO::ImageOutput::create(path);
  ASSERT_NE(output, nullptr) << OIIO::geterror();
  std::vector<OIIO::ImageSpec> specs(size_t(shape.subimages), SpecOf(shape, 0));
  bool ok = output->open(path, shape.subimages, specs.data());
  for (int s = 0; ok && s < shape.subimages; ++s) {
    for (int m = 0; ok && m < shape.levels; ++m) {
      const OIIO::ImageSpec spec = SpecOf(shape, m);
      if (s > 0 || m > 0) {
        ok = output->open(
            path, spec,
            m == 0 ? OIIO::ImageOutput::AppendSubimage : OIIO::ImageOutput::AppendMIPLevel);
      }
      std::vector<unsigned char> pixels(spec.image_bytes(), 0);
      for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = (unsigned char)(i * 37 % 200);
      ok = ok && output->write_image(shape.type, pixels.data());
    }
  }
  ok = output->close() && ok;
  ASSERT_TRUE(ok) << output->geterror();
  output.reset();

  auto input = OIIO::ImageInput::open(path);
  ASSERT_NE(input, nullptr) << OIIO::geterror();
  int subimages = 0;
  while (input->seek_subimage(subimages, 0)) ++subimages;
  EXPECT_EQ(subimages, shape.subimages);
  int levels = 0;
  while (input->seek_subimage(0, levels)) ++levels;
  EXPECT_EQ(levels, shape.levels);
  ASSERT_TRUE(input->seek_subimage(shape.subimages - 1, 0));
  const OIIO::ImageSpec& back = input->spec();
  EXPECT_EQ(back.width, shape.width);
  EXPECT_EQ(back.height, shape.height);
  EXPECT_EQ(back.nchannels, shape.channels);
  EXPECT_EQ(back.format, shape.type);
  EXPECT_EQ(back.x, shape.x);
  EXPECT_EQ(back.y, shape.y);
  if (shape.display) {
    EXPECT_EQ(back.full_x, shape.fullX);
    EXPECT_EQ(back.full_y, shape.fullY);
    EXPECT_EQ(back.full_width, 20);
    EXPECT_EQ(back.full_height, 10);
  }
  input->close();
  OIIO::geterror();
}

std::vector<OIIO::TypeDesc> HeldTypesOf(const WriterLimits& limits) {
  std::vector<OIIO::TypeDesc> types;
  for (int base = 0; base < 32; ++base) {
    if ((limits.types >> base) & 1) types.emplace_back(OIIO::TypeDesc::BASETYPE(base));
  }
  return types;
}

TEST_F(WriterLimitsTest, EveryWriterTakesWhatItsRowSaysItHolds) {
  for (const WriterLimits* row = WriterRowsBegin(); row != WriterRowsEnd(); ++row) {
    const WriterLimits& limits = *row;
    const std::string path = PathFor(limits.format, "shape");
    ASSERT_NE(path, "") << limits.format;
    std::vector<int> counts;
    for (int n = 1; n <= 10; ++n) {
      if (HoldsChannelCount(limits, n)) counts.push_back(n);
    }
    ASSERT_FALSE(counts.empty()) << limits.format;
    const std::vector<OIIO::TypeDesc> types = HeldTypesOf(limits);
    ASSERT_FALSE(types.empty()) << limits.format;
    const OIIO::TypeDesc first = types.front();
    for (int n : counts) ExpectHeld(path, Shape{.channels = n, .type = first});
    const int colour = HoldsChannelCount(limits, 3) ? 3 : counts.front();
    for (OIIO::TypeDesc type : types) ExpectHeld(path, Shape{.channels = colour, .type = type});
    // What any other type becomes is held too.
    ExpectHeld(path, Shape{.channels = colour, .type = OIIO::TypeDesc(limits.otherTypes)});
    if (limits.dataOrigin == WindowPlace::NonNegative ||
        limits.dataOrigin == WindowPlace::Anywhere) {
      ExpectHeld(path, Shape{.channels = colour, .type = first, .x = 5, .y = 3});
    }
    if (limits.dataOrigin == WindowPlace::Anywhere) {
      ExpectHeld(path, Shape{.channels = colour, .type = first, .x = -5, .y = -3});
    }
    if (limits.displayWindow != WindowPlace::None) {
      ExpectHeld(path, Shape{.channels = colour, .type = first, .x = 2, .y = 1, .display = true});
    }
    if (limits.displayWindow == WindowPlace::Anywhere) {
      ExpectHeld(path, Shape{.channels = colour,
                             .type = first,
                             .x = 2,
                             .y = 1,
                             .fullX = -4,
                             .fullY = -2,
                             .display = true});
    }
    // The largest side, one row of it.
    if (limits.maxSide > 0) {
      ExpectHeld(path,
                 Shape{.width = limits.maxSide, .height = 1, .channels = colour, .type = first});
    }
    if (limits.subimages)
      ExpectHeld(path, Shape{.channels = colour, .type = first, .subimages = 2});
    if (limits.mipLevels) ExpectHeld(path, Shape{.channels = colour, .type = first, .levels = 4});
  }
}

// The writers a row leaves out, and those of formats not in the table, are
// never handed an image: the file is refused, naming the formats written.
TEST_F(WriterLimitsTest, FormatsOutsideTheTableAreRefusedBeforeTheirWriter) {
  std::string list;
  OIIO::getattribute("output_format_list", list);
  ASSERT_FALSE(list.empty());
  int refused = 0;
  for (const auto& name : OIIO::Strutil::splitsv(list, ",")) {
    const std::string format(name);
    if (WriterLimitsOf(format) != nullptr) continue;
    SCOPED_TRACE(format);
    ImageFile file;
    ImageLevel level;
    level.spec = OIIO::ImageSpec(8, 4, 3, OIIO::TypeUInt8);
    level.pixels.assign(size_t(LevelBytes(level.spec)), 100);
    file.subimages.push_back(ImageSubimage{{level}});
    const std::string path = PathFor(format, "refused");
    if (path.empty()) continue;
    const ImageWriteResult written = WriteImageFile(file, path);
    EXPECT_NE(written.error.find(format + " files are not written here"), std::string::npos)
        << written.error;
    EXPECT_NE(written.error.find("openexr, tiff, png"), std::string::npos) << written.error;
    EXPECT_FALSE(fs::exists(path));
    ++refused;
  }
  // GIF, ICO, FITS, JPEG 2000 and the like are there to be refused.
  EXPECT_GE(refused, 3);
}

TEST(WriterLimits, WrittenTypesFollowTheRow) {
  const WriterLimits& png = *WriterLimitsOf("png");
  EXPECT_EQ(WrittenType(png, OIIO::TypeUInt16), OIIO::TypeUInt16);
  EXPECT_EQ(WrittenType(png, OIIO::TypeHalf), OIIO::TypeUInt8);
  const WriterLimits& exr = *WriterLimitsOf("openexr");
  EXPECT_EQ(WrittenType(exr, OIIO::TypeUInt8), OIIO::TypeHalf);
  EXPECT_EQ(WrittenType(exr, OIIO::TypeFloat), OIIO::TypeFloat);
  EXPECT_EQ(HeldTypes(png), "uint8 or uint16");
  EXPECT_TRUE(HoldsChannelCount(exr, 1000));
  EXPECT_FALSE(HoldsChannelCount(*WriterLimitsOf("dpx"), 2));
  EXPECT_FALSE(HoldsChannelCount(*WriterLimitsOf("dpx"), 5));
  EXPECT_EQ(WriterLimitsOf("gif"), nullptr);
  EXPECT_EQ(WriterLimitsOf("cineon"), nullptr);
  // Its writer reads past the rows it is handed.
  EXPECT_EQ(WriterLimitsOf("heif"), nullptr);
}

}  // namespace
}  // namespace tintora::host
