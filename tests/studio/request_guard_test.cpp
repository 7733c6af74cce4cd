/*
 * Runs real servers on the loopback address and checks which requests get through to the answering
 * handler. A connection first falls under the caps and the deadline of ConnectionRules, then its
 * request is read within size limits, then ScreenRequest judges it by host, origin and token, and
 * what passes is answered. Well-formed requests go through an httplib client; raw sockets are used
 * where a request must be silent, cut short, oversized or slow. The fixture serves on its own
 * thread, so each test talks to a live server and TearDown has to stop it.
 */
#include "studio/request_guard.h"

#include "studio/http_server.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace tintora::studio {
namespace {

// A short deadline for a whole request, so that the tests which wait for it
// to pass wait little.
constexpr auto Deadline = std::chrono::milliseconds(400);

// A guarded server with one reading and one changing route, on a free port.
class RequestGuardTest : public ::testing::Test {
 protected:
  // Port 0 lets the system pick a free port, which Bind writes into the guard. The guard is
  // complete before the serving thread starts, because the handlers read it without a lock.
  void SetUp() override {
    guard_.token = NewToken();
    ASSERT_EQ(server_.Bind("127.0.0.1", 0, &guard_.port), "");
    guard_.address = "127.0.0.1";
    serving_ = std::thread([this] { server_.Serve(); });
  }
  // Stop lets Serve return, and the join must follow before the members go: destroying a thread
  // that is still joinable ends the process.
  void TearDown() override {
    server_.Stop();
    serving_.join();
  }
  // Runs for requests the screen has let through. Counting saves here lets a test tell a refused
  // request from one that was carried out and then answered with an error.
  void Answer(const HttpRequest& request, HttpReply& reply) {
    if (request.method == "POST" && request.path == "/api/save") ++changes_;
    // An answer that takes longer than a request may take to arrive.
    if (request.path == "/api/slow") std::this_thread::sleep_for(Deadline * 3);
    reply.SetContent("{}", "application/json");
  }
  std::string Own() const { return "127.0.0.1:" + std::to_string(guard_.port); }
  // The port is part of the name because browsers keep cookies per host and not per port, so two
  // studios on this machine would otherwise overwrite each other's.
  std::string Cookie(const std::string& token) const {
    return "tintora_token_" + std::to_string(guard_.port) + "=" + token;
  }
  // Each call opens its own connection. Without any answer the result is -1, which no HTTP status
  // equals.
  int Status(const std::string& method, const std::string& path, httplib::Headers headers) {
    httplib::Client client("127.0.0.1", guard_.port);
    client.set_default_headers(headers);
    // A bound for a server that never answers, not a measure of speed: a
    // loaded machine may take seconds over an answer that is on its way.
    client.set_read_timeout(60, 0);
    const httplib::Result result =
        method == "GET" ? client.Get(path.c_str()) : client.Post(path.c_str(), "", "text/plain");
    return result ? result->status : -1;
  }

  Guard guard_;
  // The handlers read guard_ at each request, so the token and port set later in SetUp count. The
  // rules allow 4 connections for one client and 8 in all, and give a request 400 ms to arrive.
  HttpServer server_{
      [this](const HttpRequest& request, HttpReply& reply) {
        return ScreenRequest(guard_, request, reply);
      },
      [this](const HttpRequest& request, HttpReply& reply) { Answer(request, reply); },
      ConnectionRules{4, 8, Deadline}};
  std::thread serving_;
  // Atomic, because it is raised on the server's side while the test reads it.
  std::atomic<int> changes_ = 0;
};

TEST_F(RequestGuardTest, OnlyTheOwnPageWithTheTokenIsAnswered) {
  const std::string token = guard_.token;
  // The reversed token has the right length and the right characters, so it fails only on their
  // order.
  const std::string wrong = std::string(token.rbegin(), token.rend());
  const std::string own = "http://" + Own();
  // The right token is needed but is not enough: a foreign Host or Origin is refused even with it,
  // and so is the same address on another port. It may come in the query, the header or a cookie,
  // which has to be found among others and by its exact name.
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
      {"a wrong cookie", "POST", "/api/save", {{"Cookie", Cookie(wrong)}}, 403},
      {"the token in the query", "GET", "/api/state?token=" + token, {}, 200},
      {"the token header", "POST", "/api/save", {{"X-Tintora-Token", token}}, 200},
      {"the cookie", "POST", "/api/save", {{"Cookie", "a=b; " + Cookie(token)}}, 200},
      // Another studio's page in the same browser sends its cookie too.
      {"another studio's cookie",
       "POST",
       "/api/save",
       {{"Cookie", "tintora_token_1=" + token + "; tintora_token=" + token}},
       403},
      {"the own origin", "POST", "/api/save", {{"X-Tintora-Token", token}, {"Origin", own}}, 200},
      {"another origin",
       "POST",
       "/api/save",
       {{"Cookie", Cookie(token)}, {"Origin", "http://evil.example"}},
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
    // Compared before and after each case, so one case's save does not count for the next. Answer
    // raises the counter before it fills the reply, so the count is up to date when Status
    // returns.
    const int before = changes_;
    EXPECT_EQ(Status(c.method, c.path, c.headers), c.status) << c.what << " " << c.method;
    EXPECT_EQ(changes_ - before, c.method == "POST" && c.status == 200 ? 1 : 0) << c.what;
  }
}

TEST_F(RequestGuardTest, TheFirstPageLoadSetsAStrictCookie) {
  httplib::Client client("127.0.0.1", guard_.port);
  const httplib::Result result = client.Get(("/api/state?token=" + guard_.token).c_str());
  ASSERT_TRUE(result);
  // HttpOnly keeps the cookie from scripts, and SameSite=Strict keeps the browser from sending it
  // with requests that other sites start.
  EXPECT_EQ(result->get_header_value("Set-Cookie"),
            Cookie(guard_.token) + "; HttpOnly; SameSite=Strict; Path=/");
  // Without this header a browser does not let a page of another origin read the answer.
  EXPECT_FALSE(result->has_header("Access-Control-Allow-Origin"));
}

// Returns once the system has set up the connection, which can be before the server has accepted
// it. The caller closes the descriptor.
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
  // Announces a body of 10 MiB but sends none of it, so a 413 must come from the Content-Length
  // alone.
  const std::string head = "POST /api/save HTTP/1.1\r\nHost: " + Own() +
                           "\r\nX-Tintora-Token: " + guard_.token +
                           "\r\nContent-Length: 10485760\r\n\r\n";
  ASSERT_EQ(write(fd, head.data(), head.size()), ssize_t(head.size()));
  char reply[64] = {};
  // One byte less than the buffer, so the zero at its end stays and the text is terminated. The
  // first 12 characters are "HTTP/1.1" and the status.
  ASSERT_GT(read(fd, reply, sizeof reply - 1), 0);
  EXPECT_EQ(std::string(reply).substr(0, 12), "HTTP/1.1 413");
  EXPECT_EQ(changes_, 0);
  close(fd);
}

TEST_F(RequestGuardTest, SilentConnectionsLeaveRoomForThePage) {
  std::vector<int> silent;
  // Far more than the 4 connections one client may hold, and all from the same address as the
  // request that follows, which must still find room.
  for (int i = 0; i < 30; ++i) silent.push_back(Connect(guard_.port));
  EXPECT_EQ(Status("GET", "/api/state", {{"X-Tintora-Token", guard_.token}}), 200);
  for (int fd : silent) close(fd);
}

// Sends `bytes` as far as the server takes them, and reads its answer's
// status line; the connection is closed after it.
std::string StatusLineAfter(int port, const std::string& bytes, bool* closed) {
  const int fd = Connect(port);
  for (size_t sent = 0; sent < bytes.size();) {
    // The server may refuse and close while bytes are still being sent. MSG_NOSIGNAL turns the
    // SIGPIPE that would end the test process into an error return, and the loop then goes on to
    // read the answer.
    const ssize_t wrote = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (wrote <= 0) break;
    sent += size_t(wrote);
  }
  // Reads until the server closes. A reset counts as closed too, since TCP sends one when a socket
  // is closed with bytes still unread.
  std::string reply;
  char chunk[4096];
  ssize_t got = 0;
  while ((got = read(fd, chunk, sizeof chunk)) > 0) reply.append(chunk, size_t(got));
  *closed = got == 0 || errno == ECONNRESET;
  close(fd);
  return reply.substr(0, reply.find("\r\n"));
}

TEST_F(RequestGuardTest, LongLinesAndHeadersAreRefusedAndTheConnectionClosed) {
  const std::string head = "GET /api/state?token=" + guard_.token;
  const std::string host = " HTTP/1.1\r\nHost: " + Own() + "\r\n";
  // 20 headers of about 4000 bytes make some 80000, past the 65536 allowed in all, while each line
  // stays below 8192.
  std::string manyHeaders;
  for (int i = 0; i < 20; ++i)
    manyHeaders += "X-Pad-" + std::to_string(i) + ": " + std::string(4000, 'p') + "\r\n";
  // The last two send 1 MiB without a line end, so the server has to refuse by the length read so
  // far and cannot wait for the line to finish.
  const struct {
    const char* what;
    std::string bytes;
    const char* status;
  } cases[] = {
      {"a request line beyond 8 KiB", head + "&pad=" + std::string(9000, 'x') + host + "\r\n",
       "HTTP/1.1 414"},
      {"a header line beyond 8 KiB", head + host + "X-Pad: " + std::string(9000, 'p') + "\r\n\r\n",
       "HTTP/1.1 431"},
      {"headers beyond 64 KiB in all", head + host + manyHeaders + "\r\n", "HTTP/1.1 431"},
      {"a header line that never ends", head + host + "X-Pad: " + std::string(1 << 20, 'p'),
       "HTTP/1.1 431"},
      {"a request line that never ends", "GET /" + std::string(1 << 20, 'x'), "HTTP/1.1 414"},
  };
  for (const auto& c : cases) {
    bool closed = false;
    EXPECT_EQ(StatusLineAfter(guard_.port, c.bytes, &closed).substr(0, 12), c.status) << c.what;
    EXPECT_TRUE(closed) << c.what;
  }
  // After all the refusals an ordinary request is still answered.
  EXPECT_EQ(Status("GET", "/api/state", {{"X-Tintora-Token", guard_.token}}), 200);
}

// The deadline is for the whole request: bytes that keep coming slowly do
// not keep the connection.
TEST_F(RequestGuardTest, ARequestTrickledInIsClosedAtTheDeadline) {
  const int fd = Connect(guard_.port);
  const std::string head = "GET /api/state HTTP/1.1\r\nHost: " + Own() + "\r\nX-Pad: ";
  ASSERT_EQ(send(fd, head.data(), head.size(), MSG_NOSIGNAL), ssize_t(head.size()));
  bool closed = false;
  // A byte every tenth of the deadline until the server closes, each well
  // within it; a minute is only the bound for a server that never does.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!closed && std::chrono::steady_clock::now() < giveUp) {
    if (send(fd, "p", 1, MSG_NOSIGNAL) != 1) closed = true;
    pollfd ready{fd, POLLIN, 0};
    // The poll is the 40 ms pause between two bytes and ends early when the server closes. A read
    // of 0 or less means closed, while a byte of an answer lets the loop go on.
    if (poll(&ready, 1, int(Deadline.count() / 10)) > 0) {
      char c;
      closed = read(fd, &c, 1) <= 0;
    }
  }
  EXPECT_TRUE(closed);
  close(fd);
}

// The deadline is for the request to arrive; its answer takes what it takes.
TEST_F(RequestGuardTest, AnAnswerSlowerThanTheDeadlineIsStillSent) {
  // Answer sleeps for three deadlines, 1200 ms, on this path, so the deadline passes while the
  // reply is still being made.
  EXPECT_EQ(Status("GET", "/api/slow", {{"X-Tintora-Token", guard_.token}}), 200);
}

TEST(ConnectionCap, PastTheCapTheLongestWaitingConnectionMakesRoom) {
  Guard guard;
  guard.token = NewToken();
  guard.address = "127.0.0.1";
  // Three connections per client, and a deadline of a minute so that none of the idle ones runs
  // out during the test: a closed one was closed for the cap.
  HttpServer server(
      [&guard](const HttpRequest& request, HttpReply& reply) {
        return ScreenRequest(guard, request, reply);
      },
      [](const HttpRequest&, HttpReply& reply) { reply.SetContent("{}", "application/json"); },
      ConnectionRules{3, 8, std::chrono::minutes(1)});
  ASSERT_EQ(server.Bind("127.0.0.1", 0, &guard.port), "");
  std::thread serving([&server] { server.Serve(); });
  std::vector<int> idle;
  for (int i = 0; i < 3; ++i) {
    idle.push_back(Connect(guard.port));
    // Each one accepted before the next connects, so that they wait in order.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // The fourth connection from this address, one past the cap.
  httplib::Client client("127.0.0.1", guard.port);
  client.set_read_timeout(60, 0);
  const httplib::Result result =
      client.Get("/api/state", httplib::Headers{{"X-Tintora-Token", guard.token}});
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 200);
  // A silent open connection has nothing to read, so poll times out and this gives false; a closed
  // one is readable at once and read returns 0 or an error.
  const auto isClosed = [](int fd, int waitMs) {
    pollfd ready{fd, POLLIN, 0};
    char c;
    return poll(&ready, 1, waitMs) > 0 && read(fd, &c, 1) <= 0;
  };
  // Waits up to two seconds, as the close may arrive after the answer. The other two are then
  // looked at without waiting.
  EXPECT_TRUE(isClosed(idle[0], 2000)) << "the longest waiting";
  EXPECT_FALSE(isClosed(idle[1], 0));
  EXPECT_FALSE(isClosed(idle[2], 0));
  for (int fd : idle) close(fd);
  server.Stop();
  serving.join();
}

TEST_F(RequestGuardTest, ASecondServerCannotShareThePort) {
  // The handlers are placeholders: this server never gets as far as serving.
  HttpServer second([](const HttpRequest&, HttpReply&) { return true; },
                    [](const HttpRequest&, HttpReply&) {});
  int bound = 0;
  EXPECT_EQ(second.Bind("127.0.0.1", guard_.port, &bound),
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
