// The command line as a user types it: every command's exit status for a
// command line it cannot act on, -o wherever an output is named, and what
// -q and -v leave of a render's output.

#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "runtime/images/image_io.h"
#include "test_support/run_program.h"

namespace {

// Runs the installed program as a shell user would and checks its exit status, its messages and
// the files it leaves. Each test has a folder of its own, which SetUp fills with a small picture
// and a preset; Run puts that folder's path wherever a command line says {}. Most tests walk a
// table of command lines with the expected status and text. The output they examine holds standard
// error as well as standard output. The progress bar test instead starts the program itself on a
// pseudo-terminal, since the bar is meant for a terminal.
class CommandLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Naming the folder after the running test keeps the tests of this class out of each other's
    // files, even when they run side by side.
    folder = std::filesystem::path(::testing::TempDir()) /
             ("tintora_command_line_" +
              std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Files left by an earlier run would satisfy the checks that an output exists, so the folder
    // is emptied before it is made again.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    // The stream is a temporary that closes at the end of this statement, so the preset is
    // complete on disk before a command reads it.
    std::ofstream(Path("look.json")) << R"({"reds": {"hue": 20, "saturation": 10}})";
    tintora::host::OwnedWorld world;
    // A fatal failure in SetUp makes GoogleTest skip the test's body, so no test runs without its
    // input picture.
    ASSERT_EQ(tintora::host::OwnedWorld::Make(4, 3, tintora::host::PixelFormatForBits(8), world),
              0);
    for (int32_t y = 0; y < 3; ++y) {
      for (int32_t x = 0; x < 4; ++x) {
        // The largest values are 103 for the first, 60 * 3 = 180 for the second and 90 * 2 = 180
        // for the third, so nothing wraps in a byte. The casts are needed because braces refuse to
        // narrow an int.
        world.Row<Pixel8>(y)[x] = Pixel8{uint8_t(100 + x), uint8_t(60 * x), uint8_t(90 * y), 40};
      }
    }
    // WriteImage answers with an error text, and an empty one means success.
    ASSERT_EQ(tintora::host::WriteImage(*world.record(), Path("in.png")), "");
  }
  std::string Path(const std::string& name) const { return (folder / name).string(); }
  // `arguments` with every {} replaced by the test's folder.
  ProgramRun Run(std::string arguments) const {
    // The search begins again from the start after each replacement, until no {} is left. The
    // folder's own path must therefore not contain {}, or the loop would never end.
    for (size_t at; (at = arguments.find("{}")) != std::string::npos;) {
      arguments.replace(at, 2, folder.string());
    }
    return Tintora(arguments);
  }

  std::filesystem::path folder;
};

int ExitStatus(const ProgramRun& run) {
  // run.status is a wait status, not the exit code: on Linux an exit with 2 is stored as 2 * 256 =
  // 512. A program ended by a signal gives -1, which no table expects, so a crash fails the case.
  return WIFEXITED(run.status) ? WEXITSTATUS(run.status) : -1;
}

TEST_F(CommandLineTest, ExitStatusesAndMessagesAreTheSameInEveryCommand) {
  // A refused command line is said on one line, "tintora <command>: ...",
  // that begins as `said` does ({} the test's folder).
  const struct {
    const char* arguments;
    // 0 is for help and the version. 2 means the command line itself is at fault. 1 means it was
    // understood, but a file or folder it names is missing or cannot be used that way.
    int status;
    // Just the beginning is compared. For a refusal, an entry that ends in a newline pins the
    // whole message, since nothing may follow that newline.
    const char* said;
  } cases[] = {
      {"--version", 0, "tintora "},
      {"render --help", 0, "Renders an image file"},
      {"", 2, "tintora: a command is needed; the commands of tintora are info, render, "},
      {"-q", 2, "tintora: a command is needed; "},
      {"--bogus", 2, "tintora: --bogus is not an option here; the commands of tintora are info"},
      {"no-such-command", 2,
       "tintora: no-such-command is not a command; the commands of tintora "
       "are info, render, demo, params, preset, panel, edit, control, "
       "studio, bench, lut, pipe\n"},
      {"-v bogus", 2, "tintora: bogus is not a command; "},
      {"preset", 2,
       "tintora preset: a command is needed; the commands of tintora preset are "
       "show, to-hex, list, from-hex, convert\n"},
      {"preset bogus", 2, "tintora preset: bogus is not a command; the commands of tintora preset"},
      {"-q -v demo {}/demo", 2, "tintora demo: --quiet excludes --verbose"},
      {"info --no-such-option", 2,
       "tintora info: the following argument was not expected: --no-such-option"},
      {"render", 2, "tintora render: FILES is required"},
      {"render {}/in.png", 2, "tintora render: no OUT: "},
      {"render {}/in.png {}/out.png --log loud", 2, "tintora render: --log loud: expected auto"},
      {"render {}/in.png {}/out.png --depth 7", 2, "tintora render: --depth: 7 not in {8,16,32}"},
      {"render {}/in.png {}/out.png --set no.such=1", 2,
       "tintora render: --set no.such=1: unknown field no.such; the fields are channel, "
       "master.hue|saturation|lightness, reds|yellows|greens|cyans|blues|magentas.falloffStart|"
       "rangeStart|rangeEnd|falloffEnd|hue|saturation|lightness, "
       "colorize.enabled|hue|saturation|lightness\n"},
      {"render {}/in.png {}/out.png --set red.saturation=20", 2,
       "tintora render: --set red.saturation=20: unknown field red.saturation; the fields are "},
      {"render {}/in.png {}/out.png --set colorize.strength=20", 2,
       "tintora render: --set colorize.strength=20: unknown field colorize.strength; the fields"},
      {"render {}/in.png {}/out.png --set reds.saturation=500", 2,
       "tintora render: --set reds.saturation=500: reds.saturation must be between -100 and 100"},
      {"render {}/in.png {}/out.png --colorize 10,200,0", 2,
       "tintora render: --colorize 10,200,0: colorize.saturation must be between 0 and 100"},
      {"render {}/shot.%04d.png {}/out.%04d.png --frames 3-x", 2, "tintora render: --frames 3-x: "},
      {"render {}/shot.%04d.png {}/out.%04d.png --frames 1-2 --time 3", 2,
       "tintora render: --frames excludes --time"},
      {"render {}/shot.0001.png {}/one.png --time x", 2, "tintora render: could not convert: "},
      {"render {}/shot.%04d.png {}/out.%04d.png --frames 1-2 --chunk ''", 2,
       "tintora render: --chunk: the chunk \"\" is not I/N with whole numbers (such as 3/10)\n"},
      {"render {}/in.png {}/out.png --threads -1", 2,
       "tintora render: --threads: Value -1 not in range 0 to 2147483647\n"},
      {"lut", 2, "tintora lut: --output is required"},
      {"lut -o {}/x.cube --size 1", 2, "tintora lut: --size: "},
      {"lut -o {}/x.cube --set master.lightness=101", 2,
       "tintora lut: --set master.lightness=101: master.lightness must be between -100 and 100"},
      {"demo --plugin", 2, "tintora demo: --plugin: "},
      {"params --plugin", 2, "tintora params: --plugin: "},
      {"edit --hue 10", 2, "tintora edit: --output is required"},
      {"edit --select pinks -o {}/e.json", 2, "tintora edit: select: \"pinks\" is not "},
      {"edit --hue lots -o {}/e.json", 2, "tintora edit: hue: \"lots\" is not a number"},
      {"edit --saturation 101 -o {}/e.json", 2, "tintora edit: saturation: 101 is outside"},
      {"edit --hue 2147483647 -o {}/e.json", 2,
       "tintora edit: hue: 2147483647 is outside -32768..32767\n"},
      {"edit --saturation 1e300 -o {}/e.json", 2,
       "tintora edit: saturation: 1e300 is outside -100..100\n"},
      {"edit --colorize maybe -o {}/e.json", 2, "tintora edit: colorize: expected on or off"},
      {"edit --drag reds.nowhere=+3px -o {}/e.json", 2,
       "tintora edit: drag: \"nowhere\" is not an endpoint"},
      {"control", 2, "tintora control: --output is required"},
      {"control -o {}/c.png --scale 0", 2, "tintora control: --scale: "},
      {"control -o {}/c.png --select pinks", 2, "tintora control: select: \"pinks\" is not "},
      {"panel --preset", 2, "tintora panel: --preset: "},
      {"preset show", 2, "tintora preset: FILE is required"},
      {"preset convert {}/look.json", 2, "tintora preset: --output is required"},
      {"preset from-hex", 2, "tintora preset: HEX is required"},
      {"studio", 2, "tintora studio: IMAGE is required"},
      {"studio {}/in.png --port 70000", 2, "tintora studio: --port: "},
      {"bench --size 0x0", 2, "tintora bench: --size 0x0: "},
      {"bench --mode sideways", 2, "tintora bench: --mode: sideways not in"},
      {"render {}/missing.png {}/out.png", 1, "tintora render: cannot read \"{}/missing.png\""},
      {"render {}/in.png {}/out.png --preset {}/missing.json", 1,
       "tintora render: \"{}/missing.json\": no such file"},
      // Before the input is read: the input is not there either.
      {"render {}/missing.png {}/nowhere/out.png", 1,
       "tintora render: no folder {}/nowhere to write {}/nowhere/out.png into\n"},
      {"info --plugin {}/missing.plugin", 1, "tintora info: {}/missing.plugin: no such plug-in"},
      {"preset show {}/missing.json", 1, "tintora preset: \"{}/missing.json\": no such file"},
      {"preset show {}", 1, "tintora preset: {}: is a folder, not a file\n"},
      {"render {}/in.png {}/out.png --preset {}", 1,
       "tintora render: {}: is a folder, not a file\n"},
      // '%' in a folder's name is the folder's: this names one file.
      {"render '{}/lit%04d/in.png' {}/out.png", 1,
       "tintora render: cannot read \"{}/lit%04d/in.png\": no such file\n"},
      {"render {}/in.png {}/out.cin", 1,
       "tintora render: cannot write \"{}/out.cin\": OpenImageIO reads cineon files but cannot "
       "write them\n"},
      {"edit --preset {}/missing.json -o {}/e.json", 1,
       "tintora edit: \"{}/missing.json\": no such file"},
  };
  // The checks in the loop are EXPECTs, so one wrong case does not hide the ones after it.
  for (const auto& c : cases) {
    const ProgramRun run = Run(c.arguments);
    const std::string what = std::string("tintora ") + c.arguments + "\n" + run.out;
    EXPECT_EQ(ExitStatus(run), c.status) << what;
    std::string said = c.said;
    // The expected text gets the same replacement as the arguments, since messages quote the paths
    // they were given.
    for (size_t at; (at = said.find("{}")) != std::string::npos;) {
      said.replace(at, 2, folder.string());
    }
    // rfind with position 0 can match at the very start and nowhere else, so this asks whether the
    // output begins with the text.
    EXPECT_EQ(run.out.rfind(said, 0), 0u) << what;
    if (c.status != 0) {
      // The first newline must also be the last character, which makes the output exactly one
      // line. Empty output would pass here, because npos equals size() - 1 when the size is 0, but
      // the check above has already failed it.
      EXPECT_EQ(run.out.find('\n'), run.out.size() - 1) << what;
    }
  }
}

// Every value the parser checks is refused on one line after the command's
// name, with status 2, whichever command holds the option.
TEST_F(CommandLineTest, EveryParserCheckedOptionIsRefusedInOneLine) {
  const struct {
    const char* arguments;
    // The whole message without its newline. Unlike the table of the test before, nothing may
    // follow it.
    const char* said;
  } cases[] = {
      {"bench --rounds 0", "tintora bench: --rounds: Value 0 not in range 1 to 100000"},
      {"bench --threads -1", "tintora bench: --threads: Value -1 not in range 0 to 2147483647"},
      {"pipe --threads -1", "tintora pipe: --threads: Value -1 not in range 0 to 2147483647"},
      {"bench --depth 7", "tintora bench: --depth: 7 not in {8,16,32}"},
      {"help-completion fish", "tintora help-completion: SHELL: fish not in {bash,zsh}"},
      {"lut -o {}/x.cube --format bogus", "tintora lut: --format: bogus not in {cube,spi3d,clf}"},
      {"preset convert {}/look.json -o {}/s.json --to bogus",
       "tintora preset: --to: bogus not in {settings,preset}"},
      {"render {}/in.png {}/out.png --out-depth 3",
       "tintora render: --out-depth: 3 not in {8,16,32}"},
      {"render {}/in.png {}/out.png --frames-in-flight 65",
       "tintora render: --frames-in-flight: Value 65 not in range 0 to 64"},
      {"render {}/in.png {}/out.png --quality 0",
       "tintora render: --quality: Value 0 not in range 1 to 100"},
      {"render {}/in.png {}/out.png --alpha sideways",
       "tintora render: --alpha: sideways not in {auto,premultiplied,straight}"},
      {"render {}/in.png {}/out.png --max-pixels 0",
       "tintora render: --max-pixels: Value 0 not in range 1 to 9223372036854775807"},
      {"studio {}/in.png --preview-size 8",
       "tintora studio: --preview-size: Value 8 not in range 16 to 8192"},
  };
  for (const auto& c : cases) {
    const ProgramRun run = Run(c.arguments);
    std::string said = std::string(c.said) + "\n";
    for (size_t at; (at = said.find("{}")) != std::string::npos;)
      said.replace(at, 2, folder.string());
    EXPECT_EQ(ExitStatus(run), 2) << c.arguments << "\n" << run.out;
    EXPECT_EQ(run.out, said) << c.arguments;
  }
  // The render cases share this one output name, so a single look after the loop shows that none
  // of them wrote it.
  EXPECT_FALSE(std::filesystem::exists(Path("out.png")));
}

TEST_F(CommandLineTest, EveryCommandThatWritesAFileTakesMinusO) {
  const struct {
    const char* arguments;
    // Relative to the test's folder. The cases share that folder, so each names a different file
    // and cannot pass on what an earlier one wrote. For demo, -o names a folder, and one picture
    // inside it stands as proof.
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
    EXPECT_TRUE(std::filesystem::exists(Path(c.written))) << c.arguments;
  }
}

TEST_F(CommandLineTest, QuietAndVerboseRenders) {
  // A PNG's alpha cannot go into a JPEG: a note says so, unless -q.
  const struct {
    const char* flags;
    // Whether a line with "note:" is expected.
    bool note;
    // Whether the verbose lines are expected: the one about the plug-in and the one for the file
    // written.
    bool detail;
  } cases[] = {
      {"", true, false},
      {"-q", false, false},
      {"--quiet", false, false},
      {"-v", true, true},
  };
  for (const auto& c : cases) {
    // Each set of flags is tried before the command and after its operands, as both places must
    // mean the same.
    for (bool flagsFirst : {true, false}) {
      const std::string flags = c.flags;
      const ProgramRun run = Run(flagsFirst ? flags + " render {}/in.png {}/out.jpg"
                                            : "render {}/in.png {}/out.jpg " + flags);
      const std::string what = std::string("flags \"") + c.flags + "\"" +
                               (flagsFirst ? " first" : " last") + "\n" + run.out;
      EXPECT_EQ(ExitStatus(run), 0) << what;
      // Presence is compared with the expected truth value, so a note that should be absent fails
      // just as a missing one does.
      EXPECT_EQ(run.out.find("note:") != std::string::npos, c.note) << what;
      EXPECT_EQ(run.out.find("plug-in ") != std::string::npos, c.detail) << what;
      // The two spaces after the name are part of the search, so a mere mention of out.jpg
      // elsewhere, followed by other text, does not count as the detail line.
      EXPECT_EQ(run.out.find("out.jpg  ") != std::string::npos, c.detail) << what;
      // This holds for -q and --quiet, where a successful render must print nothing at all.
      if (!c.note && !c.detail) {
        EXPECT_EQ(run.out, "") << what;
      }
    }
  }
}

TEST_F(CommandLineTest, QuietSequenceStillNamesItsFailedFrames) {
  // Frame 1 gets a file and frame 2 does not, so a run over 1-2 has one success and one failure.
  ASSERT_TRUE(std::filesystem::copy_file(Path("in.png"), Path("shot.0001.png")));
  for (const char* log : {"", " --log lines", " --log auto"}) {
    // Without this, the output of the previous round would satisfy the check that frame 1 was
    // written. In the first round there is nothing to remove, which is not an error.
    std::filesystem::remove(Path("out.0001.png"));
    const ProgramRun run =
        Run(std::string("-q render {}/shot.%04d.png {}/out.%04d.png --frames 1-2") + log);
    // One failed frame makes the status 1, yet the good frame must still be written.
    EXPECT_EQ(ExitStatus(run), 1) << log << "\n" << run.out;
    EXPECT_TRUE(std::filesystem::exists(Path("out.0001.png")));
    // The failed frame alone: no line per frame, no summary.
    EXPECT_EQ(run.out, "tintora render: frame 2: cannot read \"" + Path("shot.0002.png") +
                           "\": no such file\n")
        << log;
  }
}

// A farm's tools reading --log json get a summary object as the last line
// however the run ends, with the error when it ended before its frames.
TEST_F(CommandLineTest, JsonLogEndsWithASummaryOnEveryExit) {
  ASSERT_TRUE(std::filesystem::copy_file(Path("in.png"), Path("shot.0001.png")));
  // It ends in a space so that each case can add its options directly. Only frame 1 has an input
  // file.
  const std::string sequence = "render {}/shot.%04d.png {}/out.%04d.png --log json ";
  const struct {
    std::string arguments;
    int status;
    // The text must match what dump() prints: no spaces, and keys in alphabetical order. "frames"
    // is absent where the run ended before its frames were counted.
    std::string summary;  // the summary object, "ms" left out
  } cases[] = {
      {sequence + "--frames 1", 0, R"({"failed":0,"frames":1,"skipped":0,"written":1})"},
      {sequence + "--frames 1-2", 1, R"({"failed":1,"frames":2,"skipped":0,"written":1})"},
      {sequence + "--frames 1 --set reds.hue=lots", 2,
       R"({"error":"--set reds.hue=lots: lots is not a whole number","failed":0,"skipped":0,"written":0})"},
      {sequence + "--frames 1 --bogus", 2,
       R"({"error":"the following argument was not expected: --bogus","failed":0,"skipped":0,"written":0})"},
      {sequence + "--frames 1 --depth 7", 2,
       R"({"error":"--depth: 7 not in {8,16,32}","failed":0,"skipped":0,"written":0})"},
      {sequence + "--frames 1 --preset {}/missing.json", 1,
       R"({"error":"\")" + Path("missing.json") +
           R"(\": no such file","failed":0,"skipped":0,"written":0})"},
      {"render {}/in.png {}/nowhere/out.png --log json", 1,
       R"({"error":"no folder )" + Path("nowhere") + " to write " + Path("nowhere/out.png") +
           R"( into","failed":0,"skipped":0,"written":0})"},
  };
  for (const auto& c : cases) {
    // Each case starts without the picture an earlier one wrote, so the counts do not depend on
    // the order of the table.
    std::filesystem::remove(Path("out.0001.png"));
    const ProgramRun run = Run(c.arguments);
    EXPECT_EQ(ExitStatus(run), c.status) << c.arguments << "\n" << run.out;
    // Standard error's line, if any, is folded in after it.
    const size_t start = run.out.rfind("{\"summary\"");
    ASSERT_NE(start, std::string::npos) << c.arguments << "\n" << run.out;
    // The line is cut at its newline. If there is none, the length becomes huge and substr simply
    // stops at the end of the text.
    const std::string line = run.out.substr(start, run.out.find('\n', start) - start);
    // With false as the last argument, bad JSON gives a discarded value instead of an exception,
    // and the check below then reports the line.
    const nlohmann::json object = nlohmann::json::parse(line, nullptr, false);
    ASSERT_TRUE(object.is_object() && object.contains("summary")) << line;
    nlohmann::json summary = object["summary"];
    // The time differs from run to run, so just its type is checked before it is taken out of the
    // comparison. A missing "ms" would be added here as null and fail as not a number.
    EXPECT_TRUE(summary["ms"].is_number()) << line;
    summary.erase("ms");
    EXPECT_EQ(summary.dump(), c.summary) << c.arguments << "\n" << run.out;
  }
}

// On a terminal the bar is redrawn at most ten times a second, however many
// frames and bands of rows go by.
TEST_F(CommandLineTest, ProgressBarIsRedrawnTenTimesASecondAtMost) {
  // Enough frames to expose a bar drawn once per frame: 300 draws would be within the limit only
  // if the run took 29.9 seconds or more.
  constexpr int Frames = 300;
  for (int f = 1; f <= Frames; ++f) {
    char name[32];
    // For frames up to 300 the name has 13 characters, as in shot.0300.png, so the buffer of 32 is
    // ample.
    std::snprintf(name, sizeof name, "shot.%04d.png", f);
    ASSERT_TRUE(std::filesystem::copy_file(Path("in.png"), Path(name)));
  }
  // The pattern is passed on with its %04d unexpanded, as the program fills in the frame numbers.
  // These strings are built before the fork, which leaves the child nothing to do but start the
  // program.
  const std::string pattern = Path("shot.%04d.png");
  const std::string output = Path("out.%04d.png");
  const std::string frames = "1-" + std::to_string(Frames);
  // The clock starts before the fork and is read after the program has ended, so the measured time
  // is never shorter than the time in which the bar could be drawn.
  const auto started = std::chrono::steady_clock::now();
  int terminal = -1;
  // The child gets the pseudo-terminal as its standard input, output and error, while the parent
  // reads what is shown through `terminal`.
  const pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // No shell is involved, so the paths need no quoting. The argument list must end in a null
    // pointer of type char*, hence the cast.
    execl(TINTORA_CLI_PATH, TINTORA_CLI_PATH, "render", pattern.c_str(), output.c_str(), "--frames",
          frames.c_str(), static_cast<char*>(nullptr));
    // Reached only if the program could not be started. _exit leaves without flushing buffers or
    // running exit handlers copied from the test process, and 127 then fails the status check
    // below.
    _exit(127);
  }
  std::string shown;
  char buffer[4096];
  // The output is drained before waiting, because a program blocked on a full terminal buffer
  // would never exit. When the other side closes, Linux reports an error here rather than end of
  // file, so the loop stops on either.
  for (ssize_t got; (got = read(terminal, buffer, sizeof buffer)) > 0;) shown.append(buffer, got);
  close(terminal);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << shown;
  size_t draws = 0;
  // One draw is a return to the start of the line, an erase to its end and the bar's opening
  // bracket. Requiring the bracket leaves out an erase that merely clears the line.
  for (size_t at = shown.find("\r\033[K["); at != std::string::npos;
       at = shown.find("\r\033[K[", at + 1)) {
    ++draws;
  }
  // Without a lower bound, a program that never drew the bar would pass.
  EXPECT_GE(draws, 1u) << shown;
  // The first draw comes at once, then one every tenth of a second at most.
  EXPECT_LE(double(draws), 1 + 10 * seconds) << draws << " draws in " << seconds << " s";
}

}  // namespace
