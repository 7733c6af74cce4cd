/*
 * Opens a session on the plug-in and prints what it says about itself. RunInfo takes the names
 * from the registration, the version and flags from the outcome of the global setup, and the text
 * from an about command sent to the instance. Without a session nothing is printed and the error
 * is returned.
 */
#include <cstdio>
#include <memory>
#include <string>

#include "command_options.h"
#include "commands.h"
#include "runtime/core/version_word.h"
#include "runtime/session/session.h"

namespace tintora::cli {

namespace {

struct InfoOptions {
  host::SessionRequest session;
};

std::string Hex(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof(text), "0x%08X", value);
  return text;
}

// Names each set bit by its own value, lowest first: 0x00000005 gives "0x00000001 0x00000004", and
// 0 gives "none". The shifted 1u is unsigned so that bit 31 can be reached.
std::string SetBits(uint32_t word) {
  std::string bits;
  for (int bit = 0; bit < 32; ++bit) {
    if ((word >> bit & 1u) == 0) continue;
    if (!bits.empty()) bits += ' ';
    bits += Hex(1u << bit);
  }
  return bits.empty() ? "none" : bits;
}

CommandResult RunInfo(const InfoOptions& options) {
  std::string error;
  std::unique_ptr<host::Session> session = host::Session::Open(options.session, &error);
  if (session == nullptr) return Failed(error);
  const host::Registration& reg = session->Plugin().GetRegistration();
  const host::Outcome& setup = session->GlobalSetup();
  host::Outcome about = session->GetInstance().Send(CmdAbout);

  std::printf("Plug-in:      %s\n", session->Plugin().Path().c_str());
  std::printf("Display name: %s\n", host::DisplayText(reg.displayNameKey).c_str());
  std::printf("Match name:   %s\n", reg.matchName.c_str());
  std::printf("Category:     %s\n", host::DisplayText(reg.categoryKey).c_str());
  std::printf("Entry point:  %s\n", reg.entryPointName.c_str());
  std::printf("Version:      %s = %s\n", Hex(setup.version).c_str(),
              host::DescribeVersion(host::DecodeVersionWord(setup.version)).c_str());
  std::printf("Flags:        %s (%s)\n", Hex(uint32_t(setup.flags)).c_str(),
              SetBits(uint32_t(setup.flags)).c_str());
  std::printf("Flags2:       %s (%s)\n", Hex(uint32_t(setup.flags2)).c_str(),
              SetBits(uint32_t(setup.flags2)).c_str());
  std::printf("About:\n%s\n", about.message.c_str());
  // Checked only after printing, so a failing about command still leaves the registration, version
  // and flags on the screen while the command itself reports failure.
  if (about.error != 0) {
    return Failed("the about command failed with error " + std::to_string(about.error));
  }
  return {};
}

}  // namespace

void AddInfoCommand(CLI::App& app, CommandResult& result) {
  // Shared with the callback, which runs after this function has returned.
  auto options = std::make_shared<InfoOptions>();
  CLI::App* info = app.add_subcommand(
      "info", "Loads the plug-in and shows its registration, version, capabilities and about text");
  AddPluginOption(*info, options->session.pluginPath);
  info->callback([options, &result] { result = RunInfo(*options); });
}

}  // namespace tintora::cli
