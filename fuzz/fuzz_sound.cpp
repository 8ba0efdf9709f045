// Sound data from memory: decoding, plain and kept compressed, and playing
// whatever decodes, on a mixer with no audible output.
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "Tarn/Base.h"
#include "Tarn/Sound.h"

namespace {

void discardLine(const std::string&) {}

void loadAndPlay(const uint8_t* data, size_t size, bool keep_compressed) {
  InputStream stream(new MemoryInputStreamController(data, static_cast<int>(size), false));
  std::unique_ptr<SoundSample> sample(SoundSample::Load(stream, keep_compressed, 1));
  if (!sample) return;
  SoundSource source = sample->Play(true, false);
  source.Pause();
  source.Play();
  source.Stop();
}

}  // namespace

// libsndfile does not clear the Vorbis state when it gives up on a damaged Ogg
// stream; that leak is the library's, not ours.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:vorbis_info_init\n";
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("ALSOFT_DRIVERS", "null", 1);
  LogToFunction(discardLine, false);
  static SoundManager manager;
  if (!manager.Init()) abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 20)) return 0;
  loadAndPlay(data, size, false);
  loadAndPlay(data, size, true);
  SoundManager::Running()->Think();
  return 0;
}
