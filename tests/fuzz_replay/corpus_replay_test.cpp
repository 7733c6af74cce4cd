/*
 * Feeds every stored corpus file, and then an empty input, to the fuzz target it belongs to, as
 * ordinary tests. The Targets table drives it all: each entry gives one instance of both tests,
 * and its name selects the corpus folder.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "fuzz_targets.h"

namespace {

// The name is also used as a test name, so it may hold only letters, digits and underscores.
struct Target {
  const char* name;
  int (*run)(const uint8_t*, size_t);
};

const Target Targets[] = {
    {"arbitrary_data", tintora::fuzz::FuzzArbitraryData},
    {"render", tintora::fuzz::FuzzRender},
    {"control_events", tintora::fuzz::FuzzControlEvents},
    {"settings_file", tintora::fuzz::FuzzSettingsFile},
    {"preset_file", tintora::fuzz::FuzzPresetFile},
    {"image_file", tintora::fuzz::FuzzImageFile},
};

// GoogleTest finds this by argument type and prints the name in place of the struct's raw bytes.
void PrintTo(const Target& target, std::ostream* os) {
  *os << target.name;
}

// A file that cannot be opened reads as empty.
std::vector<uint8_t> ReadBytes(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
}

class CorpusReplay : public ::testing::TestWithParam<Target> {};

// A target that breaks a promise aborts, so a bad input fails the test with
// the input's name as the last trace line.
TEST_P(CorpusReplay, EveryStoredInputRunsCleanly) {
  const std::filesystem::path folder = std::filesystem::path(TINTORA_FUZZ_CORPUS) / GetParam().name;
  std::vector<std::filesystem::path> inputs;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.is_regular_file()) inputs.push_back(entry.path());
  }
  // Directory order is unspecified; sorting makes each run replay the inputs in the same order.
  std::sort(inputs.begin(), inputs.end());
  // An empty folder would otherwise pass without running anything.
  ASSERT_FALSE(inputs.empty()) << folder;
  for (const auto& path : inputs) {
    SCOPED_TRACE(path.string());
    const std::vector<uint8_t> bytes = ReadBytes(path);
    EXPECT_EQ(GetParam().run(bytes.data(), bytes.size()), 0);
  }
}

// The empty input is where every run of the fuzzer starts.
TEST_P(CorpusReplay, EmptyInputRunsCleanly) {
  // The pointer is null as well, so a target must look at the size before it reads.
  EXPECT_EQ(GetParam().run(nullptr, 0), 0);
}

INSTANTIATE_TEST_SUITE_P(Targets, CorpusReplay, ::testing::ValuesIn(Targets),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
