/*
 * Decides from a request's method, headers and query whether it may be answered. ScreenRequest
 * runs RefusalStatus, which checks the host, the token, the origin and the body size in that
 * order; the first check that fails settles the status and the reason. A request that brings the
 * token in its query gets it back as a cookie, so that later ones pass without it in their
 * address. The Guard's port must be set by then, since both the host check and the cookie's name
 * are built from it.
 */
#include "studio/request_guard.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstdio>
#include <random>

namespace tintora::studio {
namespace {

constexpr const char* TokenHeader = "X-Tintora-Token";

// The differences of all bytes are gathered before the verdict, so the time taken does not tell
// how many leading characters were right.
bool SameSecret(const std::string& given, const std::string& token) {
  if (given.size() != token.size()) return false;
  unsigned char difference = 0;
  for (size_t i = 0; i < token.size(); ++i) difference |= given[i] ^ token[i];
  return difference == 0;
}

// The name is compared together with its "=", so a longer name that begins the same does not
// match. For "b" in "a=1; b=2" the second round starts at 4, skips the space to 5 and returns "2".
// A missing cookie reads as empty.
std::string CookieValue(const std::string& cookies, const std::string& name) {
  size_t at = 0;
  while (at < cookies.size()) {
    size_t end = cookies.find(';', at);
    if (end == std::string::npos) end = cookies.size();
    size_t start = cookies.find_first_not_of(' ', at);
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
  // With port 8080, "localhost:8080" leaves "localhost" to be compared; a host without the port,
  // or with nothing before it, is refused.
  const std::string port = ":" + std::to_string(guard.port);
  if (host.size() <= port.size() || host.compare(host.size() - port.size(), port.size(), port)) {
    return false;
  }
  const std::string name = host.substr(0, host.size() - port.size());
  if (name == "127.0.0.1" || name == "localhost" || name == "[::1]") return true;
  if (name == Bracketed(guard.address)) return true;
  // When listening on every interface the guard has no one address to compare with, so any numeric
  // address passes, but still no other name.
  return IsWildcard(guard.address) && IsNumericAddress(name);
}

bool ChangesState(const std::string& method) {
  return method != "GET" && method != "HEAD";
}

bool QueryToken(const Guard& guard, const HttpRequest& request) {
  return request.HasParam("token") && SameSecret(request.Param("token"), guard.token);
}

}  // namespace

std::string NewToken() {
  std::random_device device;  // /dev/urandom on Linux
  std::string hex;
  for (int word = 0; word < 4; ++word) {
    char digits[9];
    // Leading zeros are kept, so that each of the four draws gives exactly eight digits.
    std::snprintf(digits, sizeof digits, "%08x", static_cast<unsigned>(device()));
    hex += digits;
  }
  return hex;
}

bool IsLoopbackAddress(const std::string& address) {
  unsigned char bytes[16];
  // The whole of 127.x.x.x is loopback in IPv4; in IPv6 it is ::1 alone, fifteen zero bytes and a
  // one.
  if (inet_pton(AF_INET, address.c_str(), bytes) == 1) return bytes[0] == 127;
  if (inet_pton(AF_INET6, address.c_str(), bytes) == 1) {
    for (int i = 0; i < 15; ++i) {
      if (bytes[i] != 0) return false;
    }
    return bytes[15] == 1;
  }
  return address == "localhost";
}

std::string TokenCookie(int port) {
  return "tintora_token_" + std::to_string(port);
}

int RefusalStatus(const Guard& guard, const HttpRequest& request, std::string* why) {
  const std::string host = request.Header("Host");
  if (!HostAllowed(guard, host)) {
    *why = "the studio answers only at its own address, not at \"" + host + "\"";
    return 403;
  }
  const bool tokenGiven =
      QueryToken(guard, request) || SameSecret(request.Header(TokenHeader), guard.token) ||
      SameSecret(CookieValue(request.Header("Cookie"), TokenCookie(guard.port)), guard.token);
  if (!tokenGiven) {
    *why = "open the studio with the address it printed (the token is missing or wrong)";
    return 403;
  }
  if (ChangesState(request.method) && request.HasHeader("Origin") &&
      request.Header("Origin") != "http://" + host) {
    *why = "requests from other sites are refused";
    return 403;
  }
  // Such a body does not tell its size beforehand, so the limit below could not be applied to it.
  if (request.HasHeader("Transfer-Encoding")) {
    *why = "a request body needs a Content-Length";
    return 411;
  }
  const std::string length = request.Header("Content-Length");
  // The order matters: std::stoull sees at most twelve characters, all digits, and so cannot
  // throw.
  if (!length.empty() &&
      (length.size() > 12 || length.find_first_not_of("0123456789") != std::string::npos ||
       std::stoull(length) > MaxRequestBody)) {
    *why = "the request body is larger than " + std::to_string(MaxRequestBody) + " bytes";
    return 413;
  }
  return 0;
}

bool ScreenRequest(const Guard& guard, const HttpRequest& request, HttpReply& reply) {
  std::string why;
  const int status = RefusalStatus(guard, request, &why);
  if (status != 0) {
    reply.status = status;
    reply.SetContent(why + "\n", "text/plain");
    return false;
  }
  if (QueryToken(guard, request)) {
    reply.SetHeader("Set-Cookie", TokenCookie(guard.port) + "=" + guard.token +
                                      "; HttpOnly; SameSite=Strict; Path=/");
  }
  return true;
}

}  // namespace tintora::studio
