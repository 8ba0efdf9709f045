// The gl members around drawing: Begin and End, display lists, switching
// capabilities and client arrays, and drawing from the client arrays.
#include "fendle/gl/members.h"

namespace luagl {

bool gMayBeDrawing = false;
bool gCompiling = false;
bool gCompiledBegin = false;

namespace {

// Switches `cap` on or off. Not even the library's own drawing, which switches
// off only the arrays it knows of, may read an array that no member fills.
int switchCap(lua_State* L, const char* member, void (*gl_switch)(GLenum), bool on) {
  need(L, lua_isstring(L, 1), member);
  GLenum cap = enumArg(L, 1, member);
  if (on && isForeignArray(cap)) return strError(L, member);
  gl_switch(cap);
  if (isClientArray(cap)) clientStateChanged();
  return 0;
}

int gl_Enable(lua_State* L) {
  return switchCap(L, "Enable", glEnable, true);
}

int gl_Disable(lua_State* L) {
  return switchCap(L, "Disable", glDisable, false);
}

int gl_EnableClientState(lua_State* L) {
  return switchCap(L, "EnableClientState", glEnableClientState, true);
}

int gl_DisableClientState(lua_State* L) {
  return switchCap(L, "DisableClientState", glDisableClientState, false);
}

// The host and the library save client state around their own transfers and
// drawing, one level deep: scripts leave them that level, since a push that GL
// refuses would pair their pop with the script's state.
int gl_PushClientAttrib(lua_State* L) {
  need(L, lua_isstring(L, 1), "PushClientAttrib");
  GLbitfield mask = enumArg(L, 1, "PushClientAttrib");
  GLint depth = glInteger(GL_CLIENT_ATTRIB_STACK_DEPTH);
  need(L, depth + 1 < glInteger(GL_MAX_CLIENT_ATTRIB_STACK_DEPTH), "PushClientAttrib");
  glPushClientAttrib(mask);
  clientStateChanged();
  return 0;
}

int gl_PopClientAttrib(lua_State* L) {
  glPopClientAttrib();
  clientStateChanged();
  return 0;
}

void compilingChanged() {
  GLint list = glInteger(GL_LIST_INDEX);  // unanswered between Begin and End, and unchanged
  if (list >= 0) gCompiling = list != 0;
  if (!gCompiling) gCompiledBegin = false;
}

int gl_NewList(lua_State* L) {
  need(L, lua_isnumber(L, 1) && lua_isstring(L, 2), "NewList");
  glNewList(toUint(L, 1), enumArg(L, 2, "NewList"));
  compilingChanged();
  return 0;
}

int gl_EndList(lua_State* L) {
  glEndList();
  compilingChanged();
  return 0;
}

int gl_Begin(lua_State* L) {
  need(L, lua_isstring(L, 1), "Begin");
  glBegin(enumArg(L, 1, "Begin"));
  gMayBeDrawing = true;
  gCompiledBegin = gCompiling;
  return 0;
}

int gl_End(lua_State* L) {
  glEnd();
  gMayBeDrawing = false;
  gCompiledBegin = false;
  return 0;
}

int gl_CallList(lua_State* L) {
  need(L, lua_isnumber(L, 1) && !gCompiledBegin, "CallList");
  glCallList(toUint(L, 1));
  gMayBeDrawing = true;
  return 0;
}

int gl_ListBase(lua_State* L) {
  need(L, lua_isnumber(L, 1), "ListBase");
  glListBase(toUint(L, 1));
  return 0;
}

int gl_GenLists(lua_State* L) {
  lua_pushnumber(L, glGenLists(namesArg(L, 1, "GenLists")));
  return 1;
}

int gl_DeleteLists(lua_State* L) {
  need(L, lua_isnumber(L, 1), "DeleteLists");
  glDeleteLists(toUint(L, 1), namesArg(L, 2, "DeleteLists"));
  return 0;
}

int gl_IsList(lua_State* L) {
  need(L, lua_isnumber(L, 1), "IsList");
  lua_pushboolean(L, glIsList(toUint(L, 1)));
  return 1;
}

int gl_ArrayElement(lua_State* L) {
  need(L, lua_isnumber(L, 1), "ArrayElement");
  GLint i = toInt(L, 1);
  size_t limit = gMayBeDrawing ? gReadableVertices : queryReadableVertices();
  need(L, i >= 0 && static_cast<size_t>(i) < limit, "ArrayElement");
  glArrayElement(i);
  return 0;
}

int gl_DrawArrays(lua_State* L) {
  need(L, lua_isstring(L, 1) && numbers(L, 2, 3), "DrawArrays");
  GLenum mode = enumArg(L, 1, "DrawArrays");
  GLint first = toInt(L, 2);
  GLsizei count = toInt(L, 3);
  if (count > 0)
    need(L, first >= 0 && static_cast<size_t>(first) + count <= queryReadableVertices(),
         "DrawArrays");
  glDrawArrays(mode, first, count);
  return 0;
}

}  // namespace

const luaL_Reg kDrawingMembers[] = {{"Begin", gl_Begin},
                                    {"End", gl_End},
                                    {"Enable", gl_Enable},
                                    {"Disable", gl_Disable},
                                    {"EnableClientState", gl_EnableClientState},
                                    {"DisableClientState", gl_DisableClientState},
                                    {"PushClientAttrib", gl_PushClientAttrib},
                                    {"PopClientAttrib", gl_PopClientAttrib},
                                    {"NewList", gl_NewList},
                                    {"EndList", gl_EndList},
                                    {"CallList", gl_CallList},
                                    {"GenLists", gl_GenLists},
                                    {"DeleteLists", gl_DeleteLists},
                                    {"IsList", gl_IsList},
                                    {"ListBase", gl_ListBase},
                                    {"ArrayElement", gl_ArrayElement},
                                    {"DrawArrays", gl_DrawArrays},
                                    {nullptr, nullptr}};

}  // namespace luagl
