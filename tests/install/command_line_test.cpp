// The command line as a user types it: every command's exit status for a
// command line it cannot act on, -o wherever an output is named, and what
// -q and -v leave of a render's output.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "runtime/image_io.h"
#include "support/run_program.h"

namespace {

// Gives each test a folder holding a small picture, in.png, and a preset, look.json, which the
// command lines reach by writing {} for the folder.
class CommandLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = std::filesystem::path(::testing::TempDir()) /
             ("tintora_command_line_" +
              std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Clearing happens here and not after the test, so what a test wrote stays on disk until its
    // next run.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::ofstream(Path("look.json")) << R"({"reds": {"hue": 20, "saturation": 10}})";
    tintora::host::OwnedWorld world;
    ASSERT_EQ(tintora::host::OwnedWorld::Make(4, 3, tintora::host::PixelFormatForBits(8), world),
              0);
    for (int32_t y = 0; y < 3; ++y) {
      for (int32_t x = 0; x < 4; ++x) {
        // The largest values are 103, 180 and 180, so none of them wraps when narrowed to eight
        // bits.
        world.Row<Pixel8>(y)[x] = Pixel8{uint8_t(100 + x), uint8_t(60 * x), uint8_t(90 * y), 40};
      }
    }
    ASSERT_EQ(tintora::host::WriteImage(*world.record(), Path("in.png")), "");
  }
  std::string Path(const std::string& name) const { return (folder / name).string(); }
  // `arguments` with every {} replaced by the test's folder.
  ProgramRun Run(std::string arguments) const {
    // Each pass replaces the first {} left, and the loop ends when none is found; "render
    // {}/in.png {}/out.png" takes two. The folder's path must not contain {} itself, or the loop
    // would never end.
    for (size_t at; (at = arguments.find("{}")) != std::string::npos;) {
      arguments.replace(at, 2, folder.string());
    }
    return Tintora(arguments);
  }

  std::filesystem::path folder;
};

// The status is in the form wait() gives, not the plain exit code, so it has to be unpacked. A
// program ended by a signal gives -1, which no case expects.
int ExitStatus(const ProgramRun& run) {
  return WIFEXITED(run.status) ? WEXITSTATUS(run.status) : -1;
}

TEST_F(CommandLineTest, ExitStatusesAreTheSameInEveryCommand) {
  // Status 2 means that the command line itself cannot be acted on, and 1 that it was understood
  // but the work failed, here for a missing file. Some cases with status 2 name shot files that do
  // not exist either, so the arguments have to be refused before a missing input is reported.
  const struct {
    const char* arguments;
    int status;
  } cases[] = {
      {"--version", 0},
      {"render --help", 0},
      {"", 2},
      {"no-such-command", 2},
      {"-q -v demo {}/demo", 2},
      {"info --no-such-option", 2},
      {"render", 2},
      {"render {}/in.png", 2},
      {"render {}/in.png {}/out.png --log loud", 2},
      {"render {}/in.png {}/out.png --depth 7", 2},
      {"render {}/in.png {}/out.png --set no.such=1", 2},
      {"render {}/in.png {}/out.png --set reds.saturation=500", 2},
      {"render {}/in.png {}/out.png --colorize 10,200,0", 2},
      {"render {}/shot.%04d.png {}/out.%04d.png --frames 3-x", 2},
      {"render {}/shot.%04d.png {}/out.%04d.png --frames 1-2 --time 3", 2},
      {"render {}/shot.0001.png {}/one.png --time x", 2},
      {"lut", 2},
      {"lut -o {}/x.cube --size 1", 2},
      {"lut -o {}/x.cube --set master.lightness=101", 2},
      {"demo --plugin", 2},
      {"params --plugin", 2},
      {"edit --hue 10", 2},
      {"edit --select pinks -o {}/e.json", 2},
      {"edit --hue lots -o {}/e.json", 2},
      {"edit --saturation 101 -o {}/e.json", 2},
      {"edit --colorize maybe -o {}/e.json", 2},
      {"edit --drag reds.nowhere=+3px -o {}/e.json", 2},
      {"control", 2},
      {"control -o {}/c.png --scale 0", 2},
      {"control -o {}/c.png --select pinks", 2},
      {"panel --preset", 2},
      {"preset", 2},
      {"preset show", 2},
      {"preset convert {}/look.json", 2},
      {"preset from-hex", 2},
      {"studio", 2},
      {"studio {}/in.png --port 70000", 2},
      {"bench --size 0x0", 2},
      {"bench --mode sideways", 2},
      {"render {}/missing.png {}/out.png", 1},
      {"render {}/in.png {}/out.png --preset {}/missing.json", 1},
      {"info --plugin {}/missing.plugin", 1},
      {"preset show {}/missing.json", 1},
      {"edit --preset {}/missing.json -o {}/e.json", 1},
  };
  // EXPECT lets the remaining cases run after a failure, and the message shows which command line
  // went wrong.
  for (const auto& c : cases) {
    const ProgramRun run = Run(c.arguments);
    EXPECT_EQ(ExitStatus(run), c.status) << "tintora " << c.arguments << "\n" << run.out;
  }
}

TEST_F(CommandLineTest, EveryCommandThatWritesAFileTakesMinusO) {
  // Each command writes under a name of its own, so a file found afterwards cannot come from an
  // earlier case. The demo is given a folder, and one of the files it puts there stands for the
  // rest.
  const struct {
    const char* arguments;
    const char* written;
  } cases[] = {
      {"render {}/in.png -o {}/render.png --preset {}/look.json", "render.png"},
      {"lut --preset {}/look.json -o {}/look.cube --size 2", "look.cube"},
      {"edit --preset {}/look.json --hue 5 -o {}/edited.json", "edited.json"},
      {"control --preset {}/look.json -o {}/control.png", "control.png"},
      {"preset convert {}/look.json -o {}/settings.json", "settings.json"},
      {"demo -o {}/demo", "demo/chart_tintora.png"},
  };
  for (const auto& c : cases) {
    const ProgramRun run = Run(c.arguments);
    EXPECT_EQ(ExitStatus(run), 0) << c.arguments << "\n" << run.out;
    // A command could take the option and still write somewhere else, so exit status 0 alone is
    // not enough.
    EXPECT_TRUE(std::filesystem::exists(Path(c.written))) << c.arguments;
  }
}

TEST_F(CommandLineTest, QuietAndVerboseRenders) {
  // A PNG's alpha cannot go into a JPEG: a note says so, unless -q.
  const struct {
    const char* flags;
    bool note;
    bool detail;
  } cases[] = {
      {"", true, false},
      {"-q", false, false},
      {"--quiet", false, false},
      {"-v", true, true},
  };
  for (const auto& c : cases) {
    // Every set of flags is tried before the command and after its arguments, and must have the
    // same effect in both places.
    for (bool flagsFirst : {true, false}) {
      const std::string flags = c.flags;
      const ProgramRun run = Run(flagsFirst ? flags + " render {}/in.png {}/out.jpg"
                                            : "render {}/in.png {}/out.jpg " + flags);
      const std::string what = std::string("flags \"") + c.flags + "\"" +
                               (flagsFirst ? " first" : " last") + "\n" + run.out;
      EXPECT_EQ(ExitStatus(run), 0) << what;
      EXPECT_EQ(run.out.find("note:") != std::string::npos, c.note) << what;
      EXPECT_EQ(run.out.find("plug-in ") != std::string::npos, c.detail) << what;
      // The two spaces belong to the text looked for: they match the line of details about the
      // output and not just any mention of the file.
      EXPECT_EQ(run.out.find("out.jpg  ") != std::string::npos, c.detail) << what;
      // The quiet flags must leave nothing at all, not merely drop the note.
      if (!c.note && !c.detail) {
        EXPECT_EQ(run.out, "") << what;
      }
    }
  }
}

TEST_F(CommandLineTest, QuietSequenceStillNamesItsFailedFrames) {
  // Only frame 1 gets an input while the run asks for frames 1 and 2, so exactly one of them has
  // to fail.
  ASSERT_TRUE(std::filesystem::copy_file(Path("in.png"), Path("shot.0001.png")));
  const ProgramRun run = Run("-q render {}/shot.%04d.png {}/out.%04d.png --frames 1-2");
  EXPECT_EQ(ExitStatus(run), 1) << run.out;
  // The missing second frame must not cost the first one its output, although the run as a whole
  // ends with status 1.
  EXPECT_TRUE(std::filesystem::exists(Path("out.0001.png")));
  EXPECT_NE(run.out.find("frame 2: "), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("frames: "), std::string::npos) << run.out;  // no summary
}

}  // namespace
