// The image library (and the hundreds of libraries it pulls in) is loaded
// only by the commands that read or write image files, from the program's
// files library; a program without that library says so on one line.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "runtime/core/world.h"
#include "runtime/images/image_io.h"
#include "test_support/run_program.h"
#include "tintora_version.h"

namespace {

class ProgramStartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = std::filesystem::path(::testing::TempDir()) /
             ("tintora_program_start_" +
              std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    tintora::host::OwnedWorld world;
    ASSERT_EQ(tintora::host::OwnedWorld::Make(2, 1, tintora::host::PixelFormatForBits(8), world),
              0);
    ASSERT_EQ(tintora::host::WriteImage(*world.record(), Path("in.png")), "");
    // One frame of 2x1 rgb24 for the pipe.
    std::ofstream(Path("frame.raw"), std::ios::binary) << std::string(6, '\x40');
  }
  std::string Path(const std::string& name) const { return (folder / name).string(); }

  std::filesystem::path folder;
};

int ExitStatus(const ProgramRun& run) {
  return WIFEXITED(run.status) ? WEXITSTATUS(run.status) : -1;
}

// What the dynamic loader says it opened while `program` ran `arguments`
// (from `folder`), through LD_DEBUG_OUTPUT, apart from what the command
// itself prints.
std::string LoaderLog(const std::filesystem::path& folder, const std::string& name,
                      const std::string& arguments, ProgramRun* run) {
  const std::filesystem::path log = folder / ("loader-" + name);
  *run = RunProgram("cd " + folder.string() + " && LD_DEBUG=files LD_DEBUG_OUTPUT=" + log.string() +
                        " " + TINTORA_CLI_PATH,
                    arguments);
  std::string said;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().filename().string().starts_with(log.filename().string() + ".")) {
      std::ifstream in(entry.path());
      said += std::string(std::istreambuf_iterator<char>(in), {});
    }
  }
  return said;
}

TEST_F(ProgramStartTest, OnlyTheCommandsOfImageFilesLoadTheImageLibrary) {
  const struct {
    const char* name;
    const char* arguments;
    bool loads;
  } cases[] = {
      {"version", "--version", false},
      {"render-help", "render --help", false},
      {"info", "info", false},
      {"params", "params", false},
      {"lut", "lut --preset sepia --size 2 -o look.cube", false},
      {"pipe", "pipe --size 2x1 --pix-fmt rgb24 < frame.raw > graded.raw", false},
      {"render", "render in.png out.png", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    ProgramRun run;
    const std::string log = LoaderLog(folder, c.name, c.arguments, &run);
    EXPECT_EQ(ExitStatus(run), 0) << run.out;
    // The loader's account is there at all: the program's C++ library is in it.
    ASSERT_NE(log.find("file=libstdc++.so"), std::string::npos) << log.substr(0, 2000);
    EXPECT_EQ(log.find("file=libOpenImageIO.so") != std::string::npos, c.loads);
    EXPECT_EQ(log.find(std::string("/") + TINTORA_FILES_LIBRARY + " [0]") != std::string::npos,
              c.loads);
  }
  EXPECT_EQ(std::filesystem::file_size(Path("graded.raw")), 6u);
  EXPECT_GT(std::filesystem::file_size(Path("look.cube")), 0u);
  EXPECT_TRUE(std::filesystem::exists(Path("out.png")));
}

// The program alone in a folder, where neither the build tree's nor an
// install's files library is, then with a file there that is not the
// library of its build: every command that needs it says which file it could
// not load and why, on one line, with the status of a failed set-up; the
// other commands and every command's help run as before.
TEST_F(ProgramStartTest, AFilesLibraryThatDoesNotLoadIsSaidOnOneLine) {
  const std::filesystem::path alone = folder / "bin";
  std::filesystem::create_directories(alone);
  std::filesystem::copy_file(TINTORA_CLI_PATH, alone / "tintora");
  const std::string program = (alone / "tintora").string();
  const std::string library = (alone / TINTORA_FILES_LIBRARY).string();
  const std::string in = Path("in.png"), out = Path("out.png");

  // What is put where the library should be, and what the program says of it.
  const struct {
    const char* what;
    std::string copiedFrom;  // nothing put there when empty
    std::string text;        // or a file of this text
    std::string reason;
  } libraries[] = {
      {"missing", "", "", "cannot open shared object file: No such file or directory"},
      {"not a library", "", "not a shared library\n", "file too short"},
      {"no entry", TINTORA_PLUGIN_PATH, "", "it has no tintora_file_commands"},
      {"another build", TINTORA_OTHER_BUILD_FILES, "",
       std::string("it is of tintora 0.0, the program of ") + tintora::VersionText},
  };
  for (const auto& l : libraries) {
    SCOPED_TRACE(l.what);
    std::filesystem::remove(library);
    if (!l.copiedFrom.empty()) std::filesystem::copy_file(l.copiedFrom, library);
    if (!l.text.empty()) std::ofstream(library) << l.text;
    const std::string& reason = l.reason;
    const struct {
      const char* command;
      std::string arguments;
    } cases[] = {
        {"render", "render " + in + " " + out},
        {"demo", "demo " + Path("demo")},
        {"studio", "studio " + in + " --port 0"},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.arguments);
      const ProgramRun run = RunProgram(program, c.arguments);
      EXPECT_EQ(ExitStatus(run), 1);
      EXPECT_EQ(run.out, std::string("tintora ") + c.command + ": cannot load " + library + ": " +
                             reason + "\n");
    }
    // A farm's tools still get the summary object they read.
    const ProgramRun json =
        RunProgram(program, "render " + in + " " + out + " --log json 2>/dev/null");
    EXPECT_EQ(ExitStatus(json), 1);
    EXPECT_EQ(json.out.rfind("{\"summary\":{", 0), 0u) << json.out;
    EXPECT_NE(json.out.find("cannot load " + library), std::string::npos) << json.out;

    EXPECT_EQ(ExitStatus(RunProgram(program, "--version")), 0);
    const ProgramRun help = RunProgram(program, "render --help");
    EXPECT_EQ(ExitStatus(help), 0);
    EXPECT_NE(help.out.find("Renders an image file"), std::string::npos);
  }
  EXPECT_FALSE(std::filesystem::exists(out));
  EXPECT_FALSE(std::filesystem::exists(Path("demo")));
}

}  // namespace
