// `tintora pipe` between real ffmpeg processes and on frames of every pixel
// format, against `tintora render` of the same frames as image files.
#include <gtest/gtest.h>

#include <OpenImageIO/imageio.h>

#include <sys/wait.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "pipe_test_support.h"
#include "test_support/run_program.h"

namespace {

namespace fs = std::filesystem;

const std::string Tintora = TINTORA_CLI_PATH;

bool Installed(const std::string& tool) {
  return RunProgram("command -v", tool + " >/dev/null").status == 0;
}

std::string Quoted(const fs::path& path) {
  return "'" + path.string() + "'";
}

// A shell pipeline, run by bash from a script of its own so that its quotes
// stay as written; it fails when any of its programs fails.
ProgramRun RunPipeline(const fs::path& dir, const std::string& pipeline) {
  WriteBytes(dir / "pipeline.sh", "#!/bin/bash\n" + pipeline + "\n");
  return RunProgram("bash -o pipefail", Quoted(dir / "pipeline.sh"));
}

// A file's pixels as `type`, channels side by side, alpha as stored.
std::string ImagePixels(const fs::path& path, OIIO::TypeDesc type, int* channels = nullptr) {
  OIIO::ImageSpec config;
  config.attribute("oiio:UnassociatedAlpha", 1);
  auto in = OIIO::ImageInput::open(path.string(), &config);
  if (!in) return "cannot open " + path.string();
  const OIIO::ImageSpec& spec = in->spec();
  if (channels != nullptr) *channels = spec.nchannels;
  std::string pixels(size_t(spec.image_pixels()) * spec.nchannels * type.size(), '\0');
  in->read_image(0, 0, 0, spec.nchannels, type, pixels.data());
  return pixels;
}

void WriteImage(const fs::path& path, int width, int height, int channels, OIIO::TypeDesc type,
                const void* pixels) {
  auto out = OIIO::ImageOutput::create(path.string());
  ASSERT_TRUE(out);
  OIIO::ImageSpec spec(width, height, channels, type);
  // Colour stored as given, not divided by alpha.
  spec.attribute("oiio:UnassociatedAlpha", 1);
  ASSERT_TRUE(out->open(path.string(), spec));
  ASSERT_TRUE(out->write_image(type, pixels));
  ASSERT_TRUE(out->close());
}

// A 10-bit clip made by ffmpeg, decoded to 16 bits, piped through the effect
// and encoded by ffmpeg again, frame for frame as `tintora render` renders
// the clip's frames as 16-bit PNG files.
TEST(PipeProgram, TenBitClipThroughFfmpegAsRenderRendersItsFrames) {
  if (!Installed("ffmpeg")) GTEST_SKIP() << "ffmpeg is not installed";
  const fs::path dir = PipeTempDir("ffmpeg");
  WriteBytes(dir / "look.json", KeyedLook);
  const std::string quiet = "ffmpeg -nostdin -loglevel error -y ";
  const std::string raw = " -f rawvideo -pix_fmt rgb48le -s 64x48 ";
  ASSERT_EQ(RunProgram(quiet,
                       "-f lavfi -i testsrc2=size=64x48:rate=25 -frames:v 6 "
                       "-pix_fmt yuv422p10le -c:v ffv1 " +
                           Quoted(dir / "clip.mkv"))
                .status,
            0);
  // The reference's frames from the clip decoded as the pipe's input is.
  ASSERT_EQ(RunProgram(quiet, "-i " + Quoted(dir / "clip.mkv") + " -f rawvideo -pix_fmt rgb48le " +
                                  Quoted(dir / "clip.raw"))
                .status,
            0);
  ASSERT_EQ(RunProgram(quiet, raw + "-i " + Quoted(dir / "clip.raw") + " -start_number 1 " +
                                  Quoted(dir / "frame.%04d.png"))
                .status,
            0);
  const ProgramRun rendered = RunProgram(Tintora, "render -q " + Quoted(dir / "frame.#.png") + " " +
                                                      Quoted(dir / "rendered.#.png") +
                                                      " --preset " + Quoted(dir / "look.json"));
  ASSERT_EQ(rendered.status, 0) << rendered.out;

  const ProgramRun piped = RunPipeline(
      dir, quiet + "-i " + Quoted(dir / "clip.mkv") + " -f rawvideo -pix_fmt rgb48le - | " +
               Tintora + " pipe --size 64x48 --pix-fmt rgb48le --start-frame 1 --preset " +
               Quoted(dir / "look.json") + " | " + quiet + raw + "-i - -start_number 1 " +
               Quoted(dir / "piped.%04d.png"));
  ASSERT_EQ(piped.status, 0) << piped.out;
  EXPECT_EQ(piped.out, "");

  for (int frame = 1; frame <= 6; ++frame) {
    char name[32];
    std::snprintf(name, sizeof(name), "%04d.png", frame);
    const std::string want = ImagePixels(dir / ("rendered." + std::string(name)), OIIO::TypeUInt16);
    EXPECT_EQ(ImagePixels(dir / ("piped." + std::string(name)), OIIO::TypeUInt16), want)
        << "frame " << frame;
    EXPECT_NE(ImagePixels(dir / ("frame." + std::string(name)), OIIO::TypeUInt16), want);
  }
  EXPECT_FALSE(fs::exists(dir / "piped.0007.png"));
}

struct FormatCase {
  const char* pixelFormat;
  int channels;
  OIIO::TypeDesc type;
  bool planar;
  const char* extension;
  // The look says its colour is premultiplied; else the pipe's own straight.
  bool premultiplied = false;
  const char* mix = "1";  // both commands' --mix
};

// Values over the whole range, and for float beyond it, which go through
// as they are.
template <class Value>
Value SampleAt(uint32_t& state) {
  state = state * 1664525u + 1013904223u;
  const uint32_t bits = state >> 8;
  if constexpr (std::is_same_v<Value, float>) return float(bits % 1500) / 1000.0f - 0.25f;
  return Value(bits % (uint32_t(std::numeric_limits<Value>::max()) + 1));
}

template <class Value>
std::vector<Value> Interleaved(int width, int height, int channels, uint32_t seed) {
  std::vector<Value> values(size_t(width) * height * channels);
  for (Value& value : values) value = SampleAt<Value>(seed);
  return values;
}

// ffmpeg's planar order: G, B, R, A planes from interleaved R, G, B, A.
template <class Value>
std::string RawOf(const std::vector<Value>& pixels, int channels, bool planar) {
  std::vector<Value> raw = pixels;
  if (planar) {
    const size_t count = pixels.size() / channels;
    const int order[4] = {1, 2, 0, 3};
    for (int plane = 0; plane < channels; ++plane) {
      for (size_t i = 0; i < count; ++i)
        raw[plane * count + i] = pixels[i * channels + order[plane]];
    }
  }
  return std::string(reinterpret_cast<const char*>(raw.data()), raw.size() * sizeof(Value));
}

template <class Value>
void PipeAsRender(const FormatCase& format) {
  constexpr int Width = 40;
  constexpr int Height = 24;
  constexpr int Frames = 3;
  const fs::path dir =
      PipeTempDir(format.pixelFormat + std::string(format.premultiplied ? "-premultiplied" : "") +
                  "-mix" + format.mix);
  const std::string mix = std::string(" --mix ") + format.mix;
  std::string look = KeyedLook;
  if (format.premultiplied) look.insert(1, R"("alpha": "premultiplied",)");
  WriteBytes(dir / "look.json", look);
  std::string input;
  std::string expected;
  for (int frame = 0; frame < Frames; ++frame) {
    const std::vector<Value> pixels =
        Interleaved<Value>(Width, Height, format.channels, 7u + uint32_t(frame));
    input += RawOf(pixels, format.channels, format.planar);
    const std::string number = std::to_string(3 + frame);
    WriteImage(dir / ("in." + number + "." + format.extension), Width, Height, format.channels,
               format.type, pixels.data());
  }
  const ProgramRun rendered =
      RunProgram(Tintora, std::string("render -q --frames 3-5 ") +
                              (format.premultiplied ? "" : "--alpha straight ") +
                              Quoted(dir / ("in.%d." + std::string(format.extension))) + " " +
                              Quoted(dir / ("out.%d." + std::string(format.extension))) +
                              " --preset " + Quoted(dir / "look.json") + mix);
  ASSERT_EQ(rendered.status, 0) << rendered.out;
  for (int frame = 0; frame < Frames; ++frame) {
    const std::string pixels = ImagePixels(
        dir / ("out." + std::to_string(3 + frame) + "." + format.extension), format.type);
    std::vector<Value> values(pixels.size() / sizeof(Value));
    std::memcpy(values.data(), pixels.data(), pixels.size());
    expected += RawOf(values, format.channels, format.planar);
  }
  WriteBytes(dir / "in.raw", input);

  const ProgramRun piped = RunProgram(
      "{ " + Tintora, std::string("pipe --size 40x24 --pix-fmt ") + format.pixelFormat +
                          " --start-frame 3 --preset " + Quoted(dir / "look.json") + mix + " < " +
                          Quoted(dir / "in.raw") + " > " + Quoted(dir / "out.raw") + "; }");
  ASSERT_EQ(piped.status, 0) << piped.out;
  EXPECT_EQ(piped.out, "");
  const std::string out = FileBytes(dir / "out.raw");
  ASSERT_EQ(out.size(), expected.size());
  EXPECT_TRUE(out == expected) << "the frames differ from the render's";
  EXPECT_NE(out, input);
}

// Each format's frames come out bit for bit as the same pixels in a file do
// through `tintora render` at the format's own depth: 8- and 16-bit PNG (TIFF
// for premultiplied colour, which PNG cannot hold), float OpenEXR (whose values below 0 and above 1
// the pipe takes as they are); alpha straight, or premultiplied where the look says so (pixels of
// alpha 0 among them, whose colour stays as it came); some with the result mixed with the frame
// by --mix.
TEST(PipeProgram, EveryPixelFormatAsRenderRendersTheSameFrames) {
  const FormatCase cases[] = {
      {"rgb24", 3, OIIO::TypeUInt8, false, "png"},
      {"rgba", 4, OIIO::TypeUInt8, false, "png"},
      {"rgb48le", 3, OIIO::TypeUInt16, false, "png"},
      {"rgba64le", 4, OIIO::TypeUInt16, false, "png"},
      {"gbrpf32le", 3, OIIO::TypeFloat, true, "exr"},
      {"gbrapf32le", 4, OIIO::TypeFloat, true, "exr"},
      {"rgba", 4, OIIO::TypeUInt8, false, "tif", true},
      {"rgba64le", 4, OIIO::TypeUInt16, false, "tif", true},
      {"gbrapf32le", 4, OIIO::TypeFloat, true, "exr", true},
      {"rgba", 4, OIIO::TypeUInt8, false, "png", false, "0.5"},
      {"rgba64le", 4, OIIO::TypeUInt16, false, "tif", true, "0.25"},
      {"gbrapf32le", 4, OIIO::TypeFloat, true, "exr", false, "0.5"},
  };
  for (const FormatCase& format : cases) {
    SCOPED_TRACE(format.pixelFormat);
    if (format.type == OIIO::TypeUInt8) PipeAsRender<uint8_t>(format);
    if (format.type == OIIO::TypeUInt16) PipeAsRender<uint16_t>(format);
    if (format.type == OIIO::TypeFloat) PipeAsRender<float>(format);
  }
}

struct ErrorCase {
  const char* arguments;
  int64_t inputBytes;
  int status;
  // Standard error begins with this; null: one line naming the command.
  const char* message;
  int64_t outputBytes;
};

// Frames of 4x2 rgb24 are 24 bytes.
TEST(PipeProgram, RefusedCommandLinesAndShortFramesSayWhy) {
  const ErrorCase cases[] = {
      {"--size 4x2 --pix-fmt rgb24", 0, 0, "", 0},
      {"--size 4x2 --pix-fmt rgb24", 24 * 3, 0, "", 24 * 3},
      {"--size 4x2 --pix-fmt rgb24 --start-frame 2147483647", 24 * 2, 1,
       "tintora pipe: frame 2147483648: frame numbers end at 2147483647\n", 24},
      {"--size 4x2 --pix-fmt rgb24 --start-frame 9", 24 * 2 + 5, 1,
       "tintora pipe: standard input ended 5 bytes into frame 11 (a 4x2 rgb24 frame is 24 bytes); "
       "the 2 frames before it are written\n",
       24 * 2},
      {"--size 4x2 --pix-fmt rgb24", 7, 1,
       "tintora pipe: standard input ended 7 bytes into frame 0 (a 4x2 rgb24 frame is 24 bytes); "
       "the 0 frames before it are written\n",
       0},
      {"--size 0x2 --pix-fmt rgb24", 24, 2,
       "tintora pipe: --size 0x2: expected WIDTHxHEIGHT, each from 1 (1920x1080)\n", 0},
      {"--size 4 --pix-fmt rgb24", 24, 2,
       "tintora pipe: --size 4: expected WIDTHxHEIGHT, each from 1 (1920x1080)\n", 0},
      {"--size 4x2x1 --pix-fmt rgb24", 24, 2,
       "tintora pipe: --size 4x2x1: expected WIDTHxHEIGHT, each from 1 (1920x1080)\n", 0},
      {"--size 99999999999x2 --pix-fmt rgb24", 24, 2,
       "tintora pipe: --size 99999999999x2: expected WIDTHxHEIGHT, each from 1 (1920x1080)\n", 0},
      {"--size 1000000x1000000 --pix-fmt rgb24", 24, 2,
       "tintora pipe: --size 1000000x1000000: 3 frames of rgb24 in flight would take more than "
       "the memory budget of ",
       0},
      {"--size 300000000x1 --pix-fmt rgba64le", 24, 2,
       "tintora pipe: --size 300000000x1: rows of 300000000 pixels are wider than a world holds\n",
       0},
      {"--size 4x2 --pix-fmt yuv420p", 24, 2,
       "tintora pipe: --pix-fmt yuv420p: expected one of rgb24, rgba, rgb48le, rgba64le, "
       "gbrpf32le, gbrapf32le\n",
       0},
      {"--pix-fmt rgb24", 24, 2, nullptr, 0},
      {"--size 4x2", 24, 2, nullptr, 0},
      {"--size 4x2 --pix-fmt rgb24 --set nosuch.field=1", 24, 2, nullptr, 0},
      {"--size 4x2 --pix-fmt rgb24 --mix 1.5", 24, 2,
       "tintora pipe: --mix 1.5: expected a number from 0 to 1\n", 0},
  };
  const fs::path dir = PipeTempDir("errors");
  for (const ErrorCase& error : cases) {
    SCOPED_TRACE(error.arguments);
    WriteBytes(dir / "in.raw", std::string(size_t(error.inputBytes), '\x40'));
    // Standard output to the file, standard error alone to the run's output.
    const ProgramRun run = RunProgram("{ " + Tintora, std::string("pipe ") + error.arguments +
                                                          " < " + Quoted(dir / "in.raw") + " > " +
                                                          Quoted(dir / "out.raw") + "; }");
    EXPECT_EQ(WEXITSTATUS(run.status), error.status) << run.out;
    if (error.status != 0) {
      EXPECT_EQ(run.out.rfind(error.message != nullptr ? error.message : "tintora pipe: ", 0), 0u)
          << run.out;
      EXPECT_EQ(run.out.find('\n'), run.out.size() - 1) << run.out;
    } else {
      EXPECT_EQ(run.out, "");
    }
    EXPECT_EQ(int64_t(FileBytes(dir / "out.raw").size()), error.outputBytes);
  }
}

// Frames are never written onto a terminal, where they would only garble it.
TEST(PipeProgram, ATerminalOnStandardOutputIsRefused) {
  if (!Installed("script")) GTEST_SKIP() << "script is not installed";
  const ProgramRun run =
      RunProgram("script -qec",
                 Quoted(Tintora + " pipe --size 4x2 --pix-fmt rgb24 < /dev/null") + " /dev/null");
  EXPECT_EQ(WEXITSTATUS(run.status), 2) << run.out;
  EXPECT_NE(run.out.find("tintora pipe: standard output is a terminal; send the frames into a "
                         "program or a file\r\n"),
            std::string::npos)
      << run.out;
}

// A reader that goes away ends the run with a message and exit 1, not SIGPIPE.
TEST(PipeProgram, AReaderThatClosesItsEndIsAnErrorNotADeath) {
  const fs::path dir = PipeTempDir("closed");
  // Frames larger than any pipe's buffer, so writes meet the closed end.
  WriteBytes(dir / "in.raw", std::string(size_t(1024) * 1024 * 6 * 3, '\x10'));
  const ProgramRun run =
      RunPipeline(dir, "(" + Tintora + " pipe --size 1024x1024 --pix-fmt rgb48le < " +
                           Quoted(dir / "in.raw") + "; echo status $? >&2) | head -c 1 >/dev/null");
  EXPECT_NE(run.out.find("tintora pipe: standard output was closed by its reader at frame "),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("status 1\n"), std::string::npos) << run.out;
}

}  // namespace
