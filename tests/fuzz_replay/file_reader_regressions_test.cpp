// Inputs the fuzzers found that once broke the host's file readers.
#include <gtest/gtest.h>

#include <string>

#include "runtime/preset_format.h"
#include "runtime/settings_file.h"

namespace {

using tintora::host::ParsePreset;
using tintora::host::ParseSettings;

// A number beyond the range of a double is valid JSON syntax but cannot be
// held; it must be an error of the file, not an exception out of the reader.
TEST(FileReaderRegressions, NumberBeyondDoubleIsAnErrorOfTheFile) {
  const char* numbers[] = {"1e400", "-1e400", "417e2836"};
  for (const char* number : numbers) {
    SCOPED_TRACE(number);
    const std::string settings =
        std::string(R"({"format": "tintora-instance-settings", "layout": )") + number + "}";
    const auto readSettings = ParseSettings(settings, "big.json");
    EXPECT_FALSE(readSettings.ok());
    EXPECT_EQ(readSettings.error, "big.json: a number is too large");

    const auto readPreset =
        ParsePreset(std::string(R"({"master": {"hue": )") + number + "}}", "big.preset");
    EXPECT_FALSE(readPreset.ok());
    EXPECT_EQ(readPreset.error, "big.preset: a number is too large");
  }
}

}  // namespace
