#include <memory>
#include <string>
#include <vector>

#include "command_options.h"
#include "commands.h"
#include "open_session.h"
#include "render_settings.h"
#include "runtime/lut_export.h"
#include "session.h"

namespace tintora::cli {

namespace {

struct LutOptions {
  std::string output;
  std::vector<std::string> sets;
  std::string colorize;
  int32_t size = host::DefaultLutSize;
  std::string format;
  int32_t time = 0;
  SessionRequest session;
};

struct NamedFormat {
  const char* name;  // the --format value and, after a dot, the file extension
  host::LutFormat format;
};
constexpr NamedFormat Formats[] = {
    {"cube", host::LutFormat::Cube},
    {"spi3d", host::LutFormat::Spi3d},
    {"clf", host::LutFormat::Clf},
};

std::vector<std::string> FormatNames() {
  std::vector<std::string> names;
  for (const NamedFormat& named : Formats) names.emplace_back(named.name);
  return names;
}

// --format, else the output's extension; cube for any other name.
host::LutFormat FormatOf(const LutOptions& options) {
  const std::string& path = options.output;
  for (const NamedFormat& named : Formats) {
    const std::string extension = std::string(".") + named.name;
    const bool endsWith =
        path.size() >= extension.size() &&
        path.compare(path.size() - extension.size(), extension.size(), extension) == 0;
    if (options.format.empty() ? endsWith : options.format == named.name) return named.format;
  }
  return host::LutFormat::Cube;
}

// What the file says made it: the options that chose the look.
std::string DescriptionOf(const LutOptions& options) {
  std::string description(host::DefaultLutDescription);
  if (!options.session.settingsPath.empty()) {
    description += ", --preset " + options.session.settingsPath;
  }
  if (!options.colorize.empty()) description += ", --colorize " + options.colorize;
  for (const std::string& set : options.sets) description += ", --set " + set;
  if (options.time != 0) description += ", --time " + std::to_string(options.time);
  return description;
}

CommandResult RunLut(const LutOptions& options) {
  if (options.output.empty())
    return Failed("no output: give the LUT file with -o", StatusBadCommandLine);
  std::string error;
  CommandResult failure;
  std::unique_ptr<Session> session = OpenSession(options.session, "lut", &failure);
  if (session == nullptr) return failure;
  host::Instance& instance = session->GetInstance();
  if (error = ApplySettingOptions(instance, options.colorize, options.sets); !error.empty()) {
    return Failed(error, StatusBadCommandLine);
  }
  host::LutGrid grid;
  if (error = host::SampleLut(instance, options.size, options.time, &grid); !error.empty()) {
    return Failed(error);
  }
  return ResultOf(host::WriteLut(options.output, grid, FormatOf(options), DescriptionOf(options)));
}

}  // namespace

void AddLutCommand(CLI::App& app, CommandResult& result) {
  auto options = std::make_shared<LutOptions>();
  CLI::App* lut = app.add_subcommand(
      "lut",
      "Writes the effect's settings as a 3D LUT: every grid point is a colour rendered by the "
      "plug-in at float depth. The LUT's domain is 0..1 (readers clamp colours outside it). "
      "Apply it with tetrahedral interpolation: saturation, lightness and hue turns of 120 "
      "degrees then match the render within float rounding (under 1e-6); at size 65 a 45 "
      "degree hue turn is off by at most 0.8/255 and moved colour ranges by at most about "
      "2.3/255 (3.5/255 expected at worst)");
  lut->add_option("-o,--output", options->output, "The LUT file to write (.cube, .spi3d or .clf)")
      ->required();
  AddPresetOption(*lut, options->session);
  AddSetOption(*lut, options->sets);
  AddColorizeOption(*lut, options->colorize);
  lut->add_option("--size", options->size, "Grid points along each axis")
      ->check(CLI::Range(host::MinLutSize, host::MaxLutSize))
      ->capture_default_str();
  lut->add_option("--format", options->format,
                  "cube, spi3d or clf (Common LUT Format 3, XML); by default the output's "
                  "extension, cube for any other name")
      ->check(CLI::IsMember(FormatNames()));
  AddTimeOption(*lut, options->time);
  AddPluginOption(*lut, options->session.pluginPath);
  lut->callback([options, &result] { result = RunLut(*options); });
}

}  // namespace tintora::cli
