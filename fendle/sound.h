// Sound effects for the scripts, played by name: one loaded sample per name
// and volume, and the fire-and-forget sounds that the host remembers until
// they end. The state survives a reload of the scripts; clean_up_sounds ends it.
#pragma once

#include <cstddef>
#include <string>

#include "Tarn/Sound.h"

// Volumes fall on sixteenths, rounded up; a volume that is not a number counts as 0.
float quantize_sound_volume(float volume);

// Loads data/<name> with the first of the extensions .caf, .ogg, .wav, .flac
// that loads. When none does, a running sound system is a fatal error; with
// sound off the result is null.
SoundSample* SSLoad(const std::string& name, float volume);

// Starts the named sound at once; a source of no sound when sound is off.
SoundSource SoundCore(const std::string& name, float volume, bool looped);
// A sound that the caller may stop: what ControlSound_Core gives the scripts.
SoundSource ControllableSound(const std::string& name, float volume, bool looped);
// A sound played once and remembered by the host: PlaySound_Core.
void DoASound(const std::string& name, float volume);

// Stops the remembered sounds and deletes every loaded sample.
void clean_up_sounds();

// What the host holds: cache entries (null ones included) and remembered sounds.
size_t sound_cache_size();
size_t remembered_sound_count();
