// The rule that chooses the spaces an image is read, graded and written in,
// with the shipped config.

#include <gtest/gtest.h>

#include <string>

#include "runtime/colour/colour_config.h"
#include "runtime/colour/colour_spaces.h"

namespace {

using tintora::host::ColourConfig;
using tintora::host::ColourRequest;
using tintora::host::ColourSpaces;
using tintora::host::ImageColourFacts;

// Checks which input, working and output spaces are chosen for an image, and what the config
// answers about its roles, displays, views and unknown names. Each row of this table type pairs
// the options asked for and the facts of a file with the three full space names expected back. The
// first test opens the config once and runs the rows through the chooser; the second queries a
// config it opens itself. No image is read or converted, so a failure here points to the choice of
// names and not to pixels.
struct SpacesCase {
  const char* what;
  ColourRequest request;
  ImageColourFacts facts;
  const char* input;
  const char* working;
  const char* output;
};

TEST(ColourSpaces, ChosenByTheOptionsTheFileAndTheRule) {
  const ColourConfig::Opened opened = ColourConfig::Open(TINTORA_COLOUR_CONFIG);
  ASSERT_NE(opened.config, nullptr) << opened.error;
  // In a request the last three strings ask for the input, working and output space, and an empty
  // one leaves the choice to the rule. The output then follows the input: ACES2065-1 asked for
  // over a file's sRGB is also written as ACES2065-1.
  const SpacesCase cases[] = {
      {"a float file that says nothing", {}, {"", true}, "ACEScg", "ACEScct", "ACEScg"},
      {"the library's Linear on a float file", {}, {"Linear", true}, "ACEScg", "ACEScct", "ACEScg"},
      {"Linear on an 8-bit file is its own word",
       {},
       {"Linear", false},
       "Linear Rec.709 (sRGB)",
       "ACEScct",
       "Linear Rec.709 (sRGB)"},
      {"an 8-bit file", {}, {"", false}, "sRGB", "sRGB", "sRGB"},
      {"a file naming a log space",
       {},
       {"ARRI LogC EI800 AWG", true},
       "ARRI LogC EI800 AWG",
       "ACEScct",
       "ARRI LogC EI800 AWG"},
      {"a file naming a space the config lacks",
       {},
       {"Cineon", true},
       "ACEScg",
       "ACEScct",
       "ACEScg"},
      {"a display space is graded in itself",
       {"", "Rec.1886 Rec.709 - Display", "", ""},
       {"", true},
       "Rec.1886 Rec.709 - Display",
       "Rec.1886 Rec.709 - Display",
       "Rec.1886 Rec.709 - Display"},
      {"data is graded as stored", {"", "raw", "", ""}, {"", true}, "Raw", "Raw", "Raw"},
      {"aliases and roles resolve",
       {"", "acescg", "compositing_log", "lin_rec2020"},
       {"sRGB", false},
       "ACEScg",
       "ACEScct",
       "Linear Rec.2020"},
      {"--colorspace overrules the file",
       {"", "ACES2065-1", "", ""},
       {"sRGB", false},
       "ACES2065-1",
       "ACEScct",
       "ACES2065-1"},
  };
  for (const SpacesCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Declared afresh for each row, so names left by an earlier row cannot satisfy this one.
    ColourSpaces spaces;
    // An empty string means success; an error ends the whole test, leaving later rows unrun.
    ASSERT_EQ(tintora::host::ChooseColourSpaces(*opened.config, c.request, c.facts, &spaces), "");
    EXPECT_EQ(spaces.input, c.input);
    EXPECT_EQ(spaces.working, c.working);
    EXPECT_EQ(spaces.output, c.output);
    // The note says when the file's own word was not taken.
    EXPECT_EQ(spaces.inputFrom.find("Cineon") != std::string::npos,
              c.facts.attribute == std::string("Cineon"))
        << spaces.inputFrom;
  }
}

TEST(ColourSpaces, ConfigListsWhatItHas) {
  const ColourConfig::Opened opened = ColourConfig::Open(TINTORA_COLOUR_CONFIG);
  ASSERT_NE(opened.config, nullptr) << opened.error;
  const ColourConfig& config = *opened.config;
  EXPECT_EQ(config.RoleSpace("scene_linear"), "ACEScg");
  EXPECT_EQ(config.RoleSpace("color_timing"), "ACEScct");
  EXPECT_EQ(config.RoleSpace("data"), "Raw");
  // An unknown role gives an empty name, not an error text.
  EXPECT_EQ(config.RoleSpace("no_such_role"), "");
  const std::vector<std::string> displays = {"sRGB - Display", "Rec.1886 Rec.709 - Display"};
  EXPECT_EQ(config.Displays(), displays);
  const std::vector<std::string> views = {"ACES 1.0 - SDR Video", "Un-tone-mapped", "Raw"};
  for (const std::string& display : displays) EXPECT_EQ(config.Views(display), views);
  std::string space;
  const std::string error = config.Resolve("P3-D65", &space);
  // Searching backwards from position 0 matches only at the start, so the rest of the list may
  // change freely.
  EXPECT_EQ(error.rfind("no colour space \"P3-D65\" in " + std::string(TINTORA_COLOUR_CONFIG) +
                            " (it has CIE-XYZ-D65, sRGB - Display",
                        0),
            0u)
      << error;
  EXPECT_EQ(space, "");
}

}  // namespace
