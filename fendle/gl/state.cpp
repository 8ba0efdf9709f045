// The gl members that set GL's state from constant names and numbers: tests,
// buffers and clearing, rasterisation, the selection name stack and texture
// names.
#include "fendle/gl/members.h"

namespace luagl {
namespace {

// Each ENUM1 member reads one constant name from argument 1, turns it into a GLenum with enumArg
// and hands it to the GL function named after gl; nothing is pushed, so the script gets no
// results.
#define ENUM1(Name)                     \
  int gl_##Name(lua_State* L) {         \
    need(L, lua_isstring(L, 1), #Name); \
    gl##Name(enumArg(L, 1, #Name));     \
    return 0;                           \
  }
// The first name is stored in a before the call because C++ leaves the order of function arguments
// unspecified; this way argument 1 is always converted before argument 2.
#define ENUM2(Name)                                           \
  int gl_##Name(lua_State* L) {                               \
    need(L, lua_isstring(L, 1) && lua_isstring(L, 2), #Name); \
    GLenum a = enumArg(L, 1, #Name);                          \
    gl##Name(a, enumArg(L, 2, #Name));                        \
    return 0;                                                 \
  }
// Arguments are neither checked nor read, so any a script passes are ignored.
#define NOARGS(Name)            \
  int gl_##Name(lua_State* L) { \
    gl##Name();                 \
    return 0;                   \
  }

// Clear and PushAttrib take bit masks in GL, yet here they go through enumArg like every other
// single-name member.
ENUM1(CullFace)
ENUM1(DepthFunc)
ENUM1(DrawBuffer)
ENUM1(FrontFace)
ENUM1(LogicOp)
ENUM1(ReadBuffer)
ENUM1(ShadeModel)
ENUM1(Clear)
ENUM1(PushAttrib)
ENUM2(BlendFunc)
ENUM2(ColorMaterial)
ENUM2(Hint)
ENUM2(PolygonMode)

int gl_RenderMode(lua_State* L) {
  // Switching into GL_SELECT or GL_FEEDBACK needs the buffer from SelectBuffer or FeedbackBuffer
  // to be given first; the count glRenderMode returns is not pushed, so the script gets no result.
  need(L, lua_isstring(L, 1), "RenderMode");
  glRenderMode(enumArg(L, 1, "RenderMode"));
  return 0;
}

int gl_StencilOp(lua_State* L) {
  need(L, lua_isstring(L, 1) && lua_isstring(L, 2) && lua_isstring(L, 3), "StencilOp");
  // fail and zfail are read into locals for the same reason as in ENUM2: the three names are
  // converted in argument order.
  GLenum fail = enumArg(L, 1, "StencilOp");
  GLenum zfail = enumArg(L, 2, "StencilOp");
  glStencilOp(fail, zfail, enumArg(L, 3, "StencilOp"));
  return 0;
}

// InitNames and PopName work on the selection name stack that LoadName and PushName below fill.
NOARGS(Finish)
NOARGS(Flush)
NOARGS(InitNames)
NOARGS(PopAttrib)
NOARGS(PopName)

#define NUMBER1(Name, convert)          \
  int gl_##Name(lua_State* L) {         \
    need(L, lua_isnumber(L, 1), #Name); \
    gl##Name(convert(L, 1));            \
    return 0;                           \
  }
NUMBER1(ClearIndex, toFloat)
NUMBER1(ClearStencil, toInt)
NUMBER1(LineWidth, toFloat)
NUMBER1(LoadName, toUint)
NUMBER1(PushName, toUint)

int gl_ClearDepth(lua_State* L) {
  need(L, lua_isnumber(L, 1), "ClearDepth");
  glClearDepth(toFloat(L, 1));
  return 0;
}

int gl_PassThrough(lua_State* L) {
  // Unlike need, a non-number here goes to strError, and its result is returned as the member's
  // result.
  if (!lua_isnumber(L, 1)) return strError(L, "PassThrough");
  glPassThrough(toFloat(L, 1));
  return 0;
}

int gl_PointSize(lua_State* L) {
  if (!lua_isnumber(L, 1)) return strError(L, "PointSize");
  glPointSize(toFloat(L, 1));
  return 0;
}

int gl_DepthRange(lua_State* L) {
  // numbers(L, 1, 2) checks arguments 1 through 2; the two values go to GL as near and far.
  need(L, numbers(L, 1, 2), "DepthRange");
  glDepthRange(toFloat(L, 1), toFloat(L, 2));
  return 0;
}

int gl_PixelZoom(lua_State* L) {
  if (!numbers(L, 1, 2)) return strError(L, "PixelZoom");
  glPixelZoom(toFloat(L, 1), toFloat(L, 2));
  return 0;
}

int gl_PolygonOffset(lua_State* L) {
  if (!numbers(L, 1, 2)) return strError(L, "PolygonOffset");
  glPolygonOffset(toFloat(L, 1), toFloat(L, 2));
  return 0;
}

int gl_ClearColor(lua_State* L) {
  // numbers covers arguments 1 to 4, red, green, blue and alpha, so none may be missing.
  need(L, numbers(L, 1, 4), "ClearColor");
  glClearColor(toFloat(L, 1), toFloat(L, 2), toFloat(L, 3), toFloat(L, 4));
  return 0;
}

int gl_ClearAccum(lua_State* L) {
  need(L, numbers(L, 1, 4), "ClearAccum");
  glClearAccum(toFloat(L, 1), toFloat(L, 2), toFloat(L, 3), toFloat(L, 4));
  return 0;
}

int gl_Scissor(lua_State* L) {
  need(L, numbers(L, 1, 4), "Scissor");
  // x, y, width and height go through toInt, as glScissor and glViewport take integers.
  glScissor(toInt(L, 1), toInt(L, 2), toInt(L, 3), toInt(L, 4));
  return 0;
}

int gl_Viewport(lua_State* L) {
  need(L, numbers(L, 1, 4), "Viewport");
  glViewport(toInt(L, 1), toInt(L, 2), toInt(L, 3), toInt(L, 4));
  return 0;
}

int gl_AlphaFunc(lua_State* L) {
  // The comparison name is argument 1 and the reference value argument 2.
  need(L, lua_isstring(L, 1) && lua_isnumber(L, 2), "AlphaFunc");
  glAlphaFunc(enumArg(L, 1, "AlphaFunc"), toFloat(L, 2));
  return 0;
}

int gl_Accum(lua_State* L) {
  need(L, lua_isstring(L, 1) && lua_isnumber(L, 2), "Accum");
  glAccum(enumArg(L, 1, "Accum"), toFloat(L, 2));
  return 0;
}

int gl_BindTexture(lua_State* L) {
  need(L, lua_isstring(L, 1) && lua_isnumber(L, 2), "BindTexture");
  glBindTexture(enumArg(L, 1, "BindTexture"), toUint(L, 2));
  return 0;
}

int gl_GenTextures(lua_State* L) {
  // namesArg vets the count; a negative n still goes to GL, which refuses it, while count is
  // clamped to 0 so the scratch memory and the table stay empty.
  GLsizei n = namesArg(L, 1, "GenTextures");
  size_t count = static_cast<size_t>(std::max(n, 0));
  GLuint* names = scratch<GLuint>(L, count);
  glGenTextures(n, names);
  // The names come back as a sequence: with n of 3 the script gets entries 1 to 3, preallocated by
  // lua_createtable.
  lua_createtable(L, static_cast<int>(count), 0);
  for (size_t i = 0; i < count; ++i) set_field(L, static_cast<unsigned>(i + 1), names[i]);
  return 1;
}

int gl_IsTexture(lua_State* L) {
  need(L, lua_isnumber(L, 1), "IsTexture");
  // The GLboolean becomes a Lua boolean.
  lua_pushboolean(L, glIsTexture(toUint(L, 1)));
  return 1;
}

int gl_CopyPixels(lua_State* L) {
  need(L, numbers(L, 1, 4) && lua_isstring(L, 5), "CopyPixels");
  // The fifth argument names what to copy; the first four are x, y, width and height.
  glCopyPixels(toInt(L, 1), toInt(L, 2), toInt(L, 3), toInt(L, 4), enumArg(L, 5, "CopyPixels"));
  return 0;
}

}  // namespace

// Every gl_ member of this file is listed once; the {nullptr, nullptr} entry ends the array, as
// luaL_Reg lists must.
const luaL_Reg kStateMembers[] = {{"CullFace", gl_CullFace},
                                  {"DepthFunc", gl_DepthFunc},
                                  {"DrawBuffer", gl_DrawBuffer},
                                  {"FrontFace", gl_FrontFace},
                                  {"LogicOp", gl_LogicOp},
                                  {"ReadBuffer", gl_ReadBuffer},
                                  {"ShadeModel", gl_ShadeModel},
                                  {"RenderMode", gl_RenderMode},
                                  {"Clear", gl_Clear},
                                  {"PushAttrib", gl_PushAttrib},
                                  {"PopAttrib", gl_PopAttrib},
                                  {"BlendFunc", gl_BlendFunc},
                                  {"ColorMaterial", gl_ColorMaterial},
                                  {"Hint", gl_Hint},
                                  {"PolygonMode", gl_PolygonMode},
                                  {"StencilOp", gl_StencilOp},
                                  {"Finish", gl_Finish},
                                  {"Flush", gl_Flush},
                                  {"InitNames", gl_InitNames},
                                  {"LoadName", gl_LoadName},
                                  {"PushName", gl_PushName},
                                  {"PopName", gl_PopName},
                                  {"PassThrough", gl_PassThrough},
                                  {"ClearDepth", gl_ClearDepth},
                                  {"ClearIndex", gl_ClearIndex},
                                  {"ClearStencil", gl_ClearStencil},
                                  {"LineWidth", gl_LineWidth},
                                  {"PointSize", gl_PointSize},
                                  {"DepthRange", gl_DepthRange},
                                  {"PixelZoom", gl_PixelZoom},
                                  {"PolygonOffset", gl_PolygonOffset},
                                  {"ClearColor", gl_ClearColor},
                                  {"ClearAccum", gl_ClearAccum},
                                  {"Scissor", gl_Scissor},
                                  {"Viewport", gl_Viewport},
                                  {"AlphaFunc", gl_AlphaFunc},
                                  {"Accum", gl_Accum},
                                  {"BindTexture", gl_BindTexture},
                                  {"GenTextures", gl_GenTextures},
                                  {"IsTexture", gl_IsTexture},
                                  {"CopyPixels", gl_CopyPixels},
                                  {nullptr, nullptr}};

}  // namespace luagl
