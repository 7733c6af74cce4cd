/*
 * Writes the fuzz bytes to a file under a drawn extension, has the host read it, passes the colour
 * channels of each subimage it can through a world and back, and writes the result under a second
 * drawn extension. The extensions and depths are taken from the input first, so whatever remains
 * is the file's content. A refused read ends the run once its message has been checked. Both files
 * lie in one folder that is kept for the whole process, so runs share it.
 */
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz_check.h"
#include "fuzz_input.h"
#include "fuzz_targets.h"
#include "runtime/core/safe_write.h"
#include "runtime/images/image_channels.h"
#include "runtime/images/image_file.h"
#include "runtime/images/subimage_update.h"

namespace tintora::fuzz {

namespace {

namespace fs = std::filesystem;

constexpr std::array<const char*, 8> Extensions = {".exr", ".tif", ".png", ".jpg",
                                                   ".dpx", ".cin", ".tga", ".hdr"};

// A folder of this process's own for the files a run reads and writes,
// removed when the process ends.
class RunFolder {
 public:
  RunFolder() {
    std::string pattern = (fs::temp_directory_path() / "tintora-fuzz-XXXXXX").string();
    // mkdtemp fills in the X's in place, so the pattern is a real path only after success. On
    // failure path_ stays empty and the destructor removes nothing.
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~RunFolder() {
    // With an error_code, a removal that fails does not throw out of the destructor.
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

const fs::path& Folder() {
  static const RunFolder folder;
  return folder.path();
}

void CheckOneLine(const std::string& error, const std::string& path) {
  TINTORA_FUZZ_CHECK(error.find("\"" + path + "\"") != std::string::npos);
  TINTORA_FUZZ_CHECK(error.find('\n') == std::string::npos);
}

bool NoTemporaryLeft() {
  for (const auto& entry : fs::directory_iterator(Folder())) {
    if (entry.path().filename().string().starts_with(host::TemporaryPrefix)) return false;
  }
  return true;
}

}  // namespace

int FuzzImageFile(const uint8_t* data, size_t size) {
  FuzzInput input(data, size);
  const std::string in = (Folder() / ("in" + std::string(Extensions[input.Below(8)]))).string();
  const std::string out = (Folder() / ("out" + std::string(Extensions[input.Below(8)]))).string();
  const int32_t depths[] = {0, 8, 16, 32};
  const int32_t depth = depths[input.Below(4)];
  const int32_t outBits = depths[input.Below(4)];
  {
    // The enclosing block ends the stream's life, which flushes and closes the file before the
    // reader opens it by name.
    std::ofstream file(in, std::ios::binary | std::ios::trunc);
    const std::vector<uint8_t> bytes = input.Bytes(input.Remaining());
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }

  host::ImageReadLimits limits;
  limits.maxMemoryBytes = int64_t{64} << 20;
  limits.maxPixels = int64_t{1} << 20;
  host::ImageFileResult read = host::ReadImageFile(in, limits);
  if (!read.error.empty()) {
    CheckOneLine(read.error, in);
    TINTORA_FUZZ_CHECK(read.file.subimages.empty());
    return 0;
  }
  TINTORA_FUZZ_CHECK(!read.file.subimages.empty());
  host::SubimageUpdate update;
  update.format = host::FileFormatForBits(outBits);
  update.mixedTypesHeld = host::FormatHoldsMixedTypes(out);
  for (host::ImageSubimage& subimage : read.file.subimages) {
    TINTORA_FUZZ_CHECK(!subimage.levels.empty());
    for (const host::ImageLevel& level : subimage.levels) {
      TINTORA_FUZZ_CHECK(int64_t(level.pixels.size()) == host::LevelBytes(level.spec));
    }
    host::ColourChannelsResult found = host::FindColourChannels(subimage.levels.front().spec, "");
    // A subimage whose colour channels are not found stays as it was read and is still written out
    // below.
    if (!found.error.empty()) continue;
    const host::ImageLevel& top = subimage.levels.front();
    // A drawn depth of 0 takes the depth from the samples of the channels found; 8, 16 or 32 is
    // used as it is.
    const int32_t bits =
        depth != 0 ? depth : host::DepthOf(host::SamplesOf(top.spec, found.channels));
    host::OwnedWorld world;
    if (host::ExtractWorld(top, found.channels, bits, world) != ErrNone) continue;
    host::StoreRenderedWorld(*world.record(), found.channels, subimage, update);
  }
  host::ImageWriteResult written = host::WriteImageFile(read.file, out);
  if (!written.error.empty()) CheckOneLine(written.error, out);
  // Checked after a refused write as well as a successful one, since neither may leave a temporary
  // file behind.
  TINTORA_FUZZ_CHECK(NoTemporaryLeft());
  return 0;
}

}  // namespace tintora::fuzz
