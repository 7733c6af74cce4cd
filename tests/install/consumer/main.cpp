// Opens a session on the installed plug-in and prints where it was loaded
// from and the version it reports, as `tintora info` prints them.
#include <cstdio>
#include <memory>
#include <string>

#include "runtime/core/version_word.h"
#include "runtime/session/session.h"

int main() {
  tintora::host::SessionRequest request;
  request.pluginPath = TINTORA_PLUGIN_PATH;
  std::string error;
  std::unique_ptr<tintora::host::Session> session = tintora::host::Session::Open(request, &error);
  if (session == nullptr) {
    std::fprintf(stderr, "consumer: %s\n", error.c_str());
    return 1;
  }
  namespace host = tintora::host;
  std::printf("Plug-in:      %s\n", session->Plugin().Path().c_str());
  std::printf(
      "Version:      %s\n",
      host::DescribeVersion(host::DecodeVersionWord(session->GlobalSetup().version)).c_str());
  return 0;
}
