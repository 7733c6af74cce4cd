// A one-line progress bar on the terminal for a run of frames; silent when
// standard error is not a terminal, so logs and pipes stay clean.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/host.h"

namespace tintora::cli {

class RenderProgress {
 public:
  // Reports the rows of `host`'s iterations while it lives.
  RenderProgress(host::Host& host, int32_t frames);
  ~RenderProgress();
  RenderProgress(const RenderProgress&) = delete;
  RenderProgress& operator=(const RenderProgress&) = delete;

  // Frame `index` (from 0) of the run starts.
  void StartFrame(int32_t index, const std::string& name);
  // Clears the line before other output.
  void Clear();

 private:
  static void OnRows(void* user, int32_t current, int32_t final);
  void Draw(double fraction);

  host::Host& host_;
  bool shown_;
  int32_t frames_;
  int32_t index_ = 0;
  std::string name_;
  bool drawn_ = false;
};

}  // namespace tintora::cli
