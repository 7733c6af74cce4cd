/*
 * Registers on a CLI11 command the options that several subcommands share, and turns the parsed
 * values into what a run needs: an alpha mode, a mix, a colour config. The Add functions bind the
 * caller's variables by reference, so those must live until parsing is done. The functions that
 * can fail do so in text, an empty string meaning success. One table of colour options drives both
 * their registration and the record of which were given.
 */
#include "command_options.h"

#include <cstdlib>
#include <iterator>
#include <limits>

#include "runtime/core/mix_blend.h"
#include "runtime/core/param_table.h"
#include "runtime/session/program_folder.h"
#include "runtime/session/session.h"
#include "tintora_layout.h"

namespace tintora::cli {

namespace {

constexpr const char* ThreadsHelp = "Threads to render with; 0 uses every core";
constexpr const char* DepthHelp = "Bits per channel to render at";

// Value is an int for one count or a vector of ints for several; with a vector the range check
// runs on each number given, so a single -1 among them refuses the command line.
template <class Value>
void AddThreads(CLI::App& command, Value& threads, const std::string& help) {
  // A whole range: the parser's NonNegativeNumber would say its upper end as
  // the largest double, hundreds of digits long.
  command.add_option("--threads", threads, help)
      ->check(CLI::Range(0, std::numeric_limits<int>::max()));
}

template <class Value>
void AddDepth(CLI::App& command, Value& depth, const std::string& byDefault) {
  // A depth outside the list, such as 12, is refused while the command line is parsed, so the
  // command's callback never sees it.
  command.add_option("--depth", depth, std::string(DepthHelp) + "; " + byDefault)
      ->check(CLI::IsMember({8, 16, 32}));
}

}  // namespace

void AddPluginOption(CLI::App& command, std::string& pluginPath) {
  // Filled before the option is registered, so a run without --plugin finds the default path
  // already in the variable; the parser overwrites it only when the option is given.
  pluginPath = host::PluginFolderFile(layout::PluginFile).string();
  // The default is said, not shown: it depends on where the program is.
  command.add_option("--plugin", pluginPath,
                     std::string("The plug-in file; by default ") + layout::PluginFile +
                         " beside the program, else " + layout::ProgramToPlugin + "/" +
                         layout::PluginFile + " from its folder");
}

void AddPresetOption(CLI::App& command, host::SessionRequest& session) {
  command.add_option("--preset", session.settingsPath,
                     "A readable preset or saved settings file to start from, or the name of a "
                     "preset of the library (tintora preset list)");
  // A command that calls this must not call AddStrictOption as well: CLI11 throws when a second
  // option of the same name is added.
  AddStrictOption(command, session.strict);
}

void AddStrictOption(CLI::App& command, bool& strict) {
  // Limits of -100 and 100 would read "-100..100".
  const auto range = [](host::WholeLimits limits) {
    return std::to_string(limits.min) + ".." + std::to_string(limits.max);
  };
  // The range comes from the parameter's own description, so the help follows a change made there.
  // The text gives this one range for saturation and lightness alike, which holds as long as the
  // two share their limits.
  const host::WholeLimits amounts = host::WholeLimitsOf(*host::ParamOfIndex(ParamMasterSaturation));
  command.add_flag("--strict", strict,
                   "Refuse a look holding a saturation or lightness outside " + range(amounts) +
                       " or a range endpoint outside " + range(host::EndpointLimits) +
                       " (exit status 2, nothing written) rather than take it as the effect "
                       "does, with a note");
}

void AddSetOption(CLI::App& command, std::vector<std::string>& sets) {
  // Each value is kept as raw text, in the order typed. Neither the field nor its value is checked
  // by the parser here.
  command.add_option("--set", sets,
                     "FIELD=VALUE, repeatable, applied after --preset and --colorize: "
                     "master.hue=30, reds.saturation=-40, greens.rangeStart=100, "
                     "colorize.enabled=1, channel=reds ...");
}

void AddColorizeOption(CLI::App& command, std::string& colorize) {
  // The three numbers stay one string with no check attached, so a malformed triple gets past the
  // parser and has to be caught where the string is read.
  command.add_option("--colorize", colorize,
                     "HUE,SAT,LIGHT: colourise with this hue (degrees), saturation (0..100) "
                     "and lightness (-100..100)");
}

void AddThreadsOption(CLI::App& command, int& threads) {
  AddThreads(command, threads, ThreadsHelp);
  // The default shown is the variable's value at this moment, so the caller must set it before
  // this call. AddThreads returns nothing, hence the lookup by name.
  command.get_option("--threads")->capture_default_str();
}

void AddThreadsOption(CLI::App& command, std::vector<int>& threads, const std::string& byDefault) {
  // Nothing is captured from the vector here; the caller's words are all the help says about
  // leaving the option out.
  AddThreads(command, threads, std::string(ThreadsHelp) + "; " + byDefault);
}

void AddDepthOption(CLI::App& command, int32_t& depth, const std::string& byDefault) {
  AddDepth(command, depth, byDefault);
}

void AddDepthOption(CLI::App& command, std::vector<int32_t>& depths, const std::string& byDefault) {
  AddDepth(command, depths, byDefault);
}

void AddClampOption(CLI::App& command, bool& clamp) {
  command.add_flag("--clamp", clamp,
                   "Clamp the float results of the effect to 0..1 (red, green and blue; NaN to "
                   "0), for deliverables that must stay in range, such as display ones: the "
                   "float kernels carry colours beyond 0..1 through. Results at 8 and 16 bits "
                   "are in range already");
}

constexpr const char* TimeHelp =
    "The moment whose values keyframed settings give, in the settings' time units (default 0)";

CLI::Option* AddTimeOption(CLI::App& command, int32_t& time) {
  return command.add_option("--time", time, TimeHelp);
}

// The optional stays empty unless --time is given, so a caller can tell --time 0 from no --time.
// With the plain int32_t overload the variable alone cannot tell them apart; the returned option
// can.
CLI::Option* AddTimeOption(CLI::App& command, std::optional<int32_t>& time) {
  return command.add_option("--time", time, TimeHelp);
}

void AddAlphaOption(CLI::App& command, std::string& alpha) {
  // The accepted words come from AlphaModeName, not from a second list kept here. No default is
  // written to the string, and ChooseAlpha reads an empty one as not given.
  command
      .add_option("--alpha", alpha,
                  "How colour stands to alpha: premultiplied (divided by alpha for the effect "
                  "and multiplied again), straight (graded as stored) or auto (the default: "
                  "premultiplied for OpenEXR and TIFF files marked associated, straight for "
                  "PNG, Targa, unassociated TIFF and the rest); wins over a preset's \"alpha\"")
      ->check(CLI::IsMember({host::AlphaModeName(host::AlphaMode::Auto),
                             host::AlphaModeName(host::AlphaMode::Premultiplied),
                             host::AlphaModeName(host::AlphaMode::Straight)}));
}

AlphaChoice ChooseAlpha(const std::string& option, const host::Session& session) {
  AlphaChoice choice;
  // An option that parses wins even over a preset that says otherwise: "straight" against a
  // premultiplied preset gives straight, by "--alpha". An empty option, or one that does not
  // parse, falls through to the preset, and without a preset's word the mode stays Auto.
  if (!option.empty() && host::ParseAlphaMode(option, &choice.mode)) {
    choice.givenBy = "--alpha";
  } else if (session.PresetAlpha()) {
    choice.mode = *session.PresetAlpha();
    choice.givenBy = "\"alpha\" of " + session.SettingsPath();
  }
  // Auto has no source to name, whichever branch chose it, so an explicit auto from the option or
  // the preset ends up the same as neither being given.
  if (choice.mode == host::AlphaMode::Auto) choice.givenBy.clear();
  return choice;
}

// Bound as text, not as a number, so that ApplyMixOption parses it and words the error itself. The
// type name only changes the help; it checks nothing.
void AddMixOption(CLI::App& command, std::optional<std::string>& mix) {
  command
      .add_option("--mix", mix,
                  "How much of the effect's result to keep, 0..1, blended with the source "
                  "colour by colour channel as a compositing host's mix (alpha as the effect "
                  "leaves it): 1 the result alone, 0 the source. The host's, not the "
                  "effect's; by default the preset's \"mix\", else 1")
      ->type_name("0..1");
}

std::string ApplyMixOption(const std::optional<std::string>& option, host::Instance& instance) {
  if (!option) return "";
  double mix = host::FullMix;
  // Returns before SetMix, so a refused value leaves the instance's mix as it was. "0.25" sets
  // 0.25, while "2" gives "--mix 2: " followed by what was expected.
  if (!host::ParseMix(*option, &mix)) return "--mix " + *option + ": " + host::MixExpected;
  instance.SetMix(mix);
  return "";
}

namespace {

// The colour options in the order they are listed and said.
struct ColourOption {
  const char* name;
  // A pointer to member, so one row serves any ColourRequest: colour.*field is that request's
  // string, to bind or to read.
  std::string host::ColourRequest::*field;
};
// AddColourOptions pairs its help texts with these rows by position, so a row added or moved here
// needs the same done to its text there.
constexpr ColourOption ColourOptions[] = {{"--ocio", &host::ColourRequest::config},
                                          {"--colorspace", &host::ColourRequest::input},
                                          {"--working", &host::ColourRequest::working},
                                          {"--out-colorspace", &host::ColourRequest::output}};

}  // namespace

void AddColourOptions(CLI::App& command, host::ColourRequest& colour) {
  // The size comes from the table, so a list one text short still compiles and leaves the last
  // option with empty help.
  const std::string help[std::size(ColourOptions)] = {
      std::string("The OpenColorIO config of the colour spaces; by default the OCIO environment "
                  "variable's, else the one Tintora ships (") +
          layout::ProgramToColour + "/" + layout::ColourConfigFile + " from the program's folder)",
      "The colour space the input holds (a space, alias or role of the config); by default the "
      "file's oiio:ColorSpace when the config has it, else scene_linear for half and float files "
      "and sRGB for 8- and 16-bit files",
      "The colour space the effect grades in; by default the input's own when it is "
      "display-referred (sRGB) or data, else the config's color_timing role (ACEScct). The "
      "input's space, or data, grades the stored values as they are",
      "The colour space to write; by default the input's"};
  for (size_t i = 0; i < std::size(ColourOptions); ++i) {
    command.add_option(ColourOptions[i].name, colour.*ColourOptions[i].field, help[i]);
  }
}

std::vector<std::pair<std::string, std::string>> GivenColourOptions(
    const host::ColourRequest& colour) {
  std::vector<std::pair<std::string, std::string>> given;
  for (const ColourOption& option : ColourOptions) {
    // Empty counts as not given, so an option passed an empty value is left out too. With only
    // --working set to ACEScct the result is the single pair "--working", "ACEScct".
    if (!(colour.*option.field).empty()) given.emplace_back(option.name, colour.*option.field);
  }
  return given;
}

std::shared_ptr<const host::ColourConfig> OpenColourConfig(const host::ColourRequest& colour,
                                                           std::string* error) {
  const std::string path =
      host::ChooseColourConfigPath(colour.config, host::ShippedColourConfig().string());
  // The error is assigned whatever the outcome, replacing any text the caller held there; the null
  // config is what marks a failure.
  host::ColourConfig::Opened opened = host::ColourConfig::Open(path);
  *error = opened.error;
  return opened.config;
}

// Colour management is on when it is asked for: a colour option, or $OCIO,
// a pipeline's word that its files are managed. Without either a render
// grades the stored values, as the studio, the filters and the Python
// module do.
bool ColourManaged(const host::ColourRequest& colour) {
  // Null when the variable is unset, so it must be tested before its first character is read. A
  // variable set to nothing counts as unset.
  const char* ocio = std::getenv("OCIO");
  return !colour.config.empty() || !colour.input.empty() || !colour.working.empty() ||
         !colour.output.empty() || (ocio != nullptr && *ocio != '\0');
}

// The config opened, and every space the options name found in it, before
// any file is read: a space the config lacks would fail every frame alike.
// No config when colour management is not asked for.
std::string CheckColourOptions(const host::ColourRequest& colour,
                               std::shared_ptr<const host::ColourConfig>* config) {
  // The caller's config pointer is not touched on this path, so it is null afterwards only if the
  // caller started it as null.
  if (!ColourManaged(colour)) return "";
  std::string error;
  *config = OpenColourConfig(colour, &error);
  if (*config == nullptr) return error;
  // Tried in the order input, working, output, and the first name that fails is the one reported.
  // Empty names are skipped, as there is nothing to look up.
  for (const std::string* name : {&colour.input, &colour.working, &colour.output}) {
    std::string space;
    // Only whether the name resolves matters here; the space it resolves to is dropped.
    if (!name->empty()) error = (*config)->Resolve(*name, &space);
    // Until a name has been resolved, the error still holds what OpenColourConfig left in it, so a
    // successful open has to leave it empty for the loop to go on.
    if (!error.empty()) return error;
  }
  return "";
}

}  // namespace tintora::cli
