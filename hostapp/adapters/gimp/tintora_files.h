// Where the GIMP plug-in finds the rest of Tintora: from its own folder in
// GIMP's plug-ins, the program's folder is the same way off in the build tree
// and installed (cmake/TintoraLayout.cmake), and from there the plug-in and
// the looks are where the program finds them.
#pragma once

#include <filesystem>
#include <string>

namespace tintora::gimp {

struct TintoraFiles {
  std::string plugin;   // tintora.plugin, or TINTORA_PLUGIN when set
  std::string looks;    // the library of looks
  std::string program;  // the tintora program, for the studio
};

TintoraFiles FindTintoraFiles();

}  // namespace tintora::gimp
