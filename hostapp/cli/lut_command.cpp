/*
 * Renders a look on a grid of colours and writes it as a 3D LUT file. AddLutCommand fills one
 * LutOptions during the parse; RunLut then settles the sampling, the format and the colour plan
 * from the options alone, so that a bad combination is refused before a session is opened. The
 * session's instance next takes the settings and renders the grid. How a colour conversion reaches
 * the file depends on the format: a CLF file carries it around the cube, while the other formats
 * get the way out of the working space baked into the cube's values.
 */
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "command_options.h"
#include "commands.h"
#include "open_session.h"
#include "render_settings.h"
#include "runtime/colour/colour_clf.h"
#include "runtime/colour/colour_processor.h"
#include "runtime/core/safe_write.h"
#include "runtime/lut/lut_export.h"
#include "runtime/session/session.h"

namespace tintora::cli {

namespace {

struct LutOptions {
  std::string output;
  std::vector<std::string> sets;
  std::string colorize;
  // Empty unless --size is given: the default size depends on the depth, which may come later on
  // the command line.
  std::optional<int32_t> size;
  int32_t depth = host::DefaultLutDepth;
  bool clamp = false;
  std::string format;
  int32_t time = 0;
  host::SessionRequest session;
  host::ColourRequest colour;
};

struct NamedFormat {
  const char* name;  // the --format value and, after a dot, the file extension
  host::LutFormat format;
};
// These rows feed both the --format check and the choice by extension. ShaperlessProblem calls
// whatever is neither Cube nor Clf ".spi3d", so a further row needs a change there too.
constexpr NamedFormat Formats[] = {
    {"cube", host::LutFormat::Cube},
    {"spi3d", host::LutFormat::Spi3d},
    {"clf", host::LutFormat::Clf},
};

// Joins sizes for the help text: 2, 4 and 6 become "2, 4 or 6". The separator is chosen before
// each number, and the first number is tested for first, so a single size stands alone. An empty
// list gives an empty text.
std::string SizeList(const std::vector<int32_t>& sizes) {
  std::string text;
  for (size_t i = 0; i < sizes.size(); ++i) {
    text += (i == 0 ? "" : i + 1 == sizes.size() ? " or " : ", ") + std::to_string(sizes[i]);
  }
  return text;
}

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
    // The lengths are compared first: with a path shorter than the extension the unsigned
    // subtraction would wrap round and compare would throw.
    const bool endsWith =
        path.size() >= extension.size() &&
        path.compare(path.size() - extension.size(), extension.size(), extension) == 0;
    // A given --format overrides the extension: look.cube with --format clf is written as CLF. The
    // option's check admits only names from the table, so the fallback below serves runs without
    // --format.
    if (options.format.empty() ? endsWith : options.format == named.name) return named.format;
  }
  return host::LutFormat::Cube;
}

// What the file says made it: the options that chose the look.
std::string DescriptionOf(const LutOptions& options) {
  // The order is fixed, whatever order the options came in; only the --set entries keep theirs
  // among themselves. Options at their defaults are left out, so --clamp with --time 5 adds just
  // ", --time 5, --clamp".
  std::string description(host::DefaultLutDescription);
  if (!options.session.settingsPath.empty()) {
    description += ", --preset " + options.session.settingsPath;
  }
  if (!options.colorize.empty()) description += ", --colorize " + options.colorize;
  for (const std::string& set : options.sets) description += ", --set " + set;
  if (options.time != 0) description += ", --time " + std::to_string(options.time);
  if (options.depth != host::DefaultLutDepth) {
    description += ", --depth " + std::to_string(options.depth);
  }
  if (options.clamp) description += ", --clamp";
  for (const auto& [name, value] : GivenColourOptions(options.colour)) {
    description += ", " + name + " " + value;
  }
  return description;
}

// The spaces the LUT takes, is sampled in and gives; none converting when
// colour management is off. A LUT is applied to float values as a float
// file's are, and chooses its spaces as a float file's are chosen.
std::string PlanLutColour(const LutOptions& options, host::ColourConversion* conversion,
                          std::shared_ptr<const host::ColourConfig>* config) {
  if (std::string error = CheckColourOptions(options.colour, config); !error.empty()) return error;
  // This is success too: the conversion is left as the caller made it, and the check of the depth
  // below does not apply.
  if (*config == nullptr) return "";
  host::ImageColourFacts facts;
  facts.floatSamples = true;
  if (std::string error = host::PlanColourConversion(**config, options.colour, facts, conversion);
      !error.empty()) {
    return error;
  }
  // Depths of 8 and 16 bits stay allowed with a config as long as nothing converts.
  if (conversion->Converts() && options.depth != host::DefaultLutDepth) {
    return "--depth " + std::to_string(options.depth) + " with a colour conversion (" +
           conversion->Description() + "): a conversion renders at 32 bits";
  }
  return "";
}

// A .cube or .spi3d file has no room for the conversion into the working
// space: it takes the working space's values, so only a 0..1 working space
// read as it is fits its cube (or data, graded as stored, as without colour
// management). The conversion out of it follows the LUT and is baked into
// its values.
std::string ShaperlessProblem(const host::ColourConfig& config,
                              const host::ColourConversion& conversion, host::LutFormat format) {
  const host::ColourSpaces& spaces = conversion.spaces;
  if (format == host::LutFormat::Clf || host::GridTakesInput(config, spaces)) return "";
  const std::string name = format == host::LutFormat::Cube ? ".cube" : ".spi3d";
  // With different spaces the file lacks a place for the step in front of the cube. With equal
  // ones that step is not needed, and what remains is the range of the working space, which the
  // second message names.
  if (spaces.input != spaces.working) {
    return "a " + name + " LUT cannot convert " + spaces.input + " into the working space " +
           spaces.working +
           " before its cube: write a CLF LUT (.clf), which carries the "
           "conversion, or --working raw for a LUT of the stored values";
  }
  return "a " + name + " LUT covers 0..1 only, and the working space " + spaces.working +
         " holds values beyond it: write a CLF LUT (.clf), or grade in a display or log space";
}

// The grid as a CLF process list: the input's values converted into the
// working space, the LUT, converted to the output space.
std::string WriteConvertedClf(const LutOptions& options, const host::ColourConfig& config,
                              const host::ColourSpaces& spaces, const host::LutGrid& grid) {
  host::ConvertedLut lut;
  lut.input = spaces.input;
  lut.working = spaces.working;
  lut.output = spaces.output;
  lut.size = grid.size;
  static_assert(sizeof(host::RgbValue) == 3 * sizeof(float), "the grid is read as floats");
  // The LUT borrows the grid's memory, so the grid must stay alive and unchanged until the text is
  // made. It must also hold at least one value, since front() needs one.
  lut.rgb = &grid.values.front().red;
  lut.id = host::ClfId(grid);
  lut.descriptions = {DescriptionOf(options), host::SamplingText(grid) + ", in " + spaces.working,
                      "takes " + spaces.input + ", converted into " + spaces.working +
                          " before the LUT and to " + spaces.output + " after it"};
  std::string text;
  // The text is complete before the output is touched, so a failure here leaves an existing file
  // as it was.
  if (std::string error = config.ConvertedLutClf(lut, &text); !error.empty()) {
    return options.output + ": " + error;
  }
  return host::WriteFileSafely(options.output, text);
}

CommandResult RunLut(const LutOptions& options) {
  // The option is required, but its value can still be an empty string.
  if (options.output.empty())
    return Failed("no output: give the LUT file with -o", StatusBadCommandLine);
  host::LutSampling sampling;
  sampling.size = options.size.value_or(host::DefaultLutSizeFor(options.depth));
  sampling.depth = options.depth;
  sampling.clamp = options.clamp;
  sampling.time = options.time;
  // The range check on --size knows nothing of the depth, so the pair is tested here. At 8 bits,
  // size 52 makes 51 steps of 5 codes each (255 / 51); size 33 makes 32 steps, which do not divide
  // 255.
  if (const std::string problem = host::LutSizeProblem(sampling.size, sampling.depth);
      !problem.empty()) {
    return Failed(problem, StatusBadCommandLine);
  }
  const host::LutFormat format = FormatOf(options);
  host::ColourConversion conversion;
  std::shared_ptr<const host::ColourConfig> config;
  if (std::string problem = PlanLutColour(options, &conversion, &config); !problem.empty()) {
    return Failed(problem, StatusBadCommandLine);
  }
  const bool converts = conversion.Converts();
  // This depends on the config, not on whether anything converts: a working space with values
  // beyond 0..1 does not fit a bare cube even when input, working and output are the same.
  if (config != nullptr) {
    if (std::string problem = ShaperlessProblem(*config, conversion, format); !problem.empty()) {
      return Failed(options.output + ": " + problem, StatusBadCommandLine);
    }
  }
  std::string error;
  CommandResult failure;
  std::unique_ptr<host::Session> session = OpenSession(options.session, "lut", &failure);
  if (session == nullptr) return failure;
  host::Instance& instance = session->GetInstance();
  // Must come before SampleLut, which renders with what the instance then holds. The settings need
  // an open instance to be applied, so this fault of the command line is found later than the
  // others.
  if (error = ApplySettingOptions(instance, options.colorize, options.sets); !error.empty()) {
    return Failed(error, StatusBadCommandLine);
  }
  host::LutGrid grid;
  if (error = host::SampleLut(instance, sampling, &grid); !error.empty()) {
    return Failed(error);
  }
  // The grid goes in as sampled, in working space values, because the file holds both conversions
  // itself. Converting the values as below as well would apply the output conversion twice.
  if (converts && format == host::LutFormat::Clf) {
    return ResultOf(WriteConvertedClf(options, *config, conversion.spaces, grid));
  }
  if (converts) {
    // Overwrites the sampled values with their output space equivalents; the grid points they
    // belong to stay in the working space. The count is of colours, not of floats.
    conversion.fromWorking->ApplyRgb(&grid.values.front().red, int64_t(grid.values.size()),
                                     sizeof(host::RgbValue));
  }
  // A CLF file gets here only when nothing converts, so the grid alone describes it.
  return ResultOf(host::WriteLut(options.output, grid, format, DescriptionOf(options)));
}

}  // namespace

void AddLutCommand(CLI::App& app, CommandResult& result) {
  // The options below are bound to this object's members by reference, and the parse writes to
  // them after this function has returned. The copy of the pointer in the last callback keeps it
  // alive until then.
  auto options = std::make_shared<LutOptions>();
  CLI::App* lut = app.add_subcommand(
      "lut",
      "Writes the effect's settings as a 3D LUT: every grid point is a colour rendered by the "
      "plug-in at --depth. The float and the 8- and 16-bit kernels differ (by tens of "
      "codes on strong looks: the float ones do not clamp), so a LUT matches renders at its "
      "own depth. The LUT's domain is 0..1 (readers clamp colours outside it). Apply it with "
      "tetrahedral interpolation. At float depth, saturation, lightness and hue turns of 120 "
      "degrees then match the float render within float rounding (under 1e-6); at size 65 a "
      "45 degree hue turn is off by at most 0.8/255 and moved colour ranges by at most about "
      "2.3/255 (3.5/255 expected at worst). At --depth 8 (16) the grid points are 8-bit "
      "(16-bit) codes and the LUT gives exactly what tintora render gives 8-bit (16-bit) "
      "files at every grid colour; between them, at size 52, moved colour ranges are off by "
      "at most about 4/255 (3.8/255). With the colour options (or $OCIO) the LUT is sampled in "
      "the working space: a .clf LUT then takes the input space's values, the conversion into "
      "the working space (its shaper) before the cube and the conversion to the output space "
      "after it; .cube and .spi3d only when the input is the working space and it holds 0..1");
  lut->add_option("-o,--output", options->output, "The LUT file to write (.cube, .spi3d or .clf)")
      ->required();
  AddPresetOption(*lut, options->session);
  AddSetOption(*lut, options->sets);
  AddColorizeOption(*lut, options->colorize);
  lut->add_option("--size", options->size,
                  "Grid points along each axis: " + std::to_string(host::MinLutSize) + ".." +
                      std::to_string(host::MaxLutSize) + " at --depth 32 (by default " +
                      std::to_string(host::DefaultLutSize) + "); at 8 and 16 bits a size whose " +
                      "steps divide the codes evenly, " + SizeList(host::IntegerLutSizes()) +
                      " (by default " + std::to_string(host::DefaultIntegerLutSize) + ")")
      ->check(CLI::Range(host::MinLutSize, host::MaxLutSize));
  AddDepthOption(*lut, options->depth,
                 "by default 32, the float kernels: the LUT matches tintora render at float "
                 "depth (half and float files). 8 and 16 sample the kernels of that depth at "
                 "its code values: the LUT matches tintora render of 8-bit or 16-bit files");
  AddClampOption(*lut, options->clamp);
  lut->add_option("--format", options->format,
                  "cube, spi3d or clf (Common LUT Format 3, XML); by default the output's "
                  "extension, cube for any other name")
      ->check(CLI::IsMember(FormatNames()));
  AddColourOptions(*lut, options->colour);
  AddTimeOption(*lut, options->time);
  AddPluginOption(*lut, options->session.pluginPath);
  // Runs inside the parse, once the options have been read. The result is held by reference, so
  // the caller's object must outlive the parse.
  lut->callback([options, &result] { result = RunLut(*options); });
}

}  // namespace tintora::cli
