// Sound output: the manager of the output device and its voices, loaded
// samples, and handles on playing sounds.
//
// When the device cannot be opened the manager stays usable and sound is off
// for the run: every operation does nothing, Load returns null and every
// source answers stopped.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Tarn/InputStream.h"

class SoundSample;

// One playing instance of a sample. A plain value that does not own its voice:
// once the sound has ended, or its voice went to another sound, the source
// answers stopped and not paused and its commands do nothing.
class SoundSource {
 public:
  SoundSource() = default;  // refers to no sound

  void Stop();
  void Pause();
  void Play();  // resumes a paused sound; never restarts one
  bool IsStopped() const;
  bool IsPaused() const;

 private:
  friend class SoundManager;
  SoundSource(int slot, uint32_t serial) : slot_(slot), serial_(serial) {}

  int slot_ = -1;
  uint32_t serial_ = 0;  // the play it refers to; serials are never reused
};

class SoundManager {
 public:
  static constexpr int kMaxVoices = 128;

  SoundManager();  // sound stays off until Init
  ~SoundManager();
  SoundManager(const SoundManager&) = delete;
  SoundManager& operator=(const SoundManager&) = delete;

  // Opens the default output device. On failure logs "Sound driver
  // initialization failed, result %d" and leaves sound off.
  [[nodiscard]] bool Init();
  // Stops every sound and closes the device; Init may be called again.
  void ShutDown();
  // Once a frame: hands the voices of finished sounds back.
  void Think();

  bool IsRunning() const { return device_ != nullptr; }
  // The manager whose device is open, or null when sound is off.
  static SoundManager* Running();

  // Master volume, 1 by default; kept while sound is off and applied by Init.
  void SetVolume(float volume);
  float GetVolume() const { return volume_; }

  void StopAllSources();
  // Pauses or resumes every sound as a group; a sound paused on its own stays paused.
  void PauseAllSources();
  void PlayAllSources();

  int CountPlaying() const;  // voices holding a sound that has not ended

 private:
  friend class SoundSample;
  friend class SoundSource;
  struct Device;

  struct Voice {
    unsigned source = 0;                  // the device's source name
    unsigned own_buffer = 0;              // decoded at play time; freed with the voice
    const SoundSample* sample = nullptr;  // null when the voice is free
    uint32_t serial = 0;
    uint64_t started = 0;  // order of starting, for taking over the oldest
    bool looped = false;
    bool paused = false;  // the sound's own pause, apart from the group's
  };

  SoundSource Start(const SoundSample& sample, unsigned buffer, unsigned own_buffer, bool looped,
                    bool start_paused);
  int TakeVoice();
  void Release(Voice& voice);
  void ReleaseSample(const SoundSample* sample);
  Voice* Find(const SoundSource& source);
  bool HasEnded(const Voice& voice) const;

  std::unique_ptr<Device> device_;
  std::vector<Voice> voices_;
  float volume_ = 1.0f;
  bool all_paused_ = false;
  uint64_t start_count_ = 0;
};

// One loaded sound: decoded samples in a device buffer, or with keep_compressed
// the encoded bytes, decoded each time the sample is played.
class SoundSample {
 public:
  // Reads the whole stream and decodes WAV, FLAC, Ogg Vorbis or CAF data,
  // recognised by content. Null when the stream is not valid, sound is off or
  // the data does not decode. `volume` is clamped to 0..1 when played.
  static SoundSample* Load(InputStream input, bool keep_compressed, float volume);

  ~SoundSample();
  SoundSample(const SoundSample&) = delete;
  SoundSample& operator=(const SoundSample&) = delete;

  // Starts the sound on a free voice. When all voices are busy the oldest
  // sound that does not loop gives its voice up; when every one loops the
  // result refers to no sound.
  SoundSource Play(bool looped, bool start_paused) const;

  float GetVolume() const { return volume_; }

 private:
  SoundSample(unsigned buffer, std::vector<unsigned char> encoded, float volume);

  unsigned buffer_;                     // 0 for a compressed sample
  std::vector<unsigned char> encoded_;  // the file's bytes for a compressed sample
  float volume_;
};
