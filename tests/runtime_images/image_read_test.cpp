// The read buffer is not zeroed before the reader fills it: every byte of a
// file read must come from the reader, and a read that stops or fails short
// must give no pixels at all.
#include <OpenImageIO/imageio.h>
#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "runtime/images/image_file.h"

namespace tintora::host {
namespace {

namespace fs = std::filesystem;

class ImageReadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              ("tintora_image_read_" + std::to_string(getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override {
    mallopt(M_PERTURB, 0);
    fs::remove_all(folder_);
  }
  std::string PathOf(const std::string& name) const { return (folder_ / name).string(); }

  fs::path folder_;
};

// One file of each layout a reader fills in its own way: strips that do not
// divide the height, tiles cut by the image's edge, MIP levels, parts,
// packed 10-bit samples, mixed channel types.
struct Layout {
  std::string name;
  OIIO::ImageSpec spec;
  int subimages = 1;
  bool mipmapped = false;
};

std::vector<Layout> Layouts() {
  std::vector<Layout> layouts;
  const auto add = [&](const std::string& name, int width, int height, int channels,
                       OIIO::TypeDesc type, const std::string& compression = "") {
    Layout& layout = layouts.emplace_back();
    layout.name = name;
    layout.spec = OIIO::ImageSpec(width, height, channels, type);
    if (!compression.empty()) layout.spec.attribute("compression", compression);
    return &layout;
  };
  add("rgb8.png", 61, 37, 3, OIIO::TypeDesc::UINT8);
  add("rgba16.png", 61, 37, 4, OIIO::TypeDesc::UINT16);
  add("strips16.tif", 61, 37, 3, OIIO::TypeDesc::UINT16, "zip")
      ->spec.attribute("tiff:RowsPerStrip", 1);  // read in runs of strips
  Layout* tiledTiff = add("tiles16.tif", 61, 37, 3, OIIO::TypeDesc::UINT16, "lzw");
  tiledTiff->spec.tile_width = tiledTiff->spec.tile_height = 16;
  add("rgb10.dpx", 61, 37, 3, OIIO::TypeDesc::UINT16)->spec.attribute("oiio:BitsPerSample", 10);
  add("rgb8.tga", 61, 37, 3, OIIO::TypeDesc::UINT8);
  add("rgb.hdr", 61, 37, 3, OIIO::TypeDesc::FLOAT);
  add("half_zip.exr", 61, 37, 4, OIIO::TypeDesc::HALF, "zip");
  add("float_piz.exr", 61, 37, 4, OIIO::TypeDesc::FLOAT, "piz");
  Layout* mixed = add("mixed.exr", 61, 37, 4, OIIO::TypeDesc::HALF, "zip");
  mixed->spec.channelformats = {OIIO::TypeDesc::HALF, OIIO::TypeDesc::HALF, OIIO::TypeDesc::HALF,
                                OIIO::TypeDesc::FLOAT};
  Layout* mip = add("tiled_mip.exr", 61, 37, 4, OIIO::TypeDesc::FLOAT, "zip");
  mip->spec.tile_width = mip->spec.tile_height = 16;
  mip->spec.attribute("textureformat", "Plain Texture");
  mip->spec.attribute("openexr:levelmode", 1);
  mip->mipmapped = true;
  add("parts.exr", 61, 37, 3, OIIO::TypeDesc::HALF, "zip")->subimages = 2;
  return layouts;
}

// Writes the layout with the image library alone, each subimage and level
// of noise; floats are drawn as values, not bits, so that no codec changes
// a NaN's payload.
void WriteLayout(const std::string& path, const Layout& layout) {
  auto output = OIIO::ImageOutput::create(path);
  ASSERT_TRUE(output) << OIIO::geterror();
  std::vector<OIIO::ImageSpec> specs(size_t(layout.subimages), layout.spec);
  for (int s = 0; s < layout.subimages; ++s) {
    specs[size_t(s)].attribute("name", "part" + std::to_string(s));
  }
  ASSERT_TRUE(output->open(path, layout.subimages, specs.data())) << output->geterror();
  uint32_t seed = 1;
  for (int s = 0; s < layout.subimages; ++s) {
    OIIO::ImageSpec spec = specs[size_t(s)];
    for (int m = 0;; ++m) {
      if (s > 0 || m > 0) {
        ASSERT_TRUE(output->open(
            path, spec,
            m == 0 ? OIIO::ImageOutput::AppendSubimage : OIIO::ImageOutput::AppendMIPLevel))
            << output->geterror();
      }
      const size_t values = size_t(spec.width) * spec.height * spec.nchannels;
      std::vector<float> floats(values);
      std::mt19937 random(seed++);
      for (float& value : floats) value = float(random() % 4096) / 4095.0f;
      ASSERT_TRUE(output->write_image(OIIO::TypeDesc::FLOAT, floats.data())) << output->geterror();
      if (!layout.mipmapped || (spec.width == 1 && spec.height == 1)) break;
      spec.width = spec.full_width = std::max(1, spec.width / 2);
      spec.height = spec.full_height = std::max(1, spec.height / 2);
    }
  }
  ASSERT_TRUE(output->close()) << output->geterror();
}

// What the image library itself reads into a zeroed buffer.
std::vector<std::vector<unsigned char>> ReferencePixels(const std::string& path) {
  std::vector<std::vector<unsigned char>> levels;
  OIIO::ImageSpec config;
  config.attribute("oiio:UnassociatedAlpha", 1);
  auto input = OIIO::ImageInput::open(path, &config);
  if (!input) return levels;
  for (int s = 0; input->seek_subimage(s, 0); ++s) {
    for (int m = 0; input->seek_subimage(s, m); ++m) {
      const OIIO::ImageSpec spec = input->spec();
      std::vector<unsigned char>& level = levels.emplace_back(size_t(LevelBytes(spec)), 0);
      if (!input->read_image(s, m, 0, spec.nchannels, OIIO::TypeUnknown, level.data())) {
        ADD_FAILURE() << path << ": " << input->geterror();
      }
    }
  }
  return levels;
}

std::vector<std::vector<unsigned char>> PixelsOf(const ImageFile& file) {
  std::vector<std::vector<unsigned char>> levels;
  for (const ImageSubimage& subimage : file.subimages) {
    for (const ImageLevel& level : subimage.levels) {
      levels.emplace_back(level.pixels.begin(), level.pixels.end());
    }
  }
  return levels;
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool GlibcAllocator = false;
#else
constexpr bool GlibcAllocator = true;
#endif

TEST_F(ImageReadTest, TheBufferIsNotZeroedBeforeTheReaderFillsIt) {
  if (!GlibcAllocator) GTEST_SKIP() << "the sanitizer's allocator does not take M_PERTURB";
  // glibc's M_PERTURB fills what malloc gives with ~0x5A: a buffer that
  // zeroes itself shows zeros instead.
  ASSERT_EQ(mallopt(M_PERTURB, 0x5A), 1);
  PixelBytes bytes;
  bytes.resize(1 << 16);
  size_t untouched = 0;
  for (unsigned char byte : bytes) untouched += byte == (0x5A ^ 0xFF);
  EXPECT_EQ(untouched, bytes.size());
}

TEST_F(ImageReadTest, EveryByteOfEveryLevelIsTheReaders) {
  if (!GlibcAllocator) GTEST_SKIP() << "the sanitizer's allocator does not take M_PERTURB";
  // Read under two fillings of fresh memory: a byte no reader wrote shows
  // as a difference between them, or from the library's own read into
  // zeros. (Levels under about 1 KB come from glibc's per-thread cache,
  // which M_PERTURB does not fill; every first level here is larger.)
  for (const Layout& layout : Layouts()) {
    SCOPED_TRACE(layout.name);
    const std::string path = PathOf(layout.name);
    WriteLayout(path, layout);
    const std::vector<std::vector<unsigned char>> reference = ReferencePixels(path);
    ASSERT_EQ(reference.size(),
              size_t(layout.subimages) * (layout.mipmapped ? 6 : 1));  // 61x37 down to 1x1
    for (int fill : {0x5A, 0xA5}) {
      ASSERT_EQ(mallopt(M_PERTURB, fill), 1);
      const ImageFileResult read = ReadImageFile(path);
      mallopt(M_PERTURB, 0);
      ASSERT_EQ(read.error, "");
      EXPECT_TRUE(PixelsOf(read.file) == reference)
          << "with malloc's memory filled with " << (fill ^ 0xFF);
    }
  }
}

// Stops the read at its n-th question.
int stopAfter = 0;
int asked = 0;
bool StopAtTheNthQuestion() {
  return ++asked >= stopAfter;
}

TEST_F(ImageReadTest, AStoppedReadGivesNoPixels) {
  // PNG is read whole, the TIFF in runs of strips, asked between runs.
  const std::vector<Layout> layouts = Layouts();
  for (const std::string name : {"rgb8.png", "strips16.tif"}) {
    Layout layout = *std::find_if(layouts.begin(), layouts.end(),
                                  [&](const Layout& one) { return one.name == name; });
    layout.spec.width = layout.spec.height = 512;
    const std::string path = PathOf(name);
    WriteLayout(path, layout);
    // Before the first level, as the reader goes or just after it.
    for (int n :
         name.ends_with(".tif") ? std::vector<int>{1, 2, 3, 20} : std::vector<int>{1, 2, 3}) {
      SCOPED_TRACE(name + " stopped at question " + std::to_string(n));
      stopAfter = n;
      asked = 0;
      ImageReadLimits limits;
      limits.stopRequested = StopAtTheNthQuestion;
      const ImageFileResult read = ReadImageFile(path, limits);
      EXPECT_NE(read.error.find("the read was stopped"), std::string::npos) << read.error;
      EXPECT_TRUE(read.file.subimages.empty());
    }
  }
}

TEST_F(ImageReadTest, AFileCutShortOrDamagedGivesNoPixels) {
  for (const Layout& layout : Layouts()) {
    SCOPED_TRACE(layout.name);
    const std::string path = PathOf(layout.name);
    WriteLayout(path, layout);
    std::ifstream in(path, std::ios::binary);
    const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string cut = PathOf("cut_" + layout.name);
    std::ofstream(cut, std::ios::binary) << whole.substr(0, whole.size() * 3 / 4);
    const ImageFileResult read = ReadImageFile(cut);
    EXPECT_NE(read.error, "");
    EXPECT_TRUE(read.file.subimages.empty());
  }
}

}  // namespace
}  // namespace tintora::host
