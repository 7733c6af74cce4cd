// What stands at a render's outputs: special files, other frames' inputs,
// and what --skip-existing and --update take for a finished frame. Every
// refusal comes before any frame is read or written.

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>

#include "runtime/images/image_io.h"
#include "test_support/bad_files.h"

namespace {

namespace fs = std::filesystem;

using OutputTargets = BadInputTest;

std::string Frame(const std::string& stem, int frame) {
  return stem + "." + std::to_string(10000 + frame).substr(1) + ".png";
}

int ExitStatus(int status) {
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The status of each frame in a --log json run's lines.
std::map<int, std::string> FrameStatuses(const std::string& text) {
  std::map<int, std::string> statuses;
  size_t start = 0;
  for (size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    if (line.empty() || line.front() != '{') continue;
    const nlohmann::json object = nlohmann::json::parse(line);
    if (object.contains("frame")) statuses[object["frame"]] = object["status"];
  }
  return statuses;
}

// A socket bound at `path` for the life of the object.
class BoundSocket {
 public:
  explicit BoundSocket(const std::string& path) : fd_(socket(AF_UNIX, SOCK_STREAM, 0)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    EXPECT_LT(path.size(), sizeof address.sun_path);
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    EXPECT_EQ(bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  }
  ~BoundSocket() { close(fd_); }

 private:
  int fd_;
};

// Frame 2's output of a three-frame run is a special file: the run is
// refused in one line naming it, no frame is written, and the entry is left
// as it was (a FIFO's reader is not left waiting on a file put in its place).
TEST_F(OutputTargets, ASpecialFileAtAnOutputRefusesTheRun) {
  for (int f = 1; f <= 3; ++f) WriteGood(Frame("in", f));
  const struct {
    const char* label;
    std::function<void(const std::string& path)> make;
    std::string says;
  } cases[] = {
      {"fifo", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); },
       "it is a FIFO, not a regular file"},
      {"link to a fifo",
       [this](const std::string& p) {
         ASSERT_EQ(mkfifo(Path("a-fifo").c_str(), 0600), 0);
         ASSERT_EQ(symlink(Path("a-fifo").c_str(), p.c_str()), 0);
       },
       "it is a FIFO, not a regular file"},
      {"device", [](const std::string& p) { ASSERT_EQ(symlink("/dev/null", p.c_str()), 0); },
       "it is a device, not a regular file"},
      {"socket", [](const std::string&) {}, "it is a socket, not a regular file"},
      {"folder", [](const std::string& p) { fs::create_directories(p); }, "it is a folder"},
      {"link to a folder",
       [this](const std::string& p) {
         fs::create_directories(Path("a-folder"));
         ASSERT_EQ(symlink(Path("a-folder").c_str(), p.c_str()), 0);
       },
       "it is a folder"},
  };
  int round = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string out = Path("out" + std::to_string(round++));
    fs::create_directories(out);
    const std::string special = Frame(out + "/o", 2);
    c.make(special);
    std::unique_ptr<BoundSocket> bound;
    if (std::string(c.label) == "socket") bound = std::make_unique<BoundSocket>(special);
    struct stat before {};
    ASSERT_EQ(lstat(special.c_str(), &before), 0);
    for (const char* skip : {"", " --skip-existing", " --update"}) {
      SCOPED_TRACE(skip);
      const ProgramRun run =
          Tintora("render " + Path("in.%04d.png") + " " + out + "/o.%04d.png --frames 1-3" + skip);
      EXPECT_EQ(ExitStatus(run.status), 1) << run.out;
      EXPECT_EQ(run.out, "tintora render: cannot write \"" + special + "\": " + c.says + "\n");
      EXPECT_FALSE(fs::exists(Frame(out + "/o", 1)));
      EXPECT_FALSE(fs::exists(Frame(out + "/o", 3)));
      EXPECT_EQ(TemporaryFiles(out), std::vector<std::string>{});
      struct stat after {};
      ASSERT_EQ(lstat(special.c_str(), &after), 0);
      EXPECT_EQ(after.st_mode, before.st_mode);
      EXPECT_EQ(after.st_ino, before.st_ino);
    }
  }
}

// An output in a format with no writer here is refused while the run is
// planned: the input (missing here) is never read, nothing is written.
TEST_F(OutputTargets, AnOutputFormatNotWrittenRefusesTheRunBeforeReading) {
  const struct {
    const char* name;
    std::string says;
  } cases[] = {
      {"out.%04d.cin", "OpenImageIO reads cineon files but cannot write them"},
      {"out.%04d.gif", "gif files are not written here (the formats written are "},
      {"out.%04d.nosuchformat", "no known image format has its extension"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ProgramRun run =
        Tintora("render " + Path("missing.%04d.png") + " " + Path(c.name) + " --frames 1-2");
    EXPECT_EQ(ExitStatus(run.status), 1) << run.out;
    EXPECT_EQ(run.out.rfind("tintora render: cannot write \"" + Path("out.0001."), 0), 0u)
        << run.out;
    EXPECT_NE(run.out.find(c.says), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("missing"), std::string::npos) << run.out;
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1) << run.out;
  }
  EXPECT_EQ(TemporaryFiles(folder), std::vector<std::string>{});
}

// x%d.png into x1%d.png: frame 0 would write x10.png, frame 10's input. The
// whole plan is checked first, so nothing is written and no input changes;
// the same through a link to the input's folder.
TEST_F(OutputTargets, AnOutputThatIsAnotherFramesInputRefusesTheRun) {
  for (int f = 0; f <= 10; ++f) WriteGood("x" + std::to_string(f) + ".png");
  ASSERT_EQ(symlink(folder.c_str(), Path("via").c_str()), 0);
  const std::vector<uint8_t> frame10 = ReadBytes(Path("x10.png"));
  const struct {
    std::string output;
    std::string clash;  // the output that is an input
  } cases[] = {
      {Path("x1%d.png"), Path("x10.png")},
      {Path("via/x1%d.png"), Path("via/x10.png")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.output);
    const ProgramRun run = Tintora("render " + Path("x%d.png") + " " + c.output + " --frames 0-10");
    EXPECT_EQ(ExitStatus(run.status), 1) << run.out;
    EXPECT_EQ(run.out, "tintora render: will not write " + c.clash + ": it is frame 10's input " +
                           Path("x10.png") + " (use --force to allow it)\n");
    EXPECT_EQ(ReadBytes(Path("x10.png")), frame10);
    EXPECT_FALSE(fs::exists(Path("x11.png")));
    EXPECT_EQ(TemporaryFiles(folder.string()), std::vector<std::string>{});
  }
  // A still written over itself through another name is its own input.
  const ProgramRun still = Tintora("render " + Path("x3.png") + " " + Path("via/x3.png"));
  EXPECT_EQ(ExitStatus(still.status), 1) << still.out;
  EXPECT_EQ(still.out, "tintora render: will not write " + Path("via/x3.png") +
                           " over its input (use --force to allow it)\n");
}

// Any name the file system takes (255 bytes) is written: the temporary file
// beside it has a short name of its own.
TEST_F(OutputTargets, OutputNamesUpToTheFileSystemsLimitAreWritten) {
  const std::string input = WriteGood("in.png");
  for (const size_t length : {size_t{226}, size_t{244}, size_t{255}}) {
    SCOPED_TRACE(length);
    const std::string output = Path(std::string(length - 4, 'o') + ".png");
    const ProgramRun run = Tintora("render " + input + " " + output);
    EXPECT_EQ(ExitStatus(run.status), 0) << run.out;
    EXPECT_EQ(tintora::host::ReadImage(output).error, "");
  }
  EXPECT_EQ(TemporaryFiles(folder.string()), std::vector<std::string>{});
}

// Only a regular file that holds something is a finished frame: an empty
// file is rendered again (with a note), a link to a finished frame is one.
TEST_F(OutputTargets, SkipExistingAndUpdateTakeOnlyNonEmptyRegularFilesAsFinished) {
  for (int f = 1; f <= 2; ++f) WriteGood(Frame("in", f));
  // A frame as this run would leave it, stamped with its settings.
  ASSERT_EQ(ExitStatus(Tintora("render " + Path(Frame("in", 1)) + " " + Path("done.png")).status),
            0);
  const std::vector<uint8_t> finished = ReadBytes(Path("done.png"));
  const struct {
    const char* label;
    std::function<void(const std::string& path)> make;
    const char* status;  // of frame 1
    bool noted;          // a note says frame 1's output was empty
  } cases[] = {
      {"missing", [](const std::string&) {}, "written", false},
      {"empty file", [this](const std::string& p) { WriteBytes(p, {}); }, "written", true},
      {"finished file",
       [&](const std::string& p) {
         WriteBytes(p, finished);
         // Newer than its input, for --update.
         fs::last_write_time(p, fs::file_time_type::clock::now() + std::chrono::hours(1));
       },
       "skipped", false},
      {"link to a finished file",
       [&](const std::string& p) {
         WriteBytes(p + ".target", finished);
         fs::last_write_time(p + ".target",
                             fs::file_time_type::clock::now() + std::chrono::hours(1));
         ASSERT_EQ(symlink((p + ".target").c_str(), p.c_str()), 0);
       },
       "skipped", false},
  };
  int round = 0;
  for (const auto& c : cases) {
    for (const char* mode : {"--skip-existing", "--update"}) {
      SCOPED_TRACE(std::string(c.label) + " " + mode);
      const std::string out = Path("out" + std::to_string(round++));
      fs::create_directories(out);
      c.make(Frame(out + "/o", 1));
      const ProgramRun run = Tintora("render " + Path("in.%04d.png") + " " + out +
                                     "/o.%04d.png --frames 1-2 --log json " + mode);
      ASSERT_EQ(ExitStatus(run.status), 0) << run.out;
      const std::map<int, std::string> statuses = FrameStatuses(run.out);
      EXPECT_EQ(statuses.at(1), c.status) << run.out;
      EXPECT_EQ(statuses.at(2), "written") << run.out;
      EXPECT_EQ(run.out.find("is empty, not a finished frame") != std::string::npos, c.noted)
          << run.out;
      if (std::string(c.status) == "skipped") {
        EXPECT_EQ(ReadBytes(Frame(out + "/o", 1)), finished);
      } else {
        EXPECT_EQ(tintora::host::ReadImage(Frame(out + "/o", 1)).error, "");
      }
    }
  }
}

}  // namespace
