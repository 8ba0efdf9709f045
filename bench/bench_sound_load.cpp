// SoundSample::Load of a ten-second Ogg Vorbis file (reading the file,
// decoding it and handing it to the mixer) against a bare libsndfile decode
// of the same file into memory. Prints the ratio of the best times.
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Tarn/Base.h"
#include "Tarn/Sound.h"
#include "Timing.h"

namespace {

// Writes a ten-second stereo Ogg Vorbis tone into a temporary folder, then times three ways of
// turning it into samples, taking turns: SoundSample::Load, a libsndfile decode from the file, and
// the same decode from the file's bytes already in memory. The in-memory decode runs once before
// any timing and must give exactly 441,000 frames (10 s at 44,100 Hz). During timing, any failed
// call aborts the process, so a failure can never count as a fast time. OpenAL uses its null
// driver, so no audio hardware is needed.
constexpr int kRounds = 25;
constexpr int kRate = 44100;

// Log sink that drops every line, so that only the figures are printed.
void discardLine(const std::string&) {}

bool writeOgg(const std::string& path, double seconds) {
  SF_INFO info = {};
  info.samplerate = kRate;
  info.channels = 2;
  info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!file) return false;
  // 10 s at 44,100 Hz gives 441,000 frames; the buffer holds two floats per frame, left then
  // right.
  const auto frames = static_cast<sf_count_t>(seconds * kRate);
  std::vector<float> data(frames * 2);
  for (sf_count_t i = 0; i < frames; ++i) {
    data[2 * i] = 0.4f * std::sin(2 * M_PI * 440 * i / kRate);
    // The right channel has its own pitch and a slow phase wobble, so the two channels differ for
    // the encoder.
    data[2 * i + 1] = 0.3f * std::sin(2 * M_PI * 660 * i / kRate + 0.01 * std::sin(i * 1e-3));
  }
  bool ok = sf_writef_float(file, data.data(), frames) == frames;
  sf_close(file);
  return ok;
}

// Returns the frames decoded, or 0 when the file does not open; main treats 0 as a failure.
size_t bareDecode(const std::string& path) {
  SF_INFO info = {};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file) return 0;
  std::vector<short> pcm(static_cast<size_t>(info.frames * info.channels));
  sf_count_t got = sf_readf_short(file, pcm.data(), info.frames);
  sf_close(file);
  return static_cast<size_t>(got);
}

// The same decode from the file's bytes already in memory, through virtual I/O.
struct Bytes {
  std::vector<char> data;
  // Read offset into data, kept between 0 and data.size() by the seek callback.
  sf_count_t position = 0;
};

size_t bareDecodeFromMemory(Bytes& bytes) {
  // Callbacks in the order SF_VIRTUAL_IO lays them out: length, seek, read, write and tell; write
  // is not needed for reading and reports nothing written.
  SF_VIRTUAL_IO io = {
      [](void* b) { return static_cast<sf_count_t>(static_cast<Bytes*>(b)->data.size()); },
      [](sf_count_t offset, int whence, void* b) {
        auto* m = static_cast<Bytes*>(b);
        sf_count_t base = whence == SEEK_SET   ? 0
                          : whence == SEEK_CUR ? m->position
                                               : static_cast<sf_count_t>(m->data.size());
        // A seek past either end stops at that end; for example, SEEK_CUR by -10 from position 4
        // lands on 0.
        m->position = std::clamp<sf_count_t>(base + offset, 0, m->data.size());
        return m->position;
      },
      [](void* out, sf_count_t count, void* b) {
        auto* m = static_cast<Bytes*>(b);
        // Near the end this returns fewer bytes than asked for, and 0 once the data is used up.
        sf_count_t n = std::min<sf_count_t>(count, m->data.size() - m->position);
        memcpy(out, m->data.data() + m->position, n);
        m->position += n;
        return n;
      },
      [](const void*, sf_count_t, void*) { return sf_count_t{0}; },
      [](void* b) { return static_cast<Bytes*>(b)->position; }};
  // The same Bytes serves every call, so each decode starts again from the first byte.
  bytes.position = 0;
  SF_INFO info = {};
  SNDFILE* file = sf_open_virtual(&io, SFM_READ, &info, &bytes);
  if (!file) return 0;
  std::vector<short> pcm(static_cast<size_t>(info.frames * info.channels));
  sf_count_t got = sf_readf_short(file, pcm.data(), info.frames);
  sf_close(file);
  return static_cast<size_t>(got);
}

}  // namespace

int main() {
  // Set before the manager opens a device, so the null driver is chosen.
  setenv("ALSOFT_DRIVERS", "null", 1);
  LogToFunction(discardLine, false);
  std::string pattern = std::filesystem::temp_directory_path() / "bench_sound_XXXXXX";
  char* dir = mkdtemp(pattern.data());
  if (!dir) return 1;
  std::string path = std::string(dir) + "/ten.ogg";
  if (!writeOgg(path, 10)) return 1;
  SoundManager manager;
  if (!manager.Init()) {
    fprintf(stderr, "no sound device\n");
    return 1;
  }

  Bytes bytes;
  {
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return 1;
    char chunk[65536];
    for (size_t n; (n = fread(chunk, 1, sizeof(chunk), f)) > 0;)
      bytes.data.insert(bytes.data.end(), chunk, chunk + n);
    fclose(f);
  }
  size_t frames = bareDecodeFromMemory(bytes);
  // A short decode would make the bare times look too small, so only the full 441,000 frames are
  // accepted.
  if (frames != static_cast<size_t>(10 * kRate)) {
    fprintf(stderr, "decoded %zu frames\n", frames);
    return 1;
  }
  auto load_sample = [&] {
    std::unique_ptr<SoundSample> sample(SoundSample::Load(InputStream(path), false, 1));
    if (!sample) abort();
  };
  auto decode_file = [&] {
    if (bareDecode(path) == 0) abort();
  };
  auto decode_bytes = [&] {
    if (bareDecodeFromMemory(bytes) == 0) abort();
  };
  // Each of the three runs once per round, in turn, over 25 rounds, so that the machine's load
  // touches all three alike.
  const auto [load, bare, in_memory] =
      bench::BestSecondsPerCallInterleaved(kRounds, 1, load_sample, decode_file, decode_bytes);
  manager.ShutDown();
  unlink(path.c_str());
  rmdir(dir);
  printf("SoundSample::Load of 10 s Ogg Vorbis: %.2f ms, bare libsndfile decode: %.2f ms\n",
         load * 1e3, bare * 1e3);
  printf("ratio load/bare: %.3f (target at most 1.15)\n", load / bare);
  printf("bare decode of the bytes already in memory: %.2f ms, ratio load/that: %.3f\n",
         in_memory * 1e3, load / in_memory);
  return 0;
}
