/*
 * Plays named sound effects from a cache of loaded samples keyed by name and quantized volume.
 * SoundCore quantizes the volume, prunes finished one-shot sources, then finds or loads the sample
 * and plays it. DoASound keeps the resulting source in a list until it ends; ControllableSound
 * hands it to the caller. clean_up_sounds stops the kept sources and deletes every cached sample.
 */
#include "fendle/sound.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "fendle/core.h"
#include "fendle/debug.h"

using std::make_pair;

namespace {

// An entry holds null when its file did not load while sound was off; it is
// tried again on every call.
std::map<std::pair<std::string, float>, SoundSample*> sounds;
std::vector<SoundSource> ss;

bool sound_running() {
  return SoundManager::Running() != nullptr;
}

void prune_finished_sounds() {
  auto finished = [](SoundSource& source) {
    if (!source.IsStopped()) return false;
    source.Stop();
    return true;
  };
  // The predicate stops each finished source before remove_if drops it.
  ss.erase(std::remove_if(ss.begin(), ss.end(), finished), ss.end());
}

}  // namespace

float quantize_sound_volume(float volume) {
  if (std::isnan(volume)) return 0;
  // Rounding keeps cache keys few: 0.51 gives ceil(8.16)/16 = 9/16 = 0.5625, while 0.5 stays 0.5.
  return std::ceil(volume * 16) / 16;
}

SoundSample* SSLoad(const std::string& name, float volume) {
  for (const char* extension : {".caf", ".ogg", ".wav", ".flac"}) {
    SoundSample* sample = SoundSample::Load(InputStream("data/" + name + extension), false, volume);
    if (sample) return sample;
  }
  LOG("Cannot find sound effect %s\n", name.c_str());
  if (sound_running()) CHECK(0);
  return nullptr;
}

SoundSource SoundCore(const std::string& sname, float volume, bool looped) {
  float vol = quantize_sound_volume(volume);
  prune_finished_sounds();
  // The reference creates a null entry on first lookup, so failed names still count in
  // sound_cache_size.
  SoundSample*& sample = sounds[make_pair(sname, vol)];
  if (!sample) sample = SSLoad(sname, vol);
  if (!sample) {
    // With sound off, a missing sample yields an empty source.
    if (!sound_running()) return SoundSource();
    meltdown();
    CHECK(sounds[make_pair(sname, vol)]);
  }
  return sample->Play(looped, false);
}

SoundSource ControllableSound(const std::string& name, float volume, bool looped) {
  return SoundCore(name, volume, looped);
}

void DoASound(const std::string& name, float volume) {
  ss.push_back(SoundCore(name, volume, false));
}

void clean_up_sounds() {
  for (SoundSource& source : ss) source.Stop();
  ss.clear();
  for (auto& entry : sounds) delete entry.second;
  sounds.clear();
}

size_t sound_cache_size() {
  return sounds.size();
}

size_t remembered_sound_count() {
  return ss.size();
}
