// The studio's web server: the page's files and the requests the page makes
// of the session, one lane per request, any number at a time.
#pragma once

#include <memory>
#include <string>

#include "studio/request_guard.h"
#include "studio/studio_session.h"

namespace httplib {
class Server;
}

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
  void AddRoutes();

  StudioSession& session_;
  Guard guard_;
  std::unique_ptr<httplib::Server> server_;
};

}  // namespace tintora::studio
