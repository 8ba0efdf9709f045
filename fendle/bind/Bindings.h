// The entry points of the host's script bindings: each binds one family of
// functions and classes into a Lua state's globals.
#pragma once

struct lua_State;

// The script interface: the host's functions and the performance-bar scope,
// then every family below.
void fendle_bind_script_interface(lua_State* L);

void fendle_bind_text_frames(lua_State* L);
void fendle_bind_textures(lua_State* L);
void fendle_bind_sounds(lua_State* L);
void fendle_bind_key_value_files(lua_State* L);

// The widgets: every widget family below.
void fendle_bind_widgets(lua_State* L);
void fendle_bind_buttons(lua_State* L);
void fendle_bind_sliders(lua_State* L);
void fendle_bind_prompts(lua_State* L);
void fendle_bind_menus(lua_State* L);
void fendle_bind_layout(lua_State* L);
void fendle_bind_dialogs(lua_State* L);
