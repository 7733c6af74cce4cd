#include "render_progress.h"

#include <algorithm>
#include <cstdio>

namespace tintora::cli {

namespace {
constexpr int BarWidth = 30;
// A terminal redrawn more often than this flickers and costs the render time.
constexpr std::chrono::milliseconds RedrawInterval{100};
}  // namespace

RenderProgress::RenderProgress(host::Host& host, int32_t frames) : host_(host), frames_(frames) {
  host_.Iteration().SetProgress(OnRows, this);
}

RenderProgress::~RenderProgress() {
  // The host holds a raw pointer to this object, so the callback is removed before the object
  // goes; the host must therefore outlive the bar.
  host_.Iteration().SetProgress(nullptr, nullptr);
  Clear();
}

void RenderProgress::StartFrame(int32_t index, const std::string& name) {
  index_ = index;
  name_ = name;
  Draw();
}

void RenderProgress::FramesDone(int32_t done) {
  done_ = done;
  Draw();
}

void RenderProgress::Clear() {
  if (!drawn_) return;
  std::fprintf(stderr, "\r\033[K");
  std::fflush(stderr);
  drawn_ = false;
}

void RenderProgress::OnRows(void* user, int32_t, int32_t) {
  auto* progress = static_cast<RenderProgress*>(user);
  progress->Draw();
}

void RenderProgress::Draw() {
  const auto now = std::chrono::steady_clock::now();
  if (drawn_ && now - drawnAt_ < RedrawInterval) return;
  drawnAt_ = now;
  // Frames are written behind the one rendering, so the bar counts frames
  // done; the rows of the render in hand only redraw it.
  const double whole = frames_ > 0 ? std::min(1.0, double(done_) / frames_) : 1.0;
  const int filled = static_cast<int>(whole * BarWidth);
  char bar[BarWidth + 1];
  for (int i = 0; i < BarWidth; ++i) bar[i] = i < filled ? '#' : '.';
  bar[BarWidth] = '\0';
  const double seconds = std::chrono::duration<double>(now - start_).count();
  char pace[64] = "";
  if (done_ > 0 && seconds > 0) {
    const double rate = done_ / seconds;
    const auto left = static_cast<int64_t>((frames_ - done_) / rate + 0.5);
    std::snprintf(pace, sizeof pace, "  %.2f fps  %lld:%02lld left", rate,
                  static_cast<long long>(left / 60), static_cast<long long>(left % 60));
  }
  std::fprintf(stderr, "\r\033[K[%s] %3d%%  %d/%d frames%s  %s", bar, static_cast<int>(whole * 100),
               done_, frames_, pace, name_.c_str());
  std::fflush(stderr);
  drawn_ = true;
}

}  // namespace tintora::cli
