// Script bindings of sound effects and the master volume.
#include <algorithm>
#include <cmath>

#include "Tarn/System.h"
#include "fendle/bind/Bind.h"
#include "fendle/bind/Bindings.h"
#include "fendle/sound.h"

namespace {

int w_PlaySound_Core(lua_State* L) {
  DoASound(bind::String(L, 1), static_cast<float>(lua_tonumber(L, 2)));
  return 0;
}

int w_ControlSound_Core(lua_State* L) {
  SoundSource source = ControllableSound(bind::String(L, 1), static_cast<float>(lua_tonumber(L, 2)),
                                         lua_toboolean(L, 3));
  // Collecting the object releases only the handle: the sound plays on.
  bind::PushOwned(L, "SourceSource_Make", new SoundSource(source));
  return 1;
}

int w_SourceSource_Make_Stop(lua_State* L) {
  bind::Self<SoundSource>(L)->Stop();
  return 0;
}

// The master volume, in 0..1; what is not a number counts as 0.
int w_SetMasterVolume(lua_State* L) {
  float volume = static_cast<float>(lua_tonumber(L, 1));
  sound_manager()->SetVolume(std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f));
  return 0;
}

int w_GetMasterVolume(lua_State* L) {
  lua_pushnumber(L, sound_manager()->GetVolume());
  return 1;
}

const bind::Entry kFunctions[] = {
    {"PlaySound_Core", w_PlaySound_Core, "string, number"},
    {"ControlSound_Core", w_ControlSound_Core, "string, number, bool", "SourceSource_Make"},
    {"SetMasterVolume", w_SetMasterVolume, "number"},
    {"GetMasterVolume", w_GetMasterVolume, "", "number"},
    {nullptr, nullptr}};

const bind::Entry kMethods[] = {{"Stop", w_SourceSource_Make_Stop}, {nullptr, nullptr}};

}  // namespace

void fendle_bind_sounds(lua_State* L) {
  bind::RegisterClass(L, {"SourceSource_Make", nullptr, kMethods});
  bind::RegisterFunctions(L, kFunctions);
}
