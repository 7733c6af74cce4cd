// A session for the panel commands: an instance set up, the panel and the
// control's suites offered by the host, and settings or a preset loaded as
// a user opens them.
#pragma once

#include <memory>
#include <string>

#include "runtime/control_host.h"
#include "runtime/panel.h"
#include "session.h"

namespace tintora::cli {

struct PanelSession {
  std::unique_ptr<Session> session;
  std::unique_ptr<host::ControlPanel> panel;
  std::unique_ptr<host::ControlHost> control;

  host::Instance& GetInstance() { return session->GetInstance(); }
};

// `settingsPath` may be empty (the declared defaults). Null with a message
// on failure.
std::unique_ptr<PanelSession> OpenPanelSession(const std::string& pluginPath,
                                               const std::string& settingsPath, std::string* error);

}  // namespace tintora::cli
