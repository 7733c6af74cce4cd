// The lines of what a program printed, for tests that count and read them.
#pragma once

#include <string>
#include <vector>

// The non-empty lines of `text` that start with `prefix`.
inline std::vector<std::string> OutputLines(const std::string& text,
                                            const std::string& prefix = "") {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    if (!line.empty() && line.starts_with(prefix)) lines.push_back(line);
    start = end + 1;
  }
  return lines;
}
