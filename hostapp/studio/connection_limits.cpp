#include "studio/connection_limits.h"

namespace tintora::studio {

std::vector<ConnectionLimits::Id> ConnectionLimits::Admit(Id id, const std::string& client,
                                                          Clock::time_point now) {
  entries_[id] = Entry{client, now};
  std::vector<Id> closed;
  if (OpenFrom(&client) > rules_.perClient) CloseLongestWaiting(&client, &closed);
  if (OpenFrom(nullptr) > rules_.total) CloseLongestWaiting(nullptr, &closed);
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

bool ConnectionLimits::CloseLongestWaiting(const std::string* client, std::vector<Id>* closed) {
  Entry* longest = nullptr;
  Id longestId = 0;
  for (auto& [id, entry] : entries_) {
    if (entry.closing || entry.answering) continue;
    if (client != nullptr && entry.client != *client) continue;
    if (longest == nullptr || entry.waitingSince < longest->waitingSince) {
      longest = &entry;
      longestId = id;
    }
  }
  if (longest == nullptr) return false;
  longest->closing = true;
  closed->push_back(longestId);
  return true;
}

}  // namespace tintora::studio
