#include "command_line_errors.h"

#include <cctype>
#include <vector>

namespace tintora::cli {
namespace {

// The innermost command given, where a missing or unknown subcommand is
// looked for.
const CLI::App* Innermost(const CLI::App& program) {
  const CLI::App* app = &program;
  while (!app->get_subcommands().empty()) app = app->get_subcommands().front();
  return app;
}

// "show, to-hex, list": the commands a user may type there (the hidden ones,
// in no group, left out).
std::string CommandsOf(const CLI::App& app) {
  std::string names;
  for (const CLI::App* command :
       app.get_subcommands([](const CLI::App* sub) { return !sub->get_group().empty(); })) {
    names += (names.empty() ? "" : ", ") + command->get_name();
  }
  return names;
}

// "tintora preset" for the preset command; "tintora" for the program.
std::string CommandPath(const CLI::App& app) {
  std::string path;
  for (const CLI::App* at = &app; at != nullptr; at = at->get_parent()) {
    path = (at->get_parent() == nullptr ? "tintora" : at->get_name()) +
           (path.empty() ? "" : " " + path);
  }
  return path;
}

// A subcommand required and not given: the word where it should be, if any,
// is not a command.
std::string MissingCommand(const CLI::App& program, const CLI::App& app) {
  const std::vector<std::string> words = program.remaining(true);
  std::string unknown;
  for (const std::string& word : words) {
    if (!word.empty() && word.front() != '-') {
      unknown = word;
      break;
    }
  }
  const std::string commands = "the commands of " + CommandPath(app) + " are " + CommandsOf(app);
  if (!unknown.empty()) return unknown + " is not a command; " + commands;
  if (!words.empty()) return words.front() + " is not an option here; " + commands;
  return "a command is needed; " + commands;
}

}  // namespace

const CLI::App* NamedCommand(const CLI::App& program) {
  return program.get_subcommands().empty() ? nullptr : program.get_subcommands().front();
}

std::string CommandLineProblem(const CLI::App& program, const CLI::Error& error) {
  const CLI::App& innermost = *Innermost(program);
  std::string message = error.what();
  if (error.get_name() == "RequiredError" && innermost.get_require_subcommand_min() > 0 &&
      innermost.get_subcommands().empty()) {
    message = MissingCommand(program, innermost);
  } else if (message.size() > 1 && std::isupper(static_cast<unsigned char>(message[0])) &&
             std::islower(static_cast<unsigned char>(message[1]))) {
    // The parser's sentences ("The following argument was not expected")
    // follow the command's name as the program's own messages do.
    message[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(message[0])));
  }
  return message;
}

std::string CommandLineFailure(const CLI::App* program, const CLI::Error& error) {
  const CLI::App* command = NamedCommand(*program);
  return "tintora" + (command == nullptr ? "" : " " + command->get_name()) + ": " +
         CommandLineProblem(*program, error) + "\n";
}

}  // namespace tintora::cli
