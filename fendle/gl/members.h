// What the members of the gl table share across their files: the tables of
// members that the module's opening gathers, reading Lua tables into C++
// arrays, and the drawing state that decides what GL may read.
#pragma once

#include <GL/glew.h>

#include <lua.hpp>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <type_traits>
#include <vector>

#include "fendle/LuaGL_common.h"

namespace luagl {

// The members, by what they do. luaopen_opengl_common registers the first three.
extern const luaL_Reg kStateMembers[];
extern const luaL_Reg kMatrixMembers[];
extern const luaL_Reg kDrawingMembers[];
extern const luaL_Reg kVertexMembers[];
extern const luaL_Reg kParameterMembers[];
extern const luaL_Reg kArrayMembers[];
extern const luaL_Reg kPixelMembers[];
extern const luaL_Reg kQueryMembers[];
extern const luaL_Reg kSelectionMembers[];

// A number converted to T, clamped to T's range; NaN gives 0.
template <class T>
T clampTo(double d) {
  if (std::isnan(d)) return 0;
  if (d <= static_cast<double>(std::numeric_limits<T>::lowest()))
    return std::numeric_limits<T>::lowest();
  if (d >= static_cast<double>(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
  return static_cast<T>(d);
}

// A count of names; negative ones go on to GL, which refuses them.
GLsizei namesArg(lua_State* L, int index, const char* member);

// Reading tables raises no Lua error: the readers below may fill C++ buffers.

template <class T>
T fromNumber(double d) {
  if constexpr (std::is_floating_point_v<T>) {
    return static_cast<T>(d);
  } else {
    return clampTo<T>(d);
  }
}

// t[1] .. t[count] of the table at `index` into `out`; non-numbers read as 0.
template <class T>
void readValues(lua_State* L, int index, T* out, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    lua_rawgeti(L, index, static_cast<int>(i + 1));
    out[i] = fromNumber<T>(lua_tonumber(L, -1));
    lua_pop(L, 1);
  }
}

// t[1] .. t[count] as GL's booleans, by Lua's truth.
void readFlags(lua_State* L, int index, GLboolean* out, size_t count);

// The leading values of a table that GL reads from a fixed-size vector, the
// rest 0. Returns the table's length.
template <class T, size_t N>
size_t readFixed(lua_State* L, int index, T (&out)[N]) {
  size_t n = lua_objlen(L, index);
  std::fill(out, out + N, T());
  readValues(L, index, out, std::min(n, N));
  return n;
}

// The length of the table at `index`, refused beyond kMaxValues.
size_t lengthArg(lua_State* L, int index, const char* member);
// A table argument of at most kMaxValues values; returns its length.
size_t flatArg(lua_State* L, int index, const char* member);

// The table at `index` as a scratch array of at least `minimum` values.
template <class T>
T* tableArg(lua_State* L, int index, const char* member, size_t* length, size_t minimum = 1) {
  *length = lengthArg(L, index, member);
  T* out = scratch<T>(L, std::max(*length, minimum));
  readValues(L, index, out, *length);
  return out;
}

// A table of row tables, every row read with the first row's length.
struct Rows {
  size_t count = 0;
  size_t length = 0;
  size_t values() const { return count * length; }
};

// The shape of the rows at `index`; false when the value or one of its rows is
// not a table, or when they hold more than kMaxValues values.
bool rowsShape(lua_State* L, int index, Rows* rows);
// Whether the value at `index` is a table whose first entry is a table.
bool isRows(lua_State* L, int index);

// Row r goes to out + r * stride.
template <class T>
void readRows(lua_State* L, int index, const Rows& rows, T* out, size_t stride) {
  for (size_t r = 0; r < rows.count; ++r) {
    lua_rawgeti(L, index, static_cast<int>(r + 1));
    readValues(L, lua_gettop(L), out + r * stride, rows.length);
    lua_pop(L, 1);
  }
}

// The rows at `index` as a scratch array, or the member's argument error.
template <class T>
T* rowsArg(lua_State* L, int index, const char* member, Rows* rows) {
  need(L, rowsShape(L, index, rows), member);
  T* out = scratch<T>(L, rows->values());
  readRows(L, index, *rows, out, rows->length);
  return out;
}

// Values per control point of an evaluator target.
GLint mapComponents(GLenum target);

// The client arrays that GL reads when drawing, one per kind; each lives until
// GL has taken the next one of its kind. GL may still hold a pointer to an
// array we have freed (a popped client state brings it back), and it may have
// arrays enabled that no member fills: a draw reads only through a pointer
// that is a live array of ours, in the layout we gave GL.
struct ClientArray {
  ClientArray(GLenum cap, GLenum pointer, GLenum size, GLenum type, GLenum stride)
      : enabled_cap(cap),
        pointer_name(pointer),
        size_name(size),
        type_name(type),
        stride_name(stride) {}
  GLenum enabled_cap;
  GLenum pointer_name;
  GLenum size_name;  // 0 where the size is fixed
  GLenum type_name;  // 0 for edge flags, which have no type
  GLenum stride_name;
  std::vector<double> values;
  std::vector<GLboolean> flags;  // the edge-flag array only
  GLint size = 1;                // values per vertex
  size_t elements = 0;           // whole vertices the array holds

  const void* data() const {
    return enabled_cap == GL_EDGE_FLAG_ARRAY ? static_cast<const void*>(flags.data())
                                             : values.data();
  }
  size_t bytes() const { return values.size() * sizeof(double) + flags.size(); }
  size_t readableVertices() const;
};
extern ClientArray gVertexArray, gNormalArray, gColorArray, gTexCoordArray, gIndexArray,
    gEdgeFlagArray;
extern ClientArray* const kClientArrays[6];

const void* glPointer(GLenum name);
GLint glInteger(GLenum name);

// How many vertices a draw may read: the fewest that an enabled array holds.
// Between Begin and End GL answers no queries (and asking is itself an error
// that a script would see), but the client state cannot change there either:
// the count is also kept from the last change of client state, which only the
// members below make (the library restores what it changes).
extern size_t gReadableVertices;
size_t queryReadableVertices();
void clientStateChanged();
// Enable and Disable switch client arrays too, as EnableClientState does; the
// foreign ones are those that no member fills.
bool isForeignArray(GLenum cap);
bool isClientArray(GLenum cap);

// Whether a Begin may be pending: after Begin, and after display lists, which
// may hold one.
extern bool gMayBeDrawing;
// The GL driver fails when a display list is compiled that calls another
// between Begin and End (one that does not exist, or is deleted before the
// compiling ends): such calls are refused.
extern bool gCompiling;      // a display list is being compiled
extern bool gCompiledBegin;  // and holds a Begin without its End so far

// How many bytes lie behind a selection or feedback buffer that GL has from
// us; 0 for any other pointer.
size_t selectionBytesBehind(const void* pointer);

}  // namespace luagl
