/*
 * Settles the input, working and output spaces of an image and builds the processors between them.
 * ChooseColourSpaces works in that order because the later defaults depend on the input space
 * already chosen. PlanColourConversion runs it first and makes processors only when the names
 * differ. Errors travel as strings, empty for success.
 */
#include "runtime/colour/colour_spaces.h"

namespace tintora::host {

namespace {

// The image library calls every float file "Linear" (every OpenEXR file
// reads so) when the file itself says nothing: that tells of no primaries,
// so the rule decides. On an 8- or 16-bit file (a PNG of gamma 1) it is the
// file's own word.
bool SaysNothing(const std::string& attribute, bool floatSamples) {
  return attribute.empty() || (floatSamples && (attribute == "Linear" || attribute == "linear"));
}

// The reason is worded to finish the sentence, as in "has no color_timing role, which
// scene-referred images are graded in".
std::string NeedRole(const ColourConfig& config, const std::string& role, const std::string& why,
                     std::string* space) {
  *space = config.RoleSpace(role);
  if (!space->empty()) return "";
  return config.Path() + " has no " + role + " role, which " + why;
}

}  // namespace

std::string ChooseColourSpaces(const ColourConfig& config, const ColourRequest& request,
                               const ImageColourFacts& facts, ColourSpaces* spaces) {
  std::string error;
  if (!request.input.empty()) {
    if (error = config.Resolve(request.input, &spaces->input); !error.empty()) return error;
    spaces->inputFrom = "--colorspace";
  } else if (!SaysNothing(facts.attribute, facts.floatSamples) &&
             !config.SpaceNamed(facts.attribute).empty()) {
    spaces->input = config.SpaceNamed(facts.attribute);
    spaces->inputFrom = "its oiio:ColorSpace";
  } else if (facts.floatSamples) {
    error = NeedRole(config, "scene_linear", "a float file is read in (--colorspace sets it)",
                     &spaces->input);
    if (!error.empty()) return error;
    spaces->inputFrom = "scene_linear, as for float samples";
  } else {
    if (error = config.Resolve("sRGB", &spaces->input); !error.empty()) return error;
    spaces->inputFrom = "as for 8- and 16-bit samples";
  }
  // The file named a space the config lacks, so a default was taken above; the note says so. This
  // must follow the choice, since it adds to the text set there. A space asked for by the user
  // needs no such note.
  if (request.input.empty() && !SaysNothing(facts.attribute, facts.floatSamples) &&
      config.SpaceNamed(facts.attribute).empty()) {
    spaces->inputFrom +=
        "; the config has no space \"" + facts.attribute + "\", which its oiio:ColorSpace names";
  }

  if (!request.working.empty()) {
    if (error = config.Resolve(request.working, &spaces->working); !error.empty()) return error;
  } else if (config.IsDisplayReferred(spaces->input) || config.IsData(spaces->input)) {
    // Working in the input's own space means nothing is converted before the effect.
    spaces->working = spaces->input;
  } else {
    error = NeedRole(config, "color_timing",
                     "scene-referred images are graded in (--working sets the space)",
                     &spaces->working);
    if (!error.empty()) return error;
  }

  if (!request.output.empty()) {
    if (error = config.Resolve(request.output, &spaces->output); !error.empty()) return error;
  } else {
    spaces->output = spaces->input;
  }
  return "";
}

bool GridTakesInput(const ColourConfig& config, const ColourSpaces& spaces) {
  // An sRGB image graded in sRGB passes. A scene-linear image graded in the same linear space does
  // not, since its values are not bound to 0..1.
  return config.IsData(spaces.working) ||
         (spaces.input == spaces.working && config.HoldsUnitRange(spaces.working));
}

std::string ColourConversion::Description() const {
  return "read as " + spaces.input + " (" + spaces.inputFrom + "), graded in " + spaces.working +
         ", written in " + spaces.output;
}

std::string PlanColourConversion(const ColourConfig& config, const ColourRequest& request,
                                 const ImageColourFacts& facts, ColourConversion* conversion) {
  *conversion = {};
  std::string error = ChooseColourSpaces(config, request, facts, &conversion->spaces);
  if (!error.empty()) return error;
  // All three names are equal, so both processors stay null, which ColourConversion::Converts
  // reads as no conversion.
  if (!conversion->spaces.Converts()) return "";
  const ColourSpaces& spaces = conversion->spaces;
  error = config.Processor(spaces.input, spaces.working, &conversion->toWorking);
  // The second processor is made only when the first succeeded, so the first error is the one
  // returned. Until both exist, Converts stays false.
  if (error.empty())
    error = config.Processor(spaces.working, spaces.output, &conversion->fromWorking);
  return error;
}

}  // namespace tintora::host
