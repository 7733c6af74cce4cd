/*
 * Runs the tintora program as a command and checks its exit status and printed text. Files it
 * writes are read back through the runtime's own settings readers, which ties the program's output
 * to the library. The tests cover the parameter listing, preset conversion, error messages and the
 * version, and create their input files in the test folder as they need them.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "runtime/settings/preset_format.h"
#include "runtime/settings/settings_file.h"
#include "runtime/settings/settings_io.h"
#include "test_support/run_program.h"

namespace {

// TempDir ends with a separator, so the name is appended directly. The tests share the folder, so
// each needs names of its own.
std::string Temp(const std::string& name) {
  return ::testing::TempDir() + "tintora_cli_" + name;
}

TEST(TintoraProgram, ParamsListsWhatThePluginDeclares) {
  const ProgramRun run = Tintora("params");
  ASSERT_EQ(run.status, 0) << run.out;
  // Each entry is searched for as one piece of text; where it spans several lines, those must
  // follow each other directly in the listing.
  for (const char* line :
       {"9 parameters (numParams 10, index 0 is the input layer)\n",
        "1  id 2  \"Channel Control\"  popup\n"
        "    range: 1..7 (Master|Reds|Yellows|Greens|Cyans|Blues|Magentas)\n"
        "    default: 1\n",
        "2  id 3  \"Channel Range\"  arbitrary\n    range: 180 flattened bytes, data id 1234\n",
        "6  id 7  \"\" label \"Colorize\"  checkbox\n",
        "8  id 9  \"Colorize Saturation\"  slider\n    range: 0..100 (slider 0..100)\n"
        "    default: 25\n    flags: ui 0x20 param 0x20, disabled\n"}) {
    EXPECT_NE(run.out.find(line), std::string::npos) << line << "\nin:\n" << run.out;
  }
}

TEST(TintoraProgram, PresetConvertsBothWaysAndPrintsItsBytes) {
  const std::string preset = Temp("warm.json");
  const std::string settings = Temp("warm_settings.json");
  const std::string back = Temp("warm_back.json");
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // program reads it.
  std::ofstream(preset) << R"({"channel": "greens", "greens": {"hue": -25}})";

  ProgramRun run = Tintora("preset convert " + preset + " " + settings);
  ASSERT_EQ(run.status, 0) << run.out;
  const auto saved = tintora::host::ReadSettingsFile(settings);
  ASSERT_TRUE(saved.ok()) << saved.error;
  // Popup values count from 1: Master 1, Reds 2, Yellows 3, Greens 4.
  EXPECT_EQ(saved.value->Number(ParamChannelControl).value, 4);
  EXPECT_EQ(tintora::host::ReadFlattenedField(saved.value->channelRange.value,
                                              tintora::host::PresetFieldIndex("greens.hue")),
            -25);

  ASSERT_EQ(Tintora("preset convert " + settings + " " + back).status, 0);
  std::string text;
  ASSERT_EQ(tintora::host::ReadTextFile(back, &text), "");
  run = Tintora("preset show " + preset);
  ASSERT_EQ(run.status, 0);
  // The preset made from the settings must match what show prints for the original, so nothing was
  // lost on the way there and back.
  EXPECT_EQ(run.out, text);

  run = Tintora("preset to-hex " + settings);
  ASSERT_EQ(run.status, 0);
  EXPECT_EQ(run.out, tintora::host::FlattenedRangeToHex(saved.value->channelRange.value) + "\n");
  // The 180 flattened bytes take two hex digits each, so 360 characters are the whole value
  // without its newline.
  run = Tintora("preset from-hex " + run.out.substr(0, 360));
  EXPECT_NE(run.out.find("\"hue\": -25"), std::string::npos) << run.out;

  for (const std::string& path : {preset, settings, back}) std::remove(path.c_str());
}

TEST(TintoraProgram, PresetErrorsNameTheFileAndKey) {
  const std::string bad = Temp("bad.json");
  std::ofstream(bad) << R"({"reds": {"glow": 1}})";
  const ProgramRun run = Tintora("preset show " + bad);
  EXPECT_NE(run.status, 0);
  EXPECT_EQ(run.out, "tintora preset: " + bad + ": reds.glow: unknown key\n");
  std::remove(bad.c_str());
}

TEST(TintoraProgram, EveryCommandSaysOnceThatThePluginIsMissing) {
  const std::string missing = Temp("missing.plugin");
  const std::string image = Temp("missing_plugin_in.png");
  const std::string demoFolder = Temp("missing_plugin_demo");
  const struct {
    const char* command;
    std::string arguments;
  } cases[] = {
      {"info", ""},
      {"params", ""},
      {"render", image + " " + Temp("missing_plugin_out.png")},
      {"demo", demoFolder},
      {"preset", "show teal-orange"},
      {"panel", ""},
      {"edit", "--save " + Temp("missing_plugin_saved.json")},
      {"control", Temp("missing_plugin_control.png")},
      {"studio", image},
      {"bench", ""},
      {"pipe", "--size 4x2 --pix-fmt rgb24 < /dev/null"},
  };
  for (const auto& c : cases) {
    // The option goes after the pipe case's redirection too; the shell still passes it as an
    // argument.
    const ProgramRun run =
        Tintora(std::string(c.command) + " " + c.arguments + " --plugin " + missing);
    // WIFEXITED tells an orderly exit with code 1 from an end by a signal.
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 1) << c.command << run.out;
    // Comparing the whole output is what proves the message came once, with nothing before or
    // after it.
    EXPECT_EQ(run.out,
              "tintora " + std::string(c.command) + ": " + missing + ": no such plug-in file\n");
  }
  // Clears the folder in case demo created it before failing; remove_all accepts a path that does
  // not exist.
  std::filesystem::remove_all(demoFolder);
}

TEST(TintoraProgram, VersionIsThePluginsVersion) {
  const ProgramRun version = Tintora("--version");
  ASSERT_EQ(version.status, 0) << version.out;
  ASSERT_EQ(version.out.rfind("tintora ", 0), 0u) << version.out;
  // Drops the 8 characters of the prefix and the final newline, 9 in all: a line of 14 characters
  // leaves a number of 5.
  const std::string number = version.out.substr(8, version.out.size() - 9);
  const ProgramRun info = Tintora("info");
  ASSERT_EQ(info.status, 0) << info.out;
  // The packed version word and the printed number must appear together, so a change to one
  // without the other fails here.
  EXPECT_NE(info.out.find("Version:      0x00180E00 = " + number + " ("), std::string::npos)
      << number << "\n"
      << info.out;
}

}  // namespace
