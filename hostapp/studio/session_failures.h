// The session's answers for a request it refuses and for a plug-in call
// that failed.
#pragma once

#include <string>

#include "studio/studio_session.h"

namespace tintora::studio {

Failure Refused(std::string message);

// `what` failed with the plug-in's error, and its message when it showed one.
Failure PluginFailed(const std::string& what, const host::Outcome& outcome);

}  // namespace tintora::studio
