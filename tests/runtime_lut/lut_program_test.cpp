// `tintora lut` writes the format asked for, else the one its file name
// says, and refuses what it cannot do with one line naming the value.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>

#include "test_support/run_program.h"

namespace {

// Runs `tintora lut` with whole command lines and checks the exit status, the printed text and the
// file left behind. A table of accepted lines compares how each file begins, and a table of
// refused lines checks the message and that no file appeared at the test's own path. The tests
// between them look into the file for the descriptions and the default grid sizes. Output paths
// are built from the case's name or depth, so no test reads a file that another one wrote.
struct FormatCase {
  const char* name;
  // The end of the output path, put after the case's name, so it acts as the extension the command
  // sees.
  const char* file;
  const char* arguments;
  // May run over several lines: where it goes on to "LUT_3D_SIZE 2", it also proves that nothing
  // stands between the heading and the size.
  const char* startsWith;
};

class LutFormatTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(LutFormatTest, WritesTheFormatTheOptionOrTheNameChooses) {
  const FormatCase& c = GetParam();
  const std::string out = ::testing::TempDir() + "/tintora_lut_format_" + c.name + c.file;
  // Size 2 keeps the file to eight points and fits every depth, since size - 1 is then 1 and
  // divides any code range.
  ProgramRun run = Tintora("lut --size 2 -o " + out + " " + c.arguments);
  ASSERT_EQ(run.status, 0) << run.out;
  std::ifstream file(out);
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // substr shortens itself to the text it has, so an empty or cut-off file fails the comparison
  // instead of throwing.
  EXPECT_EQ(text.substr(0, std::string(c.startsWith).size()), c.startsWith) << text;
}

// An extension that names no format falls back to .cube, and --format wins over the extension. The
// quarter code in the 8-bit heading suits both kinds of reader: code 100 is stored as 100.25,
// which gives 100 whether it is truncated or rounded.
INSTANTIATE_TEST_SUITE_P(
    Outputs, LutFormatTest,
    ::testing::Values(FormatCase{"cube_by_name", ".cube", "", "# Made by tintora"},
                      FormatCase{"cube_for_other_names", ".lut", "", "# Made by tintora"},
                      FormatCase{"spi3d_by_name", ".spi3d", "", "SPILUT 1.0\n"},
                      FormatCase{"clf_by_name", ".clf", "", "<?xml version"},
                      FormatCase{"clf_by_option", ".cube", "--format clf", "<?xml version"},
                      FormatCase{"option_over_name", ".clf", "--format spi3d", "SPILUT 1.0\n"},
                      FormatCase{"float_by_default", ".cube", "",
                                 "# Made by tintora: the effect sampled by the plug-in at float "
                                 "depth\nLUT_3D_SIZE 2\n"},
                      FormatCase{"clamped", ".cube", "--clamp",
                                 "# Made by tintora: the effect sampled by the plug-in at float "
                                 "depth, clamped to 0..1\nLUT_3D_SIZE 2\n"},
                      FormatCase{"at_8_bits", ".cube", "--depth 8",
                                 "# Made by tintora: the effect sampled by the plug-in at 8 bits, "
                                 "on 8-bit codes: it gives what tintora render gives 8-bit files "
                                 "at every grid colour\n# Each value is the rendered code plus a "
                                 "quarter code, over 255,"},
                      FormatCase{"at_16_bits", ".cube", "--depth 16",
                                 "# Made by tintora: the effect sampled by the plug-in at 16 bits, "
                                 "on 16-bit codes"}),
    [](const ::testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.name); });

// The CLF file's Description names the options that made the look.
TEST(LutDescription, SaysWhichSettingsMadeTheLook) {
  const std::string out = ::testing::TempDir() + "/tintora_lut_described.clf";
  ProgramRun run = Tintora("lut --size 2 -o " + out +
                           " --colorize 200,40,0 --set master.hue=45 --set reds.lightness=-5");
  ASSERT_EQ(run.status, 0) << run.out;
  std::ifstream file(out);
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // Matched from the opening to the closing tag, so the options must come in the order given, and
  // --size and -o must not be listed.
  EXPECT_NE(text.find("<Description>Tintora look, --colorize 200,40,0, --set master.hue=45, "
                      "--set reds.lightness=-5</Description>"),
            std::string::npos)
      << text;
}

// The CLF file says the depth, and what it matches, where it is not float.
TEST(LutDescription, SaysTheDepthItWasSampledAt) {
  const std::string out = ::testing::TempDir() + "/tintora_lut_described_16.clf";
  ProgramRun run = Tintora("lut --size 2 --depth 16 --clamp -o " + out);
  ASSERT_EQ(run.status, 0) << run.out;
  std::ifstream file(out);
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // Two Description elements in a row: the first lists the options, the second says what the
  // samples match. The line break and the indent are part of what is compared.
  EXPECT_NE(text.find("<Description>Tintora look, --depth 16, --clamp</Description>\n"
                      "  <Description>the effect sampled by the plug-in at 16 bits, on 16-bit "
                      "codes: it gives what tintora render gives 16-bit files at every grid "
                      "colour</Description>\n"),
            std::string::npos)
      << text;
}

// Without --size each depth has its own grid: 65 points in float, 52 (every
// fifth 8-bit code) at 8 and 16 bits.
TEST(LutSize, EachDepthHasItsDefault) {
  // 52 suits both integer depths because 51 divides 255 (5 times) and 65535 (1285 times). 65 would
  // not, as 64 divides neither.
  for (const auto& [depth, size] : {std::pair{"32", "65"}, {"16", "52"}, {"8", "52"}}) {
    const std::string out = ::testing::TempDir() + "/tintora_lut_default_" + depth + ".cube";
    ProgramRun run = Tintora(std::string("lut --depth ") + depth + " -o " + out);
    ASSERT_EQ(run.status, 0) << run.out;
    std::ifstream file(out);
    const std::string text((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
    // The line breaks on both sides keep 52 from matching within a longer number.
    EXPECT_NE(text.find(std::string("\nLUT_3D_SIZE ") + size + "\n"), std::string::npos) << depth;
  }
}

struct RefusalCase {
  const char* name;
  const char* arguments;  // OUT stands for a writable file's path
  // In this table 2 stands for a command line that is refused, and 1 for a file that cannot be
  // written or read.
  int exitStatus;
  const char* says;
};

class LutRefusalTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(LutRefusalTest, SaysWhatIsWrongAndWritesNothing) {
  const RefusalCase& c = GetParam();
  const std::string out = ::testing::TempDir() + "/tintora_lut_refused_" + c.name + ".cube";
  // A file left by an earlier run would make the last check fail, so it goes first; removing one
  // that is not there is no error.
  std::filesystem::remove(out);
  std::string arguments = c.arguments;
  // Replaces the first OUT; a command line without one, such as no_output, runs as it stands.
  if (const size_t at = arguments.find("OUT"); at != std::string::npos) {
    arguments.replace(at, 3, out);
  }
  ProgramRun run = Tintora("lut " + arguments);
  // The status is in the form wait() gives, with the exit code packed inside, so it must be
  // unpacked before it is compared with 1 or 2. A plain 0 needs no unpacking, which is why the
  // other tests compare it directly.
  EXPECT_EQ(WEXITSTATUS(run.status), c.exitStatus) << run.out;
  EXPECT_NE(run.out.find(c.says), std::string::npos) << run.out;
  EXPECT_FALSE(std::filesystem::exists(out));
}

// 255 is 3 * 5 * 17, so size - 1 may be 1, 3, 5, 15, 17, 51 or 85, which gives the listed sizes 2
// to 86. 255 itself would give 256, but the range check refuses that first. Size 65 lies between
// 52 and 86, so both are offered, while 129 has only 86 below it. At 16 bits size 3 fails because
// 2 does not divide 65535, and 2 and 4 are its neighbours.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, LutRefusalTest,
    ::testing::Values(
        RefusalCase{"no_output", "--size 3", 2, "--output is required"},
        RefusalCase{"size_too_small", "-o OUT --size 1", 2, "Value 1 not in range 2 to 129"},
        RefusalCase{"size_too_large", "-o OUT --size 130", 2, "Value 130 not in range 2 to 129"},
        RefusalCase{"unknown_format", "-o OUT --format 3dl", 2, "3dl"},
        RefusalCase{"unknown_depth", "-o OUT --depth 12", 2, "--depth: 12 not in {8,16,32}"},
        RefusalCase{"size_off_8_bit_codes", "-o OUT --depth 8 --size 65", 2,
                    "tintora lut: a LUT of size 65 at 8 bits: its points must step evenly "
                    "through the 8-bit codes 0..255, so size - 1 must divide 255; the nearest "
                    "sizes that do: 52, 86 (all: 2, 4, 6, 16, 18, 52, 86)\n"},
        RefusalCase{"size_off_16_bit_codes", "-o OUT --depth 16 --size 3", 2,
                    "so size - 1 must divide 65535; the nearest sizes that do: 2, 4 ("},
        RefusalCase{"size_above_every_8_bit_size", "-o OUT --depth 8 --size 129", 2,
                    "the nearest sizes that do: 86 ("},
        RefusalCase{"size_too_large_at_8_bits", "-o OUT --depth 8 --size 256", 2,
                    "Value 256 not in range 2 to 129"},
        RefusalCase{"unknown_field", "-o OUT --size 3 --set bogus=1", 2,
                    "tintora lut: --set bogus=1: unknown field bogus"},
        RefusalCase{"missing_folder", "-o /nonexistent-folder/look.cube --size 3", 1,
                    "tintora lut: cannot write \"/nonexistent-folder/look.cube\""},
        RefusalCase{"missing_preset", "-o OUT --size 3 --preset /nonexistent.preset", 1,
                    "/nonexistent.preset"}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

}  // namespace
