// The studio's web server: the page's files and the requests the page makes
// of the session, one lane per request, any number at a time.
#pragma once

#include <memory>
#include <string>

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

  // Takes the address and port (0: any free port); empty text on success.
  std::string Bind(const std::string& address, int port);
  int Port() const { return port_; }
  // Answers requests until Stop(); false when serving could not start.
  bool Serve();
  // Safe from any thread; Serve() returns once the requests under way end.
  void Stop();

 private:
  void AddRoutes();

  StudioSession& session_;
  std::unique_ptr<httplib::Server> server_;
  int port_ = 0;
};

}  // namespace tintora::studio
