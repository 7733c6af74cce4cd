// How a render run logs, as --log says, and the pieces of its JSON records
// that the program itself prints too: a command line the program cannot act
// on still ends a --log json run with its summary object.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

namespace tintora::cli {

enum class LogStyle {
  Auto,   // a bar on a terminal, else lines; nothing for a single still
  Bar,    // the bar on standard error
  Lines,  // "frame 12  out.0012.exr  245 ms  written" on standard output
  Json,   // one object per frame and a summary object on standard output
  Quiet,  // notes and errors only (a still's error is the command's)
};

// "auto", "lines" or "json", as --log takes them; false for any other.
bool ParseLogStyle(const std::string& text, LogStyle* style);

// For --log json: the summary object of a run that stopped before its first
// frame, with the error that stopped it, so that a farm's tools always get
// one.
void PrintJsonSetupFailure(const std::string& error);

// The summary object of --log json.
nlohmann::json JsonSummary(int64_t written, int64_t skipped, int64_t failed, int64_t milliseconds);

// A line on standard output, flushed at once: a farm's tools read the records
// as the run makes them.
void PrintLogLine(const std::string& line);

}  // namespace tintora::cli
