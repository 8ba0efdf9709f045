/*
 * Loads a sound from an input stream, either decoded at once into a device buffer or, with
 * keep_compressed, kept as encoded bytes after a check of their kind. Playing a decoded sample
 * shares its one buffer across plays. Playing a compressed one decodes a fresh buffer for each
 * play and hands it to SoundManager::Start, whose Release deletes it. The destructor releases
 * every voice of the sample before its buffer goes, and only while a manager runs.
 */
#include <AL/al.h>

#include <cstdlib>
#include <memory>

#include "SoundDecoder.h"
#include "Tarn/Base.h"
#include "Tarn/Sound.h"

namespace {

// Puts decoded sound into a new device buffer; 0 and *error set on failure.
ALuint MakeBuffer(const DecodedSound& sound, int* error) {
  ALuint buffer = 0;
  alGetError();
  alGenBuffers(1, &buffer);
  if (ALenum e = alGetError(); e != AL_NO_ERROR) {
    *error = e;
    return 0;
  }
  ALenum format = sound.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
  // The size is in bytes, not samples: 1000 stereo frames are 2000 samples and 4000 bytes.
  alBufferData(buffer, format, sound.samples.data(),
               static_cast<ALsizei>(sound.samples.size() * sizeof(int16_t)), sound.rate);
  if (ALenum e = alGetError(); e != AL_NO_ERROR) {
    alDeleteBuffers(1, &buffer);
    *error = e;
    return 0;
  }
  return buffer;
}

ALuint DecodeToBuffer(const void* data, size_t size, int* error) {
  DecodedSound sound;
  *error = DecodeSound(data, size, &sound);
  // Even after a successful decode, MakeBuffer can still set *error.
  return *error == 0 ? MakeBuffer(sound, error) : 0;
}

}  // namespace

SoundSample::SoundSample(unsigned buffer, std::vector<unsigned char> encoded, float volume)
    : buffer_(buffer), encoded_(std::move(encoded)), volume_(volume) {}

SoundSample::~SoundSample() {
  // Buffers of a device that has since closed went with it.
  if (SoundManager* manager = SoundManager::Running()) {
    // Voices are released first so that the buffer is no longer attached when it is deleted.
    manager->ReleaseSample(this);
    if (buffer_) alDeleteBuffers(1, &buffer_);
  }
}

SoundSample* SoundSample::Load(InputStream input, bool keep_compressed, float volume) {
  bool valid = input.IsValid();
  bool running = SoundManager::Running() != nullptr;
  LOG("SSLA %d, %d\n", valid ? 1 : 0, running ? 1 : 0);
  if (!valid || !running) return nullptr;

  void* raw = nullptr;
  int size = input.ReadAllData(&raw);
  // free releases the block on every return path below.
  std::unique_ptr<void, decltype(&free)> data(raw, free);
  int error = 0;
  ALuint buffer = 0;
  std::vector<unsigned char> encoded;
  if (keep_compressed) {
    error = CheckSound(data.get(), size);
    if (error == 0) {
      auto* bytes = static_cast<const unsigned char*>(data.get());
      encoded.assign(bytes, bytes + size);
    }
  } else {
    buffer = DecodeToBuffer(data.get(), size, &error);
  }
  LOG("SSLB %d, %d\n", error, 0);
  if (error != 0) return nullptr;
  return new SoundSample(buffer, std::move(encoded), volume);
}

SoundSource SoundSample::Play(bool looped, bool start_paused) const {
  SoundManager* manager = SoundManager::Running();
  if (!manager) return SoundSource();
  // The shared buffer stays with the sample, so the voice owns nothing (0).
  if (buffer_) return manager->Start(*this, buffer_, 0, looped, start_paused);
  int error = 0;
  // Decode errors are dropped here; the empty source is the only sign of them.
  ALuint own = DecodeToBuffer(encoded_.data(), encoded_.size(), &error);
  if (!own) return SoundSource();
  return manager->Start(*this, own, own, looped, start_paused);
}
