/*
 * Checks the Kest_ functions through their return codes and the state they leave behind. The purge
 * loop is driven by a scripted attempt and by two handlers that differ only in whether they claim
 * to have freed something. Quiet depth and error reports belong to a thread, while the purge
 * handler stays set between calls, so the tests end the quiet they start and take the handler away
 * again.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>

#include "kest/kest.h"

namespace {

// Capacity counts bytes with the terminator. For the two three-byte characters, 6 leaves room for
// 5 bytes, so the second character, which would end at byte 6, is dropped whole.
TEST(KestCopyString, CopiesWhatFitsAndCutsAtCharacterBoundaries) {
  struct Case {
    const char* source;
    int32_t capacity;
    const char* expected;
  };
  const Case cases[] = {
      {"Master Hue", 32, "Master Hue"},
      {"Master Hue", 7, "Master"},
      {"abc", 1, ""},
      {"caf\xC3\xA9", 5, "caf"},  // the two-byte character does not fit
      {"caf\xC3\xA9", 6, "caf\xC3\xA9"},
      {"\xE2\x82\xAC\xE2\x82\xAC", 6, "\xE2\x82\xAC"},
  };
  for (const Case& c : cases) {
    char buffer[64];
    // The filler leaves no zero byte in the buffer, so the copy has to write its own terminator.
    std::memset(buffer, 'x', sizeof(buffer));
    EXPECT_EQ(Kest_CopyString(c.source, c.capacity, buffer), 0);
    EXPECT_STREQ(buffer, c.expected) << c.source << " into " << c.capacity;
  }
}

TEST(KestCopyString, RefusesNullArgumentsAndNoRoom) {
  char buffer[4] = "abc";
  EXPECT_EQ(Kest_CopyString(nullptr, 4, buffer), 514);
  EXPECT_EQ(Kest_CopyString("x", 4, nullptr), 514);
  EXPECT_EQ(Kest_CopyString("x", 0, buffer), 514);
  EXPECT_EQ(Kest_CopyString("x", -5, buffer), 514);
  EXPECT_STREQ(buffer, "abc");
}

TEST(KestLongSwap, ReversesBytes) {
  EXPECT_EQ(Kest_LongSwap(0x0000013B), 0x3B010000);
  // The top bit must come down as plain 0x80; a swap that shifted a signed value could smear the
  // sign over the upper bytes.
  EXPECT_EQ(Kest_LongSwap(int32_t(0x80000000u)), 0x00000080);
  EXPECT_EQ(Kest_LongSwap(-1), -1);
  EXPECT_EQ(Kest_LongSwap(Kest_LongSwap(0x12345678)), 0x12345678);
}

struct AttemptScript {
  int calls = 0;
  int doneAt = 0;  // 0: never
  int32_t error = 0;
};

int32_t ScriptedAttempt(void* context, bool* done) {
  auto* script = static_cast<AttemptScript*>(context);
  // Counting comes before the comparison, so doneAt 1 means the first call and 0 never matches.
  ++script->calls;
  *done = script->doneAt == script->calls;
  return script->error;
}

int purges = 0;
bool PurgeSomething(uint64_t) {
  return ++purges, true;
}
bool PurgeNothing(uint64_t) {
  return ++purges, false;
}

// The fourth case runs like this: attempt 1 is not done, the handler returns true, attempt 2 is
// done, giving 0 after 2 calls. Running out gives 4, while an attempt's own error, 7, comes back
// without another try.
TEST(KestPurgeLoop, RetriesOnlyWhilePurgingFreesSomethingAndIsBounded) {
  struct Case {
    Kest_PurgeHandler handler;
    int doneAt;
    int32_t error;
    int32_t result;
    int calls;
  };
  const Case cases[] = {
      {nullptr, 1, 0, 0, 1},                                 // first attempt succeeds
      {nullptr, 0, 0, 4, 1},                                 // nothing to purge
      {PurgeNothing, 0, 0, 4, 1},                            // purge freed nothing
      {PurgeSomething, 2, 0, 0, 2},                          // purge helped
      {PurgeSomething, 0, 0, 4, Kest_PurgeLoopMaxAttempts},  // bounded
      {PurgeSomething, 0, 7, 7, 1},                          // error ends the loop
  };
  for (const Case& c : cases) {
    Kest_SetPurgeHandler(c.handler);
    AttemptScript script{0, c.doneAt, c.error};
    EXPECT_EQ(Kest_PurgeLoop(64, ScriptedAttempt, &script, 0), c.result);
    EXPECT_EQ(script.calls, c.calls);
  }
  Kest_SetPurgeHandler(nullptr);
  EXPECT_EQ(Kest_PurgeLoop(64, nullptr, nullptr, 0), 514);
}

TEST(KestQuietErrors, NestPerThreadAndNeverGoNegative) {
  ASSERT_EQ(Kest_QuietErrorDepthOnCurrentThread(), 0);
  EXPECT_EQ(Kest_StartQuietErrorsOnCurrentThread(0), 0);
  EXPECT_EQ(Kest_StartQuietErrorsOnCurrentThread(0), 0);
  // A refused argument returns 3 and adds no level, so the depth below is 2.
  EXPECT_EQ(Kest_StartQuietErrorsOnCurrentThread(-1), 3);
  EXPECT_EQ(Kest_QuietErrorDepthOnCurrentThread(), 2);
  int32_t otherDepth = -1;
  std::thread([&] { otherDepth = Kest_QuietErrorDepthOnCurrentThread(); }).join();
  EXPECT_EQ(otherDepth, 0);
  Kest_EndQuietErrorsOnCurrentThread();
  Kest_EndQuietErrorsOnCurrentThread();
  Kest_EndQuietErrorsOnCurrentThread();
  EXPECT_EQ(Kest_QuietErrorDepthOnCurrentThread(), 0);
}

TEST(KestAccounting, CountsTakesAndGives) {
  // Totals may already hold earlier allocations, so only differences from this reading are
  // checked.
  Kest_AllocationAccount before = Kest_ReadAllocationAccount();
  Kest_AccountAllocationEx(32776, true);
  Kest_AllocationAccount taken = Kest_ReadAllocationAccount();
  EXPECT_EQ(taken.bytesInUse, before.bytesInUse + 32776);
  EXPECT_EQ(taken.takes, before.takes + 1);
  Kest_AccountAllocationEx(32776, false);
  Kest_AllocationAccount given = Kest_ReadAllocationAccount();
  EXPECT_EQ(given.bytesInUse, before.bytesInUse);
  EXPECT_EQ(given.gives, before.gives + 1);
}

struct CodedError : std::exception {
  explicit CodedError(int32_t c) : code(c) {}
  int32_t code;
};

bool ReadCodedError(const std::exception& error, int32_t* code) {
  // The pointer form of dynamic_cast gives null for other kinds, so the reader declines them and
  // leaves code unwritten.
  auto* coded = dynamic_cast<const CodedError*>(&error);
  if (coded == nullptr) return false;
  *code = coded->code;
  return true;
}

TEST(KestExceptions, TranslatesByKindAndRegisteredReaders) {
  Kest_RegisterExceptionCodeReader(ReadCodedError);
  Kest_RegisterExceptionCodeReader(ReadCodedError);  // once is enough
  EXPECT_EQ(Kest_TranslateAndReportException(std::bad_alloc()), 4);
  EXPECT_EQ(Kest_TranslateAndReportException(std::length_error("long")), 4);
  EXPECT_EQ(Kest_TranslateAndReportException(CodedError(-9)), -9);
  EXPECT_EQ(Kest_TranslateAndReportException(std::runtime_error("other")), 516);
  EXPECT_EQ(Kest_LastErrorReportOnCurrentThread().code, 516);
  EXPECT_STREQ(Kest_LastErrorReportOnCurrentThread().what, "other");
}

TEST(KestExceptions, ReportsPerThreadAndNotWhileQuiet) {
  // An earlier test on this thread may have left a report, which would spoil the check for 0
  // below.
  Kest_ClearErrorReportOnCurrentThread();
  ASSERT_EQ(Kest_StartQuietErrorsOnCurrentThread(0), 0);
  // Quiet holds back the report but not the translation: 4 still comes back.
  EXPECT_EQ(Kest_TranslateAndReportException(std::bad_alloc()), 4);
  Kest_EndQuietErrorsOnCurrentThread();
  EXPECT_EQ(Kest_LastErrorReportOnCurrentThread().code, 0);

  std::thread([] { Kest_TranslateAndReportException(std::length_error("elsewhere")); }).join();
  EXPECT_EQ(Kest_LastErrorReportOnCurrentThread().code, 0);
  Kest_TranslateAndReportException(std::length_error("here"));
  EXPECT_EQ(Kest_LastErrorReportOnCurrentThread().code, 4);
  EXPECT_STREQ(Kest_LastErrorReportOnCurrentThread().what, "here");
  Kest_ClearErrorReportOnCurrentThread();
  EXPECT_EQ(Kest_LastErrorReportOnCurrentThread().code, 0);
}

}  // namespace
