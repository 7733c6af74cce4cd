// A one-line progress bar on the terminal for a run of frames: how far the
// run is, frames done, their rate and the time left. Redrawn at most ten
// times a second.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "runtime/core/host.h"

namespace tintora::cli {

class RenderProgress {
 public:
  // Reports the rows of `host`'s iterations while it lives.
  RenderProgress(host::Host& host, int32_t frames);
  ~RenderProgress();
  RenderProgress(const RenderProgress&) = delete;
  RenderProgress& operator=(const RenderProgress&) = delete;

  // Frame `index` (from 0) of the run starts rendering.
  void StartFrame(int32_t index, const std::string& name);
  // `done` frames of the run are finished.
  void FramesDone(int32_t done);
  // Clears the line before other output.
  void Clear();

 private:
  static void OnRows(void* user, int32_t current, int32_t final);
  void Draw();

  host::Host& host_;
  int32_t frames_;
  int32_t index_ = 0;
  int32_t done_ = 0;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point drawnAt_;
  std::string name_;
  bool drawn_ = false;
};

}  // namespace tintora::cli
