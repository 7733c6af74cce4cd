/*
 * Checks the helpers that acquire and release the drawing suites, and the wrappers that own pens
 * and paths. The fixture supplies the in and out records, a log of suite calls and a kit that
 * counts its references and can be told to fail at a chosen call. The suite tests compare the log
 * with the expected order and read the message left in out. The reference tests draw columns, with
 * and without faults, and check that what was made is freed again.
 */
#include <gtest/gtest.h>

#include <string>

#include "kest/kest.h"
#include "kit_host_fixture.h"
#include "ui/drawing_suites.h"
#include "ui/vellum_exception.h"
#include "ui/vellum_refs.h"

namespace {

using tintora::host::FaultPoint;

using DrawingSuitesTest = KitHostFixture;

TEST_F(DrawingSuitesTest, AcquiresTheFourSuitesInOrder) {
  DrawingSuites suites;
  ASSERT_EQ(Kelda_AcquireVellumSuites(&in, &out, &suites), 0);
  EXPECT_EQ(record.calls, VellumCalls("acquire"));
  EXPECT_EQ(suites.draw, tintora::host::VellumDrawSuite());
  EXPECT_NE(suites.supplier, nullptr);
  EXPECT_EQ(suites.surface, tintora::host::VellumSurfaceSuite());
  EXPECT_EQ(suites.path, tintora::host::VellumPathSuite());
  EXPECT_EQ(out.flags, 0);
}

TEST_F(DrawingSuitesTest, NullSuitesRecordAsksForNothing) {
  EXPECT_EQ(Kelda_AcquireVellumSuites(&in, &out, nullptr), ErrNullArgument);
  // The null record is refused before the first acquire, so there is nothing to give back.
  EXPECT_TRUE(record.calls.empty());
  EXPECT_EQ(out.flags & OutFlagShowMessage, OutFlagShowMessage);
  EXPECT_STREQ(out.message, "NULL suite pointer passed to Kelda_AcquireVellumSuites");
}

TEST_F(DrawingSuitesTest, StopsAtTheFirstMissingSuiteAndGivesBackTheOthers) {
  // In the order of acquiring, so the index of the missing suite is also the number of suites
  // already held.
  const char* names[] = {VELLUM_DRAW_SUITE, VELLUM_SUPPLIER_SUITE, VELLUM_SURFACE_SUITE,
                         VELLUM_PATH_SUITE};
  for (int missing = 0; missing < 4; ++missing) {
    record = KitHostRecord{};
    record.missing.insert(names[missing]);
    out = HostOutput{};
    DrawingSuites suites;
    EXPECT_EQ(Kelda_AcquireVellumSuites(&in, &out, &suites), ErrHostService) << names[missing];
    // The suites held before the missing one are given back.
    std::vector<std::string> expected = VellumCalls("acquire", missing + 1);
    // Suites are given back in the order they were acquired, not in reverse. With index 2 missing,
    // the log holds three acquires, the last one failing, then two releases.
    for (const std::string& release : VellumCalls("release", missing)) expected.push_back(release);
    EXPECT_EQ(record.calls, expected);
    EXPECT_EQ(out.flags & OutFlagShowMessage, OutFlagShowMessage);
    EXPECT_STREQ(out.message, "Not able to acquire Kelda Suite.");
  }
}

TEST_F(DrawingSuitesTest, WithoutServicesNothingIsAcquired) {
  in.services = nullptr;
  DrawingSuites suites;
  EXPECT_EQ(Kelda_AcquireVellumSuites(&in, &out, &suites), ErrHostService);
  EXPECT_EQ(suites.draw, nullptr);
  EXPECT_STREQ(out.message, "Not able to acquire Kelda Suite.");
}

TEST_F(DrawingSuitesTest, ReleasesTheFourSuitesInOrder) {
  EXPECT_EQ(Kelda_ReleaseVellumSuites(&in, &out), 0);
  EXPECT_EQ(record.calls, VellumCalls("release"));
  EXPECT_EQ(out.flags, 0);
}

TEST_F(DrawingSuitesTest, ReleaseWithoutServicesReportsAndSucceeds) {
  in.services = nullptr;
  // A failed release is reported through the message only; the result stays 0.
  EXPECT_EQ(Kelda_ReleaseVellumSuites(&in, &out), 0);
  EXPECT_EQ(out.flags & OutFlagShowMessage, OutFlagShowMessage);
  EXPECT_STREQ(out.message, "Not able to release Kelda Suite.");
}

TEST_F(DrawingSuitesTest, GuardReleasesWhenAnErrorLeavesTheDrawing) {
  DrawingSuites suites;
  try {
    ASSERT_EQ(Kelda_AcquireVellumSuites(&in, &out, &suites), 0);
    // Made after the acquire succeeded, so it has something to release. Unwinding destroys it
    // before the catch block is entered, and the releases are in the log by then.
    VellumSuitesGuard guard(&in, &out);
    throw int32_t{7};
  } catch (int32_t) {
  }
  std::vector<std::string> expected = VellumCalls("acquire");
  for (const std::string& line : VellumCalls("release")) expected.push_back(line);
  EXPECT_EQ(record.calls, expected);
}

class DrawingRefsTest : public KitHostFixture {
 protected:
  // The checks are EXPECT because ASSERT contains a return that a constructor does not accept.
  DrawingRefsTest() {
    EXPECT_EQ(Kelda_AcquireVellumSuites(&in, &out, &suites), 0);
    EXPECT_EQ(suites.draw->GetSupplierRef(draw, &supplier), 0);
    EXPECT_EQ(suites.draw->GetSurfaceRef(draw, &target), 0);
  }

  // One figure the way the control draws each bar column.
  void DrawColumn(int32_t column) {
    const float colour[4] = {1, 0, 0, 1};
    // Pen and path are local objects, so each throw below frees both, the path first. If making
    // the path fails, only the pen exists and only it is freed.
    VELLUM_PenP pen(suites.supplier, supplier, colour, 1.0f);
    VELLUM_PathP path(suites.supplier, supplier);
    // The half centres a line of width 1 on its pixel column: column 255 covers 255.0 to 256.0.
    const float x = static_cast<float>(column) + 0.5f;
    if (int32_t error = suites.path->PathMoveTo(path.Get(), x, 2.5f)) throw error;
    if (int32_t error = suites.path->PathLineTo(path.Get(), x, 11.5f)) throw error;
    if (int32_t error = suites.surface->StrokeWithPen(target, pen.Get(), path.Get())) throw error;
  }

  DrawingSuites suites;
  _VELLUM_SupplierRef* supplier = nullptr;
  _VELLUM_SurfaceRef* target = nullptr;
};

TEST_F(DrawingRefsTest, EveryPenAndPathIsFreedOnce) {
  for (int32_t column = 0; column < 256; ++column) DrawColumn(column);
  EXPECT_EQ(kit.PensMade(), 256);
  EXPECT_EQ(kit.PathsMade(), 256);
  // 256 pens and 256 paths make 512 releases; with no bad release and nothing left alive, each was
  // freed once.
  EXPECT_EQ(record.releaseRefCalls, 512);
  EXPECT_EQ(kit.LivePens(), 0);
  EXPECT_EQ(kit.LivePaths(), 0);
  EXPECT_EQ(kit.BadReleases(), 0);
  EXPECT_EQ(surface.PixelAt(255, 11), (tintora::host::Rgba8{255, 0, 0, 255}));
}

TEST_F(DrawingRefsTest, WrappersFreeTheirReferencesWhenAnErrorLeaves) {
  // The third stroke fails with code 9. By then the third pen and path exist, so three of each are
  // made and 6 references are released.
  kit.Faults().Set(FaultPoint::KitStrokeWithPen, 3, 9);
  int32_t thrown = 0;
  try {
    for (int32_t column = 0; column < 256; ++column) DrawColumn(column);
  } catch (int32_t error) {
    thrown = error;
  }
  EXPECT_EQ(thrown, 9);
  EXPECT_EQ(kit.PensMade(), 3);
  EXPECT_EQ(record.releaseRefCalls, 6);
  EXPECT_EQ(kit.LivePens(), 0);
  EXPECT_EQ(kit.LivePaths(), 0);
}

TEST_F(DrawingRefsTest, FailedCreationThrowsTheKitCodeAndFreesNothing) {
  struct Case {
    FaultPoint call;
    int32_t code;
  };
  for (const Case& c : {Case{FaultPoint::KitCreatePen, 4}, Case{FaultPoint::KitCreatePath, 516}}) {
    // Reset for each row, because the count would otherwise include the pen freed in an earlier
    // one.
    record.releaseRefCalls = 0;
    kit.Faults().Set(c.call, 1, c.code);
    int32_t code = 0;
    try {
      DrawColumn(0);
    } catch (const VELLUM_Exception& error) {
      // Failed creation throws VELLUM_Exception from the wrapper, while a failing path or stroke
      // call in DrawColumn throws a plain int32_t.
      code = error.Code();
    }
    EXPECT_EQ(code, c.code);
    // A failed path still frees the pen made before it.
    EXPECT_EQ(record.releaseRefCalls, c.call == FaultPoint::KitCreatePen ? 0 : 1);
    EXPECT_EQ(kit.LivePens(), 0);
    EXPECT_EQ(kit.LivePaths(), 0);
    EXPECT_EQ(kit.BadReleases(), 0);
  }
}

TEST(VellumExceptionTest, UtilityLibraryReadsItsCode) {
  const VELLUM_Exception error(1234);
  EXPECT_EQ(error.Code(), 1234);
  // The text is just that of std::exception, so the code has to be read through Code().
  EXPECT_STREQ(error.what(), std::exception().what());
  // The translation returns the code the exception carries, while an unrelated exception becomes
  // ErrHostService.
  EXPECT_EQ(Kest_TranslateAndReportException(error), 1234);
  EXPECT_EQ(Kest_TranslateAndReportException(std::runtime_error("other")), ErrHostService);
}

}  // namespace
