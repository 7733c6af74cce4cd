// The in-house utility library: small helpers every effect of ours links.
#pragma once

#include <cstdint>
#include <exception>

// Copies a NUL-terminated text into dst of `capacity` bytes (NUL included),
// cutting it at a character boundary when it does not fit. Returns 0, or
// 514 (null argument) when src or dst is null or capacity is below 1.
int32_t Kest_CopyString(const char* src, int32_t capacity, char* dst);

// Reverses the four bytes of a 32-bit integer.
int32_t Kest_LongSwap(int32_t value);

// Attempt routine for Kest_PurgeLoop: tries once, sets *done when it got what
// it wanted, returns an error number (0 to let the loop decide).
typedef int32_t (*Kest_AttemptFn)(void* context, bool* done);

// Calls attempt until it reports done or an error, purging between attempts
// (see Kest_SetPurgeHandler), at most Kest_PurgeLoopMaxAttempts times.
// Returns 0 when done, the attempt's error, or 4 (out of memory) when every
// attempt came back not done.
int32_t Kest_PurgeLoop(uint64_t bytes, Kest_AttemptFn attempt, void* context, int32_t flags);
constexpr int32_t Kest_PurgeLoopMaxAttempts = 3;

// Something that can give memory back between attempts; returns true when it
// freed anything. Null removes the handler.
typedef bool (*Kest_PurgeHandler)(uint64_t bytesWanted);
void Kest_SetPurgeHandler(Kest_PurgeHandler handler);

// Quiet-error scopes nest per thread; while one is open, failures are not
// reported to the user. Start returns 0 (or 3 for a negative argument).
int32_t Kest_StartQuietErrorsOnCurrentThread(int32_t reserved);
void Kest_EndQuietErrorsOnCurrentThread();
int32_t Kest_QuietErrorDepthOnCurrentThread();

// Memory accounting of large temporary blocks.
void Kest_AccountAllocationEx(uint64_t bytes, bool taken);
struct Kest_AllocationAccount {
  uint64_t bytesInUse;
  uint64_t takes;
  uint64_t gives;
};
Kest_AllocationAccount Kest_ReadAllocationAccount();

// Turns an exception into an error number and reports it (remembered as the
// last report of the current thread, unless a quiet-error scope is open):
// std::bad_alloc and std::length_error give 4; an exception that a registered
// code reader recognises gives its code; anything else 516.
int32_t Kest_TranslateAndReportException(const std::exception& error);

// Reads an error code out of an exception type the utility library does not
// know; returns false when it does not recognise the exception.
typedef bool (*Kest_ExceptionCodeReader)(const std::exception& error, int32_t* code);
void Kest_RegisterExceptionCodeReader(Kest_ExceptionCodeReader reader);

struct Kest_ErrorReport {
  int32_t code;      // 0: nothing reported yet
  const char* what;  // the exception's what(), valid until the next report
};
Kest_ErrorReport Kest_LastErrorReportOnCurrentThread();
void Kest_ClearErrorReportOnCurrentThread();
