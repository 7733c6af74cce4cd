// One request to the studio and its answer, as the routes and the guard see
// them: whatever server library reads the bytes fills these in.
#pragma once

#include <strings.h>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace tintora::studio {

// Header names are compared without regard to case, as HTTP has them.
struct CaselessLess {
  bool operator()(const std::string& a, const std::string& b) const {
    return strcasecmp(a.c_str(), b.c_str()) < 0;
  }
};

struct HttpRequest {
  std::string method;  // "GET", "POST", ...
  std::string path;    // without the query, percent-decoded
  // The query's fields, decoded; the first of a repeated name counts.
  std::map<std::string, std::string> params;
  std::map<std::string, std::string, CaselessLess> headers;

  bool HasParam(const std::string& key) const { return params.count(key) != 0; }
  std::string Param(const std::string& key) const {
    const auto found = params.find(key);
    return found == params.end() ? "" : found->second;
  }
  bool HasHeader(const std::string& name) const { return headers.count(name) != 0; }
  std::string Header(const std::string& name) const {
    const auto found = headers.find(name);
    return found == headers.end() ? "" : found->second;
  }
};

struct HttpReply {
  int status = 200;
  std::string contentType = "text/plain";
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;

  void SetHeader(std::string name, std::string value) {
    headers.emplace_back(std::move(name), std::move(value));
  }
  void SetContent(std::string content, std::string type) {
    body = std::move(content);
    contentType = std::move(type);
  }
};

}  // namespace tintora::studio
