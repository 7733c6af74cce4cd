/*
 * Holds the chosen level in two flags that the parser fills by reference, so CurrentVerbosity
 * reflects the command line only after parsing.
 */
#include "verbosity.h"

namespace tintora::cli {

namespace {
bool quiet = false;
bool verbose = false;
}  // namespace

void AddVerbosityOptions(CLI::App& app) {
  CLI::Option* quietFlag =
      app.add_flag("-q,--quiet", quiet, "Print errors only: no progress, notes or summary");
  app.add_flag("-v,--verbose", verbose, "Print more detail: the plug-in used, each file written")
      ->excludes(quietFlag);
}

Verbosity CurrentVerbosity() {
  if (quiet) return Verbosity::Quiet;
  return verbose ? Verbosity::Verbose : Verbosity::Normal;
}

// Both flags are assigned, so Normal clears them and an earlier level never lingers.
void SetVerbosity(Verbosity verbosity) {
  quiet = verbosity == Verbosity::Quiet;
  verbose = verbosity == Verbosity::Verbose;
}

}  // namespace tintora::cli
