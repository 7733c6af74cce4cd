/*
 * Builds one OCIO group from a sampled grid and the conversions on either side of it, then
 * serialises the group as CLF text. Values pass through the steps in the order they are appended,
 * so that order is part of the result. Library failures arrive as exceptions and leave as a
 * returned sentence; the caller's text is assigned only after the whole list has been written.
 */
#include "runtime/colour/colour_clf.h"

#include <exception>
#include <sstream>

#include "runtime/colour/colour_ocio.h"

namespace tintora::host {

namespace {

// The library's name for the format it writes.
constexpr const char* ClfFormat = "Academy/ASC Common LUT Format";

OCIO::Lut3DTransformRcPtr LutOf(const ConvertedLut& lut) {
  OCIO::Lut3DTransformRcPtr transform = OCIO::Lut3DTransform::Create(unsigned(lut.size));
  transform->setInterpolation(OCIO::INTERP_TETRAHEDRAL);
  transform->setFileOutputBitDepth(OCIO::BIT_DEPTH_F32);
  const size_t n = size_t(lut.size);
  for (size_t b = 0; b < n; ++b) {
    for (size_t g = 0; g < n; ++g) {
      for (size_t r = 0; r < n; ++r) {
        // Red runs fastest, then green, then blue. With a size of 33, the point (1, 2, 3) is 1 +
        // 33 * (2 + 33 * 3) = 3334, so its three floats start at offset 10002.
        const float* value = lut.rgb + 3 * (r + n * (g + n * b));
        transform->setValue(r, g, b, value[0], value[1], value[2]);
      }
    }
  }
  return transform;
}

// Flattens a conversion into the outer group, so the file holds one plain run of operators and not
// nested groups. Each child is read as const, hence the editable copy.
void AppendAll(OCIO::GroupTransform& group, const OCIO::ConstGroupTransformRcPtr& part) {
  for (int i = 0; i < part->getNumTransforms(); ++i) {
    group.appendTransform(part->getTransform(i)->createEditableCopy());
  }
}

}  // namespace

std::string ColourConfig::ConvertedLutClf(const ConvertedLut& lut, std::string* text) const {
  try {
    const OCIO::ConstConfigRcPtr& config = impl_->config;
    OCIO::GroupTransformRcPtr group = OCIO::GroupTransform::Create();
    OCIO::FormatMetadata& metadata = group->getFormatMetadata();
    metadata.setID(lut.id.c_str());
    for (const std::string& description : lut.descriptions) {
      metadata.addChildElement("Description", description.c_str());
    }
    AppendAll(*group,
              config->getProcessor(lut.input.c_str(), lut.working.c_str())->createGroupTransform());
    group->appendTransform(LutOf(lut));
    AppendAll(
        *group,
        config->getProcessor(lut.working.c_str(), lut.output.c_str())->createGroupTransform());
    std::ostringstream stream;
    group->write(config, ClfFormat, stream);
    *text = stream.str();
    return "";
  } catch (const std::exception& failure) {
    return "cannot write the LUT for " + lut.input + " graded in " + lut.working +
           " as CLF: " + failure.what();
  }
}

}  // namespace tintora::host
