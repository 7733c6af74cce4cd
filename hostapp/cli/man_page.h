// The tintora(1) manual page, in troff, from the command line's own
// definitions of the commands and options.
#pragma once

#include <string>
#include <vector>

#include "command_docs.h"

namespace tintora::cli {

std::string ManPage(const std::vector<CommandDoc>& commands);

}  // namespace tintora::cli
