/*
 * Adds two subcommands that generate the manual page and the shell completion scripts. Their
 * callbacks describe the whole app when they run, not when they are added, so commands registered
 * later are included, and Write sends the text to standard output or a file.
 */
#include <fstream>
#include <iostream>
#include <memory>
#include <string>

#include "command_docs.h"
#include "commands.h"
#include "man_page.h"
#include "shell_completion.h"

namespace tintora::cli {

namespace {

struct HelpFileOptions {
  std::string shell;
  std::string output;
};

CommandResult Write(const std::string& text, const std::string& output) {
  if (output.empty()) {
    std::cout << text;
    return {};
  }
  // Binary mode keeps the line ends as generated on every platform.
  std::ofstream file(output, std::ios::binary);
  file << text;
  // Closing flushes the buffer, so a write that fails only then still shows in the test below.
  file.close();
  if (!file) return Failed("cannot write " + output);
  return {};
}

}  // namespace

void AddHelpFileCommands(CLI::App& app, CommandResult& result) {
  // Both subcommands bind --output to this one object.
  auto options = std::make_shared<HelpFileOptions>();
  // Hidden: the build runs them to make the man page and the completions.
  CLI::App* man = app.add_subcommand("help-man", "Prints the manual page (troff)")->group("");
  man->add_option("-o,--output", options->output, "The file to write (default: print it)");
  man->callback([options, &app, &result] {
    result = Write(ManPage(DescribeCommands(app)), options->output);
  });

  CLI::App* completion =
      app.add_subcommand("help-completion", "Prints the shell's completion script")->group("");
  completion->add_option("SHELL", options->shell, "bash or zsh")
      ->required()
      ->check(CLI::IsMember({"bash", "zsh"}));
  completion->add_option("-o,--output", options->output, "The file to write (default: print it)");
  completion->callback([options, &app, &result] {
    const std::vector<CommandDoc> commands = DescribeCommands(app);
    result = Write(options->shell == "bash" ? BashCompletion(commands) : ZshCompletion(commands),
                   options->output);
  });
}

}  // namespace tintora::cli
