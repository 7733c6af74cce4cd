// The program's commands and options as the command line defines them, read
// back from the CLI11 application, so the man page and the shell completions
// are made from the one definition of each option.
#pragma once

#include <CLI/CLI.hpp>

#include <string>
#include <vector>

namespace tintora::cli {

struct OptionDoc {
  std::vector<std::string> flags;  // "-o", "--output"; empty for a positional only
  std::string positional;          // "OUT", or empty
  std::string type;                // "TEXT", "INT:{8,16,32}", ...; empty for a flag
  std::string description;
  std::string byDefault;  // the default shown by --help, or empty
  bool required = false;
  bool repeatable = false;
};

struct CommandDoc {
  std::string path;  // "" for the program, "render", "preset show", ...
  std::string description;
  std::vector<OptionDoc> positionals;  // in command-line order
  std::vector<OptionDoc> options;      // with flags, --help left out
  std::vector<std::string> subcommands;
};

// The program first, then every command that is not hidden, depth first.
std::vector<CommandDoc> DescribeCommands(const CLI::App& app);

}  // namespace tintora::cli
