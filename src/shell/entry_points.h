// The plug-in's two exports: the only symbols a host sees.
#pragma once

#include <cstdint>

#include "host/effect_interface.h"

#define TINTORA_EXPORT extern "C" __attribute__((visibility("default")))

// Every command the host sends comes through here.
TINTORA_EXPORT int32_t EffectMainExtra(int32_t command, HostInput* in, HostOutput* out,
                                       ParamValue** params, EffectWorld* output, void* extra);

// Tells the host which effect the library holds, before any command.
TINTORA_EXPORT int32_t PluginDataEntryFunction(void* hostData, RegistrationCallback callback);

// What PluginDataEntryFunction hands the host for the effect.
constexpr const char* EffectDisplayNameKey = "$$$/Osk/Effect/Name/Tintora=Tintora";
constexpr const char* EffectMatchName = "ZOVA TINTORA";
constexpr const char* EffectCategoryKey =
    "$$$/Quillon/FiltersAndEffects/Category/ColorCorrection=Color Correction";
constexpr int32_t RegistrationMajorCode = 13;
constexpr int32_t RegistrationMinorCode = 28;
