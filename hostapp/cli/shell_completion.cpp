#include "shell_completion.h"

namespace tintora::cli {

namespace {

constexpr const char* Generated = "# Made by `tintora help-completion`; do not edit.\n";

// Every word a command completes to: its subcommands and option flags.
std::string Words(const CommandDoc& command) {
  std::string words;
  for (const std::string& sub : command.subcommands) words += sub + " ";
  for (const OptionDoc& option : command.options) {
    for (const std::string& flag : option.flags) words += flag + " ";
  }
  return words + "--help";
}

// The case pattern matching every command's path: render|"preset show"|...
std::string PathPattern(const std::vector<CommandDoc>& commands) {
  std::string pattern;
  for (size_t i = 1; i < commands.size(); ++i) {
    pattern += (pattern.empty() ? "\"" : "|\"") + commands[i].path + "\"";
  }
  return pattern;
}

// The start of a description, for the one line a completion list gives it.
std::string Summary(const std::string& description) {
  std::string text = description;
  for (const char* end : {". ", "; ", " ("}) text = text.substr(0, text.find(end));
  if (text.size() > 60) text = text.substr(0, text.rfind(' ', 60)) + "...";
  std::string quoted;
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted;
}

}  // namespace

std::string BashCompletion(const std::vector<CommandDoc>& commands) {
  std::string script = std::string("# bash completion for tintora\n") + Generated +
                       "_tintora() {\n"
                       "  local cur=${COMP_WORDS[COMP_CWORD]} cmd=\"\" word i words subs\n"
                       "  for ((i = 1; i < COMP_CWORD; i++)); do\n"
                       "    word=${COMP_WORDS[i]}\n"
                       "    case \"${cmd:+$cmd }$word\" in\n"
                       "      " +
                       PathPattern(commands) +
                       ") cmd=\"${cmd:+$cmd }$word\" ;;\n"
                       "    esac\n"
                       "  done\n"
                       "  case \"$cmd\" in\n";
  for (const CommandDoc& command : commands) {
    script += "    \"" + command.path + "\") words=\"" + Words(command) +
              "\" subs=" + (command.subcommands.empty() ? "0" : "1") + " ;;\n";
  }
  script +=
      "  esac\n"
      "  # Options, or the commands where a command is still to come; else file names.\n"
      "  if [[ $cur == -* || $subs == 1 ]]; then\n"
      "    COMPREPLY=($(compgen -W \"$words\" -- \"$cur\"))\n"
      "  fi\n"
      "}\n"
      "complete -o default -F _tintora tintora\n";
  return script;
}

std::string ZshCompletion(const std::vector<CommandDoc>& commands) {
  std::string script = std::string("#compdef tintora\n") + Generated +
                       "local cmd=\"\" word i\n"
                       "local -a subcommands options\n"
                       "for ((i = 2; i < CURRENT; i++)); do\n"
                       "  word=${words[i]}\n"
                       "  case \"${cmd:+$cmd }$word\" in\n"
                       "    (" +
                       PathPattern(commands) +
                       ") cmd=\"${cmd:+$cmd }$word\" ;;\n"
                       "  esac\n"
                       "done\n"
                       "case \"$cmd\" in\n";
  for (const CommandDoc& command : commands) {
    script += "  (\"" + command.path + "\")\n    subcommands=(";
    for (size_t i = 1; i < commands.size(); ++i) {
      const CommandDoc& sub = commands[i];
      const std::string prefix = command.path.empty() ? "" : command.path + " ";
      if (sub.path.rfind(prefix, 0) != 0 || sub.path.find(' ', prefix.size()) != std::string::npos)
        continue;
      script += " '" + sub.path.substr(prefix.size()) + ":" + Summary(sub.description) + "'";
    }
    script += " )\n    options=(";
    for (const OptionDoc& option : command.options) {
      for (const std::string& flag : option.flags) {
        script += " '" + flag + ":" + Summary(option.description) + "'";
      }
    }
    script += " '--help:Print the help and exit' ) ;;\n";
  }
  script +=
      "esac\n"
      "if [[ $PREFIX == -* ]]; then\n"
      "  _describe -t options option options\n"
      "elif (( ${#subcommands} )); then\n"
      "  _describe -t commands command subcommands\n"
      "else\n"
      "  _files\n"
      "fi\n";
  return script;
}

}  // namespace tintora::cli
