// The library's objects behind ColourConfig and ColourProcessor, shared by
// this folder's files only.
#pragma once

#include <OpenColorIO/OpenColorIO.h>

#include "runtime/colour/colour_config.h"
#include "runtime/colour/colour_processor.h"

namespace tintora::host {

namespace OCIO = OCIO_NAMESPACE;

struct ColourConfig::Impl {
  OCIO::ConstConfigRcPtr config;
};

struct ColourProcessor::Impl {
  OCIO::ConstCPUProcessorRcPtr cpu;
  bool noOp = false;
};

}  // namespace tintora::host
