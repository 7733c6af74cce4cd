// The frei0r entry points: the filter's description and its parameters from
// the table, and each instance a Filter. These are the only symbols the
// library exports.
// The header declares the functions without C linkage.
extern "C" {
#include <frei0r.h>
}

#include <new>

#include "filter.h"
#include "filter_params.h"
#include "tintora_version.h"

// C linkage keeps each name unmangled, so a host can find the entry point by its plain frei0r
// name, and default visibility exports it even when the build hides symbols.
#define TINTORA_FREI0R_EXPORT extern "C" __attribute__((visibility("default")))

using tintora::frei0r::Filter;
using tintora::frei0r::FilterParamKind;
using tintora::frei0r::FilterParams;

TINTORA_FREI0R_EXPORT int f0r_init() {
  return 1;
}

TINTORA_FREI0R_EXPORT void f0r_deinit() {}

TINTORA_FREI0R_EXPORT void f0r_get_plugin_info(f0r_plugin_info_t* info) {
  if (info == nullptr) return;
  info->name = "tintora";
  info->author = "Tintora";
  info->plugin_type = F0R_PLUGIN_TYPE_FILTER;
  info->color_model = F0R_COLOR_MODEL_RGBA8888;
  info->frei0r_version = FREI0R_MAJOR_VERSION;
  info->major_version = int(tintora::VersionMajor);
  info->minor_version = int(tintora::VersionMinor);
  // Taken from the table, so the indices a host derives from it, 0 to size - 1, are the ones
  // f0r_get_param_info accepts.
  info->num_params = int(FilterParams().size());
  info->explanation =
      "Hue, saturation and lightness of the whole picture and of six colour ranges, and "
      "colourise, on top of a look";
}

TINTORA_FREI0R_EXPORT void f0r_get_param_info(f0r_param_info_t* info, int index) {
  // The negative test comes before the cast, since size_t(-1) would be a huge number. A bad index
  // leaves `info` as it was.
  if (info == nullptr || index < 0 || size_t(index) >= FilterParams().size()) return;
  const tintora::frei0r::FilterParam& param = FilterParams()[size_t(index)];
  // The host gets pointers into the table's strings, not copies, so the table must stay in place
  // for as long as the host uses them.
  info->name = param.name.c_str();
  info->explanation = param.explanation.c_str();
  switch (param.kind) {
    case FilterParamKind::Look:
      info->type = F0R_PARAM_STRING;
      break;
    case FilterParamKind::Switch:
      info->type = F0R_PARAM_BOOL;
      break;
    // A new kind is reported as a double unless it gets a case of its own.
    default:
      info->type = F0R_PARAM_DOUBLE;
  }
}

TINTORA_FREI0R_EXPORT f0r_instance_t f0r_construct(unsigned int width, unsigned int height) {
  // When memory for the Filter cannot be had, this gives a null instance instead of throwing
  // through the C interface; the calls below check for null.
  return new (std::nothrow) Filter(width, height);
}

TINTORA_FREI0R_EXPORT void f0r_destruct(f0r_instance_t instance) {
  // The cast must name the type f0r_construct made. Deleting null does nothing.
  delete static_cast<Filter*>(instance);
}

TINTORA_FREI0R_EXPORT void f0r_set_param_value(f0r_instance_t instance, f0r_param_t param,
                                               int index) {
  if (instance != nullptr) static_cast<Filter*>(instance)->SetParam(index, param);
}

TINTORA_FREI0R_EXPORT void f0r_get_param_value(f0r_instance_t instance, f0r_param_t param,
                                               int index) {
  if (instance != nullptr) static_cast<Filter*>(instance)->GetParam(index, param);
}

TINTORA_FREI0R_EXPORT void f0r_update(f0r_instance_t instance, double /*time*/,
                                      const uint32_t* inframe, uint32_t* outframe) {
  if (instance != nullptr) static_cast<Filter*>(instance)->Update(inframe, outframe);
}
