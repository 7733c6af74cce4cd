// Completion scripts for bash and zsh, from the command line's own
// definitions: the commands, their subcommands and their options; file
// names wherever an argument is not an option.
#pragma once

#include <string>
#include <vector>

#include "command_docs.h"

namespace tintora::cli {

std::string BashCompletion(const std::vector<CommandDoc>& commands);
std::string ZshCompletion(const std::vector<CommandDoc>& commands);

}  // namespace tintora::cli
