/*
 * Checks the studio's local HTTP server over real loopback connections: which requests are
 * answered, which cookie the first page load sets, and what happens with a huge body, silent
 * connections and a port already taken. Setup makes a token, installs the guard and the routes,
 * binds a free port and only then serves from a thread of its own. The guard record holds the
 * token, address and port that a request has to match. Handlers run on server threads while the
 * tests read the change counter, which is therefore atomic.
 */
#include "studio/request_guard.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace tintora::studio {
namespace {

// A guarded server with one reading and one changing route, on a free port.
class RequestGuardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    guard_.token = NewToken();
    GuardServer(server_, guard_);
    server_.Get("/api/state", [](const httplib::Request&, httplib::Response& response) {
      response.set_content("{}", "application/json");
    });
    server_.Post("/api/save", [this](const httplib::Request&, httplib::Response& response) {
      // The counter shows whether the handler ran, which the status alone does not prove.
      ++changes_;
      response.set_content("{}", "application/json");
    });
    // Port 0 lets the system choose. The number is known only after binding, and it is stored
    // together with the address before the serving thread starts.
    ASSERT_EQ(BindExclusively(server_, "127.0.0.1", 0, &guard_.port), "");
    guard_.address = "127.0.0.1";
    // listen_after_bind blocks until the server is stopped, so it needs its own thread. The loop
    // below keeps a test from connecting, or stopping the server, before it runs.
    serving_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::yield();
  }
  void TearDown() override {
    // Must come before the join, which would otherwise wait for ever.
    server_.stop();
    serving_.join();
  }
  std::string Own() const { return "127.0.0.1:" + std::to_string(guard_.port); }
  // Sends one request from a fresh client, so no connection is carried over between cases. Returns
  // -1 when no answer arrives, which no HTTP status can equal.
  int Status(const std::string& method, const std::string& path, httplib::Headers headers) {
    httplib::Client client("127.0.0.1", guard_.port);
    client.set_default_headers(headers);
    // Well inside the server's read deadline: an answer that waits for a
    // silent connection to be dropped comes too late.
    client.set_read_timeout(2, 0);
    const httplib::Result result =
        method == "GET" ? client.Get(path.c_str()) : client.Post(path.c_str(), "", "text/plain");
    return result ? result->status : -1;
  }

  Guard guard_;
  httplib::Server server_;
  std::thread serving_;
  std::atomic<int> changes_ = 0;
};

TEST_F(RequestGuardTest, OnlyTheOwnPageWithTheTokenIsAnswered) {
  const std::string token = guard_.token;
  // The reversed token has the right length and the right characters, so only comparing the
  // content in order can refuse it.
  const std::string wrong = std::string(token.rbegin(), token.rend());
  const std::string own = "http://" + Own();
  const struct {
    const char* what;
    std::string method;
    std::string path;
    httplib::Headers headers;
    int status;
  } cases[] = {
      {"no token", "GET", "/api/state", {}, 403},
      {"no token", "POST", "/api/save", {}, 403},
      {"a wrong token", "POST", "/api/save", {{"X-Tintora-Token", wrong}}, 403},
      {"a wrong cookie", "POST", "/api/save", {{"Cookie", "tintora_token=" + wrong}}, 403},
      {"the token in the query", "GET", "/api/state?token=" + token, {}, 200},
      {"the token header", "POST", "/api/save", {{"X-Tintora-Token", token}}, 200},
      {"the cookie", "POST", "/api/save", {{"Cookie", "a=b; tintora_token=" + token}}, 200},
      {"the own origin", "POST", "/api/save", {{"X-Tintora-Token", token}, {"Origin", own}}, 200},
      {"another origin",
       "POST",
       "/api/save",
       {{"Cookie", "tintora_token=" + token}, {"Origin", "http://evil.example"}},
       403},
      {"another port",
       "POST",
       "/api/save",
       {{"X-Tintora-Token", token}, {"Origin", "http://127.0.0.1:1"}},
       403},
      {"a rebound name",
       "GET",
       "/api/state?token=" + token,
       {{"Host", "evil.example:" + std::to_string(guard_.port)}},
       403},
      {"localhost",
       "GET",
       "/api/state?token=" + token,
       {{"Host", "localhost:" + std::to_string(guard_.port)}},
       200},
      {"a host on another port",
       "GET",
       "/api/state?token=" + token,
       {{"Host", "127.0.0.1:1"}},
       403},
  };
  for (const auto& c : cases) {
    const int before = changes_;
    EXPECT_EQ(Status(c.method, c.path, c.headers), c.status) << c.what << " " << c.method;
    // A refused POST must not reach the handler, so the counter moves by 1 only for a POST
    // answered with 200.
    EXPECT_EQ(changes_ - before, c.method == "POST" && c.status == 200 ? 1 : 0) << c.what;
  }
}

TEST_F(RequestGuardTest, TheFirstPageLoadSetsAStrictCookie) {
  httplib::Client client("127.0.0.1", guard_.port);
  const httplib::Result result = client.Get(("/api/state?token=" + guard_.token).c_str());
  ASSERT_TRUE(result);
  // HttpOnly hides the cookie from page scripts, and SameSite=Strict keeps browsers from sending
  // it with requests that other sites start.
  EXPECT_EQ(result->get_header_value("Set-Cookie"),
            "tintora_token=" + guard_.token + "; HttpOnly; SameSite=Strict; Path=/");
  // Without this header browsers do not let pages of other origins read the answer.
  EXPECT_FALSE(result->has_header("Access-Control-Allow-Origin"));
}

// Opens a bare TCP connection that sends nothing by itself, which an HTTP client would not allow.
// The caller closes the descriptor.
int Connect(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(uint16_t(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  return fd;
}

TEST_F(RequestGuardTest, AHugeBodyIsRefusedBeforeItIsRead) {
  const int fd = Connect(guard_.port);
  // Announces 10 MiB but sends none of it, so a quick 413 shows that the server decided from the
  // headers alone.
  const std::string head = "POST /api/save HTTP/1.1\r\nHost: " + Own() +
                           "\r\nX-Tintora-Token: " + guard_.token +
                           "\r\nContent-Length: 10485760\r\n\r\n";
  ASSERT_EQ(write(fd, head.data(), head.size()), ssize_t(head.size()));
  char reply[64] = {};
  // One byte less than the buffer keeps a terminating zero for the string made below.
  ASSERT_GT(read(fd, reply, sizeof reply - 1), 0);
  EXPECT_EQ(std::string(reply).substr(0, 12), "HTTP/1.1 413");
  EXPECT_EQ(changes_, 0);
  close(fd);
}

TEST_F(RequestGuardTest, SilentConnectionsLeaveRoomForThePage) {
  std::vector<int> silent;
  // If each silent connection held a worker until the read deadline, the request below would run
  // into its 2 second timeout and give -1.
  for (int i = 0; i < 30; ++i) silent.push_back(Connect(guard_.port));
  EXPECT_EQ(Status("GET", "/api/state", {{"X-Tintora-Token", guard_.token}}), 200);
  for (int fd : silent) close(fd);
}

TEST_F(RequestGuardTest, ASecondServerCannotShareThePort) {
  httplib::Server second;
  int bound = 0;
  // On Linux two sockets that both set SO_REUSEPORT can share a port, so this is tried while the
  // first server is still listening.
  EXPECT_EQ(BindExclusively(second, "127.0.0.1", guard_.port, &bound),
            "port " + std::to_string(guard_.port) + " is in use");
}

TEST(LoopbackAddress, OnlyThisMachineIsLoopback) {
  for (const char* address : {"127.0.0.1", "127.1.2.3", "::1", "localhost"}) {
    EXPECT_TRUE(IsLoopbackAddress(address)) << address;
  }
  for (const char* address : {"0.0.0.0", "::", "192.168.1.5", "10.0.0.1", "example.com"}) {
    EXPECT_FALSE(IsLoopbackAddress(address)) << address;
  }
}

}  // namespace
}  // namespace tintora::studio
