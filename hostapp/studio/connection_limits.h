// Which connections the studio closes so that no client can crowd out the
// page: a connection must send each whole request (headers and body) within
// a deadline of the moment it connected or its last answer was sent, however
// slowly its bytes come; and past a number of connections from one client,
// or in all, the one that has waited longest for a request is closed to make
// room for the newcomer. Connections whose request is being answered are
// never closed here, and those with bytes come but not yet read (a request
// on its way in, its thread not yet run) only when no other waits. Only
// bookkeeping: the server closes what it is told.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace tintora::studio {

struct ConnectionRules {
  size_t perClient = 64;
  size_t total = 256;
  std::chrono::milliseconds requestDeadline{5000};
};

class ConnectionLimits {
 public:
  using Id = std::uintptr_t;
  using Clock = std::chrono::steady_clock;

  explicit ConnectionLimits(ConnectionRules rules) : rules_(rules) {}

  const ConnectionRules& Rules() const { return rules_; }

  // Whether a connection has bytes come that are not yet read.
  using Unread = std::function<bool(Id)>;

  // `id` from `client` connected at `now`; the connections to close to make
  // room (the newcomer itself when every other one is being answered).
  std::vector<Id> Admit(Id id, const std::string& client, Clock::time_point now,
                        const Unread& unread = nullptr);
  // The whole request is in and being answered.
  void Answering(Id id);
  // Its answer is sent: the next request is due within the deadline.
  void Waiting(Id id, Clock::time_point now);
  void Closed(Id id);
  // The connections whose request did not come whole in time, each told once.
  std::vector<Id> Overdue(Clock::time_point now);

  // Connections not yet told to close.
  size_t Open() const;

 private:
  struct Entry {
    std::string client;
    Clock::time_point waitingSince;
    bool answering = false;
    bool closing = false;
  };
  size_t OpenFrom(const std::string* client) const;
  // Marks the longest waiting connection (of `client`, or of all when null)
  // as closing, passing over those with unread bytes while another waits;
  // false when none waits.
  bool CloseLongestWaiting(const std::string* client, const Unread& unread,
                           std::vector<Id>* closed);

  ConnectionRules rules_;
  std::unordered_map<Id, Entry> entries_;
};

}  // namespace tintora::studio
