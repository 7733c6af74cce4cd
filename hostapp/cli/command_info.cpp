#include <cstdio>
#include <memory>
#include <string>

#include "commands.h"
#include "runtime/version_word.h"
#include "session.h"

namespace tintora::cli {

namespace {

struct InfoOptions {
  std::string pluginPath;
};

std::string Hex(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof(text), "0x%08X", value);
  return text;
}

std::string SetBits(uint32_t word) {
  std::string bits;
  for (int bit = 0; bit < 32; ++bit) {
    if ((word >> bit & 1u) == 0) continue;
    if (!bits.empty()) bits += ' ';
    bits += Hex(1u << bit);
  }
  return bits.empty() ? "none" : bits;
}

int RunInfo(const InfoOptions& options) {
  std::string error;
  std::unique_ptr<Session> session = Session::Open(options.pluginPath, &error);
  if (session == nullptr) {
    std::fprintf(stderr, "tintora info: %s\n", error.c_str());
    return 1;
  }
  const host::Registration& reg = session->Plugin().GetRegistration();
  const host::Outcome& setup = session->Setup();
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
  if (about.error != 0) {
    std::fprintf(stderr, "tintora info: the about command failed with error %d\n", about.error);
    return 1;
  }
  return 0;
}

}  // namespace

void AddInfoCommand(CLI::App& app, int& exitCode) {
  auto options = std::make_shared<InfoOptions>();
  options->pluginPath = DefaultPluginPath();
  CLI::App* info = app.add_subcommand(
      "info", "Loads the plug-in and shows its registration, version, capabilities and about text");
  info->add_option("--plugin", options->pluginPath, "The plug-in file")->capture_default_str();
  info->callback([options, &exitCode] { exitCode = RunInfo(*options); });
}

}  // namespace tintora::cli
