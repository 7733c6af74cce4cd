// The exception that carries a drawing-kit error code out of the drawing.
#pragma once

#include <cstdint>
#include <exception>

class VELLUM_Exception : public std::exception {
 public:
  // Also makes sure the utility library can read the code back out of it.
  explicit VELLUM_Exception(int32_t code);

  int32_t Code() const { return code_; }

 private:
  int32_t code_;
};

// Teaches Kest_TranslateAndReportException to answer a VELLUM_Exception with
// its code. Safe to call any number of times; the first call registers.
void RegisterVellumExceptionReader();
