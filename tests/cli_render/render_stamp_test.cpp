// What `tintora render` writes into its outputs about how they were made,
// read back with the image library as other tools read it, per format.

#include <gtest/gtest.h>

#include <OpenImageIO/imageio.h>

#include <filesystem>
#include <string>
#include <vector>

#include "test_support/run_program.h"

namespace {

namespace fs = std::filesystem;

class RenderStampTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fs::path(::testing::TempDir()) /
             ("tintora_stamp_" +
              std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  std::string Path(const std::string& name) const { return (folder / name).string(); }

  fs::path folder;
};

// A small 8-bit RGB image, with an earlier tool's history where given.
void WriteInput(const std::string& path, const std::string& history) {
  OIIO::ImageSpec spec(8, 4, 3, OIIO::TypeDesc::UINT8);
  if (!history.empty()) spec.attribute("ImageHistory", history);
  std::vector<uint8_t> pixels(8 * 4 * 3);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i * 37 % 251);
  std::unique_ptr<OIIO::ImageOutput> out = OIIO::ImageOutput::create(path);
  ASSERT_NE(out, nullptr) << path;
  ASSERT_TRUE(out->open(path, spec)) << out->geterror();
  ASSERT_TRUE(out->write_image(OIIO::TypeDesc::UINT8, pixels.data())) << out->geterror();
  ASSERT_TRUE(out->close());
}

OIIO::ImageSpec Header(const std::string& path) {
  std::unique_ptr<OIIO::ImageInput> in = OIIO::ImageInput::open(path);
  EXPECT_NE(in, nullptr) << path << OIIO::geterror();
  return in == nullptr ? OIIO::ImageSpec() : in->spec();
}

// "tintora 1.2" as the program names its release.
std::string Release() {
  std::string text = Tintora("--version").out;
  return text.substr(0, text.find('\n'));
}

// The 16 hex digits after "; settings " that end `look`, or "".
std::string SettingsOf(const std::string& look) {
  const std::string marker = "; settings ";
  const size_t at = look.rfind(marker);
  if (at == std::string::npos) return "";
  const std::string hash = look.substr(at + marker.size());
  const bool hex =
      hash.size() == 16 && hash.find_first_not_of("0123456789abcdef") == std::string::npos;
  return hex ? hash : "";
}

// OpenEXR and PNG keep all three; a JPEG keeps the history (as its Exif
// tag) but no other attribute; TIFF and DPX keep only Software.
TEST_F(RenderStampTest, EachFormatKeepsWhatItCanHold) {
  const std::string release = Release();
  ASSERT_TRUE(release.starts_with("tintora ")) << release;
  const struct {
    const char* extension;
    bool look, history;
    const char* historyName;
  } cases[] = {
      {"exr", true, true, "ImageHistory"},
      {"png", true, true, "ImageHistory"},
      {"jpg", false, true, "Exif:ImageHistory"},
      {"tif", false, false, ""},
      {"dpx", false, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.extension);
    const std::string in = Path(std::string("in.") + c.extension);
    const std::string out = Path(std::string("out.") + c.extension);
    WriteInput(in, "graded by hand");
    const ProgramRun run =
        Tintora("render " + in + " " + out + " --preset teal-orange --set master.hue=5");
    ASSERT_EQ(run.status, 0) << run.out;
    const OIIO::ImageSpec spec = Header(out);
    EXPECT_EQ(spec.get_string_attribute("Software"), release);
    const std::string look = spec.get_string_attribute("tintora:look");
    if (c.look) {
      EXPECT_TRUE(look.starts_with("teal-orange; settings ")) << look;
      EXPECT_NE(SettingsOf(look), "") << look;
    } else {
      EXPECT_EQ(look, "");
    }
    if (c.history) {
      const std::string history = spec.get_string_attribute(c.historyName);
      const std::string line = release + " render --preset teal-orange --set master.hue=5 (";
      // The input's lines are kept (a JPEG had none to read back).
      if (c.look) {
        EXPECT_TRUE(history.starts_with("graded by hand\n" + line)) << history;
      }
      EXPECT_NE(history.find(line), std::string::npos) << history;
      EXPECT_NE(SettingsOf(history.substr(0, history.size() - 1)), "") << history;
    }
  }
}

// The hash follows what the render does, however the settings were given.
TEST_F(RenderStampTest, TheSettingsHashFollowsTheRenderedSettings) {
  WriteInput(Path("in.exr"), "");
  const auto hashOf = [&](const std::string& options) {
    const ProgramRun run =
        Tintora("render " + Path("in.exr") + " " + Path("out.exr") + " " + options);
    EXPECT_EQ(run.status, 0) << run.out;
    return SettingsOf(Header(Path("out.exr")).get_string_attribute("tintora:look"));
  };
  const std::string hue = hashOf("--set master.hue=20");
  EXPECT_EQ(hashOf("--set master.hue=20"), hue);
  EXPECT_EQ(hashOf("--set master.hue=20 --set channel=reds"),
            hue);  // the popup shows, nothing more
  EXPECT_NE(hashOf("--set master.hue=21"), hue);
  EXPECT_NE(hashOf(""), hue);
  EXPECT_NE(hashOf("--set master.hue=20 --colorize 10,20,0"), hue);
  EXPECT_NE(hashOf("--set master.hue=20 --time 5"), hue);  // a still of another moment
  // The host's mix changes the pixels too; a full mix is the settings alone.
  EXPECT_NE(hashOf("--set master.hue=20 --mix 0.5"), hue);
  EXPECT_EQ(hashOf("--set master.hue=20 --mix 1"), hue);
}

}  // namespace
