// An instance of the real plug-in, set up with its parameters and sequence
// data; at the end it is torn down and must leave nothing behind.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/effect_params.h"
#include "runtime/core/arbitrary_values.h"
#include "runtime/core/instance.h"
#include "runtime/settings/preset_format.h"
#include "test_support/plugin_instance.h"

class InstanceTest : public tintora::test::PluginInstanceTest {
 protected:
  tintora::host::ParamStore& Params() { return instance->Params(); }

  // The value in `handle`, flattened by the plug-in.
  tintora::host::FlattenedRange Flat(HostHandle handle) {
    std::vector<uint8_t> bytes;
    EXPECT_EQ(tintora::host::FlattenValue(instance->Arbitrary(), ParamChannelRange, handle, &bytes),
              0);
    tintora::host::FlattenedRange flat{};
    EXPECT_EQ(bytes.size(), flat.size());
    std::copy_n(bytes.begin(), std::min(bytes.size(), flat.size()), flat.begin());
    return flat;
  }
  int32_t Field(HostHandle handle, int field) {
    return tintora::host::ReadFlattenedField(Flat(handle), field);
  }

  // A new value: the default with one field changed, made by the plug-in.
  HostHandle RangeWith(int field, int32_t value) {
    tintora::host::FlattenedRange flat = tintora::host::DefaultFlattenedRange();
    tintora::host::WriteFlattenedField(flat, field, value);
    HostHandle handle = nullptr;
    EXPECT_EQ(
        tintora::host::UnflattenValue(instance->Arbitrary(), ParamChannelRange,
                                      std::vector<uint8_t>(flat.begin(), flat.end()), &handle),
        0);
    return handle;
  }

  HostHandle CurrentRange() { return Params().Value(ParamChannelRange).u.arbitrary.value; }

  // checkoutParam as the plug-in calls it.
  int32_t Checkout(int32_t index, int32_t time, int32_t timeScale, ParamValue* out) {
    return instance->LastInput().checkoutParam(instance.get(), index, time, 1, timeScale, out);
  }
  int32_t Checkin(ParamValue* param) {
    return instance->LastInput().checkinParam(instance.get(), param);
  }
};
