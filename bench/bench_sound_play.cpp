// Play plus Stop of a loaded sample against the bare OpenAL calls it wraps
// (source set-up, alSourcePlay, alSourceStop) on the same device. Prints the
// ratio of the best times.
#include <AL/al.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Tarn/Base.h"
#include "Tarn/Sound.h"
#include "Timing.h"

namespace {

// Builds a 440 Hz mono tone a tenth of a second long, writes it as 16-bit WAV and loads it as a
// sample with gain 0.8. It then times a play followed by a stop on that sample against the same
// steps made by hand on an OpenAL source and buffer of its own, which hold the same samples. The
// best of seven rounds of 5,000 pairs is taken for each side.
constexpr int kRounds = 7;
constexpr int kPlays = 5000;
constexpr int kRate = 44100;

void discardLine(const std::string&) {}

std::vector<short> tone() {
  // kRate / 10 gives 4,410 samples; an amplitude of 8000 keeps every value well inside the range
  // of a short.
  std::vector<short> pcm(kRate / 10);
  for (size_t i = 0; i < pcm.size(); ++i)
    pcm[i] = static_cast<short>(8000 * std::sin(2 * M_PI * 440 * i / kRate));
  return pcm;
}

bool writeWav(const std::string& path, const std::vector<short>& pcm) {
  SF_INFO info = {};
  info.samplerate = kRate;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!file) return false;
  bool ok = sf_writef_short(file, pcm.data(), static_cast<sf_count_t>(pcm.size())) ==
            static_cast<sf_count_t>(pcm.size());
  sf_close(file);
  return ok;
}

}  // namespace

int main() {
  setenv("ALSOFT_DRIVERS", "null", 1);
  LogToFunction(discardLine, false);
  std::string pattern = std::filesystem::temp_directory_path() / "bench_sound_XXXXXX";
  char* dir = mkdtemp(pattern.data());
  if (!dir) return 1;
  std::string path = std::string(dir) + "/tone.wav";
  std::vector<short> pcm = tone();
  if (!writeWav(path, pcm)) return 1;
  SoundManager manager;
  if (!manager.Init()) {
    fprintf(stderr, "no sound device\n");
    return 1;
  }
  std::unique_ptr<SoundSample> sample(SoundSample::Load(InputStream(path), false, 0.8f));
  if (!sample) return 1;

  // The bare calls on a source and buffer of their own, in the manager's context.
  ALuint buffer = 0, source = 0;
  alGenBuffers(1, &buffer);
  // The size is in bytes, two per mono 16-bit sample: 4,410 x 2 = 8,820.
  alBufferData(buffer, AL_FORMAT_MONO16, pcm.data(), static_cast<ALsizei>(pcm.size() * 2), kRate);
  alGenSources(1, &source);
  // One check covers all three calls above, since alGetError reports an error left by any of them.
  if (alGetError() != AL_NO_ERROR) return 1;

  double wrapped = bench::BestSecondsPerCall(kRounds, kPlays, [&] {
    SoundSource played = sample->Play(false, false);
    played.Stop();
  });
  // Set up like the sample: its buffer, no looping and the 0.8 gain it was loaded with.
  double bare = bench::BestSecondsPerCall(kRounds, kPlays, [&] {
    alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
    alSourcei(source, AL_LOOPING, AL_FALSE);
    alSourcef(source, AL_GAIN, 0.8f);
    alSourcePlay(source);
    alSourceStop(source);
  });
  // Deleted before ShutDown, while the manager's context is still current.
  alDeleteSources(1, &source);
  alDeleteBuffers(1, &buffer);
  sample.reset();
  manager.ShutDown();
  unlink(path.c_str());
  rmdir(dir);
  printf("Play+Stop: %.2f us, bare OpenAL set-up+play+stop: %.2f us\n", wrapped * 1e6, bare * 1e6);
  printf("ratio wrapped/bare: %.3f (target at most 3)\n", wrapped / bare);
  return 0;
}
