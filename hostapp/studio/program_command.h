// How a command shown to the user names this program and its files, so that
// pasting it into a shell runs this very build on those very files.
#pragma once

#include <string>

namespace tintora::studio {

// "tintora" when the shell's PATH finds this program under that name; else
// the program's full path (or "tintora" should that be unknown).
std::string ProgramCommand();

// One word for the shell, standing for `word`'s bytes exactly: as it is
// when nothing in it is special there, else in single quotes, with each byte
// that is not part of well-formed UTF-8 written as $'\xHH' beside them (a
// page shows only UTF-8, and would put U+FFFD in such a byte's place).
std::string ShellQuoted(const std::string& word);

}  // namespace tintora::studio
