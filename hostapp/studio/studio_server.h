// The studio's web server: the page's files and the requests the page makes
// of the session, one lane per request, any number at a time.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "studio/http_server.h"
#include "studio/request_guard.h"
#include "studio/studio_session.h"

namespace tintora::studio {

class StudioServer {
 public:
  explicit StudioServer(StudioSession& session);
  ~StudioServer();
  StudioServer(const StudioServer&) = delete;
  StudioServer& operator=(const StudioServer&) = delete;

  // Takes the address and port (0: any free port) for this process alone;
  // empty text on success.
  std::string Bind(const std::string& address, int port);
  int Port() const { return guard_.port; }
  // Where the page opens, with the token every request needs.
  std::string Url() const;
  // Answers requests until Stop(); false when serving could not start.
  bool Serve();
  // Safe from any thread; Serve() returns once the requests under way end.
  void Stop();

 private:
  using Route = std::function<void(const HttpRequest&, HttpReply&)>;
  void AddRoutes();
  void Get(const std::string& path, Route route);
  void Post(const std::string& path, Route route);
  void Answer(const HttpRequest& request, HttpReply& reply) const;

  StudioSession& session_;
  Guard guard_;
  std::map<std::string, Route> routes_;
  std::unique_ptr<HttpServer> server_;
};

}  // namespace tintora::studio
