// Where the module finds the plug-in when it is not told, and the library of
// looks: relative to the module's own file, in the build tree and in the
// installed layout, never at a path fixed when it was built.
#pragma once

#include <string>

namespace tintora::python {

struct PluginSearch {
  std::string path;   // the plug-in's file, when found
  std::string error;  // else one line naming every place looked in
};

// TINTORA_PLUGIN when set; else <moduleDir>/../bin/tintora.plugin (the
// build tree) or <moduleDir>/../../tintora/tintora.plugin (installed:
// <prefix>/lib/python3/dist-packages beside <prefix>/lib/tintora), the first
// that exists.
PluginSearch FindPlugin(const std::string& moduleDir);

// The looks' folder: <moduleDir>/../share/tintora/presets (the build tree)
// or <moduleDir>/../../../share/tintora/presets (installed), the first that
// exists; the installed one when neither does.
std::string FindPresetLibrary(const std::string& moduleDir);

// The colour config Tintora ships: in the build tree's or the installed
// share/tintora/ocio/, the first that exists; the installed one when neither.
std::string FindShippedColourConfig(const std::string& moduleDir);

// The folder of the shared object this function is in.
std::string ModuleDirectory();

}  // namespace tintora::python
