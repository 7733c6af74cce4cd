// A session whose instance is ready to render: the plug-in loaded and set up,
// the instance's parameters declared and its sequence data made.
#pragma once

#include <memory>
#include <string>

#include "session.h"

namespace tintora::cli {

// Null with one line saying why on failure.
std::unique_ptr<Session> OpenRenderSession(const std::string& pluginPath, std::string* error);

}  // namespace tintora::cli
