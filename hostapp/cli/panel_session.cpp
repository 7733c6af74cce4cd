/*
 * Opens a render session, adds a panel and a control host to its instance, loads settings or shows
 * the defaults, and renders one pixel. The steps after the session is opened share one `problem`
 * text, and any failure gives the caller a null session and a message.
 */
#include "panel_session.h"

#include "render_session.h"
#include "runtime/frame_render.h"
#include "runtime/panel_edits.h"
#include "runtime/settings_io.h"
#include "runtime/world.h"

namespace tintora::cli {

namespace {

// The instance keeps its own copy of the range endpoints for clicks on the
// control, brought up to date at a render: render one pixel, as a host
// shows the frame after opening settings.
std::string RenderOnePixel(host::Instance& instance) {
  // The frame takes its records from these worlds, so they must live until the render returns.
  host::OwnedWorld input, output;
  const uint32_t format = host::PixelFormatForBits(8);
  if (host::OwnedWorld::Make(1, 1, format, input) != 0 ||
      host::OwnedWorld::Make(1, 1, format, output) != 0) {
    return "no memory for a frame";
  }
  host::FrameRender frame;
  frame.input = input.record();
  frame.output = output.record();
  host::Outcome outcome = host::RenderFrameAt(instance, frame);
  if (outcome.error == 0) return {};
  // Reads "the first frame failed with error 5", followed by a colon and the plug-in's message
  // when the outcome has one to show.
  return "the first frame failed with error " + std::to_string(outcome.error) +
         (outcome.ShowsMessage() ? ": " + outcome.message : "");
}

}  // namespace

std::unique_ptr<PanelSession> OpenPanelSession(const std::string& pluginPath,
                                               const std::string& settingsPath,
                                               std::string* error) {
  auto result = std::make_unique<PanelSession>();
  result->session = OpenRenderSession(pluginPath, error);
  if (result->session == nullptr) return nullptr;
  host::RegisterControlSuites(result->session->GetHost().Suites());
  host::Instance& instance = result->GetInstance();
  result->panel = std::make_unique<host::ControlPanel>(instance);
  result->control = std::make_unique<host::ControlHost>(instance);
  std::string problem;
  if (!settingsPath.empty()) {
    problem = host::LoadSettingsOrPreset(instance, settingsPath);
  } else {
    problem = host::RefreshPanel(instance, *result->panel).error == 0
                  ? std::string()
                  : "the plug-in could not show its controls";
  }
  // Loading works on the instance, not on the panel, so the panel reads its values again
  // afterwards.
  result->panel->ReloadValues();
  if (problem.empty()) problem = RenderOnePixel(instance);
  if (!problem.empty()) {
    *error = problem;
    // Dropping `result` destroys its members in reverse order: control and panel go before the
    // session whose instance they were made with.
    return nullptr;
  }
  return result;
}

}  // namespace tintora::cli
