// Lets a test make the work-area allocation fail (or count it).
#pragma once

#include <cstddef>

// Returns memory from ::operator new[] (FreeWorkArea gives it back with
// ::operator delete[]), or null / a throw for a failed allocation.
typedef void* (*WorkAreaAllocator)(size_t bytes);

// Null restores the ordinary allocation.
void SetWorkAreaAllocatorForTesting(WorkAreaAllocator allocator);
