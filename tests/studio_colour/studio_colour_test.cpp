// The studio's colour as a user meets it: the pictures shown through a
// display and view of the config (against ocioconvert on the same pixels),
// an 8-bit sRGB photo shown exactly as before colour management, and a
// working space chosen on the page graded as `tintora render --working`
// grades it, in the render to file and in the command the page shows.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <OpenImageIO/imagebuf.h>
#include <OpenImageIO/imageio.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host/effect_params.h"
#include "runtime/colour/colour_config.h"
#include "runtime/core/world.h"
#include "runtime/images/image_io.h"
#include "runtime/session/session.h"
#include "studio/output_folder.h"
#include "studio/program_command.h"
#include "studio/studio_session.h"
#include "test_support/file_pixels.h"
#include "test_support/run_program.h"
#include "test_support/studio_session_test.h"

namespace tintora::studio {
namespace {

const std::string Config = TINTORA_COLOUR_CONFIG;
constexpr const char* SrgbDisplay = "sRGB - Display";

int ExitCode(const ProgramRun& run) {
  return WIFEXITED(run.status) ? WEXITSTATUS(run.status) : -1;
}

// A PNG the session made, decoded to RGBA bytes through a file in `folder`
// (each test's own: the tests of this file run side by side).
std::vector<uint8_t> Decoded(const std::string& png, const std::filesystem::path& folder,
                             int* width = nullptr) {
  const std::string path = (folder / "picture.png").string();
  {
    FILE* file = std::fopen(path.c_str(), "wb");
    std::fwrite(png.data(), 1, png.size(), file);
    std::fclose(file);
  }
  auto input = OIIO::ImageInput::open(path);
  EXPECT_TRUE(input);
  if (!input) return {};
  const OIIO::ImageSpec spec = input->spec();
  if (width != nullptr) *width = spec.width;
  std::vector<uint8_t> bytes(size_t(spec.width) * spec.height * spec.nchannels);
  EXPECT_TRUE(input->read_image(0, 0, 0, spec.nchannels, OIIO::TypeDesc::UINT8, bytes.data()));
  return bytes;
}

class StudioColour : public StudioSessionTest {
 protected:
  void SetUp() override {
    OpenFolderAndPlugin("tintora_studio_colour_");
    if (HasFatalFailure()) return;
    host::ColourConfig::Opened opened = host::ColourConfig::Open(Config);
    ASSERT_NE(opened.config, nullptr) << opened.error;
    options_.colourConfig = opened.config;
    options_.colour.config = Config;
    // A look that moves every hue, so that the space it grades in shows.
    ASSERT_TRUE(Studio(Plate()) != nullptr);
  }
  void TearDown() override {
    studio_.reset();
    if (!HasFailure()) std::filesystem::remove_all(root_);
  }

  // A float plate of scene-linear values from deep shadow to far above 1,
  // with every hue and some grey.
  std::string Plate() {
    const std::string path = (root_ / "plate.exr").string();
    constexpr int Width = 48;
    constexpr int Height = 8;
    std::vector<float> rgba;
    for (int y = 0; y < Height; ++y) {
      for (int x = 0; x < Width; ++x) {
        const float level = 0.002f * std::pow(2.0f, float(y) * 1.6f);  // 0.002 .. 8
        const float turn = float(x) / Width;
        rgba.insert(rgba.end(), {level * (0.3f + turn), level * (1.2f - turn),
                                 level * (x % 3 == 0 ? 1.0f : 0.25f + turn * 0.5f), 1.0f});
      }
    }
    OIIO::ImageSpec spec(Width, Height, 4, OIIO::TypeDesc::FLOAT);
    auto out = OIIO::ImageOutput::create(path);
    EXPECT_TRUE(out && out->open(path, spec) && out->write_image(OIIO::TypeFloat, rgba.data()) &&
                out->close());
    return path;
  }

  // An 8-bit sRGB photo holding every code value in each channel.
  std::string Photo() {
    const std::string path = (root_ / "photo.png").string();
    std::vector<uint8_t> rgb;
    for (int y = 0; y < 3; ++y) {
      for (int x = 0; x < 256; ++x) {
        rgb.insert(rgb.end(), {uint8_t(x), uint8_t(255 - x), uint8_t((x * 7 + y * 85) % 256)});
      }
    }
    OIIO::ImageSpec spec(256, 3, 3, OIIO::TypeDesc::UINT8);
    auto out = OIIO::ImageOutput::create(path);
    EXPECT_TRUE(out && out->open(path, spec) && out->write_image(OIIO::TypeUInt8, rgb.data()) &&
                out->close());
    return path;
  }

  StudioSession* Studio(const std::string& image) {
    studio_.reset();
    std::string error;
    studio_ = StudioSession::Open(host_->GetInstance(), host_->Panel(), host_->Control(), image,
                                  options_, &error);
    EXPECT_NE(studio_, nullptr) << error;
    if (studio_ == nullptr) return nullptr;
    for (const auto& [index, value] : {std::pair{ParamMasterHue, 35.0},
                                       {ParamMasterSaturation, 40.0},
                                       {ParamMasterLightness, -15.0}}) {
      EXPECT_TRUE(studio_->Edit(index, value).ok()) << index;
    }
    return studio_.get();
  }

  std::vector<uint8_t> Shown(PictureView view, const FloatView& floatView = {}) {
    const nlohmann::json image = studio_->State()["image"];
    Region whole{0, 0, image["width"], image["height"], 1};
    Picture picture;
    const Failure failure = studio_->RenderRegion(view, whole, floatView, &picture);
    EXPECT_TRUE(failure.ok()) << failure.message;
    return Decoded(picture.png, root_);
  }

  // The studio's render to file, and the preset it was made with.
  std::string SavedRender(const std::string& name) {
    std::filesystem::path written;
    const Failure failure = studio_->Save(SaveKind::Render, name, true, &written);
    EXPECT_TRUE(failure.ok()) << failure.message;
    return written.string();
  }
  std::string SavedPreset() {
    std::filesystem::path written;
    EXPECT_TRUE(studio_->Save(SaveKind::Preset, "look.json", true, &written).ok());
    return written.string();
  }

  std::unique_ptr<StudioSession> studio_;
};

// ocioconvert's display output of `file`, read as `space`, as 8-bit values
// (it writes float; quantised as the page's pictures are).
std::vector<uint8_t> OcioDisplay(const std::string& file, const std::string& space,
                                 const std::string& view, const std::filesystem::path& folder) {
  const std::string out = (folder / "ocio_view.exr").string();
  const ProgramRun run = RunProgram(
      "OCIO=" + Config + " ocioconvert",
      "--view '" + file + "' '" + space + "' '" + out + "' '" + SrgbDisplay + "' '" + view + "'");
  EXPECT_EQ(ExitCode(run), 0) << run.out;
  int channels = 0;
  const std::vector<float> values = FilePixels(out, &channels);
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i < values.size(); ++i) {
    const float v = i % size_t(channels) == 3 ? values[i] : std::clamp(values[i], 0.0f, 1.0f);
    bytes.push_back(uint8_t(std::lround(double(std::clamp(v, 0.0f, 1.0f)) * 255.0)));
  }
  return bytes;
}

int LargestDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  EXPECT_EQ(a.size(), b.size());
  int largest = 0;
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
    largest = std::max(largest, std::abs(int(a[i]) - int(b[i])));
  }
  return largest;
}

TEST_F(StudioColour, AFloatPlateIsShownAsOcioconvertShowsItOnTheDisplay) {
  const nlohmann::json colour = studio_->Colour();
  EXPECT_EQ(colour["input"], "ACEScg");
  EXPECT_EQ(colour["display"], SrgbDisplay);  // the config's defaults
  EXPECT_EQ(colour["view"], "ACES 1.0 - SDR Video");
  EXPECT_EQ(colour["managed"], false);
  std::vector<std::vector<uint8_t>> pictures;
  for (const std::string view : {"Un-tone-mapped", "ACES 1.0 - SDR Video"}) {
    ASSERT_TRUE(studio_->SetColour("", SrgbDisplay, view).ok());
    pictures.push_back(Shown(PictureView::Before));
    // At most one 8-bit step: the two apply the same transforms, optimised
    // apart, and round their floats to bytes each on its own side.
    EXPECT_LE(LargestDifference(Shown(PictureView::Before),
                                OcioDisplay((root_ / "plate.exr").string(), "ACEScg", view, root_)),
              1)
        << view;
  }
  EXPECT_GT(LargestDifference(pictures[0], pictures[1]), 20) << "the tone curve shows";
}

TEST_F(StudioColour, ExposureIsAppliedInSceneLinearBeforeTheView) {
  ASSERT_TRUE(studio_->SetColour("", SrgbDisplay, "Un-tone-mapped").ok());
  const std::vector<uint8_t> brighter = Shown(PictureView::Before, FloatView{2.0});
  // The plate four times as bright, through ocioconvert.
  const std::string plate = (root_ / "plate.exr").string();
  std::vector<float> values = FilePixels(plate);
  for (size_t i = 0; i < values.size(); ++i) {
    if (i % 4 != 3) values[i] *= 4.0f;
  }
  const std::string bright = (root_ / "bright.exr").string();
  OIIO::ImageSpec spec(48, 8, 4, OIIO::TypeDesc::FLOAT);
  auto out = OIIO::ImageOutput::create(bright);
  ASSERT_TRUE(out && out->open(bright, spec) && out->write_image(OIIO::TypeFloat, values.data()) &&
              out->close());
  EXPECT_LE(LargestDifference(brighter, OcioDisplay(bright, "ACEScg", "Un-tone-mapped", root_)), 1);
  EXPECT_NE(brighter, Shown(PictureView::Before));
}

TEST_F(StudioColour, AnSrgbPhotoIsShownExactlyAsItsBytesOnItsOwnDisplay) {
  const std::string photo = Photo();
  ASSERT_NE(Studio(photo), nullptr);
  EXPECT_EQ(studio_->Colour()["input"], "sRGB");
  std::vector<uint8_t> stored;
  for (const float v : FilePixels(photo)) stored.push_back(uint8_t(std::lround(v * 255.0f)));
  std::vector<uint8_t> rgba;
  for (size_t i = 0; i < stored.size(); i += 3) {
    rgba.insert(rgba.end(), {stored[i], stored[i + 1], stored[i + 2], 255});
  }
  // A display-referred photo takes no view's tone curve: every view of the
  // sRGB display, and the Raw one, shows its bytes.
  for (const std::string view : {"ACES 1.0 - SDR Video", "Un-tone-mapped", "Raw"}) {
    ASSERT_TRUE(studio_->SetColour("", SrgbDisplay, view).ok());
    EXPECT_EQ(Shown(PictureView::Before), rgba) << view;
    Picture picture;
    ASSERT_TRUE(studio_->Render(PictureView::Before, true, &picture).ok());
    EXPECT_EQ(Decoded(picture.png, root_), rgba) << view;
  }
  // As a studio without any colour config shows the rendered photo too.
  const std::vector<uint8_t> managed = Shown(PictureView::After);
  options_.colourConfig = nullptr;
  ASSERT_NE(Studio(photo), nullptr);
  EXPECT_EQ(Shown(PictureView::After), managed);
}

TEST_F(StudioColour, AWorkingSpaceChosenOnThePageGradesAsRenderWorkingDoes) {
  const std::string plate = (root_ / "plate.exr").string();
  const std::vector<uint8_t> asStored = Shown(PictureView::After);
  ASSERT_TRUE(studio_->SetColour("ACEScct", SrgbDisplay, "ACES 1.0 - SDR Video").ok());
  const nlohmann::json colour = studio_->State()["colour"];
  EXPECT_EQ(colour["managed"], true);
  EXPECT_EQ(colour["working"], "ACEScct");
  EXPECT_EQ(colour["output"], "ACEScg");
  EXPECT_NE(Shown(PictureView::After), asStored) << "the look acts on other values";

  const std::string saved = SavedRender("graded.exr");
  const std::string preset = SavedPreset();
  const std::string reference = (root_ / "reference.exr").string();
  const ProgramRun run = Tintora("render '" + plate + "' '" + reference + "' --preset '" + preset +
                                 "' --ocio '" + Config + "' --working ACEScct");
  ASSERT_EQ(ExitCode(run), 0) << run.out;
  const std::vector<float> expected = FilePixels(reference);
  const std::vector<float> got = FilePixels(saved);
  ASSERT_EQ(got.size(), expected.size());
  EXPECT_EQ(std::memcmp(got.data(), expected.data(), got.size() * sizeof(float)), 0);

  // The command the page shows carries the working space, and run (by this
  // build's program) it writes the same pixels.
  std::string command = studio_->RenderCommand(preset);
  EXPECT_NE(command.find(" --working ACEScct"), std::string::npos) << command;
  const std::string program = ShellQuoted(ProgramCommand());
  ASSERT_EQ(command.rfind(program + " render ", 0), 0u) << command;
  command.replace(0, program.size(), TINTORA_CLI_PATH);
  const ProgramRun shown = RunProgram(command, "");
  ASSERT_EQ(ExitCode(shown), 0) << command << "\n" << shown.out;
  const std::vector<float> fromCommand = FilePixels((root_ / "out" / "look.exr").string());
  ASSERT_EQ(fromCommand.size(), expected.size());
  EXPECT_EQ(std::memcmp(fromCommand.data(), expected.data(), got.size() * sizeof(float)), 0);

  // The preview is that render, shown through the view.
  ASSERT_TRUE(studio_->SetColour("ACEScct", SrgbDisplay, "Un-tone-mapped").ok());
  EXPECT_LE(LargestDifference(Shown(PictureView::After),
                              OcioDisplay(reference, "ACEScg", "Un-tone-mapped", root_)),
            1);

  // Back to the rule: colour management off again, the stored values graded.
  ASSERT_TRUE(studio_->SetColour("", SrgbDisplay, "ACES 1.0 - SDR Video").ok());
  EXPECT_EQ(studio_->Colour()["managed"], false);
  EXPECT_EQ(Shown(PictureView::After), asStored);
  EXPECT_EQ(studio_->RenderCommand(preset).find("--working"), std::string::npos);
}

TEST_F(StudioColour, AnEightBitPhotoGradedInAnotherSpaceMatchesRender) {
  const std::string photo = Photo();
  ASSERT_NE(Studio(photo), nullptr);
  ASSERT_TRUE(studio_->SetColour("ACEScct", SrgbDisplay, "Un-tone-mapped").ok());
  EXPECT_EQ(studio_->State()["image"]["depth"], 32) << "converted in float";
  const std::string saved = SavedRender("graded.png");
  const std::string reference = (root_ / "reference.png").string();
  const ProgramRun run = Tintora("render '" + photo + "' '" + reference + "' --preset '" +
                                 SavedPreset() + "' --ocio '" + Config + "' --working ACEScct");
  ASSERT_EQ(ExitCode(run), 0) << run.out;
  EXPECT_EQ(FilePixels(saved), FilePixels(reference));
  // Labelled with the space it holds, as render labels its file.
  const auto label = [](const std::string& path) {
    auto input = OIIO::ImageInput::open(path);
    return input ? input->spec().get_string_attribute("oiio:ColorSpace") : "unreadable";
  };
  EXPECT_EQ(label(saved), label(reference));

  // Started with an output space of its own: written and labelled in it.
  options_.colour.output = "Linear Rec.709 (sRGB)";
  options_.colourManaged = true;
  ASSERT_NE(Studio(photo), nullptr);
  const std::string linear = SavedRender("linear.png");
  const ProgramRun again =
      Tintora("render '" + photo + "' '" + reference + "' --preset '" + SavedPreset() +
              "' --ocio '" + Config + "' --out-colorspace 'Linear Rec.709 (sRGB)'");
  ASSERT_EQ(ExitCode(again), 0) << again.out;
  EXPECT_EQ(FilePixels(linear), FilePixels(reference));
  EXPECT_EQ(label(linear), "Linear Rec.709 (sRGB)");
  EXPECT_EQ(label(reference), "Linear Rec.709 (sRGB)");
}

TEST_F(StudioColour, APickedHueIsTheWorkingSpacesWhereTheRangesTurnIt) {
  // One dark orange pixel of the plate: 15 degrees in linear values, some
  // 27 in ACEScct's log encoding of the same primaries.
  const std::string plate = (root_ / "orange.exr").string();
  const float rgba[4] = {0.5f, 0.2f, 0.1f, 1.0f};
  OIIO::ImageSpec spec(1, 1, 4, OIIO::TypeDesc::FLOAT);
  auto out = OIIO::ImageOutput::create(plate);
  ASSERT_TRUE(out && out->open(plate, spec) && out->write_image(OIIO::TypeFloat, rgba) &&
              out->close());
  ASSERT_NE(Studio(plate), nullptr);
  const auto picked = [&] {
    AreaSample before;
    AreaSample after;
    EXPECT_TRUE(studio_->SampleArea(Region{0, 0, 1, 1, 1}, &before, &after).ok());
    EXPECT_FLOAT_EQ(before.red, 0.5f) << "the file's own values";
    return std::pair{before.hue, after.hue};
  };
  EXPECT_NEAR(picked().first, 15.0, 1e-4) << "graded as stored";
  ASSERT_TRUE(studio_->SetColour("ACEScct", SrgbDisplay, "Raw").ok());
  const auto [before, after] = picked();
  std::shared_ptr<const host::ColourProcessor> toLog;
  ASSERT_EQ(options_.colourConfig->Processor("ACEScg", "ACEScct", &toLog), "");
  float log[3] = {rgba[0], rgba[1], rgba[2]};
  toLog->ApplyRgb(log, 1, sizeof(log));
  const double expected = 60.0 * (log[1] - log[2]) / (log[0] - log[2]);
  EXPECT_NEAR(before, expected, 1e-3);
  EXPECT_GT(before, 25.0);
  // After the look (35 degrees on the master), near that turned.
  EXPECT_NEAR(after, expected + 35.0, 2.0);
}

TEST_F(StudioColour, NamesTheConfigLacksAreRefusedAndChangeNothing) {
  const nlohmann::json before = studio_->Colour();
  const struct {
    const char* working;
    const char* display;
    const char* view;
    const char* named;
  } cases[] = {
      {"ACEScc", SrgbDisplay, "Raw", "ACEScc"},
      {"", "sRGB", "Raw", "sRGB"},
      {"", SrgbDisplay, "Filmic", "Filmic"},
  };
  for (const auto& c : cases) {
    const Failure failure = studio_->SetColour(c.working, c.display, c.view);
    EXPECT_EQ(failure.status, 400) << c.named;
    EXPECT_NE(failure.message.find(std::string("\"") + c.named + "\""), std::string::npos)
        << failure.message;
    EXPECT_EQ(studio_->Colour(), before);
  }
}

}  // namespace
}  // namespace tintora::studio
