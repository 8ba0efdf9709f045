// GL object handles for scripts: six small classes that each own one GL name.
// Collected handles queue their names; the names are deleted once per frame.
#pragma once

#include <vector>

struct lua_State;

// Registers GlTexture, GlRenderbuffer, GlFramebuffer, GlProgram, GlShader and
// GlListID into the global table.
void fendle_glutil_init(lua_State* L);

// Deletes the GL objects whose handles were collected since the last call:
// lists, shaders, programs, framebuffers, renderbuffers, then textures.
void fendle_glutil_tick();

// The names waiting for the next tick, in the order their handles were collected.
extern std::vector<unsigned> to_delete_textures, to_delete_renderbuffers, to_delete_framebuffers,
    to_delete_programs, to_delete_shaders, to_delete_lists;
