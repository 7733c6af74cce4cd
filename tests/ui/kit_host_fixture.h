// A host just big enough for drawing: a service table that hands out the
// drawing kit's suites, a message formatter, and a record of every suite call.
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "host/drawing_kit.h"
#include "host/effect_interface.h"
#include "runtime/drawing/control_surface.h"
#include "runtime/drawing/drawing_kit_host.h"

struct KitHostRecord {
  // "acquire <name> <version>" and "release <name> <version>", in order.
  std::vector<std::string> calls;
  // Suites the service table answers with a null table and status 0.
  std::set<std::string> missing;
  // ReleaseRef calls through the supplier suite handed out.
  int32_t releaseRefCalls = 0;
};

// The record of the current test (the service table is a plain C table, so
// it is kept outside the fixture).
KitHostRecord& TheKitHostRecord();

class KitHostFixture : public ::testing::Test {
 protected:
  KitHostFixture();

  KitHostRecord& record = TheKitHostRecord();
  HostUtilCallbacks utils{};
  HostServices services{};
  HostInput in{};
  HostOutput out{};
  tintora::host::DrawingKit kit;
  tintora::host::ControlSurface surface{256, 38};
  _VELLUM_DrawRef* draw = nullptr;
};

// "acquire"/"release" lines for the four drawing suites.
std::vector<std::string> VellumCalls(const std::string& verb, int count = 4);
