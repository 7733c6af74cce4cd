#include "planted_names.h"

#include <dlfcn.h>
#include <linux/fcntl.h>
#include <sys/types.h>

#include <cstdarg>
#include <cstring>
#include <string_view>

#include "runtime/core/safe_write.h"

namespace {

std::function<void(int, const char*)> planter;
int remaining = 0;
int planted = 0;

}  // namespace

void PlantAtTemporaryNames(std::function<void(int folder, const char* name)> plant, int times) {
  planter = std::move(plant);
  remaining = times;
  planted = 0;
}

void StopPlanting() {
  planter = nullptr;
  remaining = 0;
}

int PlantedCount() {
  return planted;
}

// The program's own openat comes before the C library's, so the writer's
// calls reach it. <fcntl.h> is left out: with fortified builds it defines an
// openat of its own in the header.
extern "C" int openat(int folder, const char* name, int flags, ...) {
  mode_t mode = 0;
  if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
    va_list arguments;
    va_start(arguments, flags);
    mode = va_arg(arguments, mode_t);
    va_end(arguments);
  }
  using Real = int (*)(int, const char*, int, ...);
  static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "openat"));
  if (remaining > 0 && planter &&
      std::string_view(name).starts_with(tintora::host::TemporaryPrefix)) {
    --remaining;
    ++planted;
    planter(folder, name);
  }
  return real(folder, name, flags, mode);
}
