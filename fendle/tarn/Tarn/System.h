// The system object: owns the window and the sound manager, keeps the clocks,
// the frame counter and the frame-rate estimate, and runs one frame per Think.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Tarn/Base.h"

class TarnWindow;
class SoundManager;
class Input;

// Frames per second over the last second, from samples taken at most every
// 50 milliseconds into a ring of 20.
class FrameRateRing {
 public:
  static constexpr int kSize = 20;
  static constexpr int kSampleInterval = 50;

  // Takes a sample when one is due; frame_count and now as of this frame.
  void Sample(int frame_count, int now);
  float GetFrameRate() const { return fps_; }

 private:
  float fps_ = 0;
  bool filled_ = false;
  int pos_ = 0;
  int frame_[kSize] = {};
  int time_[kSize] = {};
};

class System {
 public:
  // Starts the platform, creates the one System and installs its log formatter
  // and fatal-error handler (unless the application installed its own).
  static void Init();
  // Deletes the System; safe to call more than once.
  static void ShutDown();

  // Runs one frame; returns the milliseconds since the previous call.
  int Think();

  int GetTime() const;           // milliseconds since creation
  int64_t GetTimeMicro() const;  // microseconds since creation
  void Sleep(int milliseconds);
  float GetFrameRate() const { return fps_history_.GetFrameRate(); }
  int GetFrameCount() const { return frame_count_; }
  // Milliseconds the last frame spent in the buffer swap.
  int GetSwapTime() const { return swap_time_; }

  static void MessageBox(const std::string& title, const std::string& message);
  static void MessageBoxf(const std::string& title, const char* format, ...) TARN_PRINTF(2, 3);

  std::vector<std::pair<int, int>> GetFullScreenModes(int min_width, int min_height) const;
  std::vector<std::string> ListFiles(const std::string& directory,
                                     const std::vector<std::string>& extensions) const;
  std::vector<std::string> ListSubdirectories(const std::string& directory) const;

 private:
  friend TarnWindow* window();
  friend SoundManager* sound_manager();

  System();
  ~System();
  System(const System&) = delete;
  System& operator=(const System&) = delete;

  int PaceFrame(int now);

  TarnWindow* window_;
  SoundManager* sound_manager_;
  int frame_count_ = 0;
  int refresh_rate_query_timer_ = 0;
  int refresh_rate_ = 0;
  int swap_time_ = 0;
  int start_time_;
  int old_time_;
  int64_t start_micro_time_;
  FrameRateRing fps_history_;
};

// The log line formatter and fatal-error handler that System::Init installs.
std::string SystemLogFormatter(const char* file, int line, const std::string& message);
void SystemFatalErrorHandler(const std::string& message);

// Unchecked accessors: valid between System::Init and System::ShutDown.
System* system();
TarnWindow* window();
Input* input();
SoundManager* sound_manager();
