// `tintora preset`: readable presets, the flattened "Channel Range" bytes and
// saved settings, converted into one another; the library's presets listed.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "command_options.h"
#include "commands.h"
#include "open_session.h"
#include "runtime/core/frame_time.h"
#include "runtime/session/program_folder.h"
#include "runtime/session/session.h"
#include "runtime/settings/look_ranges.h"
#include "runtime/settings/preset_library.h"
#include "runtime/settings/settings_io.h"

namespace tintora::cli {

namespace {

struct PresetOptions {
  host::SessionRequest session;
  std::string output;
  std::string hex;
  std::string to;  // "settings" or "preset"; empty: the other kind than the input
  std::optional<int32_t> time;
  std::optional<int32_t> frame;  // show the values there, as a plain preset
};

// A session whose instance holds the settings or preset of the input file.
std::unique_ptr<host::Session> OpenWith(const PresetOptions& options, CommandResult* failure) {
  std::unique_ptr<host::Session> session = OpenSession(options.session, "preset", failure);
  if (session == nullptr) return nullptr;
  // Keyframed settings are read at this moment, in the file's time units.
  if (options.time.has_value()) host::SetKeyTime(session->GetInstance(), *options.time);
  if (options.frame.has_value()) host::SetFrame(session->GetInstance(), *options.frame);
  return session;
}

// An empty path means standard output. Text goes out as given with no newline added, which is why
// the hex value gets its own "\n" from the caller.
CommandResult WriteOut(const std::string& text, const std::string& path) {
  if (path.empty()) {
    std::fputs(text.c_str(), stdout);
    return {};
  }
  return ResultOf(host::WriteTextFile(path, text));
}

CommandResult RunShow(const PresetOptions& options, bool hexOnly) {
  CommandResult failure;
  std::unique_ptr<host::Session> session = OpenWith(options, &failure);
  if (session == nullptr) return failure;
  host::Preset preset;
  const std::string error = host::CapturePreset(session->GetInstance(), &preset);
  if (!error.empty()) return Failed(error);
  if (options.frame.has_value()) preset.keys.clear();
  if (hexOnly)
    return WriteOut(host::FlattenedRangeToHex(preset.channelRange) + "\n", options.output);
  return WriteOut(host::PresetToJson(preset), options.output);
}

CommandResult RunFromHex(const PresetOptions& options) {
  const host::ParseResult<host::FlattenedRange> flat =
      host::FlattenedRangeFromHexText(options.hex, "HEX");
  if (!flat.ok()) return Failed(flat.error);
  // The bytes are kept as given; what of them the controls cannot set is
  // said, as when a look holding them is opened.
  std::vector<std::string> notes;
  host::AddFlattenedRangeNotes(*flat.value, "HEX: ", &notes);
  for (const std::string& note : notes) PrintNote("preset", note);
  host::Preset preset;
  preset.channelRange = *flat.value;
  return WriteOut(host::PresetToJson(preset), options.output);
}

CommandResult RunConvert(const PresetOptions& options) {
  CommandResult failure;
  std::unique_ptr<host::Session> session = OpenWith(options, &failure);
  if (session == nullptr) return failure;
  bool toSettings = session->OpenedKind() == host::SettingsKind::Preset;
  if (!options.to.empty()) toSettings = options.to == "settings";
  host::Instance& instance = session->GetInstance();
  return ResultOf(toSettings ? host::SaveSettings(instance, options.output)
                             : host::SavePreset(instance, options.output));
}

// Each look found by name with its description and the folder it comes
// from, columns aligned; a preset that does not read is shown with its
// error and fails the command.
CommandResult RunList() {
  const std::filesystem::path folder = host::PresetLibraryFolder();
  const std::vector<host::LibraryLook> looks = host::FindableLooks(folder);
  if (looks.empty()) {
    return Failed("the library (" + folder.lexically_normal().string() + ") holds no presets");
  }
  size_t nameWidth = 0, textWidth = 0;
  const auto text = [](const host::LibraryLook& look) {
    return look.error.empty() ? look.description : look.error;
  };
  for (const host::LibraryLook& look : looks) {
    nameWidth = std::max(nameWidth, look.name.size());
    textWidth = std::max(textWidth, text(look).size());
  }
  std::string failure;
  for (const host::LibraryLook& look : looks) {
    if (!look.error.empty()) failure = look.error;
    std::printf("%-*s  %-*s  %s\n", static_cast<int>(nameWidth), look.name.c_str(),
                static_cast<int>(textWidth), text(look).c_str(), look.folder.c_str());
  }
  return ResultOf(failure);
}

// What every subcommand that opens a preset or settings file takes.
CLI::Option* AddFileOptions(CLI::App& command, const std::string& fileName,
                            PresetOptions& options) {
  command
      .add_option(fileName, options.session.settingsPath,
                  "A preset or settings file, or a library preset's name")
      ->required();
  AddPluginOption(command, options.session.pluginPath);
  AddStrictOption(command, options.session.strict);
  return AddTimeOption(command, options.time);
}

// What the commands that print the values at one moment take besides.
void AddFrameOption(CLI::App& command, CLI::Option* time, PresetOptions& options) {
  command
      .add_option("--frame", options.frame,
                  "The frame whose values keyframed settings give (as `render --frames` renders "
                  "it), printed without keys")
      ->excludes(time);
}

}  // namespace

void AddPresetCommand(CLI::App& app, CommandResult& result) {
  auto options = std::make_shared<PresetOptions>();
  CLI::App* preset = app.add_subcommand(
      "preset",
      "Lists and shows presets and converts between presets, flattened bytes and saved settings");
  preset->require_subcommand(1);

  CLI::App* show = preset->add_subcommand(
      "show", "Prints every key of a preset (or of the preset a settings file gives)");
  AddFrameOption(*show, AddFileOptions(*show, "FILE", *options), *options);
  show->callback([options, &result] { result = RunShow(*options, false); });

  CLI::App* toHex = preset->add_subcommand(
      "to-hex", "Prints the flattened \"Channel Range\" value of a preset or settings file");
  AddFrameOption(*toHex, AddFileOptions(*toHex, "FILE", *options), *options);
  toHex->callback([options, &result] { result = RunShow(*options, true); });

  CLI::App* list = preset->add_subcommand(
      "list",
      "Lists the looks found by name (those of the folders TINTORA_LOOK_PATH names, then the "
      "library), with their folders, for --preset NAME");
  list->callback([&result] { result = RunList(); });

  CLI::App* fromHex = preset->add_subcommand(
      "from-hex", "Writes a preset holding a flattened \"Channel Range\" value (360 hex digits)");
  fromHex->add_option("HEX", options->hex, "The 180 flattened bytes in hex")->required();
  fromHex->add_option("-o,--output", options->output, "The preset file (default: print it)");
  fromHex->callback([options, &result] { result = RunFromHex(*options); });

  CLI::App* convert = preset->add_subcommand(
      "convert", "Converts a preset to a settings file or a settings file to a preset");
  AddFileOptions(*convert, "IN", *options);
  convert->add_option("OUT,-o,--output", options->output, "The file to write")->required();
  convert->add_option("--to", options->to, "The kind to write (default: the other kind)")
      ->check(CLI::IsMember({"settings", "preset"}));
  convert->callback([options, &result] { result = RunConvert(*options); });
}

}  // namespace tintora::cli
