/*
 * Halves the physical memory sysconf reports, or gives 4 GiB when either figure is not positive.
 */
#include "runtime/core/read_limits.h"

#include <unistd.h>

namespace tintora::host {

int64_t DefaultMemoryBudget() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageSize <= 0) return int64_t{4} << 30;
  return static_cast<int64_t>(pages) * pageSize / 2;
}

}  // namespace tintora::host
