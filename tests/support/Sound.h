// Helpers of the sound tests: tone files made with libsndfile, a wave-file
// output device, read-back of what it recorded, and a forked child per run,
// since the sound library reads its configuration once per process.
#pragma once

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "support/Process.h"

namespace sound_test {

using testing_support::readFile;
using testing_support::TempDir;

struct ToneFormat {
  const char* extension;
  int format;
};

inline const std::vector<ToneFormat>& toneFormats() {
  static const std::vector<ToneFormat> formats = {
      {".wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16},
      {".flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
      {".ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
      {".caf", SF_FORMAT_CAF | SF_FORMAT_PCM_16},
  };
  return formats;
}

// A sine tone (or silence for hz 0) of the given length written by libsndfile.
inline void writeTone(const std::string& path, int format, double seconds, double hz,
                      int channels = 1, int rate = 44100, double amplitude = 0.5) {
  SF_INFO info = {};
  info.samplerate = rate;
  info.channels = channels;
  info.format = format;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(file, nullptr) << path << ": " << sf_strerror(nullptr);
  const auto frames = static_cast<size_t>(seconds * rate);
  std::vector<float> data(frames * channels);
  for (size_t i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      data[i * channels + c] = static_cast<float>(amplitude * std::sin(2 * M_PI * hz * i / rate));
  EXPECT_EQ(sf_writef_float(file, data.data(), frames), static_cast<sf_count_t>(frames));
  sf_close(file);
}

// What a wave-file device recorded, first channel only.
struct Recording {
  std::vector<float> samples;
  int rate = 0;

  size_t index(double second) const {
    return std::min(samples.size(), static_cast<size_t>(std::max(second, 0.0) * rate));
  }
  double rms(double from, double to) const {
    size_t a = index(from), b = index(to);
    double sum = 0;
    for (size_t i = a; i < b; ++i) sum += samples[i] * samples[i];
    return b > a ? std::sqrt(sum / (b - a)) : 0;
  }
  // Frequency from upward zero crossings.
  double frequency(double from, double to) const {
    size_t a = index(from), b = index(to);
    int crossings = 0;
    for (size_t i = a + 1; i < b; ++i) crossings += samples[i - 1] < 0 && samples[i] >= 0;
    return b > a ? crossings * static_cast<double>(rate) / (b - a) : 0;
  }
  double seconds() const { return rate ? static_cast<double>(samples.size()) / rate : 0; }
};

inline Recording readRecording(const std::string& path) {
  Recording recording;
  SF_INFO info = {};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  EXPECT_NE(file, nullptr) << path << ": " << sf_strerror(nullptr);
  if (!file) return recording;
  std::vector<float> frame(info.channels);
  while (sf_readf_float(file, frame.data(), 1) == 1) recording.samples.push_back(frame[0]);
  recording.rate = info.samplerate;
  sf_close(file);
  return recording;
}

// The environment that makes the sound library write its output to a file.
class WaveOutput {
 public:
  WaveOutput() { dir_.write("alsoft.conf", "[wave]\nfile = " + file() + "\n"); }
  std::string file() const { return dir_ / "out.wav"; }
  std::map<std::string, std::string> env() const {
    return {{"ALSOFT_DRIVERS", "wave"}, {"ALSOFT_CONF", dir_ / "alsoft.conf"}};
  }
  Recording read() const { return readRecording(file()); }

 private:
  TempDir dir_;
};

// A configuration under which no device opens, so that sound is off.
inline std::map<std::string, std::string> noDeviceEnv() {
  return {{"ALSOFT_DRIVERS", "no-such-driver"}, {"ALSOFT_CONF", "/dev/null"}};
}

struct ChildResult {
  bool exited = false;
  int status = -1;
  std::string output;  // standard output and error
};

// Runs `body` in a forked child with the extra environment. Expectations that
// fail in the child print there and make it exit with status 1.
inline ChildResult runInChild(const std::map<std::string, std::string>& env,
                              const std::function<void()>& body, const std::string& cwd = "") {
  TempDir dir;
  std::string log = dir / "output";
  fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    FILE* out = fopen(log.c_str(), "w");
    dup2(fileno(out), 1);
    dup2(fileno(out), 2);
    for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(3);
    alarm(120);
    body();
    fflush(nullptr);
    _exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ChildResult result;
  result.exited = WIFEXITED(status);
  result.status = result.exited ? WEXITSTATUS(status) : -WTERMSIG(status);
  result.output = readFile(log);
  return result;
}

#define EXPECT_CHILD_OK(result) \
  EXPECT_TRUE((result).exited && (result).status == 0) << (result).output

// Seconds of output that the current context's device has mixed: the position
// in a wave-file recording, however late the mixer runs on a busy machine.
inline double mixedSeconds() {
  static auto get =
      reinterpret_cast<LPALCGETINTEGER64VSOFT>(alcGetProcAddress(nullptr, "alcGetInteger64vSOFT"));
  ALCdevice* device = alcGetContextsDevice(alcGetCurrentContext());
  ALCint64SOFT nanoseconds = 0;
  if (get && device) get(device, ALC_DEVICE_CLOCK_SOFT, 1, &nanoseconds);
  return nanoseconds * 1e-9;
}

// Waits until the output has reached `seconds`.
inline void waitForMixer(double seconds) {
  for (int i = 0; i < 20000 && mixedSeconds() < seconds; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

}  // namespace sound_test
