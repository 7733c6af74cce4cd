// `tintora render` over sequences as farms and artists run them: frames that
// fail, runs that are killed and run again, frame lists, chunks, several
// inputs, and the per-frame log.

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <thread>

#include "test_support/bad_files.h"

namespace {

using SequenceRuns = BadInputTest;

// The sequence runs and the single-frame runs they are compared with must use the same grade, or
// their bytes would differ.
constexpr const char* Hue = "--set master.hue=40";

// Pads the number to four digits by adding 10000 and dropping the leading 1: frame 7 gives
// "10007", then "0007", so "in.0007.png". This holds for frames 0 to 9999; 10000 would come out as
// "0000".
std::string Frame(const std::string& stem, int frame) {
  return stem + "." + std::to_string(10000 + frame).substr(1) + ".png";
}

// The exit status the shell would show.
int ExitStatus(const ProgramRun& run) {
  // WEXITSTATUS means something only after a normal exit. A run ended by a signal gives -1, which
  // equals none of the statuses the tests expect.
  return WIFEXITED(run.status) ? WEXITSTATUS(run.status) : -1;
}

// Picks the JSON objects out of output that also holds plain lines such as notes. Only lines that
// end in a newline are looked at, so an unfinished last line is dropped; a line that starts with a
// brace but is not valid JSON makes parse throw and fails the test.
std::vector<nlohmann::json> JsonLines(const std::string& text) {
  std::vector<nlohmann::json> lines;
  size_t start = 0;
  for (size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.front() == '{') lines.push_back(nlohmann::json::parse(line));
  }
  return lines;
}

// Frames read, rendered and written at once give the bytes each frame gets
// rendered alone.
TEST_F(SequenceRuns, FramesInFlightWriteWhatEachFrameGivesAlone) {
  // Each frame has its own size, 97 to 104 by 64, so a result written under another frame's number
  // would not match.
  for (int f = 1; f <= 8; ++f) WriteNoise(Frame("in", f), 96 + f, 64);
  const ProgramRun run = Tintora("render " + Path("in.#.png") + " " + Path("out.#.png") +
                                 " --frames 1-8 --frames-in-flight 4 " + Hue);
  ASSERT_EQ(ExitStatus(run), 0) << run.out;
  for (int f = 1; f <= 8; ++f) {
    const ProgramRun alone =
        Tintora("render " + Path(Frame("in", f)) + " " + Path(Frame("alone", f)) + " " + Hue);
    ASSERT_EQ(ExitStatus(alone), 0) << alone.out;
    EXPECT_EQ(ReadBytes(Path(Frame("out", f))), ReadBytes(Path(Frame("alone", f)))) << f;
  }
}

TEST_F(SequenceRuns, AMissingFrameFailsAloneAndIsNamed) {
  for (int f = 1; f <= 5; ++f) {
    if (f != 3) WriteGood(Frame("in", f));
  }
  const ProgramRun run = Tintora("render " + Path("in.%04d.png") + " " + Path("out.%04d.png") +
                                 " --frames 1-5 " + Hue);
  // Status 1 means that frames failed; faults in the command line give 2 instead.
  EXPECT_EQ(ExitStatus(run), 1) << run.out;
  for (int f : {1, 2, 4, 5}) EXPECT_TRUE(std::filesystem::exists(Path(Frame("out", f)))) << f;
  EXPECT_FALSE(std::filesystem::exists(Path(Frame("out", 3))));
  // The missing frame must be reported on exactly one line, and that line must carry the path of
  // the input.
  const std::vector<std::string> failures = LinesStartingWith(run.out, "tintora render: frame 3: ");
  ASSERT_EQ(failures.size(), 1u) << run.out;
  EXPECT_NE(failures[0].find(Path(Frame("in", 3))), std::string::npos) << failures[0];
  EXPECT_NE(run.out.find("5 frames: 4 written, 0 skipped, 1 failed"), std::string::npos) << run.out;
}

// A run killed outright is finished by running it again: the frames that
// were whole are left as they are, the rest rendered, none half-written.
TEST_F(SequenceRuns, SkipExistingFinishesAKilledRun) {
  constexpr int Frames = 10;
  for (int f = 1; f <= Frames; ++f) WriteNoise(Frame("in", f), 640, 480);
  // Both runs use this same list, so the second is a plain repeat. In the first, --skip-existing
  // finds nothing to skip.
  const std::vector<std::string> arguments = {
      "render", Path("in.#.png"), Path("out.#.png"), "--frames",     "1-10", "--skip-existing",
      "--log",  "json",           "--set",           "master.hue=40"};
  const pid_t pid = StartTintora(arguments, Path("first.log"));
  ASSERT_GT(pid, 0);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // Frames in flight are written in any order: wait for two of them.
  const auto written = [&] {
    int count = 0;
    for (int f = 1; f <= Frames; ++f) count += std::filesystem::exists(Path(Frame("out", f)));
    return count;
  };
  // waitpid with WNOHANG returns 0 while the child is still running. The loop ends once two
  // outputs are there, the time is up or the child has ended; in the last case the child has been
  // reaped and the kill below has no process to reach.
  while (written() < 2 && std::chrono::steady_clock::now() < deadline &&
         waitpid(pid, nullptr, WNOHANG) == 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_EQ(kill(pid, SIGKILL), 0) << ReadText(Path("first.log"));
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  // The child may finish between the last poll and the kill, and a finished child that is not yet
  // reaped still accepts the signal. Only its status shows that it was really cut short.
  ASSERT_TRUE(WIFSIGNALED(status)) << ReadText(Path("first.log"));

  // The bytes of the outputs that existed after the kill, taken before the second run can touch
  // them.
  std::map<int, std::vector<uint8_t>> whole;
  for (int f = 1; f <= Frames; ++f) {
    if (std::filesystem::exists(Path(Frame("out", f)))) whole[f] = ReadBytes(Path(Frame("out", f)));
  }
  ASSERT_GE(whole.size(), 2u);
  // At least one frame must be left over, or the second run would have nothing to finish.
  ASSERT_LT(whole.size(), size_t(Frames));

  const MeasuredRun again = RunMeasured(arguments, Path("second.log"));
  ASSERT_TRUE(WIFEXITED(again.status) && WEXITSTATUS(again.status) == 0) << again.out;
  for (const nlohmann::json& line : JsonLines(again.out)) {
    // Objects without a frame number do not describe a single frame and are passed over.
    if (!line.contains("frame")) continue;
    const int frame = line["frame"];
    EXPECT_EQ(line["status"], whole.count(frame) ? "skipped" : "written") << frame;
  }
  for (int f = 1; f <= Frames; ++f) {
    const ProgramRun alone =
        Tintora("render " + Path(Frame("in", f)) + " " + Path(Frame("alone", f)) + " " + Hue);
    ASSERT_EQ(ExitStatus(alone), 0) << alone.out;
    // Checked for every frame: a half-written output left under its final name would be skipped by
    // the second run and differ here.
    EXPECT_EQ(ReadBytes(Path(Frame("out", f))), ReadBytes(Path(Frame("alone", f)))) << f;
    if (whole.count(f)) {
      EXPECT_EQ(ReadBytes(Path(Frame("out", f))), whole[f]) << f;
    }
  }
}

TEST_F(SequenceRuns, FrameListsAndChunksRenderTheirFramesOnly) {
  for (int f = 1; f <= 12; ++f) WriteGood(Frame("in", f));
  // Frames keep the order of the list: 1-9x4,6 gives 1, 5, 9 and then 6. Chunks are consecutive
  // parts of that list. Ten frames in three chunks are cut after 3 and 6, so the last chunk gets
  // four; one frame in four chunks leaves chunk 2 empty, and that run must still exit with 0.
  const struct {
    std::string options;
    std::vector<int> frames;
  } cases[] = {
      {"--frames 1-9x4,6", {1, 5, 9, 6}},
      {"--frames 1-10 --chunk 2/3", {4, 5, 6}},
      {"--frames 1-10 --chunk 3/3", {7, 8, 9, 10}},
      {"--frames 1-3,11 --chunk 1/2", {1, 2}},
      {"--frames 12 --chunk 2/4", {}},
  };
  int run = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    // Each case gets its own folder, so the count of files below covers this case alone.
    const std::string out = Path("out" + std::to_string(++run));
    std::filesystem::create_directories(out);
    const ProgramRun result = Tintora("render " + Path("in.@@@@.png") + " " + out +
                                      "/f.#.png --log json " + c.options + " " + Hue);
    ASSERT_EQ(ExitStatus(result), 0) << result.out;
    std::vector<int> logged;
    for (const nlohmann::json& line : JsonLines(result.out)) {
      if (line.contains("frame")) logged.push_back(line["frame"]);
    }
    // Compares order as well as content: the log has to follow the frame list.
    EXPECT_EQ(logged, c.frames);
    // A default directory_iterator is the end, so this counts the entries. Any extra file left in
    // the folder fails the test.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(out), {}),
              std::ptrdiff_t(c.frames.size()));
    for (int f : c.frames) EXPECT_TRUE(std::filesystem::exists(Frame(out + "/f", f))) << f;
  }
}

// Without --frames the frames are the pattern's own list or those on disk;
// gaps are said in one note, and nothing else is read.
TEST_F(SequenceRuns, FramesComeFromThePatternOrFromTheDisk) {
  for (int f : {1, 2, 3, 6, 8, 9}) WriteGood(Frame("in", f));
  // Chunk 2/2 takes the second half of the six frames found, 6, 8 and 9, while the note still
  // tells of the gaps before them. A list inside the pattern, such as 1-9x8,6, names its frames
  // itself, so there is no note about the numbers between.
  const struct {
    std::string input, options;
    std::vector<int> frames;
    std::string note;
  } cases[] = {
      {"in.#.png", "", {1, 2, 3, 6, 8, 9}, "frames 4-5,7 are missing between 1 and 9"},
      {"in.%04d.png", "--chunk 2/2", {6, 8, 9}, "frames 4-5,7 are missing"},
      {"in.2-3#.png", "", {2, 3}, ""},
      {"in.1-9x8,6%04d.png", "", {1, 9, 6}, ""},
  };
  int run = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input + " " + c.options);
    const std::string out = Path("out" + std::to_string(++run));
    std::filesystem::create_directories(out);
    const ProgramRun result = Tintora("render " + Path(c.input) + " " + out +
                                      "/f.#.png --log json " + c.options + " " + Hue);
    ASSERT_EQ(ExitStatus(result), 0) << result.out;
    std::vector<int> logged;
    for (const nlohmann::json& line : JsonLines(result.out)) {
      if (line.contains("frame")) logged.push_back(line["frame"]);
    }
    EXPECT_EQ(logged, c.frames);
    const std::vector<std::string> notes = LinesStartingWith(result.out, "tintora render: note: ");
    if (c.note.empty()) {
      EXPECT_TRUE(notes.empty()) << result.out;
    } else {
      // One note covers all the gaps, and it starts with the pattern as it was given.
      ASSERT_EQ(notes.size(), 1u) << result.out;
      EXPECT_NE(notes[0].find(Path(c.input) + ": " + c.note), std::string::npos) << notes[0];
    }
  }
}

// --update renders a frame whose output is missing, older than its input or
// made with other settings, and leaves the rest; --skip-existing looks only
// at whether the output is there.
TEST_F(SequenceRuns, UpdateRendersWhatIsMissingStaleOrOtherwiseGraded) {
  namespace fs = std::filesystem;
  for (int f = 1; f <= 4; ++f) WriteGood(Frame("in", f));
  const std::string command =
      "render " + Path("in.#.png") + " " + Path("out.#.png") + " --log json ";
  // Renders all four frames, so the changes below start from outputs that are up to date.
  ASSERT_EQ(ExitStatus(Tintora(command + Hue)), 0);
  // Frame 1 goes, frame 2's input changes after it was rendered, frame 3 is
  // made again with other settings, frame 4 is left as it is.
  fs::remove(Path(Frame("out", 1)));
  // Makes the output five seconds older than its input by setting back the output's time; the
  // input itself stays as it is.
  fs::last_write_time(Path(Frame("out", 2)),
                      fs::last_write_time(Path(Frame("in", 2))) - std::chrono::seconds(5));
  ASSERT_EQ(ExitStatus(Tintora("render " + Path(Frame("in", 3)) + " " + Path(Frame("out", 3)) +
                               " --set master.hue=41")),
            0);
  const std::vector<uint8_t> kept = ReadBytes(Path(Frame("out", 4)));
  const ProgramRun skip = Tintora(command + "--skip-existing " + Hue);
  std::map<int, std::string> skipped;
  for (const nlohmann::json& line : JsonLines(skip.out)) {
    if (line.contains("frame")) skipped[line["frame"]] = line["status"];
  }
  // Only the output that is gone is made again. The stale frame 2 and the differently graded frame
  // 3 are left alone.
  EXPECT_EQ(skipped, (std::map<int, std::string>{
                         {1, "written"}, {2, "skipped"}, {3, "skipped"}, {4, "skipped"}}));
  // The run above has just made this output again, so it has to go once more. Frames 2 and 3 were
  // skipped and are still stale and differently graded.
  fs::remove(Path(Frame("out", 1)));
  const ProgramRun update = Tintora(command + "--update " + Hue);
  ASSERT_EQ(ExitStatus(update), 0) << update.out;
  std::map<int, std::string> status;
  for (const nlohmann::json& line : JsonLines(update.out)) {
    if (line.contains("frame")) status[line["frame"]] = line["status"];
  }
  EXPECT_EQ(status, (std::map<int, std::string>{
                        {1, "written"}, {2, "written"}, {3, "written"}, {4, "skipped"}}));
  EXPECT_EQ(ReadBytes(Path(Frame("out", 4))), kept);
  // The frames rendered again must match single renders with the current settings, which for frame
  // 3 means that nothing of hue 41 is left.
  for (int f = 1; f <= 3; ++f) {
    const ProgramRun alone =
        Tintora("render " + Path(Frame("in", f)) + " " + Path(Frame("alone", f)) + " " + Hue);
    ASSERT_EQ(ExitStatus(alone), 0) << alone.out;
    EXPECT_EQ(ReadBytes(Path(Frame("out", f))), ReadBytes(Path(Frame("alone", f)))) << f;
  }
  // Run again at once, everything is up to date.
  const ProgramRun again = Tintora(command + "-u " + Hue);
  EXPECT_NE(again.out.find("\"written\":0"), std::string::npos) << again.out;

  // A TIFF file holds no stamp: it cannot be known to be up to date.
  const std::string tiff = "render " + Path("in.1-2#.png") + " " + Path("out.#.tif") + " -u " + Hue;
  ASSERT_EQ(ExitStatus(Tintora(tiff)), 0);
  const ProgramRun tiffAgain = Tintora(tiff + " --log json");
  // Both frames are rendered again although nothing has changed, and one note explains it for the
  // two of them.
  EXPECT_NE(tiffAgain.out.find("\"written\":2"), std::string::npos) << tiffAgain.out;
  EXPECT_EQ(LinesStartingWith(tiffAgain.out, "tintora render: note: ").size(), 1u) << tiffAgain.out;
  EXPECT_NE(tiffAgain.out.find("holds no settings stamp"), std::string::npos) << tiffAgain.out;
}

// The two inputs differ in size, so results written under each other's names would not match. The
// test does not create the folder graded itself, so the run has to.
TEST_F(SequenceRuns, SeveralInputsGoIntoAFolderUnderTheirOwnNames) {
  const std::string a = WriteNoise("a.png", 40, 30);
  const std::string b = WriteNoise("b.png", 50, 20);
  const ProgramRun run = Tintora("render " + a + " " + b + " -o " + Path("graded/") + " " + Hue);
  ASSERT_EQ(ExitStatus(run), 0) << run.out;
  for (const std::string name : {"a.png", "b.png"}) {
    const ProgramRun alone =
        Tintora("render " + Path(name) + " " + Path("alone." + name) + " " + Hue);
    ASSERT_EQ(ExitStatus(alone), 0) << alone.out;
    EXPECT_EQ(ReadBytes(Path("graded/" + name)), ReadBytes(Path("alone." + name))) << name;
  }
}

// Faults found in the command line give status 2, and a message that names the trouble.
TEST_F(SequenceRuns, CommandLineFaultsExitWithTwoAndWriteNothing) {
  const std::string a = WriteGood("a.png");
  std::filesystem::create_directories(Path("sub"));
  // Same file name as the first input but in another folder: with -o both would be written to
  // out/a.png, so the pair must be refused.
  WriteGood("sub/a.png");
  const struct {
    std::string arguments;
    std::string says;
  } cases[] = {
      {Path("in.#.png") + " " + Path("o.#.png") + " --frames 5-2", "ends before it starts"},
      {Path("in.#.png") + " " + Path("o.#.png") + " --frames 1-4x0", "step"},
      {Path("in.#.png") + " " + Path("o.#.png") + " --frames 1-4 --chunk 0/3", "count from 1"},
      {a + " " + Path("o.png") + " --chunk 1/2", "--chunk 1/2 needs --frames"},
      {Path("in.#.png") + " " + Path("o.#.png"), Path("in.#.png") + ": no frames of it found"},
      {Path("in.1-4#.png") + " " + Path("o.#.png") + " --frames 1-4", "not both"},
      {Path("in.1-4#.png") + " " + Path("o.1-5#.png"), "the frames are named by the input"},
      {Path("in.4-1#.png") + " " + Path("o.#.png"), "ends before it starts"},
      {a + " " + Path("sub/a.png") + " " + Path("o.png"), "is not one"},
      {a + " " + Path("sub/a.png") + " -o " + Path("out/"), "two inputs named a.png"},
      {a + " " + Path("o.png") + " --log loud", "--log loud"},
      {a + " " + Path("o.png") + " --no-such-option", "--no-such-option"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    const ProgramRun run = Tintora("render " + c.arguments);
    EXPECT_EQ(ExitStatus(run), 2) << run.out;
    EXPECT_NE(run.out.find(c.says), std::string::npos) << run.out;
  }
  EXPECT_FALSE(std::filesystem::exists(Path("o.png")));
  // Not even the folder given with -o may be created when the command is refused.
  EXPECT_FALSE(std::filesystem::exists(Path("out")));
}

// A folder that is not there is said once, before any frame is read, and
// nothing is made.
TEST_F(SequenceRuns, AMissingOutputFolderIsNamedOnceAndNothingIsWritten) {
  for (int f = 1; f <= 3; ++f) WriteGood(Frame("in", f));
  const ProgramRun run = Tintora("render " + Path("in.%04d.png") + " " +
                                 Path("nowhere/out.%04d.png") + " --frames 1-3 " + Hue);
  // The command itself is well formed, so this counts as a failed run with status 1, not as a
  // fault in the command line.
  EXPECT_EQ(ExitStatus(run), 1) << run.out;
  const std::string line = "no folder " + Path("nowhere") + " to write ";
  // This has to be an ASSERT: if the line were missing, find and rfind would both give npos and
  // the comparison below would pass.
  ASSERT_NE(run.out.find(line), std::string::npos) << run.out;
  // The first and the last match are the same one, so the line appears once and not once for each
  // of the three frames.
  EXPECT_EQ(run.out.find(line), run.out.rfind(line)) << run.out;
  EXPECT_FALSE(std::filesystem::exists(Path("nowhere")));
}

}  // namespace
