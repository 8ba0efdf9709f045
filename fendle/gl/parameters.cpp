// The gl members that set parameters by name: write masks, lights and
// materials, fog, texturing, pixel transfer, stencil and line stipple, and the
// clip planes and matrices given as tables. GL reads at most four values for a
// vector parameter: tables are padded to four.
#include "fendle/gl/members.h"

namespace luagl {
namespace {

// Only a real boolean passes. A number such as 0, which Lua counts as true, is refused rather than
// turning depth writes on.
int gl_DepthMask(lua_State* L) {
  need(L, lua_isboolean(L, 1), "DepthMask");
  glDepthMask(lua_toboolean(L, 1) ? GL_TRUE : GL_FALSE);
  return 0;
}

int gl_ColorMask(lua_State* L) {
  // All four arguments must be booleans, in the order red, green, blue, alpha.
  for (int i = 1; i <= 4; ++i) need(L, lua_isboolean(L, i), "ColorMask");
  glColorMask(lua_toboolean(L, 1), lua_toboolean(L, 2), lua_toboolean(L, 3), lua_toboolean(L, 4));
  return 0;
}

// The third argument is either a vector table or a single number. The light and its parameter are
// both constant names.
int gl_Light(lua_State* L) {
  need(L, lua_isstring(L, 1) && lua_isstring(L, 2) && (lua_istable(L, 3) || lua_isnumber(L, 3)),
       "Light");
  GLenum light = enumArg(L, 1, "Light");
  GLenum pname = enumArg(L, 2, "Light");
  if (lua_istable(L, 3)) {
    GLfloat v[4];
    // readFixed zero-fills the four floats and reads at most four entries. So {1, 0.5} becomes {1,
    // 0.5, 0, 0}, and a fifth entry is never read.
    readFixed(L, 3, v);
    glLightfv(light, pname, v);
  } else {
    // A number takes the scalar path, for parameters such as a spot exponent or an attenuation.
    glLightf(light, pname, toFloat(L, 3));
  }
  return 0;
}

int gl_Material(lua_State* L) {
  need(L, lua_isstring(L, 1) && lua_isstring(L, 2) && (lua_istable(L, 3) || lua_isnumber(L, 3)),
       "Material");
  GLenum face = enumArg(L, 1, "Material");
  GLenum pname = enumArg(L, 2, "Material");
  if (lua_istable(L, 3)) {
    GLfloat v[4];
    readFixed(L, 3, v);
    glMaterialfv(face, pname, v);
  } else {
    glMaterialf(face, pname, toFloat(L, 3));
  }
  return 0;
}

int gl_LightModel(lua_State* L) {
  need(L, lua_isstring(L, 1) && (lua_istable(L, 2) || lua_isnumber(L, 2)), "LightModel");
  GLenum pname = enumArg(L, 1, "LightModel");
  if (lua_istable(L, 2)) {
    GLfloat v[4];
    readFixed(L, 2, v);
    glLightModelfv(pname, v);
  } else {
    glLightModelf(pname, toFloat(L, 2));
  }
  return 0;
}

// The setters whose parameter may be a table, a number or a constant name (an
// unknown name goes on to GL, which reports it).
enum class ParamKind { Table, Number, Constant, Other };
// lua_type is tested rather than lua_isnumber or lua_isstring, because lua_isstring also accepts
// numbers. Without it, 2 would be taken as a constant name and the string "10" as a number.
ParamKind paramKind(lua_State* L, int index) {
  if (lua_istable(L, index)) return ParamKind::Table;
  if (lua_type(L, index) == LUA_TNUMBER) return ParamKind::Number;
  if (lua_type(L, index) == LUA_TSTRING) return ParamKind::Constant;
  return ParamKind::Other;
}

int gl_Fog(lua_State* L) {
  ParamKind kind = paramKind(L, 2);
  need(L, lua_isstring(L, 1) && kind != ParamKind::Other, "Fog");
  GLenum pname = enumArg(L, 1, "Fog");
  if (kind == ParamKind::Table) {
    GLfloat v[4];
    readFixed(L, 2, v);
    glFogfv(pname, v);
  } else if (kind == ParamKind::Number) {
    glFogf(pname, toFloat(L, 2));
  } else {
    // A constant name becomes its GLenum through cachedEnum and goes to GL as an integer
    // parameter.
    glFogi(pname, static_cast<GLint>(cachedEnum(L, 2)));
  }
  return 0;
}

// The target is always GL_TEXTURE_ENV, so the script gives only the parameter name and its value.
int gl_TexEnv(lua_State* L) {
  ParamKind kind = paramKind(L, 2);
  need(L, lua_isstring(L, 1) && kind != ParamKind::Other, "TexEnv");
  GLenum pname = enumArg(L, 1, "TexEnv");
  if (kind == ParamKind::Table) {
    GLfloat v[4];
    readFixed(L, 2, v);
    glTexEnvfv(GL_TEXTURE_ENV, pname, v);
  } else if (kind == ParamKind::Number) {
    glTexEnvf(GL_TEXTURE_ENV, pname, toFloat(L, 2));
  } else {
    glTexEnvi(GL_TEXTURE_ENV, pname, static_cast<GLint>(cachedEnum(L, 2)));
  }
  return 0;
}

int gl_TexParameter(lua_State* L) {
  ParamKind kind = paramKind(L, 3);
  need(L, lua_isstring(L, 1) && lua_isstring(L, 2) && kind != ParamKind::Other, "TexParameter");
  GLenum target = enumArg(L, 1, "TexParameter");
  GLenum pname = enumArg(L, 2, "TexParameter");
  if (kind == ParamKind::Table) {
    GLfloat v[4];
    readFixed(L, 3, v);
    glTexParameterfv(target, pname, v);
  } else if (kind == ParamKind::Number) {
    glTexParameterf(target, pname, toFloat(L, 3));
  } else {
    glTexParameteri(target, pname, static_cast<GLint>(cachedEnum(L, 3)));
  }
  return 0;
}

// No single number is accepted here. A table gives a plane of four doubles for glTexGendv, and a
// constant gives a mode through glTexGeni.
int gl_TexGen(lua_State* L) {
  ParamKind kind = paramKind(L, 3);
  need(L,
       lua_isstring(L, 1) && lua_isstring(L, 2) &&
           (kind == ParamKind::Table || kind == ParamKind::Constant),
       "TexGen");
  GLenum coord = enumArg(L, 1, "TexGen");
  GLenum pname = enumArg(L, 2, "TexGen");
  if (kind == ParamKind::Table) {
    GLdouble v[4];
    readFixed(L, 3, v);
    glTexGendv(coord, pname, v);
  } else {
    glTexGeni(coord, pname, static_cast<GLint>(cachedEnum(L, 3)));
  }
  return 0;
}

// A boolean becomes 1 or 0, for the flag parameters. Any other value passes through toFloat.
int gl_PixelStore(lua_State* L) {
  need(L, lua_isstring(L, 1) && (lua_isnumber(L, 2) || lua_isboolean(L, 2)), "PixelStore");
  GLenum pname = enumArg(L, 1, "PixelStore");
  glPixelStoref(pname, lua_isboolean(L, 2) ? (lua_toboolean(L, 2) ? 1.0f : 0.0f) : toFloat(L, 2));
  return 0;
}

int gl_PixelTransfer(lua_State* L) {
  need(L, lua_isstring(L, 1) && (lua_isnumber(L, 2) || lua_isboolean(L, 2)), "PixelTransfer");
  GLenum pname = enumArg(L, 1, "PixelTransfer");
  glPixelTransferf(pname,
                   lua_isboolean(L, 2) ? (lua_toboolean(L, 2) ? 1.0f : 0.0f) : toFloat(L, 2));
  return 0;
}

// The whole table becomes the map, and its length is the map's size. tableArg reserves at least
// one value, so an empty table still gives GL a buffer, with a size of 0.
int gl_PixelMap(lua_State* L) {
  need(L, lua_isstring(L, 1) && lua_istable(L, 2), "PixelMap");
  GLenum map = enumArg(L, 1, "PixelMap");
  size_t n = 0;
  const GLfloat* values = tableArg<GLfloat>(L, 2, "PixelMap", &n);
  glPixelMapfv(map, static_cast<GLsizei>(n), values);
  return 0;
}

// The arguments are the comparison function's name, the reference value, and the mask, which
// maskArg reads into mask.
int gl_StencilFunc(lua_State* L) {
  GLuint mask = 0;
  need(L, lua_isstring(L, 1) && lua_isnumber(L, 2) && maskArg(L, 3, &mask), "StencilFunc");
  glStencilFunc(enumArg(L, 1, "StencilFunc"), toInt(L, 2), mask);
  return 0;
}

int gl_StencilMask(lua_State* L) {
  GLuint mask = 0;
  need(L, maskArg(L, 1, &mask), "StencilMask");
  glStencilMask(mask);
  return 0;
}

int gl_IndexMask(lua_State* L) {
  GLuint mask = 0;
  need(L, maskArg(L, 1, &mask), "IndexMask");
  glIndexMask(mask);
  return 0;
}

// The first argument is the repeat factor. The cast keeps only the low 16 bits of whatever maskArg
// read, which is the width of GL's pattern.
int gl_LineStipple(lua_State* L) {
  GLuint pattern = 0;
  need(L, lua_isnumber(L, 1) && maskArg(L, 2, &pattern), "LineStipple");
  glLineStipple(toInt(L, 1), static_cast<GLushort>(pattern));
  return 0;
}

// Missing coefficients read as 0, so {0, 1} gives the plane 0x + 1y + 0z + 0w.
int gl_ClipPlane(lua_State* L) {
  need(L, lua_isstring(L, 1) && lua_istable(L, 2), "ClipPlane");
  GLenum plane = enumArg(L, 1, "ClipPlane");
  GLdouble equation[4];
  readFixed(L, 2, equation);
  glClipPlane(plane, equation);
  return 0;
}

// At least 16 values are required. readFixed takes the first 16 in GL's column-major order, and
// any further entries are ignored.
int gl_LoadMatrix(lua_State* L) {
  need(L, tableLength(L, 1) >= 16, "LoadMatrix");
  GLdouble m[16];
  readFixed(L, 1, m);
  glLoadMatrixd(m);
  return 0;
}

// The same reading as LoadMatrix, but the current matrix is multiplied by the 16 values instead of
// replaced.
int gl_MultMatrix(lua_State* L) {
  need(L, tableLength(L, 1) >= 16, "MultMatrix");
  GLdouble m[16];
  readFixed(L, 1, m);
  glMultMatrixd(m);
  return 0;
}

}  // namespace

// The members that a table, a number or a constant name can set, ended by the null pair.
const luaL_Reg kParameterMembers[] = {{"DepthMask", gl_DepthMask},
                                      {"ColorMask", gl_ColorMask},
                                      {"Light", gl_Light},
                                      {"Material", gl_Material},
                                      {"LightModel", gl_LightModel},
                                      {"Fog", gl_Fog},
                                      {"TexEnv", gl_TexEnv},
                                      {"TexParameter", gl_TexParameter},
                                      {"TexGen", gl_TexGen},
                                      {"PixelStore", gl_PixelStore},
                                      {"PixelTransfer", gl_PixelTransfer},
                                      {"PixelMap", gl_PixelMap},
                                      {"StencilFunc", gl_StencilFunc},
                                      {"StencilMask", gl_StencilMask},
                                      {"IndexMask", gl_IndexMask},
                                      {"LineStipple", gl_LineStipple},
                                      {"ClipPlane", gl_ClipPlane},
                                      {"LoadMatrix", gl_LoadMatrix},
                                      {"MultMatrix", gl_MultMatrix},
                                      {nullptr, nullptr}};

}  // namespace luagl
