// Runs a program as a user runs it from a shell and collects what it prints.
#pragma once

#include <cstdio>
#include <string>

struct ProgramRun {
  int status = -1;  // as pclose gives it; -1 when the program could not start
  std::string out;
};

// `program` with `arguments`, its standard error folded into the output.
inline ProgramRun RunProgram(const std::string& program, const std::string& arguments) {
  ProgramRun run;
  const std::string command = program + " " + arguments + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  size_t n = 0;
  while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0) run.out.append(buffer, n);
  run.status = pclose(pipe);
  return run;
}

#ifdef TINTORA_CLI_PATH
// The tintora program of this build.
inline ProgramRun Tintora(const std::string& arguments) {
  return RunProgram(TINTORA_CLI_PATH, arguments);
}
#endif
