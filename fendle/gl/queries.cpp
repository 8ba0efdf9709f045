// The gl members that read GL's state back: numbers, tables and constant names.
#include "fendle/gl/members.h"

#include "fendle/gl/DefaultPixelStore.h"

namespace luagl {
namespace {

// These four masks are returned as strings through mask2str, not as numbers.
bool isMaskQuery(GLenum pname) {
  return pname == GL_LINE_STIPPLE_PATTERN || pname == GL_STENCIL_VALUE_MASK ||
         pname == GL_STENCIL_WRITEMASK || pname == GL_INDEX_WRITEMASK;
}

// The count of values handed back for a query. Any query not listed here gives 1, even when GL
// writes more, because queryRoom covers the room GL needs.
int queryCount(GLenum pname) {
  switch (pname) {
    case GL_MODELVIEW_MATRIX:
    case GL_PROJECTION_MATRIX:
    case GL_TEXTURE_MATRIX:
      return 16;
    case GL_CURRENT_COLOR:
    case GL_CURRENT_TEXTURE_COORDS:
    case GL_CURRENT_RASTER_COLOR:
    case GL_CURRENT_RASTER_TEXTURE_COORDS:
    case GL_CURRENT_RASTER_POSITION:
    case GL_LIGHT_MODEL_AMBIENT:
    case GL_FOG_COLOR:
    case GL_ACCUM_CLEAR_VALUE:
    case GL_VIEWPORT:
    case GL_SCISSOR_BOX:
    case GL_COLOR_CLEAR_VALUE:
    case GL_COLOR_WRITEMASK:
    case GL_MAP2_GRID_DOMAIN:
    case GL_TEXTURE_ENV_COLOR:
      return 4;
    case GL_CURRENT_NORMAL:
      return 3;
    case GL_POINT_SIZE_RANGE:
    case GL_POLYGON_MODE:
    case GL_DEPTH_RANGE:
    case GL_MAX_VIEWPORT_DIMS:
    case GL_MAP1_GRID_DOMAIN:
    case GL_MAP2_GRID_SEGMENTS:
      return 2;
    default:
      return 1;
  }
}

// Room for whatever GL writes for `pname`: a few queries answer with lists
// whose length is another query's answer.
size_t queryRoom(GLenum pname) {
  // Three queries answer with lists whose length is another query. When that count is 40, the room
  // is 40, and otherwise the room is 16, the largest count in queryCount.
  GLenum count_name = 0;
  if (pname == GL_COMPRESSED_TEXTURE_FORMATS) count_name = GL_NUM_COMPRESSED_TEXTURE_FORMATS;
  if (pname == GL_PROGRAM_BINARY_FORMATS) count_name = GL_NUM_PROGRAM_BINARY_FORMATS;
  if (pname == GL_SHADER_BINARY_FORMATS) count_name = GL_NUM_SHADER_BINARY_FORMATS;
  GLint count = 0;
  if (count_name) glGetIntegerv(count_name, &count);
  // A negative count is treated as 0, so the floor of 16 still applies.
  return std::max<size_t>(16, std::max(count, 0));
}

int gl_Get(lua_State* L) {
  need(L, lua_isstring(L, 1), "Get");
  GLenum pname = enumArg(L, 1, "Get");
  if (isMaskQuery(pname)) {
    GLint mask = 0;
    glGetIntegerv(pname, &mask);
    lua_pushstring(L, mask2str(static_cast<uint32_t>(mask)));
    return 1;
  }
  // The room comes from queryRoom, so a list answer such as GL_COMPRESSED_TEXTURE_FORMATS has
  // space even though only queryCount values are pushed.
  GLdouble* values = scratch<GLdouble>(L, queryRoom(pname));
  values[0] = 1234;
  glGetDoublev(pname, values);
  // Lua gives a C function room for LUA_MINSTACK (20) values: the scratch and
  // at most 16 results fit.
  int n = queryCount(pname);
  // Each value becomes a separate result. GL_VIEWPORT gives four numbers, and GL_MODELVIEW_MATRIX
  // gives sixteen.
  for (int i = 0; i < n; ++i) lua_pushnumber(L, values[i]);
  return n;
}

// The same query as Get, but the values come back in a single table rather than as separate
// results.
int gl_GetArray(lua_State* L) {
  need(L, lua_isstring(L, 1), "GetArray");
  GLenum pname = enumArg(L, 1, "GetArray");
  GLdouble* values = scratch<GLdouble>(L, queryRoom(pname));
  values[0] = 1234;
  glGetDoublev(pname, values);
  pushTable(L, values, queryCount(pname));
  return 1;
}

// Integers are read and each one is turned into its constant name, for queries whose answer is an
// enumerant such as a mode.
int gl_GetConst(lua_State* L) {
  need(L, lua_isstring(L, 1), "GetConst");
  GLenum pname = enumArg(L, 1, "GetConst");
  GLint* values = scratch<GLint>(L, queryRoom(pname));
  glGetIntegerv(pname, values);
  int n = queryCount(pname);
  for (int i = 0; i < n; ++i) lua_pushstring(L, get_str_gl_enum(static_cast<uint32_t>(values[i])));
  return n;
}

int gl_GetClipPlane(lua_State* L) {
  need(L, lua_isstring(L, 1), "GetClipPlane");
  // The equation is zeroed, so a call that GL refuses still returns four numbers.
  GLdouble equation[4] = {0, 0, 0, 0};
  glGetClipPlane(enumArg(L, 1, "GetClipPlane"), equation);
  pushTable(L, equation, 4);
  return 1;
}

int gl_GetError(lua_State* L) {
  // GL keeps its error flags until they are read. Each call takes one error, so a script calls it
  // repeatedly until "NO_ERROR" comes back.
  GLenum error = glGetError();
  lua_pushstring(L, error == GL_NO_ERROR ? "NO_ERROR" : get_str_gl_enum(error));
  return 1;
}

// The floats are widened to doubles for pushTable. count may be at most 16, the buffer's size, and
// callers here pass 1 to 4.
void pushFloats(lua_State* L, const GLfloat* values, int count) {
  double d[16];
  for (int i = 0; i < count; ++i) d[i] = values[i];
  pushTable(L, d, count);
}

int gl_GetLight(lua_State* L) {
  need(L, lua_isstring(L, 1) && lua_isstring(L, 2), "GetLight");
  GLenum light = enumArg(L, 1, "GetLight");
  GLenum pname = enumArg(L, 2, "GetLight");
  GLfloat values[4] = {0, 0, 0, 0};
  glGetLightfv(light, pname, values);
  int n = 1;
  // Colours and the position take four values, the spot direction three, and every other parameter
  // one.
  if (pname == GL_AMBIENT || pname == GL_DIFFUSE || pname == GL_SPECULAR || pname == GL_POSITION)
    n = 4;
  else if (pname == GL_SPOT_DIRECTION)
    n = 3;
  pushFloats(L, values, n);
  return 1;
}

int gl_GetMaterial(lua_State* L) {
  need(L, lua_isstring(L, 1) && lua_isstring(L, 2), "GetMaterial");
  GLenum face = enumArg(L, 1, "GetMaterial");
  GLenum pname = enumArg(L, 2, "GetMaterial");
  GLfloat values[4] = {0, 0, 0, 0};
  glGetMaterialfv(face, pname, values);
  int n = 1;
  // Colours and emission take four values, the colour indexes three, and shininess or any other
  // parameter one.
  if (pname == GL_AMBIENT || pname == GL_DIFFUSE || pname == GL_SPECULAR || pname == GL_EMISSION)
    n = 4;
  else if (pname == GL_COLOR_INDEXES)
    n = 3;
  pushFloats(L, values, n);
  return 1;
}

int gl_GetMap(lua_State* L) {
  need(L, lua_isstring(L, 1) && lua_isstring(L, 2), "GetMap");
  GLenum target = enumArg(L, 1, "GetMap");
  GLenum query = enumArg(L, 2, "GetMap");
  GLint orders[2] = {0, 0};
  glGetMapiv(target, GL_ORDER, orders);
  // For 1D maps, from GL_MAP1_COLOR_4 to GL_MAP1_VERTEX_4, only the first order counts.
  bool one_d = target >= GL_MAP1_COLOR_4 && target <= GL_MAP1_VERTEX_4;
  // The count is the orders multiplied by the values per point. A 2D map of order 4 x 4 with 3
  // components holds 48.
  int64_t n = int64_t{std::max(orders[0], 0)} * (one_d ? 1 : std::max(orders[1], 0)) *
              mapComponents(target);
  // At least 4 doubles are reserved, because a domain query writes up to 4 values even when the
  // orders are 0.
  GLdouble* values = scratch<GLdouble>(L, std::max<int64_t>(n, 4));  // DOMAIN gives up to 4
  glGetMapdv(target, query, values);
  pushTable(L, values, static_cast<size_t>(n));
  return 1;
}

int gl_GetPixelMap(lua_State* L) {
  need(L, lua_isstring(L, 1), "GetPixelMap");
  GLenum map = enumArg(L, 1, "GetPixelMap");
  // R_TO_R keeps the default. Each listed map adds the fixed distance between the map enums and
  // their size enums, so I_TO_R becomes I_TO_R_SIZE.
  GLenum size_name = GL_PIXEL_MAP_R_TO_R_SIZE;
  switch (map) {
    case GL_PIXEL_MAP_I_TO_I:
    case GL_PIXEL_MAP_S_TO_S:
    case GL_PIXEL_MAP_I_TO_R:
    case GL_PIXEL_MAP_I_TO_G:
    case GL_PIXEL_MAP_I_TO_B:
    case GL_PIXEL_MAP_I_TO_A:
    case GL_PIXEL_MAP_G_TO_G:
    case GL_PIXEL_MAP_B_TO_B:
    case GL_PIXEL_MAP_A_TO_A:
      size_name = map + (GL_PIXEL_MAP_I_TO_I_SIZE - GL_PIXEL_MAP_I_TO_I);
  }
  GLint size = 0;
  glGetIntegerv(size_name, &size);
  // At least one float is reserved, so a map of size 0 still gives GL a buffer.
  GLfloat* values = scratch<GLfloat>(L, std::max(size, 1));
  glGetPixelMapfv(map, values);
  lua_createtable(L, std::max(size, 0), 0);
  for (GLint i = 0; i < size; ++i) set_field(L, static_cast<unsigned>(i + 1), values[i]);
  return 1;
}

// How many bytes lie behind a pointer that GL has from us; 0 for one we do not know.
size_t bytesBehind(const void* pointer) {
  for (const ClientArray* a : kClientArrays)
    if (pointer == a->data()) return a->bytes();
  return selectionBytesBehind(pointer);
}

// The second argument is how many values to read. The count is capped at what lies behind the
// pointer, so a pointer that is not ours gives an empty table, and a null pointer returns nothing.
int gl_GetPointer(lua_State* L) {
  need(L, lua_isstring(L, 1) && lua_isnumber(L, 2), "GetPointer");
  GLenum pname = enumArg(L, 1, "GetPointer");
  const void* pointer = glPointer(pname);
  if (!pointer) return 0;
  bool bytes = pname == GL_EDGE_FLAG_ARRAY_POINTER;
  // Edge flags are single bytes and every other array holds doubles. A vertex array of 96 bytes
  // offers 12 values, so asking for 20 returns 12.
  size_t available = bytesBehind(pointer) / (bytes ? 1 : sizeof(double));
  size_t n = std::min(static_cast<size_t>(std::max(toInt(L, 2), 0)), available);
  lua_createtable(L, static_cast<int>(n), 0);
  for (size_t i = 0; i < n; ++i) {
    double value =
        bytes ? static_cast<const GLboolean*>(pointer)[i] : static_cast<const double*>(pointer)[i];
    set_field(L, static_cast<unsigned>(i + 1), value);
  }
  return 1;
}

int gl_GetPolygonStipple(lua_State* L) {
  GLubyte mask[1024] = {};
  {
    DefaultPixelStore store;
    glGetPolygonStipple(mask);
  }
  lua_createtable(L, 1024, 0);
  // Every entry of the zeroed buffer is pushed, including those GL left at 0.
  for (int i = 0; i < 1024; ++i) set_field(L, i + 1, mask[i]);
  return 1;
}

int gl_GetString(lua_State* L) {
  need(L, lua_isstring(L, 1), "GetString");
  lua_pushstring(L, reinterpret_cast<const char*>(glGetString(enumArg(L, 1, "GetString"))));
  return 1;
}

// The mode comes back as a constant name and the colour as a table of four. Any other name goes to
// strError.
int gl_GetTexEnv(lua_State* L) {
  need(L, lua_isstring(L, 1), "GetTexEnv");
  GLenum pname = enumArg(L, 1, "GetTexEnv");
  if (pname == GL_TEXTURE_ENV_MODE) {
    GLint mode = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, pname, &mode);
    lua_pushstring(L, get_str_gl_enum(static_cast<uint32_t>(mode)));
  } else if (pname == GL_TEXTURE_ENV_COLOR) {
    GLfloat color[4] = {0, 0, 0, 0};
    glGetTexEnvfv(GL_TEXTURE_ENV, pname, color);
    pushFloats(L, color, 4);
  } else {
    strError(L, "GetTexEnv");
  }
  return 1;
}

// The mode comes back as a constant name. Any other parameter, such as a plane, comes back as four
// doubles.
int gl_GetTexGen(lua_State* L) {
  need(L, lua_isstring(L, 1) && lua_isstring(L, 2), "GetTexGen");
  GLenum coord = enumArg(L, 1, "GetTexGen");
  GLenum pname = enumArg(L, 2, "GetTexGen");
  if (pname == GL_TEXTURE_GEN_MODE) {
    GLint mode = 0;
    glGetTexGeniv(coord, pname, &mode);
    lua_pushstring(L, get_str_gl_enum(static_cast<uint32_t>(mode)));
  } else {
    GLdouble values[4] = {0, 0, 0, 0};
    glGetTexGendv(coord, pname, values);
    pushTable(L, values, 4);
  }
  return 1;
}

// cachedEnum reads both names here. The border colour gives four floats, the priority a number,
// and everything else the constant name of the first integer.
int gl_GetTexParameter(lua_State* L) {
  need(L, lua_isstring(L, 1) && lua_isstring(L, 2), "GetTexParameter");
  GLenum target = cachedEnum(L, 1);
  GLenum pname = cachedEnum(L, 2);
  GLfloat values[4] = {0, 0, 0, 0};
  if (pname == GL_TEXTURE_BORDER_COLOR) {
    glGetTexParameterfv(target, pname, values);
    pushFloats(L, values, 4);
  } else if (pname == GL_TEXTURE_PRIORITY) {
    glGetTexParameterfv(target, pname, values);
    lua_pushnumber(L, values[0]);
  } else {
    GLint value[4] = {0, 0, 0, 0};
    glGetTexParameteriv(target, pname, value);
    lua_pushstring(L, get_str_gl_enum(static_cast<uint32_t>(value[0])));
  }
  return 1;
}

// Only the first float is returned, which is enough for level parameters such as the width or the
// border.
int gl_GetTexLevelParameter(lua_State* L) {
  need(L, lua_isstring(L, 1) && lua_isnumber(L, 2) && lua_isstring(L, 3), "GetTexLevelParameter");
  GLenum target = enumArg(L, 1, "GetTexLevelParameter");
  GLenum pname = enumArg(L, 3, "GetTexLevelParameter");
  GLfloat values[4] = {0, 0, 0, 0};
  glGetTexLevelParameterfv(target, toInt(L, 2), pname, values);
  lua_pushnumber(L, values[0]);
  return 1;
}

int gl_GetTexImage(lua_State* L) {
  need(L, lua_isstring(L, 1) && lua_isnumber(L, 2) && lua_isstring(L, 3), "GetTexImage");
  GLenum target = enumArg(L, 1, "GetTexImage");
  GLenum format = enumArg(L, 3, "GetTexImage");
  int components = 0;
  // RGB and RGBA also lie within the COLOR_INDEX to LUMINANCE range, so they are tested before the
  // one-component range.
  if (format == GL_RGB)
    components = 3;
  else if (format == GL_RGBA)
    components = 4;
  else if (format == GL_LUMINANCE_ALPHA)
    components = 2;
  else if (format >= GL_COLOR_INDEX && format <= GL_LUMINANCE)
    components = 1;
  else
    strError(L, "GetTexImage");
  GLint level = toInt(L, 2), width = 0, height = 0, depth = 0;
  glGetTexLevelParameteriv(target, level, GL_TEXTURE_WIDTH, &width);
  glGetTexLevelParameteriv(target, level, GL_TEXTURE_HEIGHT, &height);
  glGetTexLevelParameteriv(target, level, GL_TEXTURE_DEPTH, &depth);
  // n covers one layer, while room multiplies by the depth (at least 1) so a whole 3D image fits.
  // A 4 x 4 RGB texture of depth 2 gives n = 48 and room = 96.
  int64_t n = int64_t{std::max(width, 0)} * std::max(height, 0) * components;
  int64_t room = n * std::max(depth, 1);
  need(L, room <= static_cast<int64_t>(kMaxValues), "GetTexImage");
  GLfloat* pixels = scratch<GLfloat>(L, static_cast<size_t>(room));
  {
    DefaultPixelStore store;
    glGetTexImage(target, level, format, GL_FLOAT, pixels);
  }
  // Only the first n floats, one layer, go into the table.
  lua_createtable(L, static_cast<int>(n), 0);
  for (int64_t i = 0; i < n; ++i) set_field(L, static_cast<unsigned>(i + 1), pixels[i]);
  return 1;
}

int gl_IsEnabled(lua_State* L) {
  need(L, lua_isstring(L, 1), "IsEnabled");
  lua_pushboolean(L, glIsEnabled(enumArg(L, 1, "IsEnabled")));
  return 1;
}

}  // namespace

// The members that read state back, ended by the null pair.
const luaL_Reg kQueryMembers[] = {{"Get", gl_Get},
                                  {"GetArray", gl_GetArray},
                                  {"GetConst", gl_GetConst},
                                  {"GetClipPlane", gl_GetClipPlane},
                                  {"GetError", gl_GetError},
                                  {"GetLight", gl_GetLight},
                                  {"GetMaterial", gl_GetMaterial},
                                  {"GetMap", gl_GetMap},
                                  {"GetPixelMap", gl_GetPixelMap},
                                  {"GetPointer", gl_GetPointer},
                                  {"GetPolygonStipple", gl_GetPolygonStipple},
                                  {"GetString", gl_GetString},
                                  {"GetTexEnv", gl_GetTexEnv},
                                  {"GetTexGen", gl_GetTexGen},
                                  {"GetTexParameter", gl_GetTexParameter},
                                  {"GetTexLevelParameter", gl_GetTexLevelParameter},
                                  {"GetTexImage", gl_GetTexImage},
                                  {"IsEnabled", gl_IsEnabled},
                                  {nullptr, nullptr}};

}  // namespace luagl
