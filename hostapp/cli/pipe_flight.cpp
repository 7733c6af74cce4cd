/*
 * Moves frames from standard input through the renderer to standard output, with reading and
 * writing in threads of their own and rendering on the calling thread. Each turn of the loop
 * collects the frame just read, starts the next read, renders, waits for the previous write and
 * then starts this frame's write. That order lets three buffers take turns without two stages
 * sharing one. Each way out first settles the write in progress, so messages can say exactly how
 * many frames were written.
 */
#include "pipe_flight.h"

#include <unistd.h>

#include <atomic>
#include <future>
#include <limits>
#include <memory>
#include <string>

#include "pipe_stream.h"
#include "render_interrupt.h"

namespace tintora::cli {

namespace {

std::string FramesBefore(int64_t written) {
  return written == 1 ? "the frame before it is written"
                      : "the " + std::to_string(written) + " frames before it are written";
}

}  // namespace

CommandResult PipeFrames(PipeFrameRenderer& renderer, const PipeStream& stream) {
  const int64_t frameBytes = FrameBytesOf(*stream.format, stream.size);
  std::unique_ptr<uint8_t[]> buffers[PipeFramesInFlight];
  for (auto& buffer : buffers) buffer.reset(new uint8_t[size_t(frameBytes)]);
  const auto frameOf = [&](int64_t index) {
    // The buffer is the index modulo 3. While frame 4 renders in buffer 1, frame 5 is read into
    // buffer 2 and frame 3 is written from buffer 0, so no two stages meet.
    return RawFrame{stream.format, stream.size, buffers[index % PipeFramesInFlight].get(),
                    stream.premultiplied};
  };

  WidenPipe(STDIN_FILENO);
  WidenPipe(STDOUT_FILENO);
  IgnoreBrokenPipe brokenPipe;
  InterruptWatch interrupt;
  std::atomic<bool> stopReading = false;
  const auto readInto = [&](int64_t index) {
    // The data pointer is worked out before the thread starts and copied into it, because `index`
    // is gone once readInto returns.
    return std::async(std::launch::async, [&, data = frameOf(index).data] {
      return ReadFrame(STDIN_FILENO, data, frameBytes,
                       [&] { return stopReading.load() || interrupt.Requested(); });
    });
  };

  // The futures are declared after the buffers, the stop flag and the interrupt watch. A future
  // from std::async waits for its thread when destroyed, so on return both threads end before
  // anything they use is released.
  std::future<FrameRead> reading = readInto(0);
  std::future<FrameWrite> writing;
  int64_t written = 0;
  const auto frameName = [&](int64_t index) {
    return "frame " + std::to_string(int64_t{stream.startFrame} + index);
  };
  // Frames are written in order, so the one whose write failed is the one
  // after those written.
  const auto finishWriting = [&]() -> std::string {
    // Nothing is pending before the first write, nor after get() has emptied the future, so
    // calling this again is harmless.
    if (!writing.valid()) return "";
    const FrameWrite write = writing.get();
    if (write.closed) {
      return "standard output was closed by its reader at " + frameName(written) + "; " +
             FramesBefore(written);
    }
    if (!write.error.empty()) {
      return "cannot write " + frameName(written) + " to standard output: " + write.error;
    }
    ++written;
    return "";
  };
  const auto stop = [&](const std::string& message) {
    // The reader may be waiting for input that does not come, so it is told to stop before it is
    // waited for. After get() the future is no longer valid, hence the test.
    stopReading = true;
    if (reading.valid()) reading.wait();
    return Failed(message);
  };

  for (int64_t index = 0;; ++index) {
    const FrameRead read = reading.get();
    // A frame read but not yet rendered when a signal comes is dropped, as
    // render drops it.
    if (read.end != ReadEnd::Frame || interrupt.Requested()) {
      if (std::string error = finishWriting(); !error.empty()) return Failed(error);
      // A whole frame followed by a signal lands in the default case with the interrupted reads.
      // When the input has already ended, the run succeeds even if a signal came.
      switch (read.end) {
        case ReadEnd::End:
          return {};
        case ReadEnd::Short:
          return Failed("standard input ended " + std::to_string(read.bytes) + " bytes into " +
                        frameName(index) + " (a " + std::to_string(stream.size.width) + "x" +
                        std::to_string(stream.size.height) + " " + stream.format->name +
                        " frame is " + std::to_string(frameBytes) + " bytes); " +
                        FramesBefore(written));
        case ReadEnd::Failed:
          return Failed("cannot read " + frameName(index) + " from standard input: " + read.error);
        default:
          return Failed(std::string(interrupt.Reason()) + " before " + frameName(index) + "; " +
                            FramesBefore(written),
                        interrupt.ExitCode());
      }
    }
    // Added in 64 bits because the sum can pass the 32-bit time Render takes: starting at
    // 2147483647, frame 0 renders and frame 1 stops the run.
    const int64_t time = int64_t{stream.startFrame} + index;
    if (time > std::numeric_limits<int32_t>::max()) {
      const std::string error = finishWriting();
      return stop(!error.empty() ? error
                                 : frameName(index) + ": frame numbers end at " +
                                       std::to_string(std::numeric_limits<int32_t>::max()));
    }
    reading = readInto(index + 1);
    RawFrame frame = frameOf(index);
    const std::string renderError = renderer.Render(frame, int32_t(time));
    // The earlier frame's write error is reported before this frame's render error. Waiting here
    // also keeps the output in order, since the next write starts only afterwards.
    if (std::string error = finishWriting(); !error.empty()) return stop(error);
    if (!renderError.empty()) return stop("cannot render " + frameName(index) + ": " + renderError);
    writing = std::async(std::launch::async, [&, data = frame.data] {
      return WriteFrame(STDOUT_FILENO, data, frameBytes);
    });
  }
}

}  // namespace tintora::cli
