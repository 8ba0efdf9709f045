// The gl members for the matrix stacks: the current matrix, its stack, and the
// transformations and projections given as numbers.
#include "fendle/gl/members.h"

namespace luagl {
namespace {

// The mode comes as a constant name, and enumArg turns it into the GLenum that glMatrixMode takes.
// The later members act on whichever stack was chosen here.
int gl_MatrixMode(lua_State* L) {
  need(L, lua_isstring(L, 1), "MatrixMode");
  glMatrixMode(enumArg(L, 1, "MatrixMode"));
  return 0;
}

int gl_LoadIdentity(lua_State* L) {
  glLoadIdentity();
  return 0;
}

// There is no depth check here. GL reports a push beyond its stack limit, or a pop of the last
// matrix, through its error flag, which GetError reads.
int gl_PushMatrix(lua_State* L) {
  glPushMatrix();
  return 0;
}

int gl_PopMatrix(lua_State* L) {
  glPopMatrix();
  return 0;
}

int gl_Scale(lua_State* L) {
  need(L, numbers(L, 1, 3), "Scale");
  glScaled(lua_tonumber(L, 1), lua_tonumber(L, 2), lua_tonumber(L, 3));
  return 0;
}

int gl_Translate(lua_State* L) {
  need(L, numbers(L, 1, 3), "Translate");
  glTranslated(lua_tonumber(L, 1), lua_tonumber(L, 2), lua_tonumber(L, 3));
  return 0;
}

// The angle in degrees comes first, then the axis as x, y, z, in the order glRotated takes them.
int gl_Rotate(lua_State* L) {
  need(L, numbers(L, 1, 4), "Rotate");
  glRotated(lua_tonumber(L, 1), lua_tonumber(L, 2), lua_tonumber(L, 3), lua_tonumber(L, 4));
  return 0;
}

// The six numbers go unchanged as left, right, bottom, top, near and far. The d variant takes
// Lua's doubles without narrowing them.
int gl_Frustum(lua_State* L) {
  need(L, numbers(L, 1, 6), "Frustum");
  glFrustum(lua_tonumber(L, 1), lua_tonumber(L, 2), lua_tonumber(L, 3), lua_tonumber(L, 4),
            lua_tonumber(L, 5), lua_tonumber(L, 6));
  return 0;
}

int gl_Ortho(lua_State* L) {
  if (!numbers(L, 1, 6)) return strError(L, "Ortho");
  glOrtho(lua_tonumber(L, 1), lua_tonumber(L, 2), lua_tonumber(L, 3), lua_tonumber(L, 4),
          lua_tonumber(L, 5), lua_tonumber(L, 6));
  return 0;
}

}  // namespace

// Name and function pairs, ended by the null pair that registration stops at.
const luaL_Reg kMatrixMembers[] = {{"MatrixMode", gl_MatrixMode}, {"LoadIdentity", gl_LoadIdentity},
                                   {"PushMatrix", gl_PushMatrix}, {"PopMatrix", gl_PopMatrix},
                                   {"Scale", gl_Scale},           {"Translate", gl_Translate},
                                   {"Rotate", gl_Rotate},         {"Frustum", gl_Frustum},
                                   {"Ortho", gl_Ortho},           {nullptr, nullptr}};

}  // namespace luagl
