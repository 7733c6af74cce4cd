// The studio's HTTP server, on libmicrohttpd: a thread for each connection,
// so a long render never holds up another request, and nothing a client
// sends can make it hold more than a bounded amount: a request line or
// header line longer than MaxLineBytes is answered 414 or 431, all headers
// together are held in MaxHeaderBytes (431 beyond), and connections are
// bounded and closed by ConnectionLimits.
#pragma once

#include <microhttpd.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

#include "studio/connection_limits.h"
#include "studio/http_exchange.h"

namespace tintora::studio {

constexpr size_t MaxLineBytes = 8 * 1024;
constexpr size_t MaxHeaderBytes = 64 * 1024;

class HttpServer {
 public:
  // `screen` sees each request once its headers are in, before any body is
  // read: true to go on to `answer` with the same reply, false to send the
  // reply it filled and close the connection. `answer` runs once the whole
  // request is in.
  using Screen = std::function<bool(const HttpRequest&, HttpReply&)>;
  using Answer = std::function<void(const HttpRequest&, HttpReply&)>;

  HttpServer(Screen screen, Answer answer, ConnectionRules rules = {});
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Listens on `address` port `port` (0: any free one) such that no other
  // process can listen on the same port; the port in `bound`. Empty text on
  // success.
  std::string Bind(const std::string& address, int port, int* bound);
  // Answers requests until Stop(); false when serving could not start.
  bool Serve();
  // Safe from any thread, also before Serve(); Serve() returns once the
  // requests under way end.
  void Stop();

 private:
  struct Pending;
  static MHD_Result OnRequest(void* self, MHD_Connection* connection, const char* url,
                              const char* method, const char* version, const char* upload,
                              size_t* uploadSize, void** pending);
  static void OnCompleted(void* self, MHD_Connection* connection, void** pending,
                          MHD_RequestTerminationCode code);
  static void OnConnection(void* self, MHD_Connection* connection, void** context,
                           MHD_ConnectionNotificationCode code);
  MHD_Result Send(MHD_Connection* connection, const HttpReply& reply, bool close);
  // Shuts the sockets of `ids` so that their threads end; under mutex_.
  void CloseLocked(const std::vector<ConnectionLimits::Id>& ids);
  void CloseOverdue();

  Screen screen_;
  Answer answer_;
  int listening_ = -1;
  std::mutex mutex_;
  std::condition_variable stopped_;
  bool stopping_ = false;
  ConnectionLimits limits_;
  std::unordered_map<ConnectionLimits::Id, int> sockets_;
};

}  // namespace tintora::studio
