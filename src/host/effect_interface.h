// The compositing host's effect interface: command codes, the records that
// travel with every command, parameter records, pixel worlds and the host's
// callback tables. Everything here is a plain standard-layout type so that it
// can cross the shared-library boundary between a host and the plug-in.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

// ---------------------------------------------------------------------------
// Error numbers and flag bits
// ---------------------------------------------------------------------------

enum : int32_t {
  ErrNone = 0,
  ErrParameter = 3,
  ErrOutOfMemory = 4,
  ErrMissingSuite = 13,
  ErrNullArgument = 514,
  ErrHostService = 516,
};

// HostOutput.flags bit that tells the host to show HostOutput.message.
constexpr int32_t OutFlagShowMessage = 0x100;

// ParamValue.uiFlags bits.
constexpr uint16_t UiFlagCustomControl = 0x02;
constexpr uint16_t UiFlagHostDefined04 = 0x04;
constexpr uint16_t UiDisabled = 0x20;

// ParamValue.paramFlags bits.
constexpr int32_t ParamFlagHostDefined02 = 0x02;
constexpr int32_t ParamFlagHostDefined20 = 0x20;
constexpr int32_t ParamFlagReportChanges = 0x40;

// The change flag a plug-in leaves in ParamValue.id of a parameter handed with
// a command: the parameter's value has changed.
constexpr int32_t ChangeFlagValueChanged = 1;

// Capacity of HostOutput.message, NUL included.
constexpr size_t HostMessageCapacity = 256;
// Capacity of ParamValue.name, NUL included.
constexpr size_t ParamNameCapacity = 32;

// ---------------------------------------------------------------------------
// Commands
// ---------------------------------------------------------------------------

enum EffectCommand : int32_t {
  CmdAbout = 0,
  CmdGlobalSetup = 1,
  CmdGlobalTeardown = 3,
  CmdParamsSetup = 4,
  CmdSequenceSetup = 5,
  CmdSequenceResetup = 6,
  CmdSequenceFlatten = 7,
  CmdSequenceTeardown = 8,
  CmdRender = 11,
  CmdUserChangedParam = 13,
  CmdUpdateParamsUi = 14,
  CmdUiEvent = 15,
  CmdArbitraryDataCallback = 22,
  CmdSmartPreRender = 23,
  CmdSmartRender = 24,
};

// ---------------------------------------------------------------------------
// Memory, rectangles, pixels, worlds
// ---------------------------------------------------------------------------

// Movable host memory: a pointer to the block's address. One dereference
// reaches the block; lockHandle pins it for the duration of one operation.
typedef void** HostHandle;

struct EffectRect {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
};

struct Pixel8 {
  uint8_t alpha, red, green, blue;
};
struct Pixel16 {
  uint16_t alpha, red, green, blue;  // 0..32768
};
struct PixelFloat {
  float alpha, red, green, blue;  // 1.0 is full intensity
};

// Pixel-format codes answered by entry 2 of the world suite. Each code's four
// bytes in (little-endian) memory spell its name.
constexpr uint32_t PixelFormatArgb8 = 0x62677261;    // "argb"
constexpr uint32_t PixelFormatQd16 = 0x36316471;     // "qd16"
constexpr uint32_t PixelFormatCd16 = 0x61444340;     // "@CDa"
constexpr uint32_t PixelFormatQd32 = 0x32336471;     // "qd32"
constexpr uint32_t PixelFormatCdFloat = 0x41444340;  // "@CDA"

// A pixel buffer. The plug-in reads width, height and extent; the rest is the
// host's (the plug-in asks for the pixel format through the world suite and
// reaches pixels only through the iteration services).
struct EffectWorld {
  int32_t width;
  int32_t height;
  EffectRect extent;
  int32_t rowBytes;      // host: bytes from one row to the next
  uint32_t pixelFormat;  // host: one of the PixelFormat codes
  void* data;            // host: first pixel of row 0
  void* hostReserved;    // host: owner bookkeeping
};

// ---------------------------------------------------------------------------
// Parameters
// ---------------------------------------------------------------------------

enum ParamType : int32_t {
  ParamTypeLayer = 0,
  ParamTypeSlider = 2,  // fixed-point (16.16) slider
  ParamTypeAngle = 3,
  ParamTypeCheckbox = 4,
  ParamTypePopup = 7,
  ParamTypeArbitrary = 11,
};

struct LayerValue {
  EffectWorld world;
};

struct PopupValue {
  int32_t value;  // counts from 1
  int16_t numChoices;
  int16_t defaultChoice;
  const char* items;  // "|"-separated
};

struct ArbitraryValue {
  int16_t dataId;
  HostHandle defaultValue;
  HostHandle value;
  intptr_t refcon;
};

struct AngleValue {
  int32_t value;  // 16.16 degrees
  int32_t defaultValue;
};

struct SliderValue {
  int32_t value;  // 16.16
  char valueText[32];
  char valueDescription[32];
  int32_t validMin;
  int32_t validMax;
  int32_t sliderMin;
  int32_t sliderMax;
  int32_t defaultValue;
  int16_t precision;
  int16_t displayFlags;
};

struct CheckboxValue {
  int32_t value;  // 0 or 1
  uint8_t defaultValue;
  const char* label;
};

union ParamUnion {
  LayerValue layer;
  PopupValue popup;
  ArbitraryValue arbitrary;
  AngleValue angle;
  SliderValue slider;
  CheckboxValue checkbox;
};

// A parameter's declaration (addParam) or its value (checkoutParam, and the
// records handed with a command). In records handed with a command, `id`
// carries change flags on return.
struct ParamValue {
  int32_t id;
  uint16_t uiFlags;
  int16_t uiWidth;
  int16_t uiHeight;
  int32_t type;  // ParamType
  char name[ParamNameCapacity];
  int32_t paramFlags;
  ParamUnion u;
};

// Custom control registration, passed to registerCustomUi.
constexpr int32_t CustomUiEventsDraw = 4;
struct CustomUiRecord {
  int32_t reserved;
  int32_t eventInterest;
  int32_t hostReserved[6];
};

// ---------------------------------------------------------------------------
// Localised strings handed to registerStrings
// ---------------------------------------------------------------------------

// One entry: "key=default text" and three fields owned by the host.
struct HostStringEntry {
  const char* text;  // null in the end marker
  intptr_t host0;
  intptr_t host1;
  intptr_t host2;
};

struct HostStringTableDescriptor {
  const char* name;
  intptr_t count;  // entries including the end marker
  HostStringEntry* entries;
  intptr_t reserved;
};

// The code passed to registerStrings: the table is a key=default list.
constexpr int32_t StringTableFormatKeyDefault = 4109;

// ---------------------------------------------------------------------------
// Row iteration
// ---------------------------------------------------------------------------

struct HostInput;

// A kernel processes one run of pixels; the host calls it once per point of
// the area it is given (the plug-in gives an area one pixel wide).
typedef int32_t (*IterateKernel8)(void* refcon, int32_t x, int32_t y, Pixel8* in, Pixel8* out);
typedef int32_t (*IterateKernel16)(void* refcon, int32_t x, int32_t y, Pixel16* in, Pixel16* out);
typedef int32_t (*IterateKernelFloat)(void* refcon, int32_t x, int32_t y, PixelFloat* in,
                                      PixelFloat* out);

typedef int32_t (*Iterate8Fn)(HostInput* in, int32_t progressBase, int32_t progressFinal,
                              EffectWorld* source, const EffectRect* area, void* refcon,
                              IterateKernel8 kernel, EffectWorld* destination);
typedef int32_t (*Iterate16Fn)(HostInput* in, int32_t progressBase, int32_t progressFinal,
                               EffectWorld* source, const EffectRect* area, void* refcon,
                               IterateKernel16 kernel, EffectWorld* destination);
typedef int32_t (*IterateFloatFn)(HostInput* in, int32_t progressBase, int32_t progressFinal,
                                  EffectWorld* source, const EffectRect* area, void* refcon,
                                  IterateKernelFloat kernel, EffectWorld* destination);

// ---------------------------------------------------------------------------
// Host callback tables
// ---------------------------------------------------------------------------

struct HostUtilCallbacks {
  HostHandle (*newHandle)(uint64_t bytes);  // null on failure
  void* (*lockHandle)(HostHandle handle);   // null on failure
  void (*unlockHandle)(HostHandle handle);
  void (*disposeHandle)(HostHandle handle);
  // printf-style into a host buffer (HostOutput.message); never overflows it.
  int32_t (*formatMessage)(char* buffer, const char* format, ...);
  // Copies a text into a host buffer (HostOutput.message or a ParamValue
  // name); the host knows the buffer's capacity and cuts longer texts.
  int32_t (*copyText)(char* buffer, const char* text);
  Iterate8Fn iterate8;
  Iterate16Fn iterate16;
};

// Service suites: tables of function pointers looked up by name and version.
struct HostServices {
  int32_t (*acquire)(const char* name, int32_t version, const void** suite);
  int32_t (*release)(const char* name, int32_t version);
};

typedef void* EffectRef;

struct HostInput {
  int32_t (*checkoutParam)(EffectRef effectRef, int32_t index, int32_t time, int32_t timeStep,
                           int32_t timeScale, ParamValue* out);
  int32_t (*checkinParam)(EffectRef effectRef, ParamValue* param);
  int32_t (*addParam)(EffectRef effectRef, int32_t index, ParamValue* param);  // index -1: append
  int32_t (*registerCustomUi)(EffectRef effectRef, const CustomUiRecord* record);

  int32_t (*registerStrings)(uint64_t* reference, int32_t format);
  const char* (*getString)(uint64_t reference, int32_t index, int32_t reserved1, int32_t reserved2);
  int32_t (*releaseStrings)(uint64_t* reference);

  HostUtilCallbacks* utils;
  EffectRef effectRef;
  int32_t time;
  int32_t timeStep;
  int32_t timeScale;
  HostHandle globalData;
  HostHandle sequenceData;
  HostServices* services;
};

struct HostOutput {
  uint32_t version;
  HostHandle globalData;
  int32_t numParams;
  HostHandle sequenceData;
  int32_t flags;
  int32_t flags2;
  char message[HostMessageCapacity];
};

// ---------------------------------------------------------------------------
// Extra records of particular commands
// ---------------------------------------------------------------------------

// UserChangedParam.
struct UserChangedParamExtra {
  int32_t paramIndex;
};

// ArbitraryDataCallback.
enum ArbitraryDataOp : int32_t {
  ArbCreate = 0,
  ArbDispose = 1,
  ArbCopy = 2,
  ArbFlatSize = 3,
  ArbFlatten = 4,
  ArbUnflatten = 5,
  ArbInterpolate = 6,
  ArbCompare = 7,
};

enum : int32_t {
  CompareEqual = 0,
  CompareDifferent = 3,
};

union ArbitrarySlot {
  void* pointer;
  HostHandle handle;
  double number;
  uint64_t raw;
};
static_assert(sizeof(ArbitrarySlot) == 8, "argument slots are 8 bytes");

struct ArbitraryDataRequest {
  int32_t op;          // ArbitraryDataOp
  int32_t paramIndex;  // host: which parameter; not read by the plug-in
  ArbitrarySlot slot1;
  ArbitrarySlot slot2;
  ArbitrarySlot slot3;
  ArbitrarySlot slot4;
};

// SmartPreRender.
struct RenderRequest {
  EffectRect rect;
  int32_t field;
  int32_t channelMask;
  int32_t hostReserved[4];
};

struct CheckoutResult {
  EffectRect resultRect;
  EffectRect maxResultRect;
  int64_t hostReserved;
  uint8_t solid;
  uint8_t pad[7];
};

struct PreRenderOutput {
  EffectRect resultRect;
  EffectRect maxResultRect;
  uint8_t solid;
  uint8_t pad[3];
  int32_t hostReserved[4];
};

struct PreRenderCallbacks {
  int32_t (*checkoutLayer)(EffectRef effectRef, int32_t index, int32_t checkoutId,
                           const RenderRequest* request, int32_t time, int32_t timeStep,
                           int32_t timeScale, CheckoutResult* out);
};

struct PreRenderExtra {
  RenderRequest* request;
  PreRenderOutput* output;
  PreRenderCallbacks* callbacks;
};

// SmartRender.
struct SmartRenderCallbacks {
  int32_t (*checkoutLayerPixels)(EffectRef effectRef, int32_t checkoutId, EffectWorld** out);
  int32_t (*checkinLayerPixels)(EffectRef effectRef, int32_t checkoutId);
  int32_t (*checkoutOutput)(EffectRef effectRef, EffectWorld** out);
};

struct SmartRenderExtra {
  void* input;  // host: not read by the plug-in
  SmartRenderCallbacks* callbacks;
};

// UiEvent.
enum UiEventKind : int32_t {
  UiEventClick = 2,
  UiEventDrag = 3,
  UiEventDraw = 4,
};

constexpr int32_t WindowKindEffectControls = 2;

struct UiContextRecord {
  int32_t hostReserved;
  int32_t windowKind;
  void* hostData;
};
typedef UiContextRecord** UiContextHandle;

constexpr int32_t UiOutFlagHandled = 1;

struct UiEventRecord {
  UiContextHandle context;
  int32_t kind;       // UiEventKind
  int32_t modifiers;  // host: not read by the plug-in
  int32_t mouseX;
  int32_t mouseY;
  int64_t continuation[4];
  uint8_t keepDragging;
  uint8_t lastDrag;
  uint8_t pad[2];
  int32_t paramIndex;
  EffectRect frame;
  int32_t outFlags;
};

// ---------------------------------------------------------------------------
// The two exports
// ---------------------------------------------------------------------------

typedef int32_t (*EffectMainFn)(int32_t command, HostInput* in, HostOutput* out,
                                ParamValue** params, EffectWorld* output, void* extra);

constexpr int32_t RegistrationKindEffect = 0x65464B54;  // "TKFe"

typedef int32_t (*RegistrationCallback)(void* hostData, const char* displayNameKey,
                                        const char* matchName, const char* categoryKey,
                                        const char* entryPointName, int32_t kind, int32_t majorCode,
                                        int32_t minorCode, int32_t reserved);

typedef int32_t (*PluginDataEntryFn)(void* hostData, RegistrationCallback callback);

#define TINTORA_EFFECT_MAIN_NAME "EffectMainExtra"
#define TINTORA_REGISTRATION_NAME "PluginDataEntryFunction"

}  // extern "C"
