// Who may drive the studio: only a page that was given the secret printed in
// the studio's address, talking to the address the studio listens on. Any
// other web page the browser has open (another origin, or a name rebound to
// this machine) gets 403, and bodies are bounded.
#pragma once

#include <string>

#include "studio/http_exchange.h"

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

// The cookie that carries the token: named after the port, since a browser
// keeps cookies by host alone and studios on other ports must not replace
// each other's.
std::string TokenCookie(int port);

// 0 when `request` may be answered, else the status to refuse it with and
// the reason in `why`.
int RefusalStatus(const Guard& guard, const HttpRequest& request, std::string* why);

// Checks `request` before its body is read: false with `reply` filled when
// it is refused; else true, with the token's cookie set in `reply` when the
// request carried the token in its address.
bool ScreenRequest(const Guard& guard, const HttpRequest& request, HttpReply& reply);

bool IsLoopbackAddress(const std::string& address);

}  // namespace tintora::studio
