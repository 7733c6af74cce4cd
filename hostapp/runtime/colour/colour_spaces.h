// The spaces one image is read in, graded in and written in, from what the
// user asked for and what the file says, by one rule for every front end:
//
// - read in: --colorspace; else the file's own oiio:ColorSpace when the
//   config has a space of that name; else float and half files are the
//   config's scene_linear role and 8- and 16-bit files are sRGB (the space
//   or alias "sRGB" of the config).
// - graded in: --working; else the input's own space when it is
//   display-referred or data, else the config's color_timing role.
// - written in: --out-colorspace; else the input's space.
//
// Naming the input's space (or the data role) as the working space grades
// the stored values as they are, with nothing converted.
#pragma once

#include <memory>
#include <string>

#include "runtime/colour/colour_config.h"
#include "runtime/colour/colour_processor.h"

namespace tintora::host {

// What the user asked for; empty chooses by the rule above.
struct ColourRequest {
  std::string config;   // the config's file (--ocio)
  std::string input;    // --colorspace
  std::string working;  // --working
  std::string output;   // --out-colorspace
};

// What an image says of itself.
struct ImageColourFacts {
  std::string attribute;  // its oiio:ColorSpace; empty when it has none
  bool floatSamples = false;
};

struct ColourSpaces {
  std::string input;
  std::string working;
  std::string output;
  std::string inputFrom;  // how the input's space was chosen, for the note
  bool Converts() const { return input != working || working != output; }
};

// Empty on success, else one line naming the space at fault and listing the
// config's spaces.
std::string ChooseColourSpaces(const ColourConfig& config, const ColourRequest& request,
                               const ImageColourFacts& facts, ColourSpaces* spaces);

// The two conversions of a render: input to working space before the
// effect, working to output space after it.
struct ColourConversion {
  ColourSpaces spaces;
  std::shared_ptr<const ColourProcessor> toWorking;
  std::shared_ptr<const ColourProcessor> fromWorking;
  // False when both change nothing: the pixels go to the effect as stored.
  bool Converts() const {
    return toWorking != nullptr && fromWorking != nullptr &&
           !(toWorking->IsNoOp() && fromWorking->IsNoOp());
  }
  // "read as ACEScg (--colorspace), graded in ACEScct, written in ACEScg".
  std::string Description() const;
};

// A LUT grid with no room for a conversion before it (a .cube or .spi3d
// file, an array) is sampled over the working space's 0..1 cube and takes
// the input's values as they are: right only when the input is the working
// space and that space holds 0..1 (display-referred or log), or the working
// space is data (the stored values graded, as without colour management).
// The conversion out of the working space is then baked into its values.
bool GridTakesInput(const ColourConfig& config, const ColourSpaces& spaces);

// ChooseColourSpaces and both processors. Empty on success, else the error.
std::string PlanColourConversion(const ColourConfig& config, const ColourRequest& request,
                                 const ImageColourFacts& facts, ColourConversion* conversion);

}  // namespace tintora::host
