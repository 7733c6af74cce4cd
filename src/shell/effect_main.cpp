/*
 * Receives the host's commands, filters out those the effect does not answer, and passes the rest
 * to their handlers inside a try block. A handler's result travels back as the return value, and
 * exceptions are turned into error codes at the same point. What `extra` points to depends on the
 * command, so its type is settled only once the command is known.
 */
#include <exception>

#include "engine/sequence_data.h"
#include "kest/kest.h"
#include "params/param_change.h"
#include "params/param_ui_state.h"
#include "params/range_settings.h"
#include "render/render_frame.h"
#include "shell/entry_points.h"
#include "shell/global_data.h"
#include "shell/params_setup.h"
#include "ui/channel_range_events.h"

namespace {

// The source is the layer in parameter 0, and the area is the output's own extent, which
// RenderFrame then clips to both worlds.
int32_t Render(HostInput* in, HostOutput* out, ParamValue** params, EffectWorld* output) {
  if (params == nullptr || params[ParamInput] == nullptr || output == nullptr)
    return ErrNullArgument;
  return RenderFrame(in, out, &params[ParamInput]->u.layer.world, output->extent, output);
}

// Must list the same commands as Dispatch: one missing here returns 0 without reaching its
// handler.
bool IsHandled(int32_t command) {
  switch (command) {
    case CmdAbout:
    case CmdGlobalSetup:
    case CmdGlobalTeardown:
    case CmdParamsSetup:
    case CmdSequenceSetup:
    case CmdSequenceResetup:
    case CmdSequenceFlatten:
    case CmdSequenceTeardown:
    case CmdRender:
    case CmdUserChangedParam:
    case CmdUpdateParamsUi:
    case CmdUiEvent:
    case CmdArbitraryDataCallback:
    case CmdSmartPreRender:
    case CmdSmartRender:
      return true;
    default:
      return false;
  }
}

int32_t Dispatch(int32_t command, HostInput* in, HostOutput* out, ParamValue** params,
                 EffectWorld* output, void* extra) {
  switch (command) {
    case CmdAbout:
      return About(in, out);
    case CmdGlobalSetup:
      return GlobalSetup(in, out);
    case CmdGlobalTeardown:
      return GlobalTeardown(in, out);
    case CmdParamsSetup:
      return ParamsSetup(in, out, params, output);
    case CmdSequenceSetup:
      return SequenceSetup(in, out, params, output);
    // Rendering calls the same function with null `params` and `output` when an instance has no
    // sequence data yet.
    case CmdSequenceResetup:
      return ResetSequenceData(in, out, params, output);
    case CmdSequenceFlatten:
    case CmdSequenceTeardown:
      return SequenceFree(in, out);
    case CmdRender:
      return Render(in, out, params, output);
    case CmdUserChangedParam:
      return HandleUserChangedParam(in, out, params, output, extra);
    case CmdUpdateParamsUi:
      return HandleUpdateParamsUi(in, out, params, output);
    case CmdUiEvent:
      return HandleUiEvent(in, out, params, output, static_cast<UiEventRecord*>(extra));
    case CmdArbitraryDataCallback:
      return HandleArbitraryData(in, out, static_cast<ArbitraryDataRequest*>(extra));
    case CmdSmartPreRender:
      return SmartPreRenderFrame(in, out, static_cast<PreRenderExtra*>(extra));
    case CmdSmartRender:
      return SmartRenderFrame(in, out, static_cast<SmartRenderExtra*>(extra));
    default:
      return 0;
  }
}

}  // namespace

int32_t EffectMainExtra(int32_t command, HostInput* in, HostOutput* out, ParamValue** params,
                        EffectWorld* output, void* extra) {
  // Comes before the null check, so an unanswered command succeeds even without `in` and `out`.
  if (!IsHandled(command)) return 0;
  if (in == nullptr || out == nullptr) return ErrNullArgument;
  // Nothing may unwind into the host, which need not be C++ at all.
  try {
    return Dispatch(command, in, out, params, output, extra);
  } catch (int32_t thrown) {
    // A thrown 0 would tell the host that the command succeeded, so it becomes ErrHostService;
    // other integers are returned unchanged.
    return thrown != 0 ? thrown : ErrHostService;
  } catch (const std::exception& error) {
    return Kest_TranslateAndReportException(error);
  } catch (...) {
    return ErrHostService;
  }
}
