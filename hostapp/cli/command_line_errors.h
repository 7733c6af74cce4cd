// What the program says about a command line the parser refused, in the one
// line every failure takes: "tintora <command>: <message>" ("tintora:" when
// no command was named), and for a command that is not there, the commands
// that are.
#pragma once

#include <CLI/CLI.hpp>

#include <string>

namespace tintora::cli {

// The command the user named (the program's first subcommand), or null.
const CLI::App* NamedCommand(const CLI::App& program);

// What is wrong with the command line, without the command's name.
std::string CommandLineProblem(const CLI::App& program, const CLI::Error& error);

// The failure message formatter for the program's App (CLI::App::failure_message).
std::string CommandLineFailure(const CLI::App* program, const CLI::Error& error);

}  // namespace tintora::cli
