// WriteFileSafely: the file reaches its name whole or not at all, links and
// names planted in the folder are never followed or reused, and a failure
// leaves what was there before and no temporary file.

#include "runtime/core/safe_write.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "planted_names.h"

namespace tintora::host {
namespace {

namespace fs = std::filesystem;

std::string ReadText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream file(path, std::ios::binary);
  file << text;
}

std::string Bytes(std::span<const unsigned char> bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// Bytes no compression would shrink, for files that must not fit a disk.
std::vector<unsigned char> Noise(size_t size) {
  std::vector<unsigned char> bytes(size);
  uint32_t state = 12345;
  for (unsigned char& byte : bytes) {
    state = state * 1664525u + 1013904223u;
    byte = static_cast<unsigned char>(state >> 24);
  }
  return bytes;
}

struct stat Lstat(const std::string& path) {
  struct stat status {};
  EXPECT_EQ(lstat(path.c_str(), &status), 0) << path;
  return status;
}

// A pid no process has: a child's, once it has ended and been reaped.
int64_t DeadPid() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_EQ(kill(child, 0), -1);
  EXPECT_EQ(errno, ESRCH);
  return child;
}

std::string Failure(const std::string& path, const std::string& reason) {
  return "cannot write \"" + path + "\": " + reason;
}

class SafeWrite : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fs::path(::testing::TempDir()) /
             ("tintora_safe_write_" +
              std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "." +
              std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    previousMask = umask(022);
  }
  void TearDown() override {
    StopPlanting();
    for (const std::string& mount : mounts) umount(mount.c_str());
    fs::remove_all(folder);
    umask(previousMask);
  }

  std::string Path(const std::string& name) const { return (folder / name).string(); }

  // A tmpfs at `name` with these mount options; false when this machine does
  // not let the test mount one.
  bool MountTmpfs(const std::string& name, const std::string& options) {
    const std::string path = Path(name);
    fs::create_directories(path);
    if (mount("tmpfs", path.c_str(), "tmpfs", 0, options.c_str()) != 0) return false;
    mounts.push_back(path);
    return true;
  }

  // The hidden names in `dir`: the writer's temporary files, and anything a
  // test planted.
  static std::set<std::string> Hidden(const std::string& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
      const std::string name = entry.path().filename().string();
      if (name.starts_with(".")) names.insert(name);
    }
    return names;
  }

  fs::path folder;
  std::vector<std::string> mounts;
  mode_t previousMask = 0;
};

TEST(SafeWriteNames, TemporaryNamesCarryThePidARandomNumberAndTheName) {
  const struct {
    std::string name;
    int64_t pid;
    uint32_t random;
    std::string expected;
  } cases[] = {
      {"out.png", 123, 0xdeadbeef, ".tintora-tmp.123.deadbeef.out.png"},
      {"a b.json", 1, 1, ".tintora-tmp.1.00000001.a b.json"},
      {"x", 4194304, 0xffffffff, ".tintora-tmp.4194304.ffffffff.x"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TemporaryNameFor(c.name, c.pid, c.random), c.expected);
  }
}

TEST_F(SafeWrite, ANewFileHoldsExactlyTheBytesGiven) {
  const struct {
    const char* label;
    std::vector<unsigned char> bytes;
  } cases[] = {
      {"text", {'h', 'e', 'l', 'l', 'o', '\n'}},
      {"binary", {0, 255, 0, 0, 13, 10, 26, 0}},
      {"empty", {}},
      {"several megabytes", Noise(3 << 20)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string path = Path(std::string(c.label) + ".bin");
    ASSERT_EQ(WriteFileSafely(path, c.bytes), "");
    EXPECT_EQ(ReadText(path), Bytes(c.bytes));
    const struct stat status = Lstat(path);
    EXPECT_TRUE(S_ISREG(status.st_mode));
    EXPECT_EQ(status.st_mode & 07777, 0644u);  // 0666 less the umask, as any new file
  }
  ASSERT_EQ(WriteFileSafely(Path("text.txt"), std::string_view("as text")), "");
  EXPECT_EQ(ReadText(Path("text.txt")), "as text");
  EXPECT_EQ(Hidden(folder.string()), std::set<std::string>{});
}

TEST_F(SafeWrite, AReplacedFileKeepsItsPermissionsAndIsNotWrittenInPlace) {
  for (const mode_t mode : {0600u, 0640u, 0755u, 0444u}) {
    SCOPED_TRACE(mode);
    const std::string path = Path("settings-" + std::to_string(mode) + ".json");
    WriteText(path, "previous contents, longer than the new ones");
    ASSERT_EQ(chmod(path.c_str(), mode), 0);
    // A second name of the old file shows whether its bytes were rewritten.
    const std::string oldName = path + ".old";
    ASSERT_EQ(link(path.c_str(), oldName.c_str()), 0);

    ASSERT_EQ(WriteFileSafely(path, std::string_view("new")), "");
    EXPECT_EQ(ReadText(path), "new");
    EXPECT_EQ(Lstat(path).st_mode & 07777, mode);
    EXPECT_EQ(ReadText(oldName), "previous contents, longer than the new ones");
    EXPECT_NE(Lstat(path).st_ino, Lstat(oldName).st_ino);
  }
  EXPECT_EQ(Hidden(folder.string()), std::set<std::string>{});
}

TEST_F(SafeWrite, ALinkAtTheDestinationIsReplacedAndItsTargetUntouched) {
  fs::create_directories(Path("outside"));
  WriteText(Path("outside/target.txt"), "target");
  WriteText(Path("neighbour.txt"), "neighbour");
  const struct {
    const char* link;
    std::string target;
    const char* targetText;  // null: the target does not exist
  } cases[] = {
      {"to-outside.png", Path("outside/target.txt"), "target"},
      {"to-missing.png", Path("outside/missing.txt"), nullptr},
      {"to-neighbour.png", "neighbour.txt", "neighbour"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.link);
    const std::string path = Path(c.link);
    ASSERT_EQ(symlink(c.target.c_str(), path.c_str()), 0);
    ASSERT_EQ(WriteFileSafely(path, std::string_view("new")), "");
    EXPECT_TRUE(S_ISREG(Lstat(path).st_mode));
    EXPECT_EQ(ReadText(path), "new");
    const std::string target = fs::path(c.target).is_absolute() ? c.target : Path(c.target);
    if (c.targetText != nullptr) {
      EXPECT_EQ(ReadText(target), c.targetText);
    } else {
      EXPECT_FALSE(fs::exists(fs::symlink_status(target)));
    }
  }
  EXPECT_EQ(Hidden(folder.string()), std::set<std::string>{});
}

TEST_F(SafeWrite, EntriesAtThisProcessTemporaryNamesAreLeftAlone) {
  fs::create_directories(Path("outside"));
  const std::string target = Path("outside/target.txt");
  WriteText(target, "target");
  std::set<std::string> planted;
  for (const uint32_t random : {0x00000000u, 0x00000001u, 0xdeadbeefu, 0x7fffffffu}) {
    const std::string name = TemporaryNameFor("out.png", getpid(), random);
    ASSERT_EQ(symlink(target.c_str(), Path(name).c_str()), 0);
    planted.insert(name);
  }
  for (const uint32_t random : {0x00000002u, 0xfffffffeu, 0xffffffffu}) {
    const std::string name = TemporaryNameFor("out.png", getpid(), random);
    WriteText(Path(name), "planted");
    planted.insert(name);
  }
  for (int round = 0; round < 20; ++round) {
    ASSERT_EQ(WriteFileSafely(Path("out.png"), std::string_view("round " + std::to_string(round))),
              "");
  }
  EXPECT_EQ(ReadText(Path("out.png")), "round 19");
  EXPECT_TRUE(S_ISREG(Lstat(Path("out.png")).st_mode));
  EXPECT_EQ(ReadText(target), "target");
  EXPECT_EQ(Hidden(folder.string()), planted);
  for (const std::string& name : planted) {
    SCOPED_TRACE(name);
    if (S_ISLNK(Lstat(Path(name)).st_mode)) {
      EXPECT_EQ(fs::read_symlink(Path(name)).string(), target);
    } else {
      EXPECT_EQ(ReadText(Path(name)), "planted");
    }
  }
}

TEST_F(SafeWrite, ANamePlantedBetweenChoiceAndOpenIsNeitherFollowedNorReused) {
  fs::create_directories(Path("outside"));
  const std::string target = Path("outside/target.txt");
  const std::string missing = Path("outside/missing.txt");
  WriteText(target, "target");
  std::string plantedName;
  const struct {
    const char* label;
    std::function<void(const std::string& path)> plant;
    std::function<void(const std::string& path)> check;  // the planted entry afterwards
  } cases[] = {
      {"link to a file outside",
       [&](const std::string& path) { ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0); },
       [&](const std::string& path) {
         EXPECT_EQ(fs::read_symlink(path).string(), target);
         EXPECT_EQ(ReadText(target), "target");
       }},
      {"link to a missing file outside",
       [&](const std::string& path) { ASSERT_EQ(symlink(missing.c_str(), path.c_str()), 0); },
       [&](const std::string& path) {
         EXPECT_EQ(fs::read_symlink(path).string(), missing);
         EXPECT_FALSE(fs::exists(missing));
       }},
      {"file", [&](const std::string& path) { WriteText(path, "planted"); },
       [&](const std::string& path) { EXPECT_EQ(ReadText(path), "planted"); }},
      {"fifo", [&](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); },
       [&](const std::string& path) { EXPECT_TRUE(S_ISFIFO(Lstat(path).st_mode)); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string dir = Path(c.label);
    fs::create_directories(dir);
    const std::string path = dir + "/out.png";
    PlantAtTemporaryNames(
        [&](int, const char* name) {
          plantedName = name;
          c.plant(dir + "/" + name);
        },
        1);
    ASSERT_EQ(WriteFileSafely(path, std::string_view("new")), "");
    StopPlanting();
    ASSERT_EQ(PlantedCount(), 1);
    EXPECT_EQ(ReadText(path), "new");
    EXPECT_TRUE(S_ISREG(Lstat(path).st_mode));
    // The writer took another name and left the planted entry as it was.
    EXPECT_EQ(Hidden(dir), std::set<std::string>{plantedName});
    c.check(dir + "/" + plantedName);
  }
}

TEST_F(SafeWrite, WhenEveryTemporaryNameIsTakenNothingIsWritten) {
  fs::create_directories(Path("outside"));
  const std::string target = Path("outside/target.txt");
  WriteText(target, "target");
  const std::string path = Path("out.png");
  WriteText(path, "previous");
  PlantAtTemporaryNames(
      [&](int, const char* name) { ASSERT_EQ(symlink(target.c_str(), Path(name).c_str()), 0); },
      1000);
  EXPECT_EQ(WriteFileSafely(path, std::string_view("new")),
            Failure(path,
                    "the file cannot be created: no temporary file can be made beside it: File "
                    "exists"));
  StopPlanting();
  // It tried other names before giving up, and followed none of the links.
  EXPECT_GT(PlantedCount(), 1);
  EXPECT_EQ(int(Hidden(folder.string()).size()), PlantedCount());
  EXPECT_EQ(ReadText(path), "previous");
  EXPECT_EQ(ReadText(target), "target");
}

TEST_F(SafeWrite, FullAndReadOnlyDisksLeaveThePreviousFileAndNoTemporary) {
  const std::string noSpace = "No space left on device";
  const struct {
    const char* label;
    std::string options;
    bool fill;      // fill the disk once the previous file is on it
    bool readOnly;  // remount it read-only once the previous file is on it
    std::vector<unsigned char> bytes;
    std::string reason;
  } cases[] = {
      {"larger than the disk", "size=64k", false, false, Noise(1 << 20), noSpace},
      {"disk already full", "size=64k", true, false, {'n', 'e', 'w'}, noSpace},
      {"no inode left",
       "size=64k,nr_inodes=2",
       false,
       false,
       {'n', 'e', 'w'},
       "the file cannot be created: no temporary file can be made beside it: " + noSpace},
      {"read-only",
       "size=64k",
       false,
       true,
       {'n', 'e', 'w'},
       "the file cannot be created: no temporary file can be made beside it: Read-only file "
       "system"},
  };
  int disk = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string dir = Path("disk" + std::to_string(disk++));
    if (!MountTmpfs(fs::path(dir).filename().string(), c.options))
      GTEST_SKIP() << "cannot mount a tmpfs";
    const std::string path = dir + "/out.png";
    WriteText(path, "previous contents");
    ASSERT_EQ(ReadText(path), "previous contents");
    if (c.fill) {
      std::ofstream ballast(dir + "/ballast", std::ios::binary);
      const std::vector<char> block(4096, 'b');
      while (ballast.write(block.data(), std::streamsize(block.size())) && ballast.flush()) {
      }
      struct statvfs space {};
      ASSERT_EQ(statvfs(dir.c_str(), &space), 0);
      ASSERT_EQ(space.f_bavail, 0u);
    }
    if (c.readOnly) {
      ASSERT_EQ(mount("tmpfs", dir.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, c.options.c_str()), 0);
    }
    EXPECT_EQ(WriteFileSafely(path, c.bytes), Failure(path, c.reason));
    EXPECT_EQ(ReadText(path), "previous contents");
    EXPECT_EQ(Hidden(dir), std::set<std::string>{});
  }
}

TEST_F(SafeWrite, FailuresNameTheFileAndTheReason) {
  WriteText(Path("plain"), "a file, not a folder");
  fs::create_directories(Path("folder"));
  ASSERT_EQ(symlink(Path("folder").c_str(), Path("link-to-folder").c_str()), 0);
  const std::string noFolder = "the file cannot be created: its folder cannot be opened: ";
  const struct {
    std::string path;
    std::string reason;
  } cases[] = {
      {"", "no file name given"},
      {Path("missing/out.png"), noFolder + "No such file or directory"},
      {Path("plain/out.png"), noFolder + "Not a directory"},
      {Path("folder"), "it is a folder"},
      {Path("link-to-folder"), "it is a folder"},
      {Path("folder") + "/", "it names a folder, not a file"},
      {Path("folder/.."), "it names a folder, not a file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(WriteFileSafely(c.path, std::string_view("new")), Failure(c.path, c.reason));
  }
  EXPECT_EQ(ReadText(Path("plain")), "a file, not a folder");
  EXPECT_TRUE(fs::is_empty(Path("folder")));
  EXPECT_EQ(Hidden(folder.string()), std::set<std::string>{});
}

TEST_F(SafeWrite, OnlyStaleTemporariesOfTheSameNameAndUserAreRemoved) {
  const int64_t dead = DeadPid();
  fs::create_directories(Path("outside"));
  const std::string target = Path("outside/target.txt");
  WriteText(target, "target");
  enum Kind { File, Link, Folder, OtherUsersFile };
  const struct {
    std::string name;
    Kind kind;
    bool removed;
  } cases[] = {
      {TemporaryNameFor("out.png", dead, 0xdeadbeef), File, true},
      {TemporaryNameFor("out.png", dead, 0x0badf00d), File, true},
      {TemporaryNameFor("out.png", getppid(), 0xdeadbeef), File, false},  // a live process
      {TemporaryNameFor("out.png", 1, 0xdeadbeef), File, false},
      {TemporaryNameFor("out.png", getpid(), 0xdeadbeef), File, false},  // this process
      {TemporaryNameFor("other.png", dead, 0xdeadbeef), File, false},
      {TemporaryNameFor("out.png.bak", dead, 0xdeadbeef), File, false},
      {TemporaryNameFor("out", dead, 0xdeadbeef), File, false},
      {".tintora-tmp." + std::to_string(dead) + ".deadbee.out.png", File, false},
      {".tintora-tmp.x" + std::to_string(dead) + ".deadbeef.out.png", File, false},
      {".tintora-tmp.-" + std::to_string(dead) + ".deadbeef.out.png", File, false},
      {TemporaryNameFor("out.png", dead, 0x11111111), Link, false},
      {TemporaryNameFor("out.png", dead, 0x22222222), Folder, false},
      {TemporaryNameFor("out.png", dead, 0x33333333), OtherUsersFile, false},
      {"out.png", File, false},
  };
  for (const auto& c : cases) {
    const std::string path = Path(c.name);
    switch (c.kind) {
      case File:
      case OtherUsersFile:
        WriteText(path, c.name);
        if (c.kind == OtherUsersFile) {
          ASSERT_EQ(chown(path.c_str(), 4242, 4242), 0);
        }
        break;
      case Link:
        ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0);
        break;
      case Folder:
        fs::create_directories(path);
        break;
    }
  }
  EXPECT_EQ(RemoveStaleTemporaries(Path("out.png")), 2);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(fs::exists(fs::symlink_status(Path(c.name))), !c.removed);
    if (!c.removed && (c.kind == File || c.kind == OtherUsersFile)) {
      EXPECT_EQ(ReadText(Path(c.name)), c.name);
    }
  }
  EXPECT_EQ(ReadText(target), "target");
  EXPECT_EQ(RemoveStaleTemporaries(Path("out.png")), 0);
  EXPECT_EQ(RemoveStaleTemporaries(Path("missing-folder/out.png")), 0);
}

TEST_F(SafeWrite, WritingAFileRemovesItsStaleTemporaries) {
  const int64_t dead = DeadPid();
  const std::string stale = TemporaryNameFor("out.png", dead, 0xdeadbeef);
  const std::string otherName = TemporaryNameFor("other.png", dead, 0xdeadbeef);
  WriteText(Path(stale), "left by a killed run");
  WriteText(Path(otherName), "left by a killed run");
  ASSERT_EQ(WriteFileSafely(Path("out.png"), std::string_view("new")), "");
  EXPECT_EQ(ReadText(Path("out.png")), "new");
  EXPECT_EQ(Hidden(folder.string()), std::set<std::string>{otherName});
}

}  // namespace
}  // namespace tintora::host
