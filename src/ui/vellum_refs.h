// Owning wrappers of the drawing kit's pens and paths: each frees its
// reference when it goes out of scope.
#pragma once

#include <cstdint>

#include "host/drawing_kit.h"

template <typename Ref>
class SharedRefImpl {
 public:
  explicit SharedRefImpl(const VELLUM_SupplierSuite1* supplierSuite)
      : ref_(nullptr), supplierSuite_(supplierSuite) {}

  virtual ~SharedRefImpl() {
    if (ref_ != nullptr) {
      // A destructor cannot pass a failure on, and the drawing has nothing
      // left to do with the reference: a failed release is ignored.
      if (supplierSuite_ != nullptr && supplierSuite_->ReleaseRef != nullptr) {
        supplierSuite_->ReleaseRef(ref_);
      }
      ref_ = nullptr;
    }
  }

  SharedRefImpl(const SharedRefImpl&) = delete;
  SharedRefImpl& operator=(const SharedRefImpl&) = delete;

  Ref Get() const { return ref_; }

 protected:
  void Hold(Ref ref) { ref_ = ref; }
  const VELLUM_SupplierSuite1* SupplierSuite() const { return supplierSuite_; }

 private:
  Ref ref_;
  const VELLUM_SupplierSuite1* supplierSuite_;
};

class VELLUM_PenP : public SharedRefImpl<_VELLUM_PenRef*> {
 public:
  // colour: four floats R, G, B, A in 0..1. Throws VELLUM_Exception when the
  // kit cannot make the pen.
  VELLUM_PenP(const VELLUM_SupplierSuite1* supplierSuite, _VELLUM_SupplierRef* supplier,
              const float* colour, float width);
  ~VELLUM_PenP() override = default;
};

class VELLUM_PathP : public SharedRefImpl<_VELLUM_PathRef*> {
 public:
  // An empty path. Throws VELLUM_Exception when the kit cannot make it.
  VELLUM_PathP(const VELLUM_SupplierSuite1* supplierSuite, _VELLUM_SupplierRef* supplier);
  ~VELLUM_PathP() override = default;
};
