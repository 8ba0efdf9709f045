// The gl members that hand GL client arrays, and those that draw from tables of
// indices or lists.
#include "fendle/gl/members.h"

namespace luagl {

namespace {

// Arrays GL reads when enabled that no member fills; scripts could name them
// by OR-ing names.
const GLenum kForeignArrays[] = {GL_FOG_COORD_ARRAY, GL_SECONDARY_COLOR_ARRAY};

}  // namespace

ClientArray gVertexArray{GL_VERTEX_ARRAY, GL_VERTEX_ARRAY_POINTER, GL_VERTEX_ARRAY_SIZE,
                         GL_VERTEX_ARRAY_TYPE, GL_VERTEX_ARRAY_STRIDE};
ClientArray gNormalArray{GL_NORMAL_ARRAY, GL_NORMAL_ARRAY_POINTER, 0, GL_NORMAL_ARRAY_TYPE,
                         GL_NORMAL_ARRAY_STRIDE};
ClientArray gColorArray{GL_COLOR_ARRAY, GL_COLOR_ARRAY_POINTER, GL_COLOR_ARRAY_SIZE,
                        GL_COLOR_ARRAY_TYPE, GL_COLOR_ARRAY_STRIDE};
ClientArray gTexCoordArray{GL_TEXTURE_COORD_ARRAY, GL_TEXTURE_COORD_ARRAY_POINTER,
                           GL_TEXTURE_COORD_ARRAY_SIZE, GL_TEXTURE_COORD_ARRAY_TYPE,
                           GL_TEXTURE_COORD_ARRAY_STRIDE};
ClientArray gIndexArray{GL_INDEX_ARRAY, GL_INDEX_ARRAY_POINTER, 0, GL_INDEX_ARRAY_TYPE,
                        GL_INDEX_ARRAY_STRIDE};
ClientArray gEdgeFlagArray{GL_EDGE_FLAG_ARRAY, GL_EDGE_FLAG_ARRAY_POINTER, 0, 0,
                           GL_EDGE_FLAG_ARRAY_STRIDE};
ClientArray* const kClientArrays[6] = {&gVertexArray,   &gNormalArray, &gColorArray,
                                       &gTexCoordArray, &gIndexArray,  &gEdgeFlagArray};

const void* glPointer(GLenum name) {
  void* pointer = nullptr;
  glGetPointerv(name, &pointer);
  return pointer;
}

GLint glInteger(GLenum name) {
  GLint value = -1;
  glGetIntegerv(name, &value);
  return value;
}

size_t ClientArray::readableVertices() const {
  if (!data() || glPointer(pointer_name) != data()) return 0;
  if (glInteger(stride_name) != 0) return 0;
  if (type_name && glInteger(type_name) != GL_DOUBLE) return 0;
  if (size_name && glInteger(size_name) != size) return 0;
  return elements;
}

size_t gReadableVertices = 0;  // no array of ours yet, nothing to read

size_t queryReadableVertices() {
  if (glInteger(GL_CLIENT_ATTRIB_STACK_DEPTH) < 0) return gReadableVertices;
  for (GLenum foreign : kForeignArrays)
    if (glIsEnabled(foreign)) return 0;
  size_t limit = std::numeric_limits<size_t>::max();
  for (const ClientArray* a : kClientArrays)
    if (glIsEnabled(a->enabled_cap)) limit = std::min(limit, a->readableVertices());
  return limit;
}

void clientStateChanged() {
  gReadableVertices = queryReadableVertices();
}

bool isForeignArray(GLenum cap) {
  return std::find(std::begin(kForeignArrays), std::end(kForeignArrays), cap) !=
         std::end(kForeignArrays);
}

// Enable and Disable switch client arrays too, as EnableClientState does.
bool isClientArray(GLenum cap) {
  for (const ClientArray* a : kClientArrays)
    if (a->enabled_cap == cap) return true;
  return isForeignArray(cap);
}

namespace {

// Hands GL a new array of `count` values (room for one at least), filled by
// `read`, and keeps it once GL holds it; GL keeps the previous pointer when it
// refuses the call, and then so do we. False when there is no memory for it;
// raises nothing, so that the caller raises once the buffers are gone.
template <class T, class Read, class Give>
bool replaceClientArray(ClientArray& array, std::vector<T>& kept, size_t count, GLint size,
                        Read read, Give give) {
  std::vector<T> fresh;
  try {
    fresh.resize(std::max<size_t>(count, 1));
  } catch (const std::bad_alloc&) {
    return false;
  }
  read(fresh.data());
  give(fresh.data());
  if (glPointer(array.pointer_name) != fresh.data()) return true;
  kept.swap(fresh);
  array.size = size;
  array.elements = size > 0 ? count / size : 0;
  clientStateChanged();
  return true;
}

// An array of numbers: a flat table, or rows when `rows` is given.
template <class Give>
int numberArray(lua_State* L, ClientArray& array, const Rows* rows, GLint size, Give give) {
  size_t count = rows ? rows->values() : lua_objlen(L, 1);
  auto read = [&](double* out) {
    if (rows)
      readRows(L, 1, *rows, out, rows->length);
    else
      readValues(L, 1, out, count);
  };
  if (!replaceClientArray(array, array.values, count, size, read, give))
    return luaL_error(L, "not enough memory");
  return 0;
}

// The vertex, colour and texture-coordinate arrays: a flat table with a size,
// or rows whose length is the size.
template <class Give>
int sizedPointer(lua_State* L, ClientArray& array, const char* member, Give give) {
  Rows rows;
  bool flat = lua_isnumber(L, 2);
  if (flat)
    flatArg(L, 1, member);
  else
    need(L, rowsShape(L, 1, &rows), member);
  GLint size = flat ? toInt(L, 2) : static_cast<GLint>(rows.length);
  return numberArray(L, array, flat ? nullptr : &rows, size, [&](const void* p) { give(size, p); });
}

int gl_VertexPointer(lua_State* L) {
  return sizedPointer(L, gVertexArray, "VertexPointer",
                      [](GLint size, const void* p) { glVertexPointer(size, GL_DOUBLE, 0, p); });
}

int gl_ColorPointer(lua_State* L) {
  return sizedPointer(L, gColorArray, "ColorPointer",
                      [](GLint size, const void* p) { glColorPointer(size, GL_DOUBLE, 0, p); });
}

int gl_TexCoordPointer(lua_State* L) {
  return sizedPointer(L, gTexCoordArray, "TexCoordPointer",
                      [](GLint size, const void* p) { glTexCoordPointer(size, GL_DOUBLE, 0, p); });
}

int gl_NormalPointer(lua_State* L) {
  need(L, lua_istable(L, 1), "NormalPointer");
  Rows rows;
  bool flat = !isRows(L, 1);
  if (flat)
    lengthArg(L, 1, "NormalPointer");
  else
    need(L, rowsShape(L, 1, &rows), "NormalPointer");
  return numberArray(L, gNormalArray, flat ? nullptr : &rows, 3,
                     [](const void* p) { glNormalPointer(GL_DOUBLE, 0, p); });
}

int gl_IndexPointer(lua_State* L) {
  flatArg(L, 1, "IndexPointer");
  return numberArray(L, gIndexArray, nullptr, 1,
                     [](const void* p) { glIndexPointer(GL_DOUBLE, 0, p); });
}

int gl_EdgeFlagPointer(lua_State* L) {
  size_t count = flatArg(L, 1, "EdgeFlagPointer");
  auto read = [&](GLboolean* out) { readFlags(L, 1, out, count); };
  auto give = [](const void* p) { glEdgeFlagPointer(0, p); };
  if (!replaceClientArray(gEdgeFlagArray, gEdgeFlagArray.flags, count, 1, read, give))
    return luaL_error(L, "not enough memory");
  return 0;
}

int gl_DrawElements(lua_State* L) {
  need(L, lua_isstring(L, 1) && lua_istable(L, 2), "DrawElements");
  GLenum mode = enumArg(L, 1, "DrawElements");
  size_t n = 0;
  const GLushort* indices = tableArg<GLushort>(L, 2, "DrawElements", &n);
  if (n > 0)
    need(L, *std::max_element(indices, indices + n) < queryReadableVertices(), "DrawElements");
  glDrawElements(mode, static_cast<GLsizei>(n), GL_UNSIGNED_SHORT, indices);
  return 0;
}

int gl_CallLists(lua_State* L) {
  need(L, lua_istable(L, 1) && !gCompiledBegin, "CallLists");
  size_t n = 0;
  const GLfloat* lists = tableArg<GLfloat>(L, 1, "CallLists", &n);
  glCallLists(static_cast<GLsizei>(n), GL_FLOAT, lists);
  gMayBeDrawing = true;
  return 0;
}

}  // namespace

const luaL_Reg kArrayMembers[] = {{"VertexPointer", gl_VertexPointer},
                                  {"ColorPointer", gl_ColorPointer},
                                  {"TexCoordPointer", gl_TexCoordPointer},
                                  {"NormalPointer", gl_NormalPointer},
                                  {"IndexPointer", gl_IndexPointer},
                                  {"EdgeFlagPointer", gl_EdgeFlagPointer},
                                  {"DrawElements", gl_DrawElements},
                                  {"CallLists", gl_CallLists},
                                  {nullptr, nullptr}};

}  // namespace luagl
