/*
 * Builds failures with status 400 for a refused request and 500 for a plug-in error, whose message
 * is added when shown.
 */
#include "studio/session_failures.h"

namespace tintora::studio {

Failure Refused(std::string message) {
  return Failure{400, std::move(message)};
}

Failure PluginFailed(const std::string& what, const host::Outcome& outcome) {
  std::string message = what + " failed with error " + std::to_string(outcome.error);
  if (outcome.ShowsMessage() && !outcome.message.empty()) message += ": " + outcome.message;
  return Failure{500, message};
}

}  // namespace tintora::studio
