// One effect instance in the reference host, made ready as a host makes one
// ready before a user sees it: the plug-in loaded and set up (GlobalSetup),
// the parameters declared, the sequence data made, and settings or a preset
// opened. Every command opens its instance this way; the session tears the
// instance and the plug-in down at its end.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/core/host.h"
#include "runtime/core/instance.h"
#include "runtime/core/plugin_library.h"
#include "runtime/drawing/control_host.h"
#include "runtime/drawing/panel.h"
#include "runtime/settings/settings_io.h"

namespace tintora::host {

struct SessionRequest {
  std::string pluginPath;
  // A preset or saved settings file to open, or the name of a library
  // preset (runtime/settings/preset_library.h); empty: the declared defaults.
  std::string settingsPath;
  // The panel and the "Channel Range" control, with the suites they use.
  bool controls = false;
  // Refuse settings holding an amount or endpoint outside its control's
  // limits, rather than take them (runtime/settings/look_ranges.h).
  bool strict = false;
  // The moment, in the opened settings' keyframe units, at which the
  // controls show keyframed settings and edits set keys; empty: 0.
  std::optional<int32_t> time;
};

class Session {
 public:
  // Null with one line saying why on failure. `rangeNotes` gets a line for
  // each value of the opened settings outside its control's limits, also
  // when they are refused.
  static std::unique_ptr<Session> Open(const SessionRequest& request, std::string* error,
                                       std::vector<std::string>* rangeNotes = nullptr);
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  ~Session();

  host::Host& GetHost() { return host_; }
  host::Instance& GetInstance() { return *instance_; }
  const host::PluginLibrary& Plugin() const { return *plugin_; }
  // What GlobalSetup and ParamsSetup left for the host.
  const host::Outcome& GlobalSetup() const { return globalSetup_; }
  const host::Outcome& ParamsSetup() const { return paramsSetup_; }
  // The kind of file the request's settingsPath held.
  host::SettingsKind OpenedKind() const { return openedKind_; }
  // The "alpha" of the preset opened, when it says one.
  std::optional<host::AlphaMode> PresetAlpha() const { return presetAlpha_; }
  // The settings file or preset opened, as found; empty for none.
  const std::string& SettingsPath() const { return settingsPath_; }
  // Only for a request with controls.
  host::ControlPanel& Panel() { return *panel_; }
  host::ControlHost& Control() { return *control_; }

 private:
  Session() = default;
  std::string SetUp(const SessionRequest& request, host::RangeCheck* check);
  std::string OpenControls(const SessionRequest& request, host::RangeCheck* check);

  host::Host host_;
  std::unique_ptr<host::PluginLibrary> plugin_;
  std::unique_ptr<host::Instance> instance_;
  bool globallySetUp_ = false;
  host::Outcome globalSetup_;
  host::Outcome paramsSetup_;
  host::SettingsKind openedKind_ = host::SettingsKind::Settings;
  std::optional<host::AlphaMode> presetAlpha_;
  std::string settingsPath_;
  std::unique_ptr<host::ControlPanel> panel_;
  std::unique_ptr<host::ControlHost> control_;
};

}  // namespace tintora::host
