// `tintora lut` refuses what it cannot do with one line naming the value.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>

#include "support/run_program.h"

namespace {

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
  std::filesystem::remove(out);
  std::string arguments = c.arguments;
  if (const size_t at = arguments.find("OUT"); at != std::string::npos) {
    arguments.replace(at, 3, out);
  }
  ProgramRun run = Tintora("lut " + arguments);
  EXPECT_EQ(WEXITSTATUS(run.status), c.exitStatus) << run.out;
  EXPECT_NE(run.out.find(c.says), std::string::npos) << run.out;
  EXPECT_FALSE(std::filesystem::exists(out));
}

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
