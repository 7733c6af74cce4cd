/*
 * Creates pens and paths through the supplier suite and leaves each to its SharedRefImpl base,
 * which releases it. Every failure throws before Hold is reached; the base is already built by
 * then, so its destructor runs, finds a null reference and releases nothing.
 */
#include "ui/vellum_refs.h"

#include "ui/vellum_exception.h"

VELLUM_PenP::VELLUM_PenP(const VELLUM_SupplierSuite1* supplierSuite, _VELLUM_SupplierRef* supplier,
                         const float* colour, float width)
    : SharedRefImpl(supplierSuite) {
  if (supplierSuite == nullptr || supplierSuite->CreatePen == nullptr) {
    throw VELLUM_Exception(ErrMissingSuite);
  }
  if (colour == nullptr) throw VELLUM_Exception(ErrNullArgument);
  const VELLUM_ColorRGB rgba = {colour[0], colour[1], colour[2], colour[3]};
  _VELLUM_PenRef* pen = nullptr;
  // A nonzero result becomes the exception's code unchanged.
  if (int32_t error = supplierSuite->CreatePen(supplier, &rgba, width, &pen)) {
    throw VELLUM_Exception(error);
  }
  Hold(pen);
}

VELLUM_PathP::VELLUM_PathP(const VELLUM_SupplierSuite1* supplierSuite,
                           _VELLUM_SupplierRef* supplier)
    : SharedRefImpl(supplierSuite) {
  if (supplierSuite == nullptr || supplierSuite->CreatePath == nullptr) {
    throw VELLUM_Exception(ErrMissingSuite);
  }
  _VELLUM_PathRef* path = nullptr;
  if (int32_t error = supplierSuite->CreatePath(supplier, &path)) throw VELLUM_Exception(error);
  Hold(path);
}
