// How a command shown to the user names this program, so that pasting it
// into a shell runs this very build.
#pragma once

#include <string>

namespace tintora::studio {

// "tintora" when the shell's PATH finds this program under that name; else
// the program's full path (or "tintora" should that be unknown).
std::string ProgramCommand();

// One word for a POSIX shell: as it is when nothing in it is special there,
// else in single quotes.
std::string ShellQuoted(const std::string& word);

}  // namespace tintora::studio
