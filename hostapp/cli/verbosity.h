// How much the program says besides its results and errors: -q/--quiet
// (errors only), the default, or -v/--verbose (more detail). Set once from the
// command line, before any command runs, and read wherever a command prints
// progress or notes.
#pragma once

#include <CLI/CLI.hpp>

namespace tintora::cli {

enum class Verbosity { Quiet, Normal, Verbose };

// -q/--quiet and -v/--verbose on the program, given before or after the
// command's name.
void AddVerbosityOptions(CLI::App& app);

Verbosity CurrentVerbosity();
// For the files library, which has its own copy of this state: the level the
// program's command line set.
void SetVerbosity(Verbosity verbosity);

}  // namespace tintora::cli
