// `tintora preset`: readable presets, the flattened "Channel Range" bytes and
// saved settings, converted into one another.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "commands.h"
#include "runtime/settings_io.h"
#include "session.h"

namespace tintora::cli {

namespace {

struct PresetOptions {
  std::string pluginPath;
  std::string input;
  std::string output;
  std::string hex;
  std::string to;  // "settings" or "preset"; empty: the other kind than the input
  std::optional<int32_t> time;
};

int Fail(const std::string& error) {
  std::fprintf(stderr, "tintora preset: %s\n", error.c_str());
  return 1;
}

// A session whose instance holds the settings or preset of `path`.
std::unique_ptr<Session> OpenWith(const PresetOptions& options, host::SettingsKind* kind,
                                  std::string* error) {
  std::unique_ptr<Session> session = Session::Open(options.pluginPath, error);
  if (session == nullptr) return nullptr;
  host::Instance& instance = session->GetInstance();
  for (int32_t command : {CmdParamsSetup, CmdSequenceSetup}) {
    const host::Outcome outcome = instance.Send(command);
    if (outcome.error != 0) {
      *error = "the plug-in failed command " + std::to_string(command) + " with error " +
               std::to_string(outcome.error);
      return nullptr;
    }
  }
  *error = host::LoadSettingsOrPreset(instance, options.input, kind);
  if (!error->empty()) return nullptr;
  // Keyframed settings are read at this moment, in the file's time units.
  if (options.time.has_value()) {
    instance.SetTime(*options.time, 1, instance.Params().KeyTimeScale());
  }
  return session;
}

int WriteOut(const std::string& text, const std::string& path) {
  if (path.empty()) {
    std::fputs(text.c_str(), stdout);
    return 0;
  }
  const std::string error = host::WriteTextFile(path, text);
  return error.empty() ? 0 : Fail(error);
}

int RunShow(const PresetOptions& options, bool hexOnly) {
  std::string error;
  host::SettingsKind kind;
  std::unique_ptr<Session> session = OpenWith(options, &kind, &error);
  if (session == nullptr) return Fail(error);
  host::Preset preset;
  error = host::CapturePreset(session->GetInstance(), &preset);
  if (!error.empty()) return Fail(error);
  if (hexOnly) return WriteOut(host::FlatRangeToHex(preset.channelRange) + "\n", options.output);
  return WriteOut(host::PresetToJson(preset), options.output);
}

int RunFromHex(const PresetOptions& options) {
  const host::ParseResult<host::FlatRange> flat = host::FlatRangeFromHexText(options.hex, "HEX");
  if (!flat.ok()) return Fail(flat.error);
  host::Preset preset;
  preset.channelRange = *flat.value;
  return WriteOut(host::PresetToJson(preset), options.output);
}

int RunConvert(const PresetOptions& options) {
  std::string error;
  host::SettingsKind kind;
  std::unique_ptr<Session> session = OpenWith(options, &kind, &error);
  if (session == nullptr) return Fail(error);
  bool toSettings = kind == host::SettingsKind::Preset;
  if (!options.to.empty()) toSettings = options.to == "settings";
  host::Instance& instance = session->GetInstance();
  error = toSettings ? host::SaveSettings(instance, options.output)
                     : host::SavePreset(instance, options.output);
  return error.empty() ? 0 : Fail(error);
}

void AddPluginOption(CLI::App* command, PresetOptions& options) {
  command->add_option("--plugin", options.pluginPath, "The plug-in file")->capture_default_str();
}

void AddTimeOption(CLI::App* command, PresetOptions& options) {
  command->add_option("--time", options.time,
                      "The moment whose values keyframed settings give, in the file's time units "
                      "(default 0)");
}

}  // namespace

void AddPresetCommand(CLI::App& app, int& exitCode) {
  auto options = std::make_shared<PresetOptions>();
  options->pluginPath = DefaultPluginPath();
  CLI::App* preset = app.add_subcommand(
      "preset", "Shows presets and converts between presets, flattened bytes and saved settings");
  preset->require_subcommand(1);

  CLI::App* show = preset->add_subcommand(
      "show", "Prints every key of a preset (or of the preset a settings file gives)");
  show->add_option("FILE", options->input, "A preset or settings file")->required();
  AddPluginOption(show, *options);
  AddTimeOption(show, *options);
  show->callback([options, &exitCode] { exitCode = RunShow(*options, false); });

  CLI::App* toHex = preset->add_subcommand(
      "to-hex", "Prints the flattened \"Channel Range\" value of a preset or settings file");
  toHex->add_option("FILE", options->input, "A preset or settings file")->required();
  AddPluginOption(toHex, *options);
  AddTimeOption(toHex, *options);
  toHex->callback([options, &exitCode] { exitCode = RunShow(*options, true); });

  CLI::App* fromHex = preset->add_subcommand(
      "from-hex", "Writes a preset holding a flattened \"Channel Range\" value (360 hex digits)");
  fromHex->add_option("HEX", options->hex, "The 180 flattened bytes in hex")->required();
  fromHex->add_option("-o,--output", options->output, "The preset file (default: print it)");
  fromHex->callback([options, &exitCode] { exitCode = RunFromHex(*options); });

  CLI::App* convert = preset->add_subcommand(
      "convert", "Converts a preset to a settings file or a settings file to a preset");
  convert->add_option("IN", options->input, "A preset or settings file")->required();
  convert->add_option("OUT", options->output, "The file to write")->required();
  convert->add_option("--to", options->to, "The kind to write (default: the other kind)")
      ->check(CLI::IsMember({"settings", "preset"}));
  AddPluginOption(convert, *options);
  AddTimeOption(convert, *options);
  convert->callback([options, &exitCode] { exitCode = RunConvert(*options); });
}

}  // namespace tintora::cli
