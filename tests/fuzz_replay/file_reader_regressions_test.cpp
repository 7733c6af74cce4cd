// Inputs the fuzzers found that once broke the host's file readers.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <string>

#include "runtime/settings/preset_format.h"
#include "runtime/settings/settings_file.h"
#include "runtime/settings/settings_io.h"
#include "test_support/run_program.h"

namespace {

using tintora::host::ParsePreset;
using tintora::host::ParseSettings;
using tintora::host::ReadTextFile;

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

// `text` `count` times over.
std::string Repeated(const std::string& text, int count) {
  std::string repeated;
  for (int i = 0; i < count; ++i) repeated += text;
  return repeated;
}

// Long non-ASCII texts that an error quotes once ended every command: the
// message cut them through a character and the JSON printer threw on the
// broken one. Control characters must not break the one line of the error,
// and bytes that are not UTF-8 stay errors of the syntax. `loaded` is what
// the program says when it differs from the reader: a file that is not JSON
// at all is reported by the settings reader.
TEST(FileReaderRegressions, QuotedTextsGiveOneLineOfErrorNotACrash) {
  struct Case {
    const char* target;
    const char* file;
    std::string read;
    std::string loaded = {};
  };
  const Case cases[] = {
      {"settings_file", "long_non_ascii_match_name.json",
       "settings of another effect (matchName \"" + Repeated("€", 13) + "\"...)"},
      {"settings_file", "long_non_ascii_layout.json",
       "unknown settings layout \"x" + Repeated("é", 19) + "\"..."},
      {"settings_file", "long_non_ascii_key.json",
       "parameters.ab" + Repeated("😀", 9) + "...: unknown key"},
      {"settings_file", "control_characters_in_key.json", R"(ti\nme\u001bScale: unknown key)"},
      {"settings_file", "control_characters_in_match_name.json",
       R"(settings of another effect (matchName "ZOVA TINTORA\u007f\n\u009b2J\u2028"))"},
      {"settings_file", "invalid_utf8.json", "not a JSON file (syntax error at byte 73)"},
      {"settings_file", "lone_surrogate.json", "not a JSON file (syntax error at byte 79)"},
      {"preset_file", "long_non_ascii_key.json", "reds." + Repeated("ñ", 20) + "...: unknown key"},
      {"preset_file", "long_non_ascii_section.json", "x" + Repeated("€", 13) + "...: unknown key"},
      {"preset_file", "long_non_ascii_value.json",
       "channel: expected one of master, reds, yellows, greens, cyans, blues, magentas"},
      {"preset_file", "escaped_non_ascii_key.json",
       R"(colorize.é\n\u0007)" + Repeated("é", 18) + "...: unknown key"},
      {"preset_file", "invalid_utf8.json", "not valid JSON (at byte 13)",
       "not a JSON file (syntax error at byte 13)"},
  };
  for (const Case& c : cases) {
    const std::string path = std::string(TINTORA_FUZZ_CORPUS) + "/" + c.target + "/" + c.file;
    SCOPED_TRACE(path);
    std::string text;
    ASSERT_EQ(ReadTextFile(path, &text), "");
    const bool settings = std::string(c.target) == "settings_file";
    const std::string error =
        settings ? ParseSettings(text, path).error : ParsePreset(text, path).error;
    EXPECT_EQ(error, path + ": " + c.read);

    const ProgramRun run = Tintora("preset show '" + path + "'");
    ASSERT_TRUE(WIFEXITED(run.status)) << run.out;
    EXPECT_EQ(WEXITSTATUS(run.status), 1);
    EXPECT_EQ(run.out,
              "tintora preset: " + path + ": " + (c.loaded.empty() ? c.read : c.loaded) + "\n");
  }
}

}  // namespace
