/*
 * Keeps one entry per connection and names those to close, leaving the closing itself to the
 * caller. An entry moves between waiting and answering, and only a waiting one can be marked as
 * closing, by Admit or Overdue. A marked entry stays until Closed erases it but no longer counts
 * as open, so it is not chosen twice. There is no lock here, so callers must keep calls from
 * overlapping.
 */
#include "studio/connection_limits.h"

#include <algorithm>
#include <utility>

namespace tintora::studio {

std::vector<ConnectionLimits::Id> ConnectionLimits::Admit(Id id, const std::string& client,
                                                          Clock::time_point now,
                                                          const Unread& unread) {
  // Entered before the counting, so the newcomer counts and can itself be chosen.
  entries_[id] = Entry{client, now};
  std::vector<Id> closed;
  if (OpenFrom(&client) > rules_.perClient) CloseLongestWaiting(&client, unread, &closed);
  // A closing above already lowers this count: with 257 open and 65 from one client, closing one
  // of its connections leaves 256, within the default total.
  if (OpenFrom(nullptr) > rules_.total) CloseLongestWaiting(nullptr, unread, &closed);
  return closed;
}

void ConnectionLimits::Answering(Id id) {
  const auto found = entries_.find(id);
  if (found != entries_.end()) found->second.answering = true;
}

void ConnectionLimits::Waiting(Id id, Clock::time_point now) {
  const auto found = entries_.find(id);
  if (found == entries_.end()) return;
  found->second.answering = false;
  found->second.waitingSince = now;
}

void ConnectionLimits::Closed(Id id) {
  entries_.erase(id);
}

std::vector<ConnectionLimits::Id> ConnectionLimits::Overdue(Clock::time_point now) {
  std::vector<Id> overdue;
  for (auto& [id, entry] : entries_) {
    if (entry.closing || entry.answering) continue;
    // A wait of exactly the deadline is already overdue.
    if (now - entry.waitingSince < rules_.requestDeadline) continue;
    entry.closing = true;
    overdue.push_back(id);
  }
  return overdue;
}

size_t ConnectionLimits::Open() const {
  return OpenFrom(nullptr);
}

size_t ConnectionLimits::OpenFrom(const std::string* client) const {
  size_t open = 0;
  for (const auto& [id, entry] : entries_) {
    if (!entry.closing && (client == nullptr || entry.client == *client)) ++open;
  }
  return open;
}

bool ConnectionLimits::CloseLongestWaiting(const std::string* client, const Unread& unread,
                                           std::vector<Id>* closed) {
  std::vector<std::pair<Clock::time_point, Id>> waiting;
  for (const auto& [id, entry] : entries_) {
    if (entry.closing || entry.answering) continue;
    if (client != nullptr && entry.client != *client) continue;
    waiting.emplace_back(entry.waitingSince, id);
  }
  if (waiting.empty()) return false;
  // Pairs sort by time first, so the front has waited longest. The first without unread bytes is
  // preferred, and the front stands if all have some.
  std::sort(waiting.begin(), waiting.end());
  Id chosen = waiting.front().second;
  if (unread) {
    const auto quiet =
        std::find_if(waiting.begin(), waiting.end(),
                     [&unread](const auto& candidate) { return !unread(candidate.second); });
    if (quiet != waiting.end()) chosen = quiet->second;
  }
  entries_[chosen].closing = true;
  closed->push_back(chosen);
  return true;
}

}  // namespace tintora::studio
