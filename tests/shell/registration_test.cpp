/*
 * Checks what the plug-in tells the host when it is asked to register. Record stands in for the
 * host's callback: it stores its arguments in the shared calls list and returns the shared answer,
 * so each test clears the one and sets the other first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/entry_points.h"

namespace {

// Keeps the texts as strings, so they can be checked after the callback has returned.
struct Call {
  void* hostData;
  std::string displayNameKey, matchName, categoryKey, entryPointName;
  int32_t kind, majorCode, minorCode, reserved;
};

std::vector<Call> calls;
int32_t answer = 0;

int32_t Record(void* hostData, const char* displayNameKey, const char* matchName,
               const char* categoryKey, const char* entryPointName, int32_t kind, int32_t majorCode,
               int32_t minorCode, int32_t reserved) {
  calls.push_back({hostData, displayNameKey, matchName, categoryKey, entryPointName, kind,
                   majorCode, minorCode, reserved});
  return answer;
}

TEST(Registration, CallsBackOnceWithTheEffectsIdentity) {
  calls.clear();
  answer = 0;
  int hostData = 0;
  EXPECT_EQ(PluginDataEntryFunction(&hostData, Record), 0);
  ASSERT_EQ(calls.size(), 1u);
  const Call& c = calls[0];
  EXPECT_EQ(c.hostData, &hostData);
  EXPECT_EQ(c.displayNameKey, "$$$/Osk/Effect/Name/Tintora=Tintora");
  EXPECT_EQ(c.matchName, "ZOVA TINTORA");
  EXPECT_EQ(c.categoryKey,
            "$$$/Quillon/FiltersAndEffects/Category/ColorCorrection=Color Correction");
  EXPECT_EQ(c.entryPointName, "EffectMainExtra");
  EXPECT_EQ(c.kind, 0x65464B54);
  // Reads the number's bytes in memory order, which gives this text on a little-endian machine,
  // lowest byte 0x54 first.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&c.kind), 4), "TKFe");
  EXPECT_EQ(c.majorCode, 13);
  EXPECT_EQ(c.minorCode, 28);
  EXPECT_EQ(c.reserved, 0);
}

TEST(Registration, ReturnsTheCallbacksFailureAndRefusesNoCallback) {
  calls.clear();
  answer = 7;
  // The null host data is passed along, not refused: the result is the callback's own 7.
  EXPECT_EQ(PluginDataEntryFunction(nullptr, Record), 7);
  EXPECT_EQ(calls.size(), 1u);
  EXPECT_EQ(PluginDataEntryFunction(nullptr, nullptr), 514);
}

}  // namespace
