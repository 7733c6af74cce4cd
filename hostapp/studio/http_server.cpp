/*
 * Serves HTTP through libmicrohttpd, with a thread for each connection, and closes connections
 * that ConnectionLimits names. Bind must succeed before Serve, which hands the socket to the
 * library and blocks until Stop. OnConnection, OnRequest and OnCompleted are the library's
 * callbacks: they record a connection, gather and answer its request, and start its wait for the
 * next one. The mutex guards the limits, the socket table and the stop flag, which these threads
 * share with the CloseOverdue thread.
 */
#include "studio/http_server.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <exception>

namespace tintora::studio {
namespace {

// Room above the connection cap for those already told to close, so that a
// newcomer is taken (and room made for it) rather than turned away.
constexpr unsigned ClosingRoom = 256;
// A connection silent this long while its answer is sent is gone.
constexpr unsigned StalledSeconds = 60;
// This bounds how late a missed deadline is noticed: with the default 5000 ms, a connection is
// shut by about 5200 ms.
constexpr auto OverdueCheck = std::chrono::milliseconds(200);

// The connection's address serves as its id. The library may use the same address for a later
// connection, so the entry must be erased when the connection closes.
ConnectionLimits::Id IdOf(MHD_Connection* connection) {
  return reinterpret_cast<ConnectionLimits::Id>(connection);
}

// The text has no port, so all connections from one address count together. Those whose address
// can't be told share the empty name, and so one count.
std::string ClientOf(MHD_Connection* connection) {
  const MHD_ConnectionInfo* info =
      MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
  if (info == nullptr || info->client_addr == nullptr) return "";
  char text[INET6_ADDRSTRLEN] = {};
  const sockaddr* address = info->client_addr;
  if (address->sa_family == AF_INET) {
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text, sizeof text);
  } else if (address->sa_family == AF_INET6) {
    inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr, text,
              sizeof text);
  }
  return text;
}

// emplace keeps the first of a repeated name, and MHD_YES asks for the next value.
MHD_Result KeepHeader(void* request, MHD_ValueKind, const char* key, const char* value) {
  static_cast<HttpRequest*>(request)->headers.emplace(key, value == nullptr ? "" : value);
  return MHD_YES;
}

// A key without a value, as in "?a", comes with a null value and is kept as empty.
MHD_Result KeepParam(void* request, MHD_ValueKind, const char* key, const char* value) {
  static_cast<HttpRequest*>(request)->params.emplace(key, value == nullptr ? "" : value);
  return MHD_YES;
}

// The longest line a request may have is checked here; the library already
// bounds all of them together by its memory per connection.
int LineRefusal(const HttpRequest& request, std::string* why) {
  size_t requestLine = request.method.size() + request.path.size();
  // The 2 stands for the separators around a field, "?" or "&" and "=". GET, /edit and x=10 count
  // as 3 + 5 + 1 + 2 + 2 = 13. Decoded text is measured, so escapes count as the characters they
  // stand for.
  for (const auto& [key, value] : request.params) requestLine += key.size() + value.size() + 2;
  if (requestLine > MaxLineBytes) {
    *why = "the request line is longer than " + std::to_string(MaxLineBytes) + " bytes";
    return MHD_HTTP_URI_TOO_LONG;
  }
  for (const auto& [name, value] : request.headers) {
    // Here the 2 is for the colon and space between name and value.
    if (name.size() + value.size() + 2 > MaxLineBytes) {
      *why = "a header line is longer than " + std::to_string(MaxLineBytes) + " bytes";
      return MHD_HTTP_REQUEST_HEADER_FIELDS_TOO_LARGE;
    }
  }
  return 0;
}

}  // namespace

// One request's state across the several calls of OnRequest. It hangs in the library's per-request
// slot from the first call until OnCompleted deletes it.
struct HttpServer::Pending {
  HttpRequest request;
  HttpReply reply;
};

HttpServer::HttpServer(Screen screen, Answer answer, ConnectionRules rules)
    : screen_(std::move(screen)), answer_(std::move(answer)), limits_(rules) {}

HttpServer::~HttpServer() {
  // Only a socket that was bound but not handed to the library is still held here.
  if (listening_ >= 0) close(listening_);
}

// Returns "" once listening, else a message for the user. Only the first address found is tried,
// and an empty address means every interface.
std::string HttpServer::Bind(const std::string& address, int port, int* bound) {
  if (port < 0 || port > 65535) return "the port must be 0 to 65535";
  const std::string where =
      "could not listen on " + address + (port == 0 ? "" : " port " + std::to_string(port));
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  if (getaddrinfo(address.empty() ? nullptr : address.c_str(), std::to_string(port).c_str(), &hints,
                  &found) != 0 ||
      found == nullptr) {
    return where;
  }
  const int fd = socket(found->ai_family, found->ai_socktype | SOCK_CLOEXEC, found->ai_protocol);
  if (fd < 0) {
    freeaddrinfo(found);
    return where;
  }
  // Address reuse lets a restarted studio listen at once; port reuse would
  // let a second one share the port and answer half the requests.
  // Answers are written as headers, then body: without TCP_NODELAY
  // (which accepted sockets take from this one) a small answer's body waits
  // for the browser's delayed ACK, 40 ms on every edit.
  int yes = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
  errno = 0;
  const bool listening =
      bind(fd, found->ai_addr, found->ai_addrlen) == 0 && listen(fd, SOMAXCONN) == 0;
  // Saved at once, since freeaddrinfo and close may change errno.
  const int error = errno;
  freeaddrinfo(found);
  if (!listening) {
    close(fd);
    if (error == EADDRINUSE && port != 0) return "port " + std::to_string(port) + " is in use";
    return where;
  }
  sockaddr_storage own{};
  socklen_t size = sizeof own;
  // With port 0 the system picks a free port, and asking the socket is how the caller learns
  // which.
  getsockname(fd, reinterpret_cast<sockaddr*>(&own), &size);
  *bound = ntohs(own.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&own)->sin6_port
                                           : reinterpret_cast<sockaddr_in*>(&own)->sin_port);
  // The earlier socket is given up only now, so a failed Bind leaves it listening.
  if (listening_ >= 0) close(listening_);
  listening_ = fd;
  return "";
}

// Returns false if nothing is bound or the library can't start, and true after a stop, even one
// asked for before the call. The socket is spent by then, and nothing here clears the stop flag.
bool HttpServer::Serve() {
  if (listening_ < 0) return false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_) return true;
  }
  const ConnectionRules rules = limits_.Rules();
  // The callbacks run on the connections' own threads, so screen_ and answer_ must bear being
  // called at the same time. With the default total of 256 the library takes up to 512
  // connections.
  MHD_Daemon* daemon = MHD_start_daemon(
      MHD_USE_THREAD_PER_CONNECTION | MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_POLL | MHD_USE_ITC,
      0, nullptr, nullptr, &HttpServer::OnRequest, this, MHD_OPTION_LISTEN_SOCKET, listening_,
      MHD_OPTION_CONNECTION_MEMORY_LIMIT, size_t{MaxHeaderBytes}, MHD_OPTION_CONNECTION_LIMIT,
      unsigned(rules.total + ClosingRoom), MHD_OPTION_CONNECTION_TIMEOUT, StalledSeconds,
      MHD_OPTION_NOTIFY_COMPLETED, &HttpServer::OnCompleted, this, MHD_OPTION_NOTIFY_CONNECTION,
      &HttpServer::OnConnection, this, MHD_OPTION_END);
  if (daemon == nullptr) return false;
  listening_ = -1;  // the library's now, closed when it stops
  std::thread overdue([this] { CloseOverdue(); });
  {
    // The lock must be released before the daemon is stopped: stopping waits for connection
    // threads, whose callbacks take this same mutex.
    std::unique_lock<std::mutex> lock(mutex_);
    stopped_.wait(lock, [this] { return stopping_; });
  }
  overdue.join();
  MHD_stop_daemon(daemon);
  return true;
}

void HttpServer::Stop() {
  {
    // Setting the flag under the lock keeps a waiter from missing it between its check and its
    // sleep.
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  // Two threads may be waiting, Serve and CloseOverdue, so both are woken.
  stopped_.notify_all();
}

void HttpServer::CloseOverdue() {
  std::unique_lock<std::mutex> lock(mutex_);
  // A timeout gives false and runs the check; a stop gives true and ends the loop at once. The
  // lock is held again whenever the body runs, as CloseLocked needs.
  while (!stopped_.wait_for(lock, OverdueCheck, [this] { return stopping_; })) {
    CloseLocked(limits_.Overdue(ConnectionLimits::Clock::now()));
  }
}

// The caller must hold the mutex. Sockets are shut down, not closed, because the library owns the
// descriptors: its thread sees the end of the stream, closes the connection and reports it to
// OnConnection.
void HttpServer::CloseLocked(const std::vector<ConnectionLimits::Id>& ids) {
  // A socket stays in sockets_ until the library has said it is closed, so
  // the descriptor shut here is never one reused for another connection.
  for (ConnectionLimits::Id id : ids) {
    const auto found = sockets_.find(id);
    if (found != sockets_.end()) shutdown(found->second, SHUT_RDWR);
  }
}

void HttpServer::OnConnection(void* self, MHD_Connection* connection, void**,
                              MHD_ConnectionNotificationCode code) {
  HttpServer& server = *static_cast<HttpServer*>(self);
  std::lock_guard<std::mutex> lock(server.mutex_);
  if (code == MHD_CONNECTION_NOTIFY_CLOSED) {
    server.limits_.Closed(IdOf(connection));
    server.sockets_.erase(IdOf(connection));
    return;
  }
  const MHD_ConnectionInfo* info =
      MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
  if (info == nullptr) return;
  // Recorded before Admit, since the newcomer may be the one chosen and CloseLocked finds its
  // socket here.
  server.sockets_[IdOf(connection)] = info->connect_fd;
  const auto unread = [&server](ConnectionLimits::Id id) {
    const auto found = server.sockets_.find(id);
    // FIONREAD gives the bytes the system holds that the connection's thread has not yet read; a
    // failed call counts as none.
    int bytes = 0;
    return found != server.sockets_.end() && ioctl(found->second, FIONREAD, &bytes) == 0 &&
           bytes > 0;
  };
  server.CloseLocked(server.limits_.Admit(IdOf(connection), ClientOf(connection),
                                          ConnectionLimits::Clock::now(), unread));
}

// Runs when a request ends, whether it was answered or broken off. Deleting a null slot is
// harmless, and the deadline for the next request on the connection starts here.
void HttpServer::OnCompleted(void* self, MHD_Connection* connection, void** pending,
                             MHD_RequestTerminationCode) {
  delete static_cast<Pending*>(*pending);
  *pending = nullptr;
  HttpServer& server = *static_cast<HttpServer*>(self);
  std::lock_guard<std::mutex> lock(server.mutex_);
  server.limits_.Waiting(IdOf(connection), ConnectionLimits::Clock::now());
}

// The library calls this several times for a request: first with an empty slot, once the headers
// are in, then for each piece of body, and last with no bytes left. Returning MHD_YES without
// queueing a reply asks for the next call. A request without a body is answered in the first call.
MHD_Result HttpServer::OnRequest(void* self, MHD_Connection* connection, const char* url,
                                 const char* method, const char*, const char*, size_t* uploadSize,
                                 void** pendingSlot) {
  HttpServer& server = *static_cast<HttpServer*>(self);
  Pending* pending = static_cast<Pending*>(*pendingSlot);
  if (pending == nullptr) {
    pending = new Pending;
    *pendingSlot = pending;
    HttpRequest& request = pending->request;
    request.method = method;
    request.path = url;
    MHD_get_connection_values(connection, MHD_HEADER_KIND, KeepHeader, &request);
    MHD_get_connection_values(connection, MHD_GET_ARGUMENT_KIND, KeepParam, &request);
    std::string why;
    // The line lengths are checked first, so screen_ sees only requests within them.
    if (const int status = LineRefusal(request, &why); status != 0) {
      pending->reply.status = status;
      pending->reply.SetContent(why + "\n", "text/plain");
      return server.Send(connection, pending->reply, true);
    }
    // A refused request's body is never read, so its connection ends.
    if (!server.screen_(request, pending->reply)) {
      return server.Send(connection, pending->reply, true);
    }
    const std::string length = request.Header("Content-Length");
    // A length of "0" or "000" means no body and falls through to the answer; "10" has a digit
    // other than 0 and waits for the later calls.
    if (!length.empty() && length.find_first_not_of('0') != std::string::npos) return MHD_YES;
  } else if (*uploadSize != 0) {
    // No route reads a body; the screen has bounded its length.
    *uploadSize = 0;
    // The zero tells the library that the whole piece was taken; otherwise it would offer the same
    // bytes again.
    return MHD_YES;
  }
  {
    // Marked before answering so that a slow route is neither overdue nor closed to make room. The
    // lock ends with this block, so that route does not hold up other connections.
    std::lock_guard<std::mutex> lock(server.mutex_);
    server.limits_.Answering(IdOf(connection));
  }
  try {
    server.answer_(pending->request, pending->reply);
  } catch (const std::exception& e) {
    // A fresh reply drops whatever headers or body the route had set before it threw.
    pending->reply = HttpReply{};
    pending->reply.status = 500;
    pending->reply.SetContent(std::string("the request failed: ") + e.what(), "text/plain");
  }
  return server.Send(connection, pending->reply, false);
}

// With close set, the header also makes the library end the connection after the reply.
MHD_Result HttpServer::Send(MHD_Connection* connection, const HttpReply& reply, bool close) {
  MHD_Response* response = MHD_create_response_from_buffer(
      reply.body.size(), const_cast<char*>(reply.body.data()), MHD_RESPMEM_MUST_COPY);
  // MHD_NO makes the library drop the connection without a reply.
  if (response == nullptr) return MHD_NO;
  MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, reply.contentType.c_str());
  for (const auto& [name, value] : reply.headers) {
    MHD_add_response_header(response, name.c_str(), value.c_str());
  }
  if (close) MHD_add_response_header(response, MHD_HTTP_HEADER_CONNECTION, "close");
  const MHD_Result queued = MHD_queue_response(connection, unsigned(reply.status), response);
  // Queueing takes the library's own reference, so this one is released whether or not it
  // succeeded.
  MHD_destroy_response(response);
  return queued;
}

}  // namespace tintora::studio
