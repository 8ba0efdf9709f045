/*
 * Owns one OpenAL device and context and a pool of up to kMaxVoices sources, each kept in a Voice
 * that records its sample, a serial and its own pause. SoundSample::Play calls Start, which takes
 * a voice through TakeVoice and returns a SoundSource holding the slot and serial. Sources reach
 * their voice only through Running and Find, so a handle whose voice was reused, released or ran
 * out finds nothing. Think, run by System each frame, releases voices that stopped. A voice plays
 * only when neither its own pause nor the global all_paused_ holds it.
 */
#include <AL/al.h>
#include <AL/alc.h>

#include "Tarn/Base.h"
#include "Tarn/Sound.h"

namespace {

// Set by a successful Init and cleared by ShutDown of the same manager; SoundSource and
// SoundSample reach the device only through it.
SoundManager* gRunningSoundManager = nullptr;
// Serials identify one play; they go on counting across managers so that a
// source from an earlier device never matches a later sound.
uint32_t gLastSoundSerial = 0;

// Zero, negative and NaN gains all give 0; larger ones are capped at high.
float ClampGain(float gain, float high) {
  if (!(gain > 0)) return 0;  // NaN too
  return gain > high ? high : gain;
}

uint32_t NextSerial() {
  if (++gLastSoundSerial == 0) ++gLastSoundSerial;  // 0 stands for no sound
  return gLastSoundSerial;
}

// If the query writes nothing, the voice reads as stopped.
ALint SourceState(ALuint source) {
  ALint state = AL_STOPPED;
  alGetSourcei(source, AL_SOURCE_STATE, &state);
  return state;
}

}  // namespace

struct SoundManager::Device {
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
};

SoundManager::SoundManager() = default;

SoundManager::~SoundManager() {
  ShutDown();
}

SoundManager* SoundManager::Running() {
  return gRunningSoundManager;
}

bool SoundManager::Init() {
  if (IsRunning()) return true;
  ALCdevice* device = alcOpenDevice(nullptr);
  if (device == nullptr) {
    LOG("Sound driver initialization failed, result %d\n", alcGetError(nullptr));
    return false;
  }
  ALCcontext* context = alcCreateContext(device, nullptr);
  if (context == nullptr || !alcMakeContextCurrent(context)) {
    LOG("Sound driver initialization failed, result %d\n", alcGetError(device));
    if (context) alcDestroyContext(context);
    alcCloseDevice(device);
    return false;
  }
  device_ = std::make_unique<Device>(Device{device, context});
  // Devices configured for fewer sources give what they have.
  voices_.clear();
  ALenum error = AL_NO_ERROR;
  // Clears any earlier error so that the first failing alGenSources is the one seen.
  alGetError();
  while (static_cast<int>(voices_.size()) < kMaxVoices) {
    Voice voice;
    alGenSources(1, &voice.source);
    if ((error = alGetError()) != AL_NO_ERROR) break;
    voices_.push_back(voice);
  }
  if (voices_.empty()) {
    LOG("Sound driver initialization failed, result %d\n", error);
    // device_ is already set, so ShutDown closes the context and device opened above.
    ShutDown();
    return false;
  }
  gRunningSoundManager = this;
  all_paused_ = false;
  // Applies a volume that was set while no device was open.
  SetVolume(volume_);
  return true;
}

void SoundManager::ShutDown() {
  if (!device_) return;
  // Releasing first detaches and deletes owned buffers while the context is current; sources go
  // next, and the context is unset before it is destroyed.
  StopAllSources();
  for (Voice& voice : voices_) alDeleteSources(1, &voice.source);
  voices_.clear();
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(device_->context);
  alcCloseDevice(device_->device);
  device_.reset();
  if (gRunningSoundManager == this) gRunningSoundManager = nullptr;
}

void SoundManager::Think() {
  for (Voice& voice : voices_)
    if (voice.sample && HasEnded(voice)) Release(voice);
}

void SoundManager::SetVolume(float volume) {
  volume_ = volume;
  if (IsRunning()) alListenerf(AL_GAIN, ClampGain(volume, 1e6f));
}

void SoundManager::StopAllSources() {
  for (Voice& voice : voices_)
    if (voice.sample) Release(voice);
}

void SoundManager::PauseAllSources() {
  if (!IsRunning()) return;
  all_paused_ = true;
  // Only the global flag changes and each voice's own paused flag is kept, so PlayAllSources later
  // resumes exactly the voices that were playing or waiting.
  for (Voice& voice : voices_)
    if (voice.sample && SourceState(voice.source) == AL_PLAYING) alSourcePause(voice.source);
}

void SoundManager::PlayAllSources() {
  if (!IsRunning()) return;
  all_paused_ = false;
  for (Voice& voice : voices_) {
    if (!voice.sample || voice.paused) continue;
    ALint state = SourceState(voice.source);
    // AL_INITIAL covers voices started during a global pause, which Start left unplayed.
    if (state == AL_PAUSED || state == AL_INITIAL) alSourcePlay(voice.source);
  }
}

int SoundManager::CountPlaying() const {
  int count = 0;
  // Paused and not-yet-started voices count too, since they have not stopped.
  for (const Voice& voice : voices_)
    if (voice.sample && !HasEnded(voice)) ++count;
  return count;
}

// A voice that was started and ran out. A voice held back by a pause before
// its start is still in its initial state and has not ended.
bool SoundManager::HasEnded(const Voice& voice) const {
  return SourceState(voice.source) == AL_STOPPED;
}

void SoundManager::Release(Voice& voice) {
  alSourceRewind(voice.source);  // stopped, and back in the initial state for the next sound
  alSourcei(voice.source, AL_BUFFER, 0);
  // The buffer was detached first, because OpenAL refuses to delete a buffer that is still
  // attached to a source.
  if (voice.own_buffer) alDeleteBuffers(1, &voice.own_buffer);
  voice.own_buffer = 0;
  voice.sample = nullptr;
  // Serial 0 matches no handle, because NextSerial never issues it.
  voice.serial = 0;
}

void SoundManager::ReleaseSample(const SoundSample* sample) {
  // Run when a sample goes away, so that no voice keeps a pointer to it.
  for (Voice& voice : voices_)
    if (voice.sample == sample) Release(voice);
}

// A free voice, else the voice of a finished sound, else the oldest sound that
// does not loop; -1 when every voice holds a looping sound.
int SoundManager::TakeVoice() {
  for (size_t i = 0; i < voices_.size(); ++i)
    if (!voices_[i].sample) return static_cast<int>(i);
  // Frees voices that ran out before any sound is cut short.
  Think();
  int oldest = -1;
  for (size_t i = 0; i < voices_.size(); ++i) {
    const Voice& voice = voices_[i];
    if (!voice.sample) return static_cast<int>(i);
    // started grows with every Start. Voices started at 5, 3 (looped) and 7 give up the one
    // started at 5.
    if (!voice.looped && (oldest < 0 || voice.started < voices_[oldest].started))
      oldest = static_cast<int>(i);
  }
  if (oldest >= 0) Release(voices_[oldest]);
  return oldest;
}

SoundSource SoundManager::Start(const SoundSample& sample, unsigned buffer, unsigned own_buffer,
                                bool looped, bool start_paused) {
  int slot = TakeVoice();
  if (slot < 0) {
    // Start owns own_buffer from the moment it is called, so every failure path deletes it.
    if (own_buffer) alDeleteBuffers(1, &own_buffer);
    return SoundSource();
  }
  Voice& voice = voices_[slot];
  alGetError();
  alSourcei(voice.source, AL_BUFFER, static_cast<ALint>(buffer));
  if (alGetError() != AL_NO_ERROR) {  // a buffer of an earlier device
    if (own_buffer) alDeleteBuffers(1, &own_buffer);
    return SoundSource();
  }
  alSourcei(voice.source, AL_LOOPING, looped ? AL_TRUE : AL_FALSE);
  // Per-source gain is capped at 1; the overall volume is applied to the listener.
  alSourcef(voice.source, AL_GAIN, ClampGain(sample.GetVolume(), 1));
  voice.own_buffer = own_buffer;
  voice.sample = &sample;
  voice.serial = NextSerial();
  voice.started = ++start_count_;
  voice.looped = looped;
  voice.paused = start_paused;
  // Under a global pause the source stays in its initial state until PlayAllSources starts it.
  if (!start_paused && !all_paused_) alSourcePlay(voice.source);
  return SoundSource(slot, voice.serial);
}

SoundManager::Voice* SoundManager::Find(const SoundSource& source) {
  if (source.slot_ < 0 || source.slot_ >= static_cast<int>(voices_.size())) return nullptr;
  Voice& voice = voices_[source.slot_];
  // A stale serial gives null, and so does a voice that ran out but that Think has not yet
  // released.
  if (!voice.sample || voice.serial != source.serial_ || HasEnded(voice)) return nullptr;
  return &voice;
}

// Sources reach their voice through the running manager only, so that a
// source that outlives its manager does nothing.

void SoundSource::Stop() {
  SoundManager* manager = SoundManager::Running();
  if (!manager) return;
  if (SoundManager::Voice* voice = manager->Find(*this)) manager->Release(*voice);
}

void SoundSource::Pause() {
  SoundManager* manager = SoundManager::Running();
  SoundManager::Voice* voice = manager ? manager->Find(*this) : nullptr;
  if (!voice) return;
  voice->paused = true;
  if (SourceState(voice->source) == AL_PLAYING) alSourcePause(voice->source);
}

void SoundSource::Play() {
  SoundManager* manager = SoundManager::Running();
  SoundManager::Voice* voice = manager ? manager->Find(*this) : nullptr;
  if (!voice) return;
  // Clearing paused during a global pause lets PlayAllSources start this voice later.
  voice->paused = false;
  ALint state = SourceState(voice->source);
  if (!manager->all_paused_ && (state == AL_PAUSED || state == AL_INITIAL))
    alSourcePlay(voice->source);
}

bool SoundSource::IsStopped() const {
  SoundManager* manager = SoundManager::Running();
  // A paused voice does not count as stopped.
  return !manager || !manager->Find(*this);
}

bool SoundSource::IsPaused() const {
  SoundManager* manager = SoundManager::Running();
  SoundManager::Voice* voice = manager ? manager->Find(*this) : nullptr;
  return voice && voice->paused;
}
