#include "studio/connection_limits.h"

#include <gtest/gtest.h>

namespace tintora::studio {
namespace {

using Clock = ConnectionLimits::Clock;
using Ids = std::vector<ConnectionLimits::Id>;

Clock::time_point At(int milliseconds) {
  return Clock::time_point(std::chrono::milliseconds(milliseconds));
}

TEST(ConnectionLimits, PastAClientsCapItsLongestWaitingConnectionGoes) {
  ConnectionLimits limits({2, 10, std::chrono::seconds(5)});
  EXPECT_EQ(limits.Admit(1, "a", At(0)), Ids{});
  EXPECT_EQ(limits.Admit(2, "b", At(1)), Ids{});
  EXPECT_EQ(limits.Admit(3, "a", At(2)), Ids{});
  limits.Answering(1);
  // The third of "a": its first is being answered, so its second goes, and
  // "b"'s older one stays.
  EXPECT_EQ(limits.Admit(4, "a", At(3)), Ids{3});
  // All others of "a" answered: the newcomer itself.
  limits.Answering(4);
  EXPECT_EQ(limits.Admit(5, "a", At(4)), Ids{5});
  EXPECT_EQ(limits.Open(), 3u);
}

TEST(ConnectionLimits, PastTheTotalCapTheLongestWaitingOfAnyClientGoes) {
  ConnectionLimits limits({10, 3, std::chrono::seconds(5)});
  limits.Admit(1, "a", At(0));
  limits.Admit(2, "b", At(1));
  limits.Admit(3, "c", At(2));
  // The first answered and waiting again since: now the newest but one.
  limits.Answering(1);
  limits.Waiting(1, At(3));
  EXPECT_EQ(limits.Admit(4, "d", At(4)), Ids{2});
  limits.Closed(2);
  EXPECT_EQ(limits.Admit(5, "e", At(5)), Ids{3});
}

// A request on its way in (bytes come, its thread not yet run) is passed
// over while a connection that has sent nothing waits.
TEST(ConnectionLimits, AConnectionWithUnreadBytesGoesOnlyWhenNoOtherWaits) {
  ConnectionLimits limits({2, 10, std::chrono::seconds(5)});
  limits.Admit(1, "a", At(0));
  limits.Admit(2, "a", At(1));
  const auto firstUnread = [](ConnectionLimits::Id id) { return id == 1; };
  EXPECT_EQ(limits.Admit(3, "a", At(2), firstUnread), Ids{2});
  const auto allUnread = [](ConnectionLimits::Id) { return true; };
  EXPECT_EQ(limits.Admit(4, "a", At(3), allUnread), Ids{1});
}

TEST(ConnectionLimits, AConnectionOverdueIsToldOnceAndAnAnsweredOneNever) {
  ConnectionLimits limits({10, 10, std::chrono::milliseconds(100)});
  limits.Admit(1, "a", At(0));
  limits.Admit(2, "a", At(50));
  limits.Admit(3, "a", At(0));
  limits.Answering(3);
  EXPECT_EQ(limits.Overdue(At(99)), Ids{});
  EXPECT_EQ(limits.Overdue(At(100)), Ids{1});
  EXPECT_EQ(limits.Overdue(At(1000)), Ids{2}) << "the first already told";
  limits.Waiting(3, At(1000));
  EXPECT_EQ(limits.Overdue(At(1099)), Ids{});
  EXPECT_EQ(limits.Overdue(At(1100)), Ids{3});
}

}  // namespace
}  // namespace tintora::studio
