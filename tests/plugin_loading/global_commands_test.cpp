/*
 * Sends the global commands to the real plug-in and checks what they leave in the host: error,
 * version word, flags, global handle, registered strings and open locks. Global setup registers
 * the strings and makes the global block that keeps their reference, about reads its text through
 * them, and teardown removes both. Tests of later commands therefore send CmdGlobalSetup first,
 * even where it is made to fail.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "plugin_fixture.h"
#include "runtime/core/version_word.h"

namespace {

using tintora::host::FaultPoint;
using tintora::host::Outcome;

TEST_F(PluginTest, GlobalSetupPublishesVersionAndOrsFlagsIntoTheHosts) {
  // Bits already set by the host must survive: the plug-in's 0x06008450 joined with 0x1 and
  // 0x80000000 gives 0x86008451. The top bit is the sign bit, hence the casts and the unsigned
  // comparison.
  instance->SetStartFlags(0x1 | int32_t(0x80000000u), 0x2);
  Outcome setup = instance->Send(CmdGlobalSetup);
  EXPECT_EQ(setup.error, 0);
  EXPECT_EQ(setup.version, 0x00180E00u);
  EXPECT_EQ(uint32_t(setup.flags), 0x06008450u | 0x1u | 0x80000000u);
  EXPECT_EQ(setup.flags2, 0x18001440 | 0x2);
  ASSERT_NE(setup.globalData, nullptr);
  EXPECT_EQ(instance->LastInput().globalData, setup.globalData);
  // The block holds just the 64-bit string reference.
  EXPECT_EQ(host.Handles().SizeOf(setup.globalData), 8u);
  EXPECT_EQ(host.Strings().RegisteredTables(), 1u);
  EXPECT_NE(StringReference(), 0u);
  EXPECT_EQ(host.Handles().OutstandingLocks(), 0);
}

TEST_F(PluginTest, VersionWordReadsAsThreePointZero) {
  tintora::host::Version v = tintora::host::DecodeVersionWord(0x00180E00);
  EXPECT_EQ(v.major, 3u);
  EXPECT_EQ(v.minor, 0u);
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(tintora::host::DescribeVersion(v).rfind("3.0 ", 0), 0u);
}

TEST_F(PluginTest, FailedHandleAtGlobalSetupReleasesTheStrings) {
  host.Handles().Faults().Set(FaultPoint::NewHandle, 1);
  Outcome setup = instance->Send(CmdGlobalSetup);
  EXPECT_EQ(setup.error, 4);
  EXPECT_TRUE(setup.ShowsMessage());
  EXPECT_EQ(setup.message, "Tintora could not be initialized.");
  EXPECT_EQ(setup.version, 0u);
  EXPECT_EQ(setup.flags, OutFlagShowMessage);
  EXPECT_EQ(setup.flags2, 0);
  EXPECT_EQ(setup.globalData, nullptr);
  // The reference would have been kept in the global block, so without that block a table left
  // registered could not be released later.
  EXPECT_EQ(host.Strings().RegisteredTables(), 0u);
  EXPECT_EQ(host.Handles().LiveHandles(), 0u);
}

TEST_F(PluginTest, AboutAndTeardownAfterAFailedSetupDoNoHarm) {
  host.Handles().Faults().Set(FaultPoint::NewHandle, 1);
  ASSERT_EQ(instance->Send(CmdGlobalSetup).error, 4);
  // There is no global block here, so about has to use its default text, and teardown has to
  // manage without a handle to dispose of.
  Outcome about = instance->Send(CmdAbout);
  EXPECT_EQ(about.error, 0);
  EXPECT_NE(about.message.find("version 3.0"), std::string::npos);
  EXPECT_EQ(instance->Send(CmdGlobalTeardown).error, 0);
  EXPECT_EQ(host.Handles().Misuses(), 0u);
}

TEST_F(PluginTest, AboutShowsVersionThreePointZero) {
  ASSERT_EQ(instance->Send(CmdGlobalSetup).error, 0);
  Outcome about = instance->Send(CmdAbout);
  EXPECT_EQ(about.error, 0);
  EXPECT_EQ(about.message.rfind("Tintora, version 3.0\n", 0), 0u) << about.message;
}

TEST_F(PluginTest, AboutUsesATranslationButNeverAsAnUnsafeFormat) {
  const std::string key = "$$$/Osk/Tintora/LStr/0000";
  host.Strings().SetTranslation(key, "Tintora %ld.%ld (traduit)");
  ASSERT_EQ(instance->Send(CmdGlobalSetup).error, 0);
  EXPECT_EQ(instance->Send(CmdAbout).message, "Tintora 3.0 (traduit)");
  // A text asking for other arguments would read what was never passed.
  host.Strings().SetTranslation(key, "Tintora %s %n");
  EXPECT_EQ(instance->Send(CmdAbout).message.rfind("Tintora, version 3.0", 0), 0u);
}

TEST_F(PluginTest, TeardownLeavesNoHandleAndNoStrings) {
  ASSERT_EQ(instance->Send(CmdGlobalSetup).error, 0);
  Outcome teardown = instance->Send(CmdGlobalTeardown);
  EXPECT_EQ(teardown.error, 0);
  EXPECT_EQ(teardown.globalData, nullptr);
  EXPECT_EQ(instance->LastInput().globalData, nullptr);
  EXPECT_EQ(host.Handles().LiveHandles(), 0u);
  EXPECT_EQ(host.Strings().RegisteredTables(), 0u);
  EXPECT_EQ(host.Handles().Misuses(), 0u);
}

TEST_F(PluginTest, CommandsWithoutAHandlerReturnZeroAndChangeNothing) {
  ASSERT_EQ(instance->Send(CmdGlobalSetup).error, 0);
  // Non-zero flags make it visible if an unhandled command clears them as well as if it adds to
  // them.
  instance->SetStartFlags(0x11, 0x22);
  size_t handles = host.Handles().LiveHandles();
  HostHandle global = host.GlobalData(plugin->Entry());
  for (int32_t command : {2, 9, 10, 12, 16, 17, 18, 19, 20, 21, 25, 26, 100, 0x7FFFFFFF, -1}) {
    Outcome outcome = instance->Send(command);
    EXPECT_EQ(outcome.error, 0) << command;
    EXPECT_EQ(outcome.flags, 0x11) << command;
    EXPECT_EQ(outcome.flags2, 0x22) << command;
    EXPECT_EQ(outcome.version, 0u) << command;
    EXPECT_EQ(outcome.message, "") << command;
    EXPECT_EQ(outcome.numParams, 1) << command;
    EXPECT_EQ(outcome.globalData, global) << command;
    EXPECT_EQ(outcome.sequenceData, nullptr) << command;
    EXPECT_EQ(host.Handles().LiveHandles(), handles) << command;
  }
}

TEST_F(PluginTest, NullRecordsAreRefused) {
  EffectMainFn entry = plugin->Entry();
  EXPECT_EQ(entry(CmdGlobalSetup, nullptr, nullptr, nullptr, nullptr, nullptr), 514);
  EXPECT_EQ(entry(CmdAbout, nullptr, nullptr, nullptr, nullptr, nullptr), 514);
  // Command 2 has no handler, so the records are not looked at and null pointers bring no error.
  EXPECT_EQ(entry(2, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
}

}  // namespace
