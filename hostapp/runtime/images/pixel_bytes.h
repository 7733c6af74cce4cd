// The bytes of a level's pixels. Growing the buffer leaves the new bytes
// as the allocator gives them, not zeroed: a reader overwrites every byte
// of the buffer it is given (a read that fails or is cut short refuses the
// whole file), so zeroing 133 MB of a 4K float frame first is a pass over
// memory that nothing reads. Code that needs zeros asks for them
// (assign(n, 0)).
#pragma once

#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace tintora::host {

template <typename T>
struct UninitialisedAllocator : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = UninitialisedAllocator<U>;
  };
  UninitialisedAllocator() noexcept = default;
  template <typename U>
  UninitialisedAllocator(const UninitialisedAllocator<U>&) noexcept {}

  // Default-initialised: no value written.
  template <typename U>
  void construct(U* at) noexcept(std::is_nothrow_default_constructible_v<U>) {
    ::new (static_cast<void*>(at)) U;
  }
  template <typename U, typename... Args>
  void construct(U* at, Args&&... args) {
    ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
  }
};

using PixelBytes = std::vector<unsigned char, UninitialisedAllocator<unsigned char>>;

}  // namespace tintora::host
