// The effect as the GIMP plug-in offers it: one look, found as the program
// finds `--preset` (a preset or settings file, or a name of the library), and
// the master amounts moved by the procedure's three values on top of it, so
// that a look with 0, 0, 0 is the look as `tintora render --preset` gives it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "runtime/core/param_table.h"
#include "runtime/session/session.h"
#include "tintora_files.h"

namespace tintora::gimp {

// The master amounts in a preset's whole units, as the look holds them or as
// the procedure moves them.
struct MasterAmounts {
  int32_t hue = 0;
  int32_t saturation = 0;
  int32_t lightness = 0;
};

inline constexpr const char* MasterHueKey = "master.hue";
inline constexpr const char* MasterSaturationKey = "master.saturation";
inline constexpr const char* MasterLightnessKey = "master.lightness";

// How far the procedure turns the hue either way: one slider's reach.
inline constexpr host::WholeLimits HueShiftLimits = {-180, 180};

// The limits the master amount of preset key `key` ("master.saturation" ...)
// allows, in whole units.
host::WholeLimits MasterLimits(const char* key);

struct LookChoice {
  std::string look;  // empty: the effect's defaults
  MasterAmounts shift;
};

class LookEffect {
 public:
  // Null with one line saying why: no plug-in, no such look, a shift that
  // takes an amount past its limits.
  static std::unique_ptr<LookEffect> Open(const TintoraFiles& files, const LookChoice& choice,
                                          std::string* error);
  // Moves the look's master amounts by `shift` (from the look's own, not
  // from the last shift); the error when one would pass its limits, with the
  // settings then left in part.
  std::string SetShift(const MasterAmounts& shift);
  // The look's own master amounts, before the shift.
  const MasterAmounts& LookMaster() const { return lookMaster_; }
  host::Instance& GetInstance() { return session_->GetInstance(); }

 private:
  LookEffect(std::unique_ptr<host::Session> session, MasterAmounts lookMaster)
      : session_(std::move(session)), lookMaster_(lookMaster) {}
  std::unique_ptr<host::Session> session_;
  MasterAmounts lookMaster_;
};

}  // namespace tintora::gimp
