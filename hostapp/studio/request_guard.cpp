/*
 * Puts one gate in front of the routes of an httplib server and bounds its threads, queue and
 * deadlines. GuardServer installs the gate as the pre-routing handler, which asks RefusalStatus;
 * the first check that fails decides the status and the text. A request that passes with the token
 * in its query gets it back as a cookie, so later requests need not carry it in the address. The
 * guard is read anew for each request, so its address and port may be filled in after GuardServer
 * but before serving.
 */
#include "studio/request_guard.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

namespace tintora::studio {
namespace {

constexpr const char* TokenCookie = "tintora_token";
constexpr const char* TokenHeader = "X-Tintora-Token";

// Enough workers that connections which send nothing (each dropped after
// the read deadline) leave room for the page's own requests; connections
// beyond the queue wait in the kernel's backlog.
constexpr size_t Workers = 64;
constexpr size_t QueueLimit = 256;
constexpr time_t DeadlineSeconds = 5;

// httplib deletes the pool when its accept loop ends and calls shutdown first. That order matters:
// the destructor joins nothing, and destroying a std::thread that is still joinable terminates the
// program.
class BoundedPool : public httplib::TaskQueue {
 public:
  BoundedPool() {
    for (size_t i = 0; i < Workers; ++i) threads_.emplace_back([this] { Work(); });
  }
  ~BoundedPool() override = default;

  void enqueue(std::function<void()> job) override {
    std::unique_lock<std::mutex> lock(mutex_);
    // With 256 jobs waiting, the caller sleeps here until Work takes one. The caller is httplib's
    // accept loop, so no further connection is accepted meanwhile.
    roomy_.wait(lock, [this] { return jobs_.size() < QueueLimit || stopping_; });
    jobs_.push_back(std::move(job));
    waiting_.notify_one();
  }

  void shutdown() override {
    {
      // Set under the lock, so a thread that has just found its condition false can't miss the
      // notification before it sleeps.
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    waiting_.notify_all();
    roomy_.notify_all();
    for (std::thread& thread : threads_) thread.join();
  }

 private:
  void Work() {
    for (;;) {
      std::function<void()> job;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        waiting_.wait(lock, [this] { return !jobs_.empty() || stopping_; });
        // Leaves only once the queue is empty, so jobs queued before the shutdown still run.
        if (jobs_.empty()) return;
        job = std::move(jobs_.front());
        jobs_.pop_front();
      }
      // A place is free as soon as a job is taken, not when it is done. The lock is already
      // released, so the job runs without holding up other workers.
      roomy_.notify_one();
      job();
    }
  }

  std::mutex mutex_;
  std::condition_variable waiting_;
  std::condition_variable roomy_;
  std::deque<std::function<void()>> jobs_;
  std::vector<std::thread> threads_;
  bool stopping_ = false;
};

// The loop runs over the whole token and gathers differing bits, so its length doesn't depend on
// where the first wrong character stands.
bool SameSecret(const std::string& given, const std::string& token) {
  if (given.size() != token.size()) return false;
  unsigned char difference = 0;
  for (size_t i = 0; i < token.size(); ++i) difference |= given[i] ^ token[i];
  return difference == 0;
}

// For "a=1; tintora_token=ab" the first part (0 to 3) doesn't match; the second starts at 5 after
// the space, and its value is the 2 characters from 19. The first match wins; without one the
// result is empty.
std::string CookieValue(const std::string& cookies, const std::string& name) {
  size_t at = 0;
  while (at < cookies.size()) {
    size_t end = cookies.find(';', at);
    if (end == std::string::npos) end = cookies.size();
    size_t start = cookies.find_first_not_of(' ', at);
    // Comparing the "=" too keeps a longer name with the same beginning from matching. The test
    // start < end comes first: it skips blank parts and the npos found when only spaces remain, on
    // which compare would throw.
    if (start < end && cookies.compare(start, name.size() + 1, name + "=") == 0) {
      return cookies.substr(start + name.size() + 1, end - start - name.size() - 1);
    }
    at = end + 1;
  }
  return "";
}

bool IsWildcard(const std::string& address) {
  return address == "0.0.0.0" || address == "::" || address.empty();
}

// IPv6 counts only in brackets, as a Host header writes it; a bare "::1" goes to the IPv4 parser
// and fails. The 16 bytes hold either kind.
bool IsNumericAddress(const std::string& host) {
  unsigned char bytes[16];
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
    return inet_pton(AF_INET6, host.substr(1, host.size() - 2).c_str(), bytes) == 1;
  }
  return inet_pton(AF_INET, host.c_str(), bytes) == 1;
}

std::string Bracketed(const std::string& address) {
  return address.find(':') == std::string::npos ? address : "[" + address + "]";
}

// A name that resolves elsewhere today and here tomorrow is how another site
// reaches a local server, so only the addresses themselves are accepted.
bool HostAllowed(const Guard& guard, const std::string& host) {
  const std::string port = ":" + std::to_string(guard.port);
  if (host.size() <= port.size() || host.compare(host.size() - port.size(), port.size(), port)) {
    return false;
  }
  const std::string name = host.substr(0, host.size() - port.size());
  if (name == "127.0.0.1" || name == "localhost" || name == "[::1]") return true;
  if (name == Bracketed(guard.address)) return true;
  // Listening on every interface, the studio can't tell which of the machine's addresses the
  // browser used, so any numeric one passes, but no further names.
  return IsWildcard(guard.address) && IsNumericAddress(name);
}

bool ChangesState(const std::string& method) {
  return method != "GET" && method != "HEAD";
}

bool QueryToken(const Guard& guard, const httplib::Request& request) {
  return request.has_param("token") && SameSecret(request.get_param_value("token"), guard.token);
}

}  // namespace

std::string NewToken() {
  std::random_device device;  // /dev/urandom on Linux
  std::string hex;
  for (int word = 0; word < 4; ++word) {
    char digits[9];
    // Padding with zeros keeps each word at 8 digits (31 becomes "0000001f"), so the token always
    // has 32; the ninth char is the terminator.
    std::snprintf(digits, sizeof digits, "%08x", static_cast<unsigned>(device()));
    hex += digits;
  }
  return hex;
}

bool IsLoopbackAddress(const std::string& address) {
  unsigned char bytes[16];
  if (inet_pton(AF_INET, address.c_str(), bytes) == 1) return bytes[0] == 127;
  if (inet_pton(AF_INET6, address.c_str(), bytes) == 1) {
    for (int i = 0; i < 15; ++i) {
      if (bytes[i] != 0) return false;
    }
    return bytes[15] == 1;
  }
  return address == "localhost";
}

// `why` is written only on a refusal. The Host check comes first because the Origin check below
// builds on the host it has accepted.
int RefusalStatus(const Guard& guard, const httplib::Request& request, std::string* why) {
  const std::string host = request.get_header_value("Host");
  if (!HostAllowed(guard, host)) {
    *why = "the studio answers only at its own address, not at \"" + host + "\"";
    return 403;
  }
  const bool tokenGiven =
      QueryToken(guard, request) ||
      SameSecret(request.get_header_value(TokenHeader), guard.token) ||
      SameSecret(CookieValue(request.get_header_value("Cookie"), TokenCookie), guard.token);
  if (!tokenGiven) {
    *why = "open the studio with the address it printed (the token is missing or wrong)";
    return 403;
  }
  if (ChangesState(request.method) && request.has_header("Origin") &&
      request.get_header_value("Origin") != "http://" + host) {
    *why = "requests from other sites are refused";
    return 403;
  }
  // A chunked body doesn't declare its size, so the limit below could not be applied before
  // reading.
  if (request.has_header("Transfer-Encoding")) {
    *why = "a request body needs a Content-Length";
    return 411;
  }
  const std::string length = request.get_header_value("Content-Length");
  // The order of the tests matters: at most 12 characters, all digits, means stoull can neither
  // throw nor overflow. A length of 65536 passes, 65537 gets 413.
  if (!length.empty() &&
      (length.size() > 12 || length.find_first_not_of("0123456789") != std::string::npos ||
       std::stoull(length) > MaxRequestBody)) {
    *why = "the request body is larger than " + std::to_string(MaxRequestBody) + " bytes";
    return 413;
  }
  return 0;
}

void GuardServer(httplib::Server& server, const Guard& guard) {
  server.new_task_queue = [] { return new BoundedPool; };
  server.set_payload_max_length(MaxRequestBody);
  server.set_read_timeout(DeadlineSeconds, 0);
  server.set_write_timeout(DeadlineSeconds, 0);
  server.set_keep_alive_timeout(DeadlineSeconds);
  server.set_keep_alive_max_count(100);
  // `guard` is captured by reference because the port is known only after binding; a copy made
  // here would keep port 0 and refuse the real address.
  server.set_pre_routing_handler(
      [&guard](const httplib::Request& request, httplib::Response& response) {
        std::string why;
        const int status = RefusalStatus(guard, request, &why);
        if (status != 0) {
          response.status = status;
          // The body of a refused request is never read, so the connection ends.
          response.set_header("Connection", "close");
          response.set_content(why + "\n", "text/plain");
          return httplib::Server::HandlerResponse::Handled;
        }
        // Only requests that RefusalStatus let through get here. HttpOnly hides the cookie from
        // page scripts, and SameSite=Strict keeps the browser from sending it with requests that
        // other sites start.
        if (QueryToken(guard, request)) {
          response.set_header("Set-Cookie", std::string(TokenCookie) + "=" + guard.token +
                                                "; HttpOnly; SameSite=Strict; Path=/");
        }
        return httplib::Server::HandlerResponse::Unhandled;
      });
}

// The socket options must be set before the bind calls, which create the socket and apply them.
std::string BindExclusively(httplib::Server& server, const std::string& address, int port,
                            int* bound) {
  if (port < 0 || port > 65535) return "the port must be 0 to 65535";
  // Address reuse lets a restarted studio listen at once; port reuse would
  // let a second one share the port and answer half the requests.
  // Answers are written as headers, then body: without TCP_NODELAY
  // (which accepted sockets take from this one) a small answer's body waits
  // for the browser's delayed ACK, 40 ms on every edit.
  server.set_socket_options([](int socket) {
    int yes = 1;
    setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
  });
  if (port == 0) {
    *bound = server.bind_to_any_port(address);
    if (*bound < 0) return "could not listen on " + address;
    return "";
  }
  // Cleared so that an EADDRINUSE left by an earlier call isn't reported as the reason for this
  // failure.
  errno = 0;
  if (!server.bind_to_port(address, port)) {
    if (errno == EADDRINUSE) return "port " + std::to_string(port) + " is in use";
    return "could not listen on " + address + " port " + std::to_string(port);
  }
  *bound = port;
  return "";
}

}  // namespace tintora::studio
