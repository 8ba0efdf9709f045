// The gl table's members for shaders, framebuffer objects and texture allocation.
#pragma once

struct lua_State;

// Adds the members to the global table gl and leaves it on the stack.
int luaopen_opengl_ext(lua_State* L);
