// WriteFileSafely: the file reaches its name whole or not at all, links and
// names planted in the folder are never followed or reused, and a failure
// leaves what was there before and no temporary file.

#include "runtime/core/safe_write.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "planted_names.h"

namespace tintora::host {
namespace {

namespace fs = std::filesystem;

// Copies through the stream buffer, so zero bytes and line ends come back unchanged. A file that
// cannot be opened gives an empty string, the same as an empty file.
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
  // A fixed start value makes the bytes the same in every run; the unsigned arithmetic wraps at 32
  // bits.
  uint32_t state = 12345;
  for (unsigned char& byte : bytes) {
    state = state * 1664525u + 1013904223u;
    // The top byte is taken because the low bits of such a generator repeat after a few steps.
    byte = static_cast<unsigned char>(state >> 24);
  }
  return bytes;
}

// Reports on the entry itself, so a symbolic link is seen as a link and not as its target. If the
// entry is missing, the test is marked failed and a zeroed status comes back, which is no regular
// file.
struct stat Lstat(const std::string& path) {
  struct stat status {};
  EXPECT_EQ(lstat(path.c_str(), &status), 0) << path;
  return status;
}

// Builds the whole message WriteFileSafely is expected to return on failure; on success it returns
// the empty string.
std::string Failure(const std::string& path, const std::string& reason) {
  return "cannot write \"" + path + "\": " + reason;
}

// Gives each test a folder of its own and undoes the process-wide state the tests change: the
// planting hook, the mounts and the umask.
class SafeWrite : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name and the pid keep runs side by side out of each other's folder; whatever an
    // earlier run with the same pid left is cleared first.
    folder = fs::path(::testing::TempDir()) /
             ("tintora_safe_write_" +
              std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "." +
              std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    // With mask 022 a new file made with 0666 gets 0644, whatever mask the tests were started
    // with.
    previousMask = umask(022);
  }
  void TearDown() override {
    // The hook may still hold a lambda over locals of a test that stopped early, so it is dropped
    // first.
    StopPlanting();
    // Mounts go before the folder is removed: a mount point cannot be deleted, nor can the files
    // on a disk left read-only.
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
    // Recorded only once mounted, so TearDown unmounts it even if the test stops early.
    mounts.push_back(path);
    return true;
  }

  // The hidden names in `dir`: the writer's temporary files, and anything a
  // test planted.
  static std::set<std::string> Hidden(const std::string& dir) {
    // The directory iterator leaves out . and .., so the result can be compared as an exact set:
    // an empty one means no temporary file was left.
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
      const std::string name = entry.path().filename().string();
      if (name.starts_with(".")) names.insert(name);
    }
    return names;
  }

  fs::path folder;
  std::vector<std::string> mounts;
  // umask can only be read by setting it, so SetUp keeps the value it replaced here.
  mode_t previousMask = 0;
};

// The number becomes 16 lower-case hex digits padded with zeros: 0xdeadbeef has 8 digits and gets
// 8 zeros before them. The whole name is 9 + 16 + 4 = 29 bytes.
TEST(SafeWriteNames, TemporaryNamesAreShortAndRecognised) {
  EXPECT_EQ(TemporaryNameFor(0xdeadbeef), ".tintora-00000000deadbeef.tmp");
  EXPECT_EQ(TemporaryNameFor(~uint64_t{0}), ".tintora-ffffffffffffffff.tmp");
  // The match has to cover the whole name, since a file whose name matches may be deleted as
  // stale.
  const struct {
    std::string name;
    bool ours;
  } cases[] = {
      {TemporaryNameFor(0), true},
      {TemporaryNameFor(0x0123456789abcdef), true},
      {".tintora-0123456789ABCDEF.tmp", false},   // upper case is never made
      {".tintora-0123456789abcde.tmp", false},    // a digit short
      {".tintora-0123456789abcdef0.tmp", false},  // a digit long
      {".tintora-0123456789abcdeg.tmp", false},
      {".tintora-0123456789abcdef.tmp~", false},
      {".tintora-0123456789abcdef.png", false},
      {"tintora-0123456789abcdef.tmp", false},
      {".tintora-tmp.123.deadbeef.out.png", false},
      {"out.png", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsTemporaryName(c.name), c.ours);
  }
}

// The cases include zero bytes, which would cut short a write that treats its input as a C string,
// and an empty input, which must still make a file.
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

// None of these modes is the 0644 a new file would get, so each must have been taken from the old
// file. A file with 0444 gives its owner no right to open it for writing, which does not matter
// when it is replaced.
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
    // While the old name holds the first inode, its number cannot be given out again, so a
    // different number proves a new file.
    EXPECT_NE(Lstat(path).st_ino, Lstat(oldName).st_ino);
  }
  EXPECT_EQ(Hidden(folder.string()), std::set<std::string>{});
}

// Covers a target that exists, one that is missing and one given relative to the link's folder.
// Following the link would change or create the target; replacing it changes only the entry in
// this folder.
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
    // A relative link is resolved from the folder that holds it, not from the test's working
    // directory.
    const std::string target = fs::path(c.target).is_absolute() ? c.target : Path(c.target);
    if (c.targetText != nullptr) {
      EXPECT_EQ(ReadText(target), c.targetText);
    } else {
      // symlink_status does not follow links, so any entry at the missing target's name would be
      // noticed, even a dangling link.
      EXPECT_FALSE(fs::exists(fs::symlink_status(target)));
    }
  }
  EXPECT_EQ(Hidden(folder.string()), std::set<std::string>{});
}

// The entries have names of the writer's own form and stand there before the first write, so they
// must also survive its clearing of stale temporaries.
TEST_F(SafeWrite, LinksAndFoldersAtTemporaryNamesAreNeitherFollowedNorRemoved) {
  fs::create_directories(Path("outside"));
  const std::string target = Path("outside/target.txt");
  WriteText(target, "target");
  std::set<std::string> planted;
  for (const uint64_t random : {0x0ull, 0x1ull, 0xdeadbeefull, 0x7fffffffffffffffull}) {
    const std::string name = TemporaryNameFor(random);
    ASSERT_EQ(symlink(target.c_str(), Path(name).c_str()), 0);
    planted.insert(name);
  }
  const std::string folderName = TemporaryNameFor(0x2);
  fs::create_directories(Path(folderName));
  planted.insert(folderName);
  // Each round replaces the output of the one before, and all twenty together must add no hidden
  // name to the planted ones.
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
    if (name == folderName) {
      EXPECT_TRUE(fs::is_directory(Path(name)));
    } else {
      EXPECT_EQ(fs::read_symlink(Path(name)).string(), target);
    }
  }
}

// Output names as long as the file system takes (255 bytes on ext4 and
// tmpfs): the temporary file beside them has a short name of its own.
TEST_F(SafeWrite, NamesUpToTheFileSystemsLimitAreWritten) {
  // The four bytes of .png come off the count, so 255 is 251 letters and the ending. A temporary
  // name built by adding to the longest output name would pass the limit; the fixed form takes 29
  // bytes.
  for (const size_t length : {size_t{200}, size_t{230}, size_t{244}, size_t{255}}) {
    SCOPED_TRACE(length);
    const std::string path = Path(std::string(length - 4, 'n') + ".png");
    ASSERT_EQ(WriteFileSafely(path, std::string_view("long")), "");
    EXPECT_EQ(ReadText(path), "long");
  }
  // 252 + 4 = 256 bytes, one past the limit. The reason is the system's text alone, without the
  // words about a temporary file.
  const std::string tooLong = Path(std::string(252, 'n') + ".png");
  EXPECT_EQ(WriteFileSafely(tooLong, std::string_view("long")),
            Failure(tooLong, "File name too long"));
  EXPECT_EQ(Hidden(folder.string()), std::set<std::string>{});
}

// Each case pairs an entry to plant with a check that it is unchanged. The hook in the program's
// own openat puts the entry there after the writer has chosen the name and just before the real
// open.
TEST_F(SafeWrite, ANamePlantedBetweenChoiceAndOpenIsNeitherFollowedNorReused) {
  fs::create_directories(Path("outside"));
  const std::string target = Path("outside/target.txt");
  const std::string missing = Path("outside/missing.txt");
  WriteText(target, "target");
  std::string plantedName;
  // Opening a FIFO for writing blocks while it has no reader, so the last case could hang if the
  // planted entry were simply opened.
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
    // Plants once only: the first name is taken when the real open runs, and the writer's next try
    // goes ahead untouched.
    PlantAtTemporaryNames(
        [&](int, const char* name) {
          plantedName = name;
          c.plant(dir + "/" + name);
        },
        1);
    ASSERT_EQ(WriteFileSafely(path, std::string_view("new")), "");
    // Stopping drops the hook with its references to this round's locals but keeps the count,
    // which is read next.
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
  // The limit must be above the number of names the writer tries; otherwise a later open would go
  // through and the write would succeed.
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
  // A repeated name would make the hook's symlink fail, so each count stands for a link of its
  // own. Equal numbers mean none was removed and no temporary file was added.
  EXPECT_EQ(int(Hidden(folder.string()).size()), PlantedCount());
  EXPECT_EQ(ReadText(path), "previous");
  EXPECT_EQ(ReadText(target), "target");
}

TEST_F(SafeWrite, FullAndReadOnlyDisksLeaveThePreviousFileAndNoTemporary) {
  const std::string noSpace = "No space left on device";
  // The bare no-space reason comes from writing the bytes once the temporary file exists; the
  // longer ones come when it cannot be made at all. 1 << 20 is 1048576 bytes against a disk of
  // 65536. With nr_inodes=2 the root folder takes one inode and the previous file the other, so
  // none is left.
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
    // Each case has its own mount point, disk0, disk1 and so on, since the earlier ones stay
    // mounted until TearDown.
    const std::string dir = Path("disk" + std::to_string(disk++));
    if (!MountTmpfs(fs::path(dir).filename().string(), c.options))
      GTEST_SKIP() << "cannot mount a tmpfs";
    const std::string path = dir + "/out.png";
    WriteText(path, "previous contents");
    ASSERT_EQ(ReadText(path), "previous contents");
    if (c.fill) {
      std::ofstream ballast(dir + "/ballast", std::ios::binary);
      const std::vector<char> block(4096, 'b');
      // Flushing every block sends it to the disk at once, so the loop ends at the first block
      // that does not fit.
      while (ballast.write(block.data(), std::streamsize(block.size())) && ballast.flush()) {
      }
      struct statvfs space {};
      ASSERT_EQ(statvfs(dir.c_str(), &space), 0);
      // With a block still free, the three new bytes could be written and the case would prove
      // nothing.
      ASSERT_EQ(space.f_bavail, 0u);
    }
    if (c.readOnly) {
      // Done only now, because the previous file could not be put on a read-only disk.
      ASSERT_EQ(mount("tmpfs", dir.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, c.options.c_str()), 0);
    }
    EXPECT_EQ(WriteFileSafely(path, c.bytes), Failure(path, c.reason));
    EXPECT_EQ(ReadText(path), "previous contents");
    EXPECT_EQ(Hidden(dir), std::set<std::string>{});
  }
}

// Unlike a link to a file, a link to a folder is refused and not replaced. Paths that end in a
// slash or in .. get a reason of their own.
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

// A temporary file held open with a lock by another process: another run
// that writes the same folder, whose pid may mean nothing here (another PID
// namespace, another machine on the same file server).
class LockHolder {
 public:
  // Returns only when the child has answered, so the lock is in place by then or the test is
  // marked failed. `ready` carries the answer to the parent; `release_` holds the child until the
  // parent closes its end.
  explicit LockHolder(const std::string& path) {
    int ready[2];
    EXPECT_EQ(pipe(ready), 0);
    EXPECT_EQ(pipe(release_), 0);
    child_ = fork();
    if (child_ == 0) {
      close(ready[0]);
      // The child must drop its own copy of the write end, or its read below would never see the
      // end of the pipe.
      close(release_[1]);
      const int fd = open(path.c_str(), O_WRONLY);
      struct flock lock {};
      lock.l_type = F_WRLCK;
      lock.l_whence = SEEK_SET;
      // This lock belongs to the open file description, not to a pid. The zeroed start and length
      // cover the whole file, and the zeroed l_pid is what this kind of lock requires.
      const char done = (fd >= 0 && fcntl(fd, F_OFD_SETLK, &lock) == 0) ? 'y' : 'n';
      if (write(ready[1], &done, 1) != 1) _exit(1);
      // Waits until the parent closes its end, when the read returns 0; the same happens if the
      // test process dies.
      char ignored = 0;
      (void)!read(release_[0], &ignored, 1);
      // _exit skips the exit handlers and the buffered output the child copied from the test
      // process.
      _exit(0);
    }
    // With this copy closed, a child that ends without answering makes the read below return 0
    // instead of blocking.
    close(ready[1]);
    close(release_[0]);
    char done = 0;
    EXPECT_EQ(read(ready[0], &done, 1), 1);
    EXPECT_EQ(done, 'y');
    close(ready[0]);
  }
  ~LockHolder() { Release(); }
  // Closing the pipe ends the child, and its exit drops the lock; waiting for it means the lock is
  // gone on return. Setting child_ to 0 turns a second call, such as the destructor's, into
  // nothing, and a failed fork (-1) is skipped too.
  void Release() {
    if (child_ <= 0) return;
    close(release_[1]);
    waitpid(child_, nullptr, 0);
    child_ = 0;
  }

 private:
  pid_t child_ = 0;
  int release_[2]{};
};

TEST_F(SafeWrite, OnlyUnlockedTemporariesOfThisUserAreStale) {
  fs::create_directories(Path("outside"));
  const std::string target = Path("outside/target.txt");
  WriteText(target, "target");
  // What stands at each name. Only a plain unlocked file of this user, at a name of the exact
  // form, may be removed.
  enum Kind { File, Locked, Link, Folder, OtherUsersFile };
  const struct {
    std::string name;
    Kind kind;
    bool removed;
  } cases[] = {
      {TemporaryNameFor(0xdeadbeef), File, true},
      {TemporaryNameFor(0x0badf00d), File, true},
      {TemporaryNameFor(0x1), Locked, false},
      {TemporaryNameFor(0x11111111), Link, false},
      {TemporaryNameFor(0x22222222), Folder, false},
      {TemporaryNameFor(0x33333333), OtherUsersFile, false},
      {".tintora-tmp.1.deadbeef.out.png", File, false},
      {".tintora-0123456789abcdef.tmp.png", File, false},
      {"out.png", File, false},
  };
  std::vector<std::unique_ptr<LockHolder>> holders;
  for (const auto& c : cases) {
    const std::string path = Path(c.name);
    switch (c.kind) {
      case File:
      case Locked:
      case OtherUsersFile:
        // Each file holds its own name, so the check below notices changed contents as well as a
        // missing file.
        WriteText(path, c.name);
        if (c.kind == OtherUsersFile) {
          // Giving a file to another user takes privilege, so the test has to run with it.
          ASSERT_EQ(chown(path.c_str(), 4242, 4242), 0);
        }
        if (c.kind == Locked) holders.push_back(std::make_unique<LockHolder>(path));
        break;
      case Link:
        ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0);
        break;
      case Folder:
        fs::create_directories(path);
        break;
    }
  }
  // The argument is the output file, and the folder it lies in is the one searched. The two
  // removed are the first two cases.
  EXPECT_EQ(RemoveStaleTemporaries(Path("out.png")), 2);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Looks at the entry itself, so the link counts as present whatever its target.
    EXPECT_EQ(fs::exists(fs::symlink_status(Path(c.name))), !c.removed);
    if (!c.removed && c.kind != Link && c.kind != Folder) {
      EXPECT_EQ(ReadText(Path(c.name)), c.name);
    }
  }
  EXPECT_EQ(ReadText(target), "target");
  EXPECT_EQ(RemoveStaleTemporaries(Path("out.png")), 0);
  // Once its writer has let go (it ended), the locked one is stale too.
  holders.clear();
  // Clearing the holders waited for the child to end, so the lock is gone and exactly that one
  // file is removed.
  EXPECT_EQ(RemoveStaleTemporaries(Path("out.png")), 1);
  EXPECT_FALSE(fs::exists(Path(TemporaryNameFor(0x1))));
  // A folder that does not exist means nothing to remove, not an error.
  EXPECT_EQ(RemoveStaleTemporaries(Path("missing-folder/out.png")), 0);
}

TEST_F(SafeWrite, WritingAFileRemovesTheStaleTemporariesBesideIt) {
  const std::string stale = TemporaryNameFor(0xdeadbeef);
  const std::string live = TemporaryNameFor(0xfeedface);
  WriteText(Path(stale), "left by a killed run");
  WriteText(Path(live), "being written by another run");
  // The lock is what tells the two files apart: both names have the exact form and both files
  // belong to this user.
  LockHolder writer(Path(live));
  ASSERT_EQ(WriteFileSafely(Path("out.png"), std::string_view("new")), "");
  EXPECT_EQ(ReadText(Path("out.png")), "new");
  EXPECT_EQ(Hidden(folder.string()), std::set<std::string>{live});
  EXPECT_EQ(ReadText(Path(live)), "being written by another run");
}

// A FIFO's reader would wait for ever, and a device or socket is not a file
// the output could replace: refused, left as they are, nothing made beside.
TEST_F(SafeWrite, OnlyRegularFilesAreReplaced) {
  ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
  ASSERT_EQ(symlink(Path("fifo").c_str(), Path("link-to-fifo").c_str()), 0);
  ASSERT_EQ(symlink("/dev/null", Path("link-to-device").c_str()), 0);
  // Binding makes the socket's entry in the folder; it stays after the descriptor is closed, until
  // TearDown removes the folder.
  const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socketPath = Path("socket");
  // Strictly less leaves room for the terminating zero that strcpy writes.
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, socketPath.c_str());
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  // Making a device takes privilege; without it the table below repeats the link to /dev/null in
  // its place.
  const bool device = mknod(Path("device").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
  // The reason given for a link is about what it leads to: a link to a FIFO or device is refused,
  // while one to a regular file is replaced.
  const struct {
    std::string name;
    std::string reason;
  } cases[] = {
      {"fifo", "it is a FIFO, not a regular file"},
      {"link-to-fifo", "it is a FIFO, not a regular file"},
      {"link-to-device", "it is a device, not a regular file"},
      {"socket", "it is a socket, not a regular file"},
      {device ? "device" : "link-to-device", "it is a device, not a regular file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Taken from the entry itself, so for the links an unchanged inode shows that the link was not
    // replaced.
    const struct stat before = Lstat(Path(c.name));
    EXPECT_EQ(WhyNotWritable(Path(c.name)), c.reason);
    EXPECT_EQ(WriteFileSafely(Path(c.name), std::string_view("new")),
              Failure(Path(c.name), c.reason));
    const struct stat after = Lstat(Path(c.name));
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_ino, before.st_ino);
  }
  close(listener);
  // An empty answer means the path can be written, whether nothing is there yet or a regular file
  // is.
  EXPECT_EQ(WhyNotWritable(Path("missing.png")), "");
  WriteText(Path("plain.png"), "plain");
  EXPECT_EQ(WhyNotWritable(Path("plain.png")), "");
  EXPECT_EQ(WhyNotWritable(folder.string()), "it is a folder");
  EXPECT_EQ(Hidden(folder.string()), std::set<std::string>{});
}

}  // namespace
}  // namespace tintora::host
