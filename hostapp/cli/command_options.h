// The options several subcommands share, each with one meaning and one help
// text wherever it appears.
#pragma once

#include <CLI/CLI.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "runtime/colour/colour_config.h"
#include "runtime/colour/colour_spaces.h"
#include "runtime/core/alpha_mode.h"
#include "runtime/session/session.h"

namespace tintora::host {
class Session;
}  // namespace tintora::host

namespace tintora::cli {

// --plugin, by default tintora.plugin beside the running program, else in
// ../lib/tintora/ from its folder (the installed layout).
void AddPluginOption(CLI::App& command, std::string& pluginPath);

// --preset: a readable preset or saved settings file to start from, with
// --strict beside it.
void AddPresetOption(CLI::App& command, host::SessionRequest& session);
// --strict: a look holding a value outside its control's limits is refused
// (exit status 2) rather than taken with a note.
void AddStrictOption(CLI::App& command, bool& strict);

// --set FIELD=VALUE, repeatable: settings applied after the preset.
void AddSetOption(CLI::App& command, std::vector<std::string>& sets);

// --colorize HUE,SAT,LIGHT.
void AddColorizeOption(CLI::App& command, std::string& colorize);

// --threads: how many threads render, 0 for every core. `byDefault` says
// what happens without the option; empty shows the variable's value.
void AddThreadsOption(CLI::App& command, int& threads);
void AddThreadsOption(CLI::App& command, std::vector<int>& threads, const std::string& byDefault);

// --depth: bits per channel to render at, 8, 16 or 32.
void AddDepthOption(CLI::App& command, int32_t& depth, const std::string& byDefault);
void AddDepthOption(CLI::App& command, std::vector<int32_t>& depths, const std::string& byDefault);

// --clamp: float results held to 0..1 after the effect (runtime/core/clamp_world.h).
void AddClampOption(CLI::App& command, bool& clamp);

// --time: the moment whose values keyframed settings give, in the
// settings' time units (a sequence's frame numbers count in them too).
CLI::Option* AddTimeOption(CLI::App& command, int32_t& time);
CLI::Option* AddTimeOption(CLI::App& command, std::optional<int32_t>& time);

// --alpha auto|premultiplied|straight: how the files' colour stands to their
// alpha; left empty when not given.
void AddAlphaOption(CLI::App& command, std::string& alpha);

// The meaning of alpha a command works with: --alpha when given, else the
// opened preset's "alpha", else auto. `givenBy` names where it came from
// ("--alpha", the preset), empty for auto.
struct AlphaChoice {
  host::AlphaMode mode = host::AlphaMode::Auto;
  std::string givenBy;
};
AlphaChoice ChooseAlpha(const std::string& option, const host::Session& session);

// --mix 0..1: how much of the effect's result is kept, blended with the
// source (runtime/core/mix_blend.h); unset when not given.
void AddMixOption(CLI::App& command, std::optional<std::string>& mix);
// Gives the instance the mix of --mix when given (else it keeps the opened
// preset's "mix", or 1); the error for anything but a number in 0..1.
std::string ApplyMixOption(const std::optional<std::string>& option, host::Instance& instance);

// --ocio CONFIG, --colorspace IN, --working SPACE, --out-colorspace OUT: the
// spaces an image is read, graded and written in (runtime/colour/colour_spaces.h
// holds the rule for each left out).
void AddColourOptions(CLI::App& command, host::ColourRequest& colour);

// The colour options given, name and value, in the order they are listed:
// the command line a render or a LUT says it was made with.
std::vector<std::pair<std::string, std::string>> GivenColourOptions(
    const host::ColourRequest& colour);

// The config the colour options name: --ocio, else $OCIO, else the one
// installed with Tintora. Null with `error` set (naming the file) when it
// cannot be read.
std::shared_ptr<const host::ColourConfig> OpenColourConfig(const host::ColourRequest& colour,
                                                           std::string* error);

// Colour management is on when it is asked for: a colour option, or $OCIO.
bool ColourManaged(const host::ColourRequest& colour);

// Null `config` and empty when colour management is not asked for; else the
// config opened and every space the options name found in it, or the error.
std::string CheckColourOptions(const host::ColourRequest& colour,
                               std::shared_ptr<const host::ColourConfig>* config);

}  // namespace tintora::cli
