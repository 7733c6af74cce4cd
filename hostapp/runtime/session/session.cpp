#include "runtime/session/session.h"

#include "runtime/core/frame_render.h"
#include "runtime/core/frame_time.h"
#include "runtime/drawing/panel_edits.h"
#include "runtime/session/one_pixel_frame.h"
#include "runtime/session/program_folder.h"
#include "runtime/settings/preset_library.h"

namespace tintora::host {

namespace {

// Every command the plug-in fails while the session opens is told the same
// way, after the plug-in's file.
std::string PluginFailed(const std::string& pluginPath, const std::string& what,
                         const host::Outcome& outcome) {
  return pluginPath + ": the plug-in's " + what + " failed with error " +
         std::to_string(outcome.error) + (outcome.ShowsMessage() ? ": " + outcome.message : "");
}

// The instance keeps its own copy of the range endpoints for clicks on the
// control, brought up to date at a render: render one pixel, as a host
// shows the frame after opening settings.
std::string RenderOnePixel(host::Instance& instance, const std::string& pluginPath) {
  OnePixelFrame pixel;
  if (std::string error = MakeOnePixelFrame(8, pixel); !error.empty()) return error;
  pixel.frame.time = instance.Time();
  const host::Outcome outcome = host::RenderFrameAt(instance, pixel.frame);
  if (outcome.error == 0) return {};
  return PluginFailed(pluginPath, "render of the first frame", outcome);
}

}  // namespace

std::unique_ptr<Session> Session::Open(const SessionRequest& given, std::string* error,
                                       std::vector<std::string>* rangeNotes) {
  // A library preset is named before anything is loaded: a wrong name
  // fails first.
  SessionRequest request = given;
  if (!request.settingsPath.empty()) {
    host::PresetLookup found = host::FindPreset(request.settingsPath, PresetLibraryFolder());
    if (!found.error.empty()) {
      *error = found.error;
      return nullptr;
    }
    request.settingsPath = found.path;
  }
  std::unique_ptr<Session> session(new Session());
  session->plugin_ = host::PluginLibrary::Load(request.pluginPath, error);
  if (session->plugin_ == nullptr) return nullptr;
  session->instance_ = std::make_unique<host::Instance>(session->host_, session->plugin_->Entry());
  host::RangeCheck check;
  check.strict = request.strict;
  *error = session->SetUp(request, &check);
  if (rangeNotes != nullptr) *rangeNotes = check.notes;
  if (!error->empty()) return nullptr;
  return session;
}

std::string Session::SetUp(const SessionRequest& request, host::RangeCheck* check) {
  globalSetup_ = instance_->Send(CmdGlobalSetup);
  if (globalSetup_.error != 0) return PluginFailed(request.pluginPath, "GlobalSetup", globalSetup_);
  globallySetUp_ = true;
  if (request.controls) host::RegisterControlSuites(host_.Suites());
  paramsSetup_ = instance_->Send(CmdParamsSetup);
  if (paramsSetup_.error != 0) return PluginFailed(request.pluginPath, "ParamsSetup", paramsSetup_);
  const host::Outcome sequence = instance_->Send(CmdSequenceSetup);
  if (sequence.error != 0) return PluginFailed(request.pluginPath, "SequenceSetup", sequence);
  if (request.controls) return OpenControls(request, check);
  if (request.settingsPath.empty()) return {};
  settingsPath_ = request.settingsPath;
  return host::LoadSettingsOrPreset(*instance_, request.settingsPath, &openedKind_, check,
                                    &presetAlpha_);
}

// The panel before the settings: opening them has the plug-in refresh the
// controls.
std::string Session::OpenControls(const SessionRequest& request, host::RangeCheck* check) {
  panel_ = std::make_unique<host::ControlPanel>(*instance_);
  control_ = std::make_unique<host::ControlHost>(*instance_);
  std::string problem;
  if (!request.settingsPath.empty()) {
    settingsPath_ = request.settingsPath;
    problem = host::LoadSettingsOrPreset(*instance_, request.settingsPath, &openedKind_, check,
                                         &presetAlpha_);
  }
  // The time counts in the units of the settings just opened.
  if (request.time.has_value()) host::SetKeyTime(*instance_, *request.time);
  if (problem.empty() && (request.settingsPath.empty() || request.time.has_value())) {
    if (const host::Outcome refreshed = host::RefreshPanel(*instance_, *panel_);
        refreshed.error != 0) {
      problem = PluginFailed(request.pluginPath, "UpdateParamsUi", refreshed);
    }
  }
  panel_->ReloadValues();
  if (!problem.empty()) return problem;
  return RenderOnePixel(*instance_, request.pluginPath);
}

Session::~Session() {
  control_.reset();
  panel_.reset();
  // Nothing to tear down when the plug-in did not set up.
  if (!globallySetUp_) return;
  instance_->Close();
  instance_->Send(CmdGlobalTeardown);
}

}  // namespace tintora::host
