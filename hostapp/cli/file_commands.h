// The commands that read or write image files (render, demo, studio) run in
// the program's files library, so that every other command starts without
// the image library and the hundreds of shared libraries it pulls in. Each
// command still defines its options and help in the program; the library
// holds only its run, which the program reaches through the table below. The
// library has its own copies of the host and of the program's state: the
// program opens no session before it hands a run over, and passes what the
// run needs to know of its own state.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "command_result.h"
#include "runtime/colour/colour_spaces.h"
#include "runtime/core/read_limits.h"
#include "runtime/session/session.h"
#include "verbosity.h"

namespace tintora::cli {

struct RenderOptions {
  std::vector<std::string> files;
  std::string output;
  std::vector<std::string> sets;
  std::string colorize;
  std::optional<std::string> mix;
  int32_t depth = 0;
  int32_t outDepth = 0;
  bool clamp = false;
  std::string frames;
  int32_t time = 0;
  std::string chunk;
  bool skipExisting = false;
  bool update = false;
  std::string log = "auto";
  int framesInFlight = 0;
  int threads = 0;
  int64_t maxPixels = host::DefaultMaxImagePixels;
  int64_t maxSubimages = host::DefaultMaxSubimages;
  int64_t maxAttributes = host::DefaultMaxAttributes;
  int64_t maxMemory = host::DefaultMemoryBudget();
  bool anyFormat = false;
  std::vector<std::string> layers;
  std::string alpha;
  std::string subimage = "all";
  std::string compression;
  int32_t quality = 0;
  bool classic = false;
  bool force = false;
  host::ColourRequest colour;
  host::SessionRequest session;
};

struct DemoOptions {
  std::string outputFolder = "tintora-demo";
  host::SessionRequest session;
};

struct StudioCommandOptions {
  std::string image;
  std::string outputFolder = ".";
  int port = 8400;
  std::string address = "127.0.0.1";
  int previewSide = 512;
  std::string alpha;
  std::string frames;
  std::string layer;
  host::ColourRequest colour;
  std::string display;
  std::string view;
  host::SessionRequest session;
};

// What the library's copy of the program's state cannot know by itself.
struct ProgramState {
  Verbosity verbosity = Verbosity::Normal;
};

struct FileCommands {
  // The version the library was built as: a table of another build is not
  // used, its options may be laid out differently.
  const char* version;
  // `*reported` is set once the run's report has begun, which ends with a
  // summary of its own.
  CommandResult (*render)(const RenderOptions& options, const ProgramState& state, bool* reported);
  CommandResult (*demo)(const DemoOptions& options, const ProgramState& state);
  CommandResult (*studio)(const StudioCommandOptions& options, const ProgramState& state);
};

// The library's one exported name: a C function taking nothing and
// returning its table.
constexpr const char* FileCommandsEntry = "tintora_file_commands";
using FileCommandsFunction = const FileCommands* (*)();

// The runs themselves, inside the library.
CommandResult RunRender(const RenderOptions& options, bool* reported);
CommandResult RunDemo(const DemoOptions& options);
CommandResult RunStudio(const StudioCommandOptions& options);

}  // namespace tintora::cli
