// `tintora lut` writes the format asked for, else the one its file name
// says, and refuses what it cannot do with one line naming the value.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/run_program.h"

namespace {

// One `tintora lut` run: `name` labels the test and keeps its output file apart from the others,
// `file` is the ending put after it, and `startsWith` is the opening text that tells the formats
// apart.
struct FormatCase {
  const char* name;
  const char* file;
  const char* arguments;
  const char* startsWith;
};

class LutFormatTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(LutFormatTest, WritesTheFormatTheOptionOrTheNameChooses) {
  const FormatCase& c = GetParam();
  // For the first case this ends in tintora_lut_format_cube_by_name.cube, so cases running side by
  // side never write the same file.
  const std::string out = ::testing::TempDir() + "/tintora_lut_format_" + c.name + c.file;
  ProgramRun run = Tintora("lut --size 2 -o " + out + " " + c.arguments);
  ASSERT_EQ(run.status, 0) << run.out;
  std::ifstream file(out);
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // The prefix length comes from the expected text. `substr` shortens to what is there, so an
  // empty or missing file shows up as a plain mismatch.
  EXPECT_EQ(text.substr(0, std::string(c.startsWith).size()), c.startsWith) << text;
}

// The last two cases set the option against the file's ending: a .cube name with `--format clf`
// must hold CLF, and a .clf name with `--format spi3d` must hold SPILUT. The .lut case pins cube
// as the choice for an ending that names none of the formats.
INSTANTIATE_TEST_SUITE_P(
    Outputs, LutFormatTest,
    ::testing::Values(FormatCase{"cube_by_name", ".cube", "", "# Made by tintora"},
                      FormatCase{"cube_for_other_names", ".lut", "", "# Made by tintora"},
                      FormatCase{"spi3d_by_name", ".spi3d", "", "SPILUT 1.0\n"},
                      FormatCase{"clf_by_name", ".clf", "", "<?xml version"},
                      FormatCase{"clf_by_option", ".cube", "--format clf", "<?xml version"},
                      FormatCase{"option_over_name", ".clf", "--format spi3d", "SPILUT 1.0\n"}),
    [](const ::testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.name); });

// The CLF file's Description names the options that made the look.
TEST(LutDescription, SaysWhichSettingsMadeTheLook) {
  // The .clf ending alone picks the format here, as no `--format` is given.
  const std::string out = ::testing::TempDir() + "/tintora_lut_described.clf";
  ProgramRun run = Tintora("lut --size 2 -o " + out +
                           " --colorize 200,40,0 --set master.hue=45 --set reds.lightness=-5");
  ASSERT_EQ(run.status, 0) << run.out;
  std::ifstream file(out);
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // The look's options must appear in command-line order with their values as typed, while
  // `--size` and `-o` stay out. The closing tag is part of the match, so extra text at the end
  // fails too.
  EXPECT_NE(text.find("<Description>Tintora look, --colorize 200,40,0, --set master.hue=45, "
                      "--set reds.lightness=-5</Description>"),
            std::string::npos)
      << text;
}

struct RefusalCase {
  const char* name;
  const char* arguments;  // OUT stands for a writable file's path
  int exitStatus;
  const char* says;
};

class LutRefusalTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(LutRefusalTest, SaysWhatIsWrongAndWritesNothing) {
  const RefusalCase& c = GetParam();
  const std::string out = ::testing::TempDir() + "/tintora_lut_refused_" + c.name + ".cube";
  // A file left by an earlier run would make the last check fail although this run wrote nothing.
  std::filesystem::remove(out);
  std::string arguments = c.arguments;
  // Cases without OUT, such as no_output and missing_folder, run with their arguments unchanged.
  if (const size_t at = arguments.find("OUT"); at != std::string::npos) {
    arguments.replace(at, 3, out);
  }
  ProgramRun run = Tintora("lut " + arguments);
  // The status is in the form `wait` gives, so the exit code has to be taken out of it before
  // comparing.
  EXPECT_EQ(WEXITSTATUS(run.status), c.exitStatus) << run.out;
  EXPECT_NE(run.out.find(c.says), std::string::npos) << run.out;
  EXPECT_FALSE(std::filesystem::exists(out));
}

// Exit status 2 goes with arguments refused for what they say, 1 with files that cannot be written
// or read. Sizes 1 and 130 lie just outside the range of 2 to 129.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, LutRefusalTest,
    ::testing::Values(
        RefusalCase{"no_output", "--size 3", 2, "--output is required"},
        RefusalCase{"size_too_small", "-o OUT --size 1", 2, "Value 1 not in range 2 to 129"},
        RefusalCase{"size_too_large", "-o OUT --size 130", 2, "Value 130 not in range 2 to 129"},
        RefusalCase{"unknown_format", "-o OUT --format 3dl", 2, "3dl"},
        RefusalCase{"unknown_field", "-o OUT --size 3 --set bogus=1", 2,
                    "tintora lut: --set bogus=1: unknown field bogus"},
        RefusalCase{"missing_folder", "-o /nonexistent-folder/look.cube --size 3", 1,
                    "tintora lut: cannot write \"/nonexistent-folder/look.cube\""},
        RefusalCase{"missing_preset", "-o OUT --size 3 --preset /nonexistent.preset", 1,
                    "/nonexistent.preset"}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

}  // namespace
