/*
 * Opens a session with its controls flag set, formats its panel as text and writes that to
 * standard output.
 */
#include <cstdio>
#include <string>

#include "command_options.h"
#include "commands.h"
#include "open_session.h"
#include "runtime/drawing/panel_format.h"
#include "runtime/session/session.h"

namespace tintora::cli {

namespace {

struct PanelOptions {
  host::SessionRequest session;
};

CommandResult RunPanel(const PanelOptions& options) {
  CommandResult failure;
  std::unique_ptr<host::Session> session = OpenSession(options.session, "panel", &failure);
  if (session == nullptr) return failure;
  std::fputs(host::FormatPanel(session->Panel()).c_str(), stdout);
  return {};
}

}  // namespace

void AddPanelCommand(CLI::App& app, CommandResult& result) {
  // The callback runs during parsing, after this function has returned, so it shares ownership of
  // the options. It holds result by reference, which therefore has to outlive the parse.
  auto options = std::make_shared<PanelOptions>();
  options->session.controls = true;
  CLI::App* command =
      app.add_subcommand("panel", "Prints the effect's controls as the user sees them.");
  AddPresetOption(*command, options->session);
  AddPluginOption(*command, options->session.pluginPath);
  command->callback([options, &result] { result = RunPanel(*options); });
}

}  // namespace tintora::cli
