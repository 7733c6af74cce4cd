#include "ui/vellum_exception.h"

#include "kest/kest.h"

namespace {

bool ReadVellumCode(const std::exception& error, int32_t* code) {
  const auto* vellum = dynamic_cast<const VELLUM_Exception*>(&error);
  if (vellum == nullptr) return false;
  *code = vellum->Code();
  return true;
}

}  // namespace

void RegisterVellumExceptionReader() {
  // Registered on first use rather than by a static initialiser, which the
  // linker may drop from a static library.
  static const bool registered = (Kest_RegisterExceptionCodeReader(ReadVellumCode), true);
  (void)registered;
}

VELLUM_Exception::VELLUM_Exception(int32_t code) : code_(code) {
  try {
    RegisterVellumExceptionReader();
  } catch (...) {
    // Out of memory while registering: the next exception tries again, and
    // this one still carries its code.
  }
}
