#include <memory>
#include <string>
#include <vector>

#include "command_options.h"
#include "commands.h"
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

// --format, else the output's extension: .spi3d, anything else .cube.
host::LutFormat FormatOf(const LutOptions& options) {
  if (!options.format.empty()) {
    return options.format == "spi3d" ? host::LutFormat::Spi3d : host::LutFormat::Cube;
  }
  const std::string& path = options.output;
  const std::string spi3d = ".spi3d";
  const bool endsSpi3d = path.size() >= spi3d.size() &&
                         path.compare(path.size() - spi3d.size(), spi3d.size(), spi3d) == 0;
  return endsSpi3d ? host::LutFormat::Spi3d : host::LutFormat::Cube;
}

CommandResult RunLut(const LutOptions& options) {
  if (options.output.empty())
    return Failed("no output: give the LUT file with -o", StatusBadCommandLine);
  std::string error;
  std::unique_ptr<Session> session = Session::Open(options.session, &error);
  if (session == nullptr) return Failed(error);
  host::Instance& instance = session->GetInstance();
  if (error = ApplySettingOptions(instance, options.colorize, options.sets); !error.empty()) {
    return Failed(error, StatusBadCommandLine);
  }
  host::LutGrid grid;
  if (error = host::SampleLut(instance, options.size, options.time, &grid); !error.empty()) {
    return Failed(error);
  }
  return ResultOf(host::WriteLut(options.output, grid, FormatOf(options)));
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
  lut->add_option("-o,--output", options->output, "The LUT file to write (.cube or .spi3d)")
      ->required();
  AddPresetOption(*lut, options->session.settingsPath);
  AddSetOption(*lut, options->sets);
  AddColorizeOption(*lut, options->colorize);
  lut->add_option("--size", options->size, "Grid points along each axis")
      ->check(CLI::Range(host::MinLutSize, host::MaxLutSize))
      ->capture_default_str();
  lut->add_option("--format", options->format,
                  "cube or spi3d; by default spi3d for a .spi3d file, else cube")
      ->check(CLI::IsMember({"cube", "spi3d"}));
  AddTimeOption(*lut, options->time);
  AddPluginOption(*lut, options->session.pluginPath);
  lut->callback([options, &result] { result = RunLut(*options); });
}

}  // namespace tintora::cli
