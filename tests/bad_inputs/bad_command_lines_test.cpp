// Command lines the render command cannot act on: each is refused before
// anything is written.

#include "test_support/bad_files.h"

namespace {

using BadCommandLines = BadInputTest;

TEST_F(BadCommandLines, AreRefusedNamingWhatIsWrong) {
  const std::string input = WriteGood("a.png");
  // Puts frame 1 of the seq pattern on disk (%03d turns 1 into 001), so the --frames rows name a
  // sequence that exists.
  WriteGood("seq.001.png");
  const std::string output = Path("out.png");
  // Each row breaks one thing and leaves the rest usable, which ties the refusal to that piece.
  // The last row gives no output path at all, and the message must then mention OUT.
  const struct {
    std::string arguments;
    std::string named;  // the part of the message that says what is wrong
  } cases[] = {
      {input + " " + output + " --brightness 3", "--brightness"},
      {input + " " + output + " --depth 12", "12"},
      {input + " " + output + " --depth eight", "eight"},
      {Path("seq.%03d.png") + " " + Path("o.%03d.png") + " --frames 3-x", "3-x"},
      {Path("seq.%03d.png") + " " + Path("o.%03d.png") + " --frames 5-2", "5-2"},
      {Path("seq.%03q.png") + " " + output, "%03q"},
      {input + " " + output + " --set garbage", "garbage"},
      {input + " " + output + " --set master.hue=lots", "lots"},
      {input + " " + output + " --set nowhere.hue=3", "nowhere.hue"},
      {input + " " + output + " --max-pixels 0", "0"},
      {input, "OUT"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    const ProgramRun run = Tintora("render " + c.arguments);
    EXPECT_NE(run.status, 0) << run.out;
    EXPECT_NE(run.out.find(c.named), std::string::npos) << run.out;
    // Nothing is deleted between rows, so a file written by one row also fails this check in the
    // rows after it.
    EXPECT_FALSE(std::filesystem::exists(output));
    EXPECT_FALSE(std::filesystem::exists(Path("o.001.png")));
  }
}

}  // namespace
