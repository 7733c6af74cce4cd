#include <algorithm>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "kest/kest.h"

namespace {

std::mutex readersMutex;
std::vector<Kest_ExceptionCodeReader> readers;

// The plug-in's few thread-local values live in the static TLS block that
// the loader keeps for libraries loaded later (a few dozen bytes of it), not in
// blocks allocated per thread on first use: cheaper to reach, and nothing for
// a host's tools to track per thread (the leak checker of the sanitizers this
// project tests with crashes on such blocks of a library it did not start with).
[[gnu::tls_model("initial-exec")]] thread_local int32_t lastCode = 0;
[[gnu::tls_model("initial-exec")]] thread_local std::string lastWhat;

int32_t CodeOf(const std::exception& error) {
  if (dynamic_cast<const std::bad_alloc*>(&error) != nullptr) return 4;
  if (dynamic_cast<const std::length_error*>(&error) != nullptr) return 4;
  std::lock_guard<std::mutex> lock(readersMutex);
  for (Kest_ExceptionCodeReader reader : readers) {
    int32_t code = 0;
    if (reader(error, &code)) return code;
  }
  return 516;
}

void Remember(int32_t code, const char* what) {
  lastCode = code;
  try {
    lastWhat = what != nullptr ? what : "";
  } catch (...) {
    // Out of memory while reporting: the code still tells the story.
    lastWhat.clear();
  }
}

}  // namespace

void Kest_RegisterExceptionCodeReader(Kest_ExceptionCodeReader reader) {
  if (reader == nullptr) return;
  std::lock_guard<std::mutex> lock(readersMutex);
  if (std::find(readers.begin(), readers.end(), reader) == readers.end()) readers.push_back(reader);
}

int32_t Kest_TranslateAndReportException(const std::exception& error) {
  int32_t code = CodeOf(error);
  if (Kest_QuietErrorDepthOnCurrentThread() == 0) Remember(code, error.what());
  return code;
}

Kest_ErrorReport Kest_LastErrorReportOnCurrentThread() {
  return {lastCode, lastWhat.c_str()};
}

void Kest_ClearErrorReportOnCurrentThread() {
  lastCode = 0;
  lastWhat.clear();
}
