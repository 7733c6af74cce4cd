#include "render_progress.h"

#include <unistd.h>

#include <cstdio>

namespace tintora::cli {

namespace {
constexpr int BarWidth = 30;
}

RenderProgress::RenderProgress(host::Host& host, int32_t frames)
    : host_(host), shown_(isatty(STDERR_FILENO) == 1), frames_(frames) {
  if (shown_) host_.Iteration().SetProgress(OnRows, this);
}

RenderProgress::~RenderProgress() {
  if (shown_) host_.Iteration().SetProgress(nullptr, nullptr);
  Clear();
}

void RenderProgress::StartFrame(int32_t index, const std::string& name) {
  index_ = index;
  name_ = name;
  if (shown_) Draw(0.0);
}

void RenderProgress::Clear() {
  if (!drawn_) return;
  std::fprintf(stderr, "\r\033[K");
  std::fflush(stderr);
  drawn_ = false;
}

void RenderProgress::OnRows(void* user, int32_t current, int32_t final) {
  auto* progress = static_cast<RenderProgress*>(user);
  progress->Draw(final > 0 ? static_cast<double>(current) / final : 1.0);
}

void RenderProgress::Draw(double fraction) {
  const double whole = frames_ > 0 ? (index_ + fraction) / frames_ : 1.0;
  const int filled = static_cast<int>(whole * BarWidth);
  char bar[BarWidth + 1];
  for (int i = 0; i < BarWidth; ++i) bar[i] = i < filled ? '#' : '.';
  bar[BarWidth] = '\0';
  std::fprintf(stderr, "\r\033[K[%s] %3d%%  frame %d/%d  %s", bar, static_cast<int>(whole * 100),
               index_ + 1, frames_, name_.c_str());
  std::fflush(stderr);
  drawn_ = true;
}

}  // namespace tintora::cli
