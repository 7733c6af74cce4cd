// Who may drive the studio: only a page that was given the secret printed in
// the studio's address, talking to the address the studio listens on. Any
// other web page the browser has open (another origin, or a name rebound to
// this machine) gets 403, and no client can hold the server up with huge
// bodies or connections that never finish.
#pragma once

#include <string>

namespace httplib {
class Server;
struct Request;
}  // namespace httplib

namespace tintora::studio {

// The largest body a page request carries is a few form fields; anything
// beyond this is refused before it is read.
constexpr size_t MaxRequestBody = 64 * 1024;

struct Guard {
  std::string token;    // 32 hex digits
  std::string address;  // as given to listen on
  int port = 0;         // set once bound, before serving
};

// 128 random bits as hex.
std::string NewToken();

// Every request checked against `guard` before its body is read; bodies,
// deadlines and workers bounded. `guard` outlives the server.
void GuardServer(httplib::Server& server, const Guard& guard);

// 0 when `request` may be answered, else the status to refuse it with and
// the reason in `why`.
int RefusalStatus(const Guard& guard, const httplib::Request& request, std::string* why);

// Listens on `address` port `port` (0: any free one) such that no other
// process can listen on the same port; the port in `bound`. Empty text on
// success.
std::string BindExclusively(httplib::Server& server, const std::string& address, int port,
                            int* bound);

bool IsLoopbackAddress(const std::string& address);

}  // namespace tintora::studio
