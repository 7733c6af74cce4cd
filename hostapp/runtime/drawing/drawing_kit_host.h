// The host's drawing kit on Cairo: the four VELLUM suites for pens, paths and
// stroking, plus the custom-UI and overlay-theme suites that lead a control to
// its drawing reference and its handle colour.
//
// Every reference the suites hand out names a host object owned by a
// DrawingKit. A reference is not an address but a tagged number: the kit's
// slot in a process-wide table and the object's index in the kit, each with
// a generation. The suite functions decode it and check every part, so a
// reference that is unknown, of the wrong kind or already released is
// answered with an error instead of being dereferenced, without a lock or a
// map lookup on the drawing path.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "host/drawing_kit.h"
#include "host/service_suites.h"
#include "runtime/core/fault_switchboard.h"
#include "runtime/drawing/control_surface.h"

namespace tintora::host {

// Answers of the kit besides 0.
constexpr int32_t KitErrBadReference = ErrParameter;   // unknown, wrong kind or released
constexpr int32_t KitErrBadArgument = ErrParameter;    // a non-finite number, a negative width
constexpr int32_t KitErrUnsupported = ErrHostService;  // an entry the kit does not offer

// The colour the overlay-theme suite gives for handles: light, so that it
// stands apart from the bars and from the panel.
constexpr VELLUM_ColorRGB ThemeColour = {0.9f, 0.9f, 0.9f, 1.0f};

// The kit's 8-bit value of a colour channel in 0..1 (rounded; outside the
// range and NaN are clamped).
uint8_t ColourChannel8(float value);

// The suite tables, for the host's suite registry.
const VELLUM_DrawSuite1* VellumDrawSuite();
const VELLUM_SupplierSuite1* VellumSupplierSuite();
const VELLUM_SurfaceSuite2* VellumSurfaceSuite();
const VELLUM_PathSuite1* VellumPathSuite();
const CustomUiSuite1* CustomUiSuite();
const OverlayThemeSuite1* OverlayThemeSuite();

// The table of one of the six suites above by name and version; null for any
// other name or version.
const void* FindDrawingKitSuite(const char* name, int32_t version);

struct KitObject;
enum class KitKind : uint8_t;

// Owns the drawing references of attached surfaces and every pen and path
// made through them.
class DrawingKit {
 public:
  DrawingKit();
  ~DrawingKit();
  DrawingKit(const DrawingKit&) = delete;
  DrawingKit& operator=(const DrawingKit&) = delete;

  // The drawing reference for `surface`. A UiContextRecord whose hostData is
  // this reference leads the custom-UI suite to it; a null hostData means the
  // context has nothing to draw on. The surface must outlive the kit.
  _VELLUM_DrawRef* AttachSurface(ControlSurface& surface);

  int32_t LivePens() const { return livePens_; }
  int32_t LivePaths() const { return livePaths_; }
  int32_t PensMade() const { return pensMade_; }
  int32_t PathsMade() const { return pathsMade_; }
  int32_t Strokes() const { return strokes_; }
  // ReleaseRef calls with a pen or path of this kit already released.
  int32_t BadReleases() const { return badReleases_; }

  // The switches of the FaultPoint::Kit... entries.
  FaultSwitchboard& Faults() { return faults_; }

  // Gives the slots of released pens and paths back for reuse; their
  // references are unknown from then on. Until then a released reference stays
  // known, so that releasing it twice is counted and answered with an error.
  void DiscardReleased();

  // The object `reference` names if it is one of this kit's, else null.
  // Objects released but not yet discarded are still found.
  KitObject* Resolve(uintptr_t reference);

  // The operations behind the suite entries, on references already checked
  // to belong to this kit.
  int32_t GetSupplier(KitObject* draw, _VELLUM_SupplierRef** out);
  int32_t GetSurface(KitObject* draw, _VELLUM_SurfaceRef** out);
  int32_t CreatePen(const VELLUM_ColorRGB* colour, float width, _VELLUM_PenRef** out);
  int32_t CreatePath(_VELLUM_PathRef** out);
  int32_t Release(KitObject* object);
  int32_t Stroke(KitObject* surface, KitObject* pen, KitObject* path);
  int32_t MoveTo(KitObject* path, float x, float y);
  int32_t LineTo(KitObject* path, float x, float y);
  int32_t AddRect(KitObject* path, const VELLUM_FloatRect* rect);
  int32_t DrawingReference(KitObject* draw, _VELLUM_DrawRef** out);

 private:
  // A fresh live object of `kind` in a free slot and its reference in
  // `reference`; null when the kit cannot hold another object.
  KitObject* Keep(KitKind kind, uintptr_t* reference);

  int32_t slot_ = -1;  // in the process-wide table of kits; -1: none was free
  uint32_t generation_ = 0;
  // Slots are reused, never freed before the kit: a drawing makes and
  // releases hundreds of pens and paths, and reuse keeps their storage.
  std::vector<KitObject> objects_;
  std::vector<uint32_t> freeSlots_;
  std::vector<uint32_t> releasedSlots_;
  FaultSwitchboard faults_;
  int32_t livePens_ = 0;
  int32_t livePaths_ = 0;
  int32_t pensMade_ = 0;
  int32_t pathsMade_ = 0;
  int32_t strokes_ = 0;
  int32_t badReleases_ = 0;
};

}  // namespace tintora::host
