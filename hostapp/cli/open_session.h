// A command's session opened as the command line asks: every value of its
// settings outside its control's limits said on a note line, and settings
// that --strict refuses a command line the program cannot act on.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "command_result.h"
#include "runtime/session/session.h"

namespace tintora::cli {

// Null with `*failure` set when the session does not open; `rangeNotes`,
// when given, gets the lines printed.
std::unique_ptr<host::Session> OpenSession(const host::SessionRequest& request,
                                           const std::string& command, CommandResult* failure,
                                           std::vector<std::string>* rangeNotes = nullptr);

}  // namespace tintora::cli
