/*
 * Builds the whole troff source of the manual page as one string. ManPage writes the title,
 * synopsis and program options, then a subsection for each command, and ends with the fixed exit
 * status, files and examples sections. Descriptions, flags and names taken from the command
 * definitions go through Roff on the way in. The fixed sections are troff already, and passing
 * them through Roff would print their markup as plain characters.
 */
#include "man_page.h"

#include "tintora_layout.h"
#include "tintora_version.h"

namespace tintora::cli {

namespace {

// Text safe inside a troff line: backslashes and hyphens escaped, and no
// line starting with a control character.
std::string Roff(const std::string& text) {
  std::string out;
  for (char c : text) {
    // The result is a new string, so a backslash added here is never escaped a second time: -o
    // becomes \-o, and a\b becomes a\eb.
    if (c == '\\')
      out += "\\e";
    else if (c == '-')
      out += "\\-";
    else
      out += c;
  }
  // Troff reads a line that starts with a dot or an apostrophe as a request and would not print
  // it. The zero-width \& in front hides the character from that test; it is added after the loop,
  // which would have escaped its backslash.
  if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out = "\\&" + out;
  return out;
}

std::string Usage(const CommandDoc& command) {
  std::string usage = "\\fBtintora " + Roff(command.path) + "\\fR";
  if (!command.subcommands.empty()) usage += " \\fICOMMAND\\fR";
  for (const OptionDoc& positional : command.positionals) {
    std::string name = "\\fI" + Roff(positional.positional) + "\\fR";
    if (positional.repeatable) name += "...";
    // The dots are inside the brackets: a repeatable FILE reads FILE... when required and
    // [FILE...] when optional.
    usage += " " + (positional.required ? name : "[" + name + "]");
  }
  if (!command.options.empty()) usage += " [\\fIOPTIONS\\fR]";
  return usage;
}

// Makes one .TP entry, where the line after .TP is the hanging tag and the next line its indented
// text. Flags -o and --output with type TEXT give the tag "-o, --output TEXT", flags in bold and
// type in italics; a positional shows its name alone, in italics.
std::string OptionEntry(const OptionDoc& option, bool positional) {
  std::string names;
  if (positional) {
    names = "\\fI" + Roff(option.positional) + "\\fR";
  } else {
    for (const std::string& flag : option.flags) {
      names += (names.empty() ? "\\fB" : ", \\fB") + Roff(flag) + "\\fR";
    }
    if (!option.type.empty()) names += " \\fI" + Roff(option.type) + "\\fR";
  }
  std::string text = Roff(option.description);
  if (!option.byDefault.empty()) text += " (default: " + Roff(option.byDefault) + ")";
  return ".TP\n" + names + "\n" + text + "\n";
}

// In a raw string a backslash stands for itself, so \fB is written once here but with two
// backslashes in the ordinary literals of Files.
constexpr const char* ExitStatus = R"(.SH EXIT STATUS
.TP
.B 0
Success: the command did its work (a render: every frame written or skipped).
.TP
.B 1
Failure: a file could not be read or written, the plug-in refused, or some
frames of a sequence failed; one line on standard error says why.
.TP
.B 2
A command line the program cannot act on: an unknown command or option, a
missing argument, or a value out of range (\fB\-\-set\fR, \fB\-\-frames\fR,
\fB\-\-chunk\fR ...).
.TP
.B 130
Interrupted by Ctrl-C (a render finishes the frames being written first;
SIGTERM gives 143, SIGHUP 129; a signal after the last frame is written stops
nothing, and the status is the run's own). The studio runs until Ctrl-C, its
normal end, and then exits with 0.
)";

// The plug-in's place, from the install layout.
std::string Files() {
  return std::string(".SH FILES\n.TP\n.I <prefix>/") + layout::PrefixToPlugin + "/" +
         layout::PluginFile +
         "\nThe plug-in the program loads unless \\fB\\-\\-plugin\\fR names another; found\n"
         "from the program's own place, beside it first (a build tree), then in\n\\fI" +
         layout::ProgramToPlugin + "/\\fR from its folder.\n";
}

constexpr const char* Examples = R"(.SH EXAMPLES
.TP
.B tintora demo
Renders the built-in colour chart into \fItintora\-demo/\fR.
.TP
.B tintora render in.exr \-o out.exr \-\-set reds.hue=20 \-\-set master.saturation=\-10
Renders one file with two settings changed.
.TP
.B tintora lut \-\-preset look.json \-o look.cube
Writes the settings of a preset as a 3D LUT.
)";

}  // namespace

// The first entry describes the program itself and the others its commands, so the list must not
// be empty: front() of an empty vector is undefined.
std::string ManPage(const std::vector<CommandDoc>& commands) {
  const CommandDoc& program = commands.front();
  std::string page = ".TH TINTORA 1 \"\" \"tintora " + std::string(VersionText) +
                     "\" \"User Commands\"\n.SH NAME\ntintora \\- " + Roff(program.description) +
                     "\n.SH SYNOPSIS\n\\fBtintora\\fR [\\fB\\-q\\fR | \\fB\\-v\\fR] "
                     "\\fICOMMAND\\fR [\\fIARGUMENTS\\fR] [\\fIOPTIONS\\fR]\n.br\n"
                     "\\fBtintora \\-\\-version\\fR\n.SH DESCRIPTION\n" +
                     Roff(program.description) +
                     "\nEvery command answers \\fB\\-\\-help\\fR; the options below are the same "
                     "definitions it prints.\n.SH OPTIONS\n";
  for (const OptionDoc& option : program.options) page += OptionEntry(option, false);
  page += ".SH COMMANDS\n";
  // Starts at 1 because entry 0, the program, has already given its description and options above.
  for (size_t i = 1; i < commands.size(); ++i) {
    const CommandDoc& command = commands[i];
    page += ".SS \"" + Roff(command.path) + "\"\n" + Usage(command) + "\n.PP\n" +
            Roff(command.description) + "\n";
    for (const OptionDoc& positional : command.positionals) page += OptionEntry(positional, true);
    for (const OptionDoc& option : command.options) page += OptionEntry(option, false);
  }
  return page + ExitStatus + Files() + Examples;
}

}  // namespace tintora::cli
