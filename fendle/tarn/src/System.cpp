/*
 * Creates and tears down a single global System that owns the window and the sound manager and
 * drives them once per frame. Init starts the OS layer, creates the System and registers ShutDown
 * with atexit. The free accessors system, window, input and sound_manager reach everything through
 * gSystem, so they need Init to have run. Think measures the frame, paces it to the display's
 * refresh rate when vsync is requested, and feeds the frame-rate ring. It then runs the OS layer,
 * sound and window in that order.
 */
#include "Tarn/System.h"

#include <malloc.h>

#include <cstdlib>

#include "Tarn/Font.h"
#include "Tarn/FrameStyle.h"
#include "Tarn/Input.h"
#include "Tarn/Os.h"
#include "Tarn/PlatformTap.h"
#include "Tarn/Sound.h"
#include "Tarn/TarnWindow.h"

namespace {

System* gSystem = nullptr;

constexpr int kRefreshRateQueryInterval = 1000;

}  // namespace

void FrameRateRing::Sample(int frame_count, int now) {
  // The first sample is always taken; later ones only once kSampleInterval has passed since the
  // last.
  const bool is_empty = pos_ == 0 && !filled_;
  if (!is_empty && now < time_[(pos_ + kSize - 1) % kSize] + kSampleInterval) return;
  frame_[pos_] = frame_count;
  time_[pos_] = now;
  // Until the ring fills, the oldest sample is slot 0; after that it is the slot to be overwritten
  // next. Frames 100 at 1000 ms and 160 at 2000 ms give 60 fps.
  const int oldest = filled_ ? (pos_ + 1) % kSize : 0;
  // A lone first sample, or two samples at the same time, leave fps_ unchanged, which avoids
  // dividing by zero.
  if (oldest != pos_ && time_[pos_] != time_[oldest])
    fps_ = (frame_[pos_] - frame_[oldest]) * 1000.0f / (time_[pos_] - time_[oldest]);
  pos_ = (pos_ + 1) % kSize;
  if (pos_ == 0) filled_ = true;
}

System::System()
    : window_(new TarnWindow()),
      sound_manager_(new SoundManager()),
      start_time_(Os::GetTime()),
      old_time_(start_time_),
      start_micro_time_(Os::GetTimeMicro()) {
  // A failed start is logged by the sound manager and leaves sound off.
  (void)sound_manager_->Init();
}

System::~System() {
  delete sound_manager_;
  delete window_;
  FreeTypeLibrary::ShutDown();
  // The window's frames are gone with it; nothing uses a view any more.
  ClearFrameStyle();
  Os::ShutDown();
}

void System::Init() {
  // GL drivers may take and free megabytes of heap every frame; keep a pad of
  // it rather than returning it to the system and faulting it back in.
  mallopt(M_TOP_PAD, 16 << 20);
  // Os::Init comes first because the System constructor reads the OS clock.
  Os::Init();
  gSystem = new System();
  atexit(ShutDown);
  Input::InitDerivedKeys();
  InitDefaultFrameStyle(nullptr);
  SetLogFormatter(SystemLogFormatter, true);
  SetFatalErrorHandler(SystemFatalErrorHandler, true);
}

void System::ShutDown() {
  // Deleting null does nothing, so a second ShutDown, such as the one atexit makes, is harmless.
  delete gSystem;
  gSystem = nullptr;
}

int System::PaceFrame(int now) {
  // At 60 Hz frame_ms is 16, so a frame ends no sooner than 16 ms after the previous one. A rate
  // of 0 sets no floor.
  const int frame_ms = refresh_rate_ != 0 ? 1000 / refresh_rate_ : 0;
  // The previous frame's swap already lies between old_time_ and now: adding
  // its time again would cost a whole refresh whenever the swap waits for one.
  const int target = old_time_ + frame_ms;
  while (now < target) {
    // Loops because a sleep may end early.
    Os::Sleep(target - now);
    now = Os::GetTime();
  }
  return now;
}

int System::Think() {
  const bool is_vsync_requested = window_->IsVSyncRequested();
  // The timer falls by dt every frame, so the rate is queried about once a second while vsync is
  // requested, and at once when vsync is turned on after a while off.
  if (refresh_rate_query_timer_ <= 0 && is_vsync_requested) {
    refresh_rate_ = Os::GetRefreshRate();
    refresh_rate_query_timer_ = kRefreshRateQueryInterval;
  }
  int now = Os::GetTime();
  if (is_vsync_requested) now = PaceFrame(now);
  int dt = now - old_time_;
  // A tap may change dt, but old_time_ still takes the real time.
  if (PlatformTap* tap = PlatformTap::Installed()) tap->OnFrameTime(&dt);
  refresh_rate_query_timer_ -= dt;
  old_time_ = now;
  // Uses the frame count from before this frame's increment.
  fps_history_.Sample(frame_count_, now);
  Os::Think();
  sound_manager_->Think();
  swap_time_ = window_->Think(dt);
  frame_count_++;
  return dt;
}

int System::GetTime() const {
  return Os::GetTime() - start_time_;
}

int64_t System::GetTimeMicro() const {
  return Os::GetTimeMicro() - start_micro_time_;
}

void System::Sleep(int milliseconds) {
  Os::Sleep(milliseconds);
}

void System::MessageBox(const std::string& title, const std::string& message) {
  Os::MessageBox(title, message);
}

void System::MessageBoxf(const std::string& title, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string message = Format(format, args);
  va_end(args);
  MessageBox(title, message);
}

std::vector<std::pair<int, int>> System::GetFullScreenModes(int min_width, int min_height) const {
  std::vector<std::pair<int, int>> modes;
  for (const auto& mode : Os::GetFullScreenModes())
    if (mode.first >= min_width && mode.second >= min_height) modes.push_back(mode);
  return modes;
}

std::vector<std::string> System::ListFiles(const std::string& directory,
                                           const std::vector<std::string>& extensions) const {
  std::vector<std::string> names = Os::ListFiles(directory);
  if (extensions.empty()) return names;
  std::vector<std::string> kept;
  for (const std::string& name : names) {
    for (const std::string& extension : extensions) {
      const size_t suffix = extension.size() + 1;
      // The size test keeps name.size() - suffix from wrapping. With extension png, a.png matches,
      // but png and xpng do not. The break keeps each name once even when several extensions
      // match.
      if (extension.size() < name.size() &&
          name.compare(name.size() - suffix, suffix, "." + extension) == 0) {
        kept.push_back(name);
        break;
      }
    }
  }
  return kept;
}

std::vector<std::string> System::ListSubdirectories(const std::string& directory) const {
  return Os::ListSubdirectories(directory);
}

std::string SystemLogFormatter(const char* file, int line, const std::string& message) {
  // Logging may happen before System::Init or after ShutDown, so it cannot rely on the frame count
  // or clock then.
  if (!gSystem) return Format("[(sys uninit)  %10s:%4d] %s\n", file, line, message.c_str());
  return Format("[%3df %7.3fs %10s:%4d] %s\n", gSystem->GetFrameCount(),
                gSystem->GetTime() / 1000.0f, file, line, message.c_str());
}

void SystemFatalErrorHandler(const std::string& message) {
  System::MessageBox("Fatal Error", message);
}

// Null before System::Init and after ShutDown; window and sound_manager dereference it without a
// check.
System* system() {
  return gSystem;
}
TarnWindow* window() {
  return system()->window_;
}
Input* input() {
  return window()->GetInput();
}
SoundManager* sound_manager() {
  return system()->sound_manager_;
}
