// Inputs that are small but would keep the program busy: files of many
// subimages or header attributes, settings "files" that are devices or
// huge, and a signal while a frame is still being read.

#include <OpenImageIO/imageio.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "runtime/images/image_io.h"
#include "test_support/bad_files.h"

namespace {

namespace fs = std::filesystem;

using BoundedWork = BadInputTest;

int ExitStatus(int status) {
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// `subimages` 2x1 RGB images in one file (TIFF pages, OpenEXR parts), each
// with `attributes` attributes of its own besides the format's.
std::string WriteSubimages(const std::string& path, int subimages, int attributes) {
  std::vector<OIIO::ImageSpec> specs(size_t(subimages),
                                     OIIO::ImageSpec(2, 1, 3, OIIO::TypeDesc::UINT8));
  for (size_t s = 0; s < specs.size(); ++s) {
    for (int a = 0; a < attributes; ++a) {
      specs[s].attribute("note" + std::to_string(a), "value " + std::to_string(a));
    }
    if (subimages > 1) specs[s].attribute("name", "part" + std::to_string(s));
  }
  auto output = OIIO::ImageOutput::create(path);
  EXPECT_TRUE(output != nullptr) << path;
  if (output == nullptr) return path;
  const unsigned char pixels[6] = {10, 20, 30, 40, 50, 60};
  EXPECT_TRUE(output->open(path, subimages, specs.data())) << output->geterror();
  for (int s = 0; s < subimages; ++s) {
    if (s > 0) {
      EXPECT_TRUE(output->open(path, specs[size_t(s)], OIIO::ImageOutput::AppendSubimage));
    }
    EXPECT_TRUE(output->write_image(OIIO::TypeDesc::UINT8, pixels)) << output->geterror();
  }
  EXPECT_TRUE(output->close());
  return path;
}

// Past a bound the file is refused in one line naming it and the bound,
// before its pixels are read; at the bound it renders.
TEST_F(BoundedWork, SubimagesAndAttributesPastTheirBoundsAreRefused) {
  const std::string pages = WriteSubimages(Path("pages.tif"), 5, 0);
  const std::string parts = WriteSubimages(Path("parts.exr"), 3, 0);
  const std::string noted = WriteSubimages(Path("noted.exr"), 1, 50);
  const std::string notedTiff = WriteSubimages(Path("noted.tif"), 1, 0);
  const struct {
    std::string input;
    std::string options;
    std::string refusal;  // empty: it renders
  } cases[] = {
      {pages, "--max-subimages 4",
       "it holds more than 4 subimages (pages, parts), the limit of --max-subimages"},
      {pages, "--max-subimages 5", ""},
      {parts, "--max-subimages 2", "it holds more than 2 parts, the limit of --max-subimages"},
      {parts, "--max-subimages 3", ""},
      {noted, "--max-attributes 40",
       "a header holds more than 40 attributes, the limit of --max-attributes"},
      {noted, "--max-attributes 100", ""},
      // TIFF headers are not read before the library opens them: counted after.
      {notedTiff, "--max-attributes 1", "attributes, more than the limit of 1 (--max-attributes)"},
  };
  int round = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input + " " + c.options);
    const std::string output =
        Path("out" + std::to_string(round++) + fs::path(c.input).extension().string());
    const ProgramRun run = Tintora("render " + c.input + " " + output + " " + c.options);
    if (c.refusal.empty()) {
      EXPECT_EQ(ExitStatus(run.status), 0) << run.out;
      EXPECT_TRUE(fs::exists(output));
      continue;
    }
    EXPECT_EQ(ExitStatus(run.status), 1) << run.out;
    const std::string start = "tintora render: cannot read \"" + c.input + "\": ";
    EXPECT_EQ(run.out.rfind(start, 0), 0u) << run.out;
    EXPECT_NE(run.out.find(c.refusal), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find('\n'), run.out.size() - 1) << run.out;
    EXPECT_FALSE(fs::exists(output));
  }
}

// The defaults, as documented: 256 subimages, 4096 attributes.
TEST_F(BoundedWork, DefaultBoundsRefuseWhatTheyDocument) {
  const std::string pages = WriteSubimages(Path("pages.tif"), 257, 0);
  const ProgramRun refused = Tintora("render " + pages + " " + Path("out.tif"));
  EXPECT_EQ(ExitStatus(refused.status), 1) << refused.out;
  EXPECT_EQ(refused.out, "tintora render: cannot read \"" + pages +
                             "\": it holds more than 256 subimages (pages, parts), the limit of "
                             "--max-subimages\n");
  const ProgramRun allowed =
      Tintora("render " + pages + " " + Path("out.tif") + " --max-subimages 257");
  EXPECT_EQ(ExitStatus(allowed.status), 0) << allowed.out;

  const std::string noted = WriteSubimages(Path("noted.exr"), 1, 4097);
  const ProgramRun attributes = Tintora("render " + noted + " " + Path("out.exr"));
  EXPECT_EQ(ExitStatus(attributes.status), 1) << attributes.out;
  EXPECT_EQ(attributes.out, "tintora render: cannot read \"" + noted +
                                "\": a header holds more than 4096 attributes, the limit of "
                                "--max-attributes\n");
}

// A preset or settings "file" that is a device, a FIFO nobody writes, or
// larger than any look is refused at once, unread.
TEST_F(BoundedWork, SettingsThatAreNotSmallRegularFilesAreRefusedUnread) {
  const std::string input = WriteGood("in.png");
  ASSERT_EQ(mkfifo(Path("look.fifo").c_str(), 0600), 0);
  const std::string huge = Path("huge.json");
  std::ofstream(huge).close();
  ASSERT_EQ(truncate(huge.c_str(), off_t{1} << 30), 0);  // sparse: no room taken
  const struct {
    std::string preset;
    std::string says;
  } cases[] = {
      {"/dev/zero", "/dev/zero: is not a regular file"},
      {Path("look.fifo"), Path("look.fifo") + ": is not a regular file"},
      {huge, huge + ": 1073741824 bytes, more than the 16 MB a settings or preset file may hold"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.preset);
    const ProgramRun run =
        Tintora("render " + input + " " + Path("out.png") + " --preset " + c.preset);
    EXPECT_NE(ExitStatus(run.status), 0) << run.out;
    EXPECT_NE(run.out.find(c.says), std::string::npos) << run.out;
    EXPECT_EQ(LinesStartingWith(run.out, "tintora render: ").size(), 1u) << run.out;
    EXPECT_FALSE(fs::exists(Path("out.png")));
  }
}

// --max-memory counts what a render holds: the file's pixels, the two worlds
// of one band of rows (32 MB), and the encoded output held in memory while
// it is written (as large as the pixels for an uncompressed file). A 128 MB
// float file thus needs 288 MB, not the 384 MB two worlds of the whole image
// would, and the run stays within the limit it was given.
TEST_F(BoundedWork, MaxMemoryCountsTheBandsAndTheEncodedOutput) {
  const std::string input = Path("big.exr");
  {
    OIIO::ImageSpec spec(4096, 2048, 4, OIIO::TypeDesc::FLOAT);
    spec.attribute("compression", "none");
    std::vector<float> pixels(size_t(spec.width) * spec.height * 4);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = float(i % 251) / 251.0f;
    auto output = OIIO::ImageOutput::create(input);
    ASSERT_TRUE(output && output->open(input, spec) &&
                output->write_image(OIIO::TypeDesc::FLOAT, pixels.data()) && output->close());
  }
  const ProgramRun refused =
      Tintora("render " + input + " " + Path("out.exr") + " --max-memory 280MB");
  EXPECT_EQ(ExitStatus(refused.status), 1) << refused.out;
  EXPECT_EQ(refused.out, "tintora render: cannot read \"" + input +
                             "\": it needs about 288 MB to render, more than the 280 MB memory "
                             "limit (--max-memory)\n");
  EXPECT_FALSE(fs::exists(Path("out.exr")));

  const MeasuredRun allowed =
      RunMeasured({"render", input, Path("out.exr"), "--max-memory", "330MB"}, Path("log.txt"));
  EXPECT_EQ(ExitStatus(allowed.status), 0) << allowed.out;
  EXPECT_TRUE(fs::exists(Path("out.exr")));
#if !defined(__SANITIZE_ADDRESS__)
  // Under AddressSanitizer its shadow memory and quarantine come on top.
  EXPECT_LT(allowed.peakKilobytes, 330 * 1024) << allowed.out;
#endif
}

// Whether `pid` has `path` open.
bool HasOpen(pid_t pid, const std::string& path) {
  std::error_code error;
  const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
  for (const auto& fd : fs::directory_iterator(fds, error)) {
    if (fs::read_symlink(fd.path(), error).string() == path) return true;
  }
  return false;
}

// SIGTERM while the only frame is still being read: it is dropped, not
// rendered and written, and the run says where it stopped.
TEST_F(BoundedWork, ASignalDuringTheReadDropsTheFrame) {
  // Large enough that its read outlasts the wait for it to begin.
  const std::string input = WriteNoise("in.png", 4096, 3072);
  const std::string log = Path("log.txt");
  const pid_t pid = StartTintora({"render", input, Path("out.png")}, log);
  ASSERT_GT(pid, 0);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!HasOpen(pid, input) && std::chrono::steady_clock::now() < deadline &&
         waitpid(pid, nullptr, WNOHANG) == 0) {
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_EQ(ExitStatus(status), 143) << ReadText(log);
  EXPECT_FALSE(fs::exists(Path("out.png")));
  EXPECT_EQ(TemporaryFiles(folder.string()), std::vector<std::string>{});
  EXPECT_EQ(ReadText(log),
            "tintora render: terminated before " + input + "; the frames before it are written\n");
}

}  // namespace
