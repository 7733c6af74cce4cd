// A look holding values outside their controls' limits, opened by every
// command that takes one: each value said on a note line, or with --strict
// the look refused with status 2 and nothing written.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "test_support/run_program.h"

namespace {

// Runs the real program on files in a folder of its own. The folder carries the test's name, so
// tests running side by side do not overwrite each other's files, and it is emptied before the
// test rather than after it.
class LookRangesProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::path(::testing::TempDir()) /
              ("tintora_look_ranges_" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  std::string Path(const std::string& name) const { return (folder_ / name).string(); }
  // The temporary stream closes at the end of its statement, so the text is on disk before the
  // program is started on the returned path.
  std::string Written(const std::string& name, const std::string& text) const {
    std::ofstream(Path(name)) << text;
    return Path(name);
  }
  // A small picture to render: the control, drawn by the program.
  std::string Image() const {
    const std::string image = Path("in.png");
    EXPECT_EQ(Tintora("control " + image).status, 0);
    return image;
  }

  std::filesystem::path folder_;
};

// The run holds a wait status, not an exit code. A program ended by a signal gives -1, which
// matches none of the codes expected here.
int ExitStatus(const ProgramRun& run) {
  return WIFEXITED(run.status) ? WEXITSTATUS(run.status) : -1;
}

// One value out of range at the top level and one in a key.
constexpr const char* OutOfRange = R"({
  "reds": {"saturation": 150},
  "keys": [{"frame": 0}, {"frame": 10, "greens": {"rangeStart": 360}}]
})";

// The two values are treated differently: saturation 150 is held at the limit, 100, while the
// angle 360 wraps round to 0. The look still opens with status 0.
TEST_F(LookRangesProgram, EveryCommandThatOpensALookSaysWhatTheEffectUses) {
  const std::string look = Written("look.json", OutOfRange);
  const std::string image = Image();
  const std::string notes =
      ": note: " + look + ": reds.saturation: 150 is outside -100..100; the effect uses 100\n" +
      "tintora %s: note: " + look +
      ": keys[1].greens.rangeStart: 360 is outside 0..359; the effect uses 0\n";
  struct Command {
    std::string name;
    std::string arguments;
  };
  // The name is what the notes start with, so the three preset subcommands share one.
  for (const Command& c : {
           Command{"render", "render " + image + " " + Path("out.png") + " --preset " + look},
           Command{"lut", "lut --preset " + look + " -o " + Path("out.cube")},
           Command{"panel", "panel --preset " + look},
           Command{"edit", "edit --preset " + look + " --select reds -o " + Path("edited.json")},
           Command{"control", "control " + Path("control.png") + " --preset " + look},
           Command{"preset", "preset show " + look},
           Command{"preset", "preset to-hex " + look},
           Command{"preset", "preset convert " + look + " " + Path("settings.json")},
       }) {
    SCOPED_TRACE(c.arguments);
    const ProgramRun run = Tintora(c.arguments);
    EXPECT_EQ(ExitStatus(run), 0) << run.out;
    std::string expected = "tintora " + c.name + notes;
    // The second note line repeats the command's name; its placeholder is filled here because the
    // notes are put together before the command is known.
    expected.replace(expected.find("%s"), 2, c.name);
    // Position 0 means the notes come before anything else the command prints.
    EXPECT_EQ(run.out.find(expected), 0u) << run.out;
    // -q keeps the notes back, as every other note.
    EXPECT_EQ(Tintora("-q " + c.arguments).out.find("note:"), std::string::npos);
  }
  // Bytes given by hand are kept and said the same way.
  const ProgramRun hex = Tintora("-q preset to-hex " + look);
  // The first 360 characters are the hex digits of the 180-byte value; cutting there drops
  // whatever follows them in the output. With no file to name, the note says HEX instead.
  const ProgramRun fromHex = Tintora("preset from-hex " + hex.out.substr(0, 360));
  EXPECT_EQ(ExitStatus(fromHex), 0) << fromHex.out;
  EXPECT_EQ(fromHex.out.find("tintora preset: note: HEX: reds.saturation: 150 is outside "
                             "-100..100; the effect uses 100\n{"),
            0u)
      << fromHex.out;

  // The settings written from such a look keep the values, and say them
  // again, as the settings file names them.
  const ProgramRun again = Tintora("preset show " + Path("settings.json") + " --frame 3");
  EXPECT_EQ(ExitStatus(again), 0) << again.out;
  EXPECT_EQ(again.out.find("tintora preset: note: " + Path("settings.json") +
                           ": parameters.3.value: reds.saturation: 150 is outside -100..100; the "
                           "effect uses 100\n"),
            0u)
      << again.out;
  // The look's keys[1] has become the second keyframe of parameter 3, and its note names that
  // place.
  EXPECT_NE(again.out.find(": parameters.3.keyframes[1].value: greens.rangeStart: 360 is outside"),
            std::string::npos)
      << again.out;
  // What is printed is the stored 150, not the 100 the effect uses.
  EXPECT_NE(again.out.find("\"saturation\": 150"), std::string::npos) << again.out;
}

// The refusal names the first value and counts the others: with two out of range it says 1 more.
// The cases are commands that write a file, since each one checks that its output is absent.
TEST_F(LookRangesProgram, StrictRefusesTheLookWithStatusTwoAndWritesNothing) {
  const std::string look = Written("look.json", OutOfRange);
  const std::string image = Image();
  const std::string refusal =
      look +
      ": reds.saturation: 150 is outside -100..100 (and 1 more value out of range); a strict "
      "load refuses it\n";
  struct Command {
    std::string name;
    std::string arguments;
    std::string output;
  };
  const std::string preset = " --preset " + look + " --strict";
  for (const Command& c : {
           // In the second render case -o ends in a slash and names a folder, so the file to look
           // for there is graded/in.png.
           Command{"render", "render " + image + " " + Path("out.png") + preset, Path("out.png")},
           Command{"render", "render " + image + " -o " + Path("graded/") + preset,
                   Path("graded/in.png")},
           Command{"lut", "lut -o " + Path("out.cube") + preset, Path("out.cube")},
           Command{"edit", "edit --select reds -o " + Path("edited.json") + preset,
                   Path("edited.json")},
           Command{"control", "control " + Path("control.png") + preset, Path("control.png")},
           Command{"preset", "preset convert --strict " + look + " " + Path("settings.json"),
                   Path("settings.json")},
       }) {
    SCOPED_TRACE(c.arguments);
    const ProgramRun run = Tintora(c.arguments);
    EXPECT_EQ(ExitStatus(run), 2) << run.out;
    EXPECT_NE(run.out.find("tintora " + c.name + ": " + refusal), std::string::npos) << run.out;
    EXPECT_FALSE(std::filesystem::exists(c.output));
  }
  // A look inside every limit is taken as without --strict.
  const std::string edges =
      Written("edges.json",
              R"({"master": {"saturation": -100}, "reds": {"lightness": 100, "falloffStart": 359,)"
              R"( "rangeStart": 0, "hue": -32768}, "colorize": {"saturation": 100}})");
  const ProgramRun run =
      Tintora("render " + image + " " + Path("out.png") + " --strict --preset " + edges);
  // Values exactly on a limit are inside it: -100, 100, 359 and 0 pass a strict load, with no note
  // printed.
  EXPECT_EQ(ExitStatus(run), 0) << run.out;
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(std::filesystem::exists(Path("out.png")));
}

// Refusal here gives status 1, unlike the 2 of a strict load, and none of the runs passes
// --strict. Colourise saturation starts at 0, so -1 is refused, although a range's saturation may
// go down to -100.
TEST_F(LookRangesProgram, ColourisesOwnControlsRefuseWhatTheyCannotHold) {
  // The colourise values are the host's own controls: a value they cannot
  // hold is refused, --strict or not, with the key named.
  const std::string image = Image();
  struct Case {
    const char* look;
    const char* error;  // empty: taken
  };
  for (const Case& c : {
           Case{R"({"colorize": {"saturation": 0, "lightness": -100}})", ""},
           Case{R"({"colorize": {"saturation": 100, "lightness": 100}})", ""},
           Case{R"({"colorize": {"saturation": 101}})",
                "colorize.saturation: 101 is outside 0..100"},
           Case{R"({"colorize": {"saturation": -1}})", "colorize.saturation: -1 is outside 0..100"},
           Case{R"({"colorize": {"lightness": -101}})",
                "colorize.lightness: -101 is outside -100..100"},
           Case{R"({"keys": [{"frame": 1, "colorize": {"lightness": 101}}]})",
                "keys[0].colorize.lightness: 101 is outside -100..100"},
       }) {
    SCOPED_TRACE(c.look);
    const std::string look = Written("colourise.json", c.look);
    // The cases share one output path, so a picture left by an accepted look would make the check
    // for a refused one fail.
    std::filesystem::remove(Path("out.png"));
    const ProgramRun run = Tintora("render " + image + " " + Path("out.png") + " --preset " + look);
    // An accepted look has to be silent as well: the output is empty, without even a note.
    if (*c.error == '\0') {
      EXPECT_EQ(ExitStatus(run), 0) << run.out;
      EXPECT_EQ(run.out, "");
    } else {
      EXPECT_EQ(ExitStatus(run), 1) << run.out;
      EXPECT_EQ(run.out, "tintora render: " + look + ": " + c.error + "\n");
      EXPECT_FALSE(std::filesystem::exists(Path("out.png")));
    }
  }
}

}  // namespace
