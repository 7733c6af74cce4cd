// One frei0r instance: its own session of the plug-in (so that instances
// render from several threads at once without sharing anything), the two
// worlds of the frame size given at construction, reused frame to frame,
// and the parameter values the host last set. A frame renders with the
// values set before it; settings are sent to the plug-in only when a value
// changed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "runtime/core/world.h"
#include "runtime/session/session.h"
#include "runtime/settings/preset_format.h"

namespace tintora::frei0r {

class Filter {
 public:
  Filter(unsigned int width, unsigned int height);

  // `value` points to the host's f0r_param_* of the parameter's type.
  void SetParam(int index, const void* value);
  void GetParam(int index, void* value);
  // A frame of the construction size. Without a plug-in or a world, the
  // frame passes unchanged (said once on stderr).
  void Update(const uint32_t* in, uint32_t* out);

 private:
  void LoadLook();
  void ApplyValues();
  // One line on stderr after "tintora frei0r: ".
  static void Say(const std::string& message);

  std::mutex mutex_;   // a host may set a value on another thread than it renders on
  size_t pixels_ = 0;  // of every frame
  std::unique_ptr<host::Session> session_;
  host::OwnedWorld input_;
  host::OwnedWorld output_;
  bool passThrough_ = false;  // no plug-in or no world: said once, frames pass unchanged
  std::string look_;
  std::vector<double> values_;  // by index; the look's entry unused
  host::Preset base_;           // the look's settings
  bool lookChanged_ = true;
  bool valuesChanged_ = true;
};

}  // namespace tintora::frei0r
