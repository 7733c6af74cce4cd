/*
 * Runs the real plug-in through parameter declaration and the sequence commands, and checks the
 * texts and parameters that reach the host. At global setup the table goes to the host under its
 * keys, translations loaded from a file replace single texts, and CmdParamsSetup declares the
 * parameters with the resulting names. So the order is translations, global setup, params setup.
 * The remaining tests cover an instance's life to its end, when no handle, lock, suite or checkout
 * may be left, and commands sent without their data.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "plugin_fixture.h"

namespace {

using tintora::host::Outcome;

// The position in this array is the index of the text in the plug-in's table.
const char* const DisplayTexts[38] = {nullptr,  // the about text: checked by the About tests
                                      "Master Hue",
                                      "Master Saturation",
                                      "Master Lightness",
                                      "Red Hue",
                                      "Red Saturation",
                                      "Red Lightness",
                                      "Yellow Hue",
                                      "Yellow Saturation",
                                      "Yellow Lightness",
                                      "Green Hue",
                                      "Green Saturation",
                                      "Green Lightness",
                                      "Cyan Hue",
                                      "Cyan Saturation",
                                      "Cyan Lightness",
                                      "Blue Hue",
                                      "Blue Saturation",
                                      "Blue Lightness",
                                      "Magenta Hue",
                                      "Magenta Saturation",
                                      "Magenta Lightness",
                                      "Colorize",
                                      "Colorize Hue",
                                      "Colorize Saturation",
                                      "Colorize Lightness",
                                      "Channel Control",
                                      "Master|Reds|Yellows|Greens|Cyans|Blues|Magentas",
                                      "Channel Range",
                                      "Master",
                                      "Reds",
                                      "Yellows",
                                      "Greens",
                                      "Cyans",
                                      "Blues",
                                      "Magentas",
                                      "Bad parameter value",
                                      "Out of Memory"};

TEST_F(PluginTest, RegisteredTableAnswersDisplayTextsByIndex) {
  ASSERT_EQ(instance->Send(CmdGlobalSetup).error, 0);
  // Read after global setup, because before it there is no global block and the reference would be
  // 0.
  uint64_t reference = StringReference();
  std::vector<std::string> keys = host.Strings().Keys(reference);
  // The table's count of 39 includes the end marker, which gets no key.
  ASSERT_EQ(keys.size(), 38u);
  for (int32_t i = 0; i < 38; ++i) {
    char key[32];
    std::snprintf(key, sizeof(key), "$$$/Osk/Tintora/LStr/%04d", i);
    EXPECT_EQ(keys[size_t(i)], key);
    const char* text = host.Strings().Get(reference, i);
    ASSERT_NE(text, nullptr) << i;
    if (DisplayTexts[i] != nullptr) {
      EXPECT_STREQ(text, DisplayTexts[i]) << i;
    }
  }
  // The host answers null for the end marker, unlike DefaultTableText, which gives an empty
  // string.
  EXPECT_EQ(host.Strings().Get(reference, 38), nullptr);
}

TEST_F(PluginTest, TranslationsReplaceDefaultsInDeclaredNames) {
  std::string path = ::testing::TempDir() + "tintora_translation.txt";
  {
    // The inner block closes the stream, so the whole text is on disk before it is loaded.
    std::ofstream file(path);
    // Besides two translations the file holds a comment, an empty line and spaces around an equals
    // sign; the expected "Coloriser" shows that the spaces are dropped.
    file << "# French, in part\n\n"
         << "$$$/Osk/Tintora/LStr/0001=Teinte globale\n"
         << "$$$/Osk/Tintora/LStr/0022 = Coloriser\n";
  }
  std::string error;
  ASSERT_TRUE(host.Strings().LoadTranslations(path, &error)) << error;
  ASSERT_EQ(instance->Send(CmdGlobalSetup).error, 0);
  ASSERT_EQ(instance->Send(CmdParamsSetup).error, 0);
  EXPECT_STREQ(instance->Params().Declaration(ParamMasterHue).name, "Teinte globale");
  // A checkbox shows its text beside the box, so text 22 arrives in the label and not in the name.
  EXPECT_STREQ(instance->Params().Declaration(ParamColorize).u.checkbox.label, "Coloriser");
  EXPECT_STREQ(instance->Params().Declaration(ParamMasterSaturation).name, "Master Saturation");
  std::remove(path.c_str());
}

TEST_F(PluginTest, BadTranslationFileIsNamedWithItsLine) {
  std::string path = ::testing::TempDir() + "tintora_bad_translation.txt";
  {
    std::ofstream file(path);
    file << "$$$/Osk/Tintora/LStr/0001=fine\nno separator here\n";
  }
  std::string error;
  EXPECT_FALSE(host.Strings().LoadTranslations(path, &error));
  // Lines are counted from 1, and a good first line does not rescue the file.
  EXPECT_EQ(error, path + ":2: expected key=text");
  EXPECT_FALSE(host.Strings().LoadTranslations(path + ".missing", &error));
  EXPECT_NE(error.find(".missing"), std::string::npos);
  std::remove(path.c_str());
}

TEST_F(PluginTest, ParamsSetupDeclaresNineParametersAndTheControl) {
  ASSERT_EQ(instance->Send(CmdGlobalSetup).error, 0);
  Outcome setup = instance->Send(CmdParamsSetup);
  ASSERT_EQ(setup.error, 0);
  // Nine declared parameters and the one at index 0, which the host has before any declaration.
  EXPECT_EQ(setup.numParams, 10);
  ASSERT_EQ(instance->Params().Count(), 10);
  // The ids are one higher than the indices: parameter 1 has id 2 and parameter 9 has id 10.
  for (int32_t i = 1; i < 10; ++i) EXPECT_EQ(instance->Params().Declaration(i).id, i + 1);
  ASSERT_TRUE(instance->CustomUi().has_value());
  EXPECT_EQ(instance->CustomUi()->eventInterest, 4);
  // The host holds the control's value as a copy of its default.
  const ParamValue& range = instance->Params().Value(ParamChannelRange);
  EXPECT_NE(range.u.arbitrary.value, nullptr);
  // Two separate handles, so that editing the value cannot change the default.
  EXPECT_NE(range.u.arbitrary.value, range.u.arbitrary.defaultValue);
}

TEST_F(PluginTest, WholeLifeLeavesNothingBehind) {
  ASSERT_EQ(instance->Send(CmdGlobalSetup).error, 0);
  ASSERT_EQ(instance->Send(CmdParamsSetup).error, 0);
  Outcome sequence = instance->Send(CmdSequenceSetup);
  ASSERT_EQ(sequence.error, 0);
  EXPECT_NE(sequence.sequenceData, nullptr);
  EXPECT_EQ(instance->Send(CmdSequenceResetup).error, 0);
  EXPECT_EQ(instance->Send(CmdSequenceFlatten).error, 0);
  // Flattening takes the sequence data away from the instance, so the closing that follows finds
  // none.
  EXPECT_EQ(instance->SequenceData(), nullptr);
  // Closing comes before global teardown, because teardown drops the global block and the strings.
  EXPECT_EQ(instance->Close().error, 0);
  EXPECT_EQ(instance->Send(CmdGlobalTeardown).error, 0);
  EXPECT_EQ(host.Handles().LiveHandles(), 0u);
  EXPECT_EQ(host.Handles().OutstandingLocks(), 0);
  EXPECT_EQ(host.Handles().Misuses(), 0u);
  EXPECT_EQ(host.Suites().Held(), 0);
  EXPECT_EQ(instance->Params().OutstandingCheckouts(), 0);
}

TEST_F(PluginTest, SequenceFreeingWithoutDataReturnsZero) {
  ASSERT_EQ(instance->Send(CmdGlobalSetup).error, 0);
  // No sequence setup was sent, so both commands meet null sequence data and must accept it.
  for (int32_t command : {CmdSequenceFlatten, CmdSequenceTeardown}) {
    Outcome outcome = instance->Send(command);
    EXPECT_EQ(outcome.error, 0);
    EXPECT_EQ(outcome.sequenceData, nullptr);
    EXPECT_EQ(outcome.flags, 0);
  }
}

TEST_F(PluginTest, RenderWithoutItsWorldsIsRefused) {
  ASSERT_EQ(instance->Send(CmdGlobalSetup).error, 0);
  EXPECT_EQ(instance->Send(CmdRender, nullptr, nullptr, nullptr).error, 514);
}

}  // namespace
