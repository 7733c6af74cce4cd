// Where the filter finds the plug-in and the library of looks: relative to
// its own file (tintora.so in the build tree's frei0r-1/ or the installed
// <prefix>/lib/frei0r-1/), never at a path fixed when it was built.
#pragma once

#include <string>

namespace tintora::frei0r {

struct FilterFiles {
  std::string plugin;  // the plug-in's file; empty when none was found
  std::string looks;   // the looks' folder
  std::string error;   // why there is no plug-in, naming every place looked in
};

// TINTORA_PLUGIN when set, else the first plug-in that exists of the build
// tree's and the installed layout; the looks' folder likewise.
const FilterFiles& FindFilterFiles();

}  // namespace tintora::frei0r
