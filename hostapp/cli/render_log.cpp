/*
 * Builds the text and JSON records of a run's log and sends them to standard output through one
 * function that flushes each line. The setup failure reuses the ordinary summary with zero counts.
 */
#include "render_log.h"

#include <cstdio>

namespace tintora::cli {

void PrintLogLine(const std::string& line) {
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

nlohmann::json JsonSummary(int64_t written, int64_t skipped, int64_t failed, int64_t milliseconds) {
  return {{"summary",
           {{"written", written}, {"skipped", skipped}, {"failed", failed}, {"ms", milliseconds}}}};
}

void PrintJsonSetupFailure(const std::string& error) {
  nlohmann::json summary = JsonSummary(0, 0, 0, 0);
  summary["summary"]["error"] = error;
  // Invalid UTF-8, which a file path can hold, is replaced; the default handler would throw.
  PrintLogLine(summary.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

// On false `*style` is left as it was.
bool ParseLogStyle(const std::string& text, LogStyle* style) {
  if (text == "auto")
    *style = LogStyle::Auto;
  else if (text == "lines")
    *style = LogStyle::Lines;
  else if (text == "json")
    *style = LogStyle::Json;
  else
    return false;
  return true;
}

}  // namespace tintora::cli
