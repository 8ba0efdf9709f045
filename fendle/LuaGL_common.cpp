// The gl table: thin wrappers of OpenGL 1.1 for the scripts. Constants travel as
// their names without "GL_", masks as names or strings of binary digits, arrays
// as Lua tables. Every member raises one of two errors of its own: a wrong type
// or count, or a constant name that is not in the table.
#include "fendle/LuaGL_common.h"

#include <GL/glew.h>

#include <lua.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Tarn/Base.h"

const gl_str_value gl_constants[] = {
#include "fendle/LuaGL_common.inc"
};
const size_t gl_constant_count = sizeof(gl_constants) / sizeof(gl_constants[0]);

namespace {

std::map<std::string, uint32_t, std::less<>>& stringToEnum() {
  static std::map<std::string, uint32_t, std::less<>> map;
  return map;
}
std::unordered_map<uint32_t, const char*>& enumToString() {
  static std::unordered_map<uint32_t, const char*> map;
  return map;
}

}  // namespace

void luagl_table() {
  static bool filled = false;
  if (filled) return;
  filled = true;
  for (size_t i = 0; i < gl_constant_count; ++i) {
    const gl_str_value& c = gl_constants[i];
    if (stringToEnum().count(c.str)) {
      LOG("what what %s\n", c.str);
      ASSERT(!"a constant name appears twice");
    }
    stringToEnum()[c.str] = c.value;
    enumToString().emplace(c.value, c.str);  // the first name of a value stays
  }
}

uint32_t get_enum(const char* name, size_t length) {
  auto& map = stringToEnum();
  auto it = map.find(std::string_view(name, length));
  return it == map.end() ? ENUM_ERROR : it->second;
}

// The character right after a comma always belongs to the next name: the search
// for the following comma starts one further.
uint32_t get_gl_enum_text(const char* text, size_t length) {
  uint32_t result = 0;
  bool found = false;
  size_t start = 0, scan = 0;
  for (;;) {
    const void* comma = scan < length ? std::memchr(text + scan, ',', length - scan) : nullptr;
    size_t end = comma ? static_cast<const char*>(comma) - text : length;
    uint32_t value = get_enum(text + start, end - start);
    if (value != ENUM_ERROR) {
      result |= value;
      found = true;
    }
    if (!comma) break;
    start = end + 1;
    scan = start + 1;
  }
  return found ? result : ENUM_ERROR;
}

uint32_t get_gl_enum(lua_State* L, int index) {
  if (lua_type(L, index) != LUA_TSTRING) return ENUM_ERROR;  // a number names nothing
  size_t length = 0;
  const char* text = lua_tolstring(L, index, &length);
  return get_gl_enum_text(text, length);
}

const char* get_str_gl_enum(uint32_t value) {
  auto it = enumToString().find(value);
  return it == enumToString().end() ? "ENUM_ERROR" : it->second;
}

uint32_t str2mask(const char* text, size_t length) {
  uint32_t mask = 0;
  for (size_t i = 0; i < length; ++i) mask = (mask << 1) | (text[i] == '1' ? 1u : 0u);
  return mask;
}
uint32_t str2mask(const char* text) {
  return str2mask(text, std::strlen(text));
}

const char* mask2str(uint32_t mask) {
  static char text[17];
  for (int bit = 15; bit >= 0; --bit) text[15 - bit] = (mask >> bit) & 1 ? '1' : '0';
  text[16] = '\0';
  return text;
}

void set_field(lua_State* L, unsigned int key, double value) {
  lua_pushnumber(L, value);
  lua_rawseti(L, -2, static_cast<int>(key));
}

namespace luagl {

// The members' cache of whole argument strings, shared by every member of a
// Lua state; it only ever holds names that were found.
const char kEnumCacheKey[] = "luagl.enum_cache";
constexpr int kEnumCacheLimit = 4096;

template <class T>
T clampTo(double d) {
  if (std::isnan(d)) return 0;
  if (d <= static_cast<double>(std::numeric_limits<T>::lowest()))
    return std::numeric_limits<T>::lowest();
  if (d >= static_cast<double>(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
  return static_cast<T>(d);
}

int argError(lua_State* L, const char* member) {
  return luaL_error(L, "incorrect argument to function 'gl.%s'", member);
}
int strError(lua_State* L, const char* member) {
  return luaL_error(L, "incorrect string argument to function 'gl.%s'", member);
}

uint32_t cachedEnum(lua_State* L, int index) {
  if (lua_type(L, index) != LUA_TSTRING) return ENUM_ERROR;
  lua_pushvalue(L, index);
  lua_rawget(L, lua_upvalueindex(1));
  if (lua_type(L, -1) == LUA_TNUMBER) {
    uint32_t value = clampTo<uint32_t>(lua_tonumber(L, -1));
    lua_pop(L, 1);
    return value;
  }
  lua_pop(L, 1);
  uint32_t value = get_gl_enum(L, index);
  if (value == ENUM_ERROR) return value;
  lua_rawgeti(L, lua_upvalueindex(1), 0);
  int size = static_cast<int>(lua_tointeger(L, -1));
  lua_pop(L, 1);
  if (size < kEnumCacheLimit) {
    lua_pushvalue(L, index);
    lua_pushnumber(L, value);
    lua_rawset(L, lua_upvalueindex(1));
    lua_pushinteger(L, size + 1);
    lua_rawseti(L, lua_upvalueindex(1), 0);
  }
  return value;
}

GLenum enumArg(lua_State* L, int index, const char* member) {
  GLenum value = cachedEnum(L, index);
  if (value == ENUM_ERROR) strError(L, member);
  return value;
}

void need(lua_State* L, bool ok, const char* member) {
  if (!ok) argError(L, member);
}

bool numbers(lua_State* L, int first, int last) {
  for (int i = first; i <= last; ++i)
    if (!lua_isnumber(L, i)) return false;
  return true;
}

GLint toInt(lua_State* L, int index) {
  return clampTo<GLint>(lua_tonumber(L, index));
}
GLuint toUint(lua_State* L, int index) {
  return clampTo<GLuint>(lua_tonumber(L, index));
}
GLfloat toFloat(lua_State* L, int index) {
  return static_cast<GLfloat>(lua_tonumber(L, index));
}

// A mask argument: a string of binary digits or a number taken modulo 2^32.
bool maskArg(lua_State* L, int index, GLuint* mask) {
  if (lua_type(L, index) == LUA_TSTRING) {
    size_t length = 0;
    const char* text = lua_tolstring(L, index, &length);
    *mask = str2mask(text, length);
    return true;
  }
  if (lua_type(L, index) != LUA_TNUMBER) return false;
  *mask = static_cast<GLuint>(clampTo<int64_t>(lua_tonumber(L, index)));
  return true;
}

size_t tableLength(lua_State* L, int index) {
  return lua_istable(L, index) ? lua_objlen(L, index) : 0;
}

// Default pixel-store state for the duration of a transfer between GL and a
// buffer of ours, so that the buffer's size is what GL reads or writes.
DefaultPixelStore::DefaultPixelStore() {
  glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
  for (GLenum pack :
       {GL_PACK_SWAP_BYTES, GL_UNPACK_SWAP_BYTES, GL_PACK_LSB_FIRST, GL_UNPACK_LSB_FIRST})
    glPixelStorei(pack, GL_FALSE);
  for (GLenum zero :
       {GL_PACK_ROW_LENGTH, GL_PACK_SKIP_ROWS, GL_PACK_SKIP_PIXELS, GL_UNPACK_ROW_LENGTH,
        GL_UNPACK_SKIP_ROWS, GL_UNPACK_SKIP_PIXELS, GL_PACK_IMAGE_HEIGHT, GL_PACK_SKIP_IMAGES,
        GL_UNPACK_IMAGE_HEIGHT, GL_UNPACK_SKIP_IMAGES})
    glPixelStorei(zero, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}
DefaultPixelStore::~DefaultPixelStore() {
  glPopClientAttrib();
}

void pushTable(lua_State* L, const double* values, size_t count) {
  lua_createtable(L, static_cast<int>(count), 0);
  for (size_t i = 0; i < count; ++i) set_field(L, static_cast<unsigned>(i + 1), values[i]);
}

void* scratchBytes(lua_State* L, size_t bytes) {
  return lua_newuserdata(L, bytes);
}

bool imageFits(int64_t width, int64_t height) {
  return std::max<int64_t>(width, 0) * std::max<int64_t>(height, 0) <= kMaxPixels;
}

}  // namespace luagl

using namespace luagl;

namespace {

template <class T>
T fromNumber(double d) {
  if constexpr (std::is_floating_point_v<T>) {
    return static_cast<T>(d);
  } else {
    return clampTo<T>(d);
  }
}

// Reading tables raises no Lua error: the readers below may fill C++ buffers.

// t[1] .. t[count] of the table at `index` into `out`; non-numbers read as 0.
template <class T>
void readValues(lua_State* L, int index, T* out, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    lua_rawgeti(L, index, static_cast<int>(i + 1));
    out[i] = fromNumber<T>(lua_tonumber(L, -1));
    lua_pop(L, 1);
  }
}

void readFlags(lua_State* L, int index, GLboolean* out, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    lua_rawgeti(L, index, static_cast<int>(i + 1));
    out[i] = lua_toboolean(L, -1) ? GL_TRUE : GL_FALSE;
    lua_pop(L, 1);
  }
}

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
size_t lengthArg(lua_State* L, int index, const char* member) {
  size_t n = lua_objlen(L, index);
  need(L, n <= kMaxValues, member);
  return n;
}

// A table argument of at most kMaxValues values; returns its length.
size_t flatArg(lua_State* L, int index, const char* member) {
  need(L, lua_istable(L, index), member);
  return lengthArg(L, index, member);
}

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
bool rowsShape(lua_State* L, int index, Rows* rows) {
  if (!lua_istable(L, index)) return false;
  rows->count = lua_objlen(L, index);
  lua_rawgeti(L, index, 1);
  bool ok = lua_istable(L, -1);
  rows->length = ok ? lua_objlen(L, -1) : 0;
  lua_pop(L, 1);
  ok = ok && rows->count <= kMaxValues &&
       rows->length <= kMaxValues / std::max<size_t>(rows->count, 1);
  for (size_t r = 2; ok && r <= rows->count; ++r) {
    lua_rawgeti(L, index, static_cast<int>(r));
    ok = lua_istable(L, -1);
    lua_pop(L, 1);
  }
  return ok;
}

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

bool isRows(lua_State* L, int index) {
  if (!lua_istable(L, index)) return false;
  lua_rawgeti(L, index, 1);
  bool rows = lua_istable(L, -1);
  lua_pop(L, 1);
  return rows;
}

// ---- members taking only constants, or nothing ----

#define ENUM1(Name)                     \
  int gl_##Name(lua_State* L) {         \
    need(L, lua_isstring(L, 1), #Name); \
    gl##Name(enumArg(L, 1, #Name));     \
    return 0;                           \
  }
#define ENUM2(Name)                                           \
  int gl_##Name(lua_State* L) {                               \
    need(L, lua_isstring(L, 1) && lua_isstring(L, 2), #Name); \
    GLenum a = enumArg(L, 1, #Name);                          \
    gl##Name(a, enumArg(L, 2, #Name));                        \
    return 0;                                                 \
  }
#define NOARGS(Name)            \
  int gl_##Name(lua_State* L) { \
    gl##Name();                 \
    return 0;                   \
  }

ENUM1(CullFace)
ENUM1(DepthFunc)
ENUM1(DrawBuffer)
ENUM1(FrontFace)
ENUM1(LogicOp)
ENUM1(MatrixMode)
ENUM1(ReadBuffer)
ENUM1(ShadeModel)
ENUM1(Clear)
ENUM1(PushAttrib)
ENUM2(BlendFunc)
ENUM2(ColorMaterial)
ENUM2(Hint)
ENUM2(PolygonMode)

int gl_RenderMode(lua_State* L) {
  need(L, lua_isstring(L, 1), "RenderMode");
  glRenderMode(enumArg(L, 1, "RenderMode"));
  return 0;
}

int gl_StencilOp(lua_State* L) {
  need(L, lua_isstring(L, 1) && lua_isstring(L, 2) && lua_isstring(L, 3), "StencilOp");
  GLenum fail = enumArg(L, 1, "StencilOp");
  GLenum zfail = enumArg(L, 2, "StencilOp");
  glStencilOp(fail, zfail, enumArg(L, 3, "StencilOp"));
  return 0;
}

NOARGS(Finish)
NOARGS(Flush)
NOARGS(InitNames)
NOARGS(LoadIdentity)
NOARGS(PopAttrib)
NOARGS(PopMatrix)
NOARGS(PopName)
NOARGS(PushMatrix)

// ---- members taking numbers ----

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
ClientArray* const kClientArrays[] = {&gVertexArray,   &gNormalArray, &gColorArray,
                                      &gTexCoordArray, &gIndexArray,  &gEdgeFlagArray};
// Arrays GL reads when enabled that no member fills; scripts could name them
// by OR-ing names.
const GLenum kForeignArrays[] = {GL_FOG_COORD_ARRAY, GL_SECONDARY_COLOR_ARRAY};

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

// How many vertices a draw may read: the fewest that an enabled array holds.
// Between Begin and End GL answers no queries (and asking is itself an error
// that a script would see), but the client state cannot change there either:
// the count is also kept from the last change of client state, which only the
// members below make (the library restores what it changes).
size_t gReadableVertices = 0;  // no array of ours yet, nothing to read
// Whether a Begin may be pending: after Begin, and after display lists, which
// may hold one.
bool gMayBeDrawing = false;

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

// The GL driver fails when a display list is compiled that calls another
// between Begin and End (one that does not exist, or is deleted before the
// compiling ends): such calls are refused.
bool gCompiling = false;      // a display list is being compiled
bool gCompiledBegin = false;  // and holds a Begin without its End so far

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

int gl_ArrayElement(lua_State* L) {
  need(L, lua_isnumber(L, 1), "ArrayElement");
  GLint i = toInt(L, 1);
  size_t limit = gMayBeDrawing ? gReadableVertices : queryReadableVertices();
  need(L, i >= 0 && static_cast<size_t>(i) < limit, "ArrayElement");
  glArrayElement(i);
  return 0;
}

#define NUMBER1(Name, convert)          \
  int gl_##Name(lua_State* L) {         \
    need(L, lua_isnumber(L, 1), #Name); \
    gl##Name(convert(L, 1));            \
    return 0;                           \
  }
NUMBER1(ClearIndex, toFloat)
NUMBER1(ClearStencil, toInt)
NUMBER1(LineWidth, toFloat)
NUMBER1(ListBase, toUint)
NUMBER1(LoadName, toUint)
NUMBER1(PushName, toUint)

int gl_ClearDepth(lua_State* L) {
  need(L, lua_isnumber(L, 1), "ClearDepth");
  glClearDepth(toFloat(L, 1));
  return 0;
}

int gl_PassThrough(lua_State* L) {
  if (!lua_isnumber(L, 1)) return strError(L, "PassThrough");
  glPassThrough(toFloat(L, 1));
  return 0;
}

int gl_PointSize(lua_State* L) {
  if (!lua_isnumber(L, 1)) return strError(L, "PointSize");
  glPointSize(toFloat(L, 1));
  return 0;
}

// A count of names; negative ones go on to GL, which refuses them.
GLsizei namesArg(lua_State* L, int index, const char* member) {
  need(L, lua_isnumber(L, index), member);
  GLsizei n = toInt(L, index);
  need(L, n <= static_cast<GLsizei>(kMaxNames), member);
  return n;
}

int gl_DeleteLists(lua_State* L) {
  need(L, lua_isnumber(L, 1), "DeleteLists");
  glDeleteLists(toUint(L, 1), namesArg(L, 2, "DeleteLists"));
  return 0;
}

int gl_DepthRange(lua_State* L) {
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

int gl_Rotate(lua_State* L) {
  need(L, numbers(L, 1, 4), "Rotate");
  glRotated(lua_tonumber(L, 1), lua_tonumber(L, 2), lua_tonumber(L, 3), lua_tonumber(L, 4));
  return 0;
}

int gl_ClearColor(lua_State* L) {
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
  glScissor(toInt(L, 1), toInt(L, 2), toInt(L, 3), toInt(L, 4));
  return 0;
}

int gl_Viewport(lua_State* L) {
  need(L, numbers(L, 1, 4), "Viewport");
  glViewport(toInt(L, 1), toInt(L, 2), toInt(L, 3), toInt(L, 4));
  return 0;
}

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

int gl_AlphaFunc(lua_State* L) {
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

int gl_CopyPixels(lua_State* L) {
  need(L, numbers(L, 1, 4) && lua_isstring(L, 5), "CopyPixels");
  glCopyPixels(toInt(L, 1), toInt(L, 2), toInt(L, 3), toInt(L, 4), enumArg(L, 5, "CopyPixels"));
  return 0;
}

int gl_GenLists(lua_State* L) {
  lua_pushnumber(L, glGenLists(namesArg(L, 1, "GenLists")));
  return 1;
}

int gl_GenTextures(lua_State* L) {
  GLsizei n = namesArg(L, 1, "GenTextures");
  size_t count = static_cast<size_t>(std::max(n, 0));
  GLuint* names = scratch<GLuint>(L, count);
  glGenTextures(n, names);
  lua_createtable(L, static_cast<int>(count), 0);
  for (size_t i = 0; i < count; ++i) set_field(L, static_cast<unsigned>(i + 1), names[i]);
  return 1;
}

int gl_IsList(lua_State* L) {
  need(L, lua_isnumber(L, 1), "IsList");
  lua_pushboolean(L, glIsList(toUint(L, 1)));
  return 1;
}

int gl_IsTexture(lua_State* L) {
  need(L, lua_isnumber(L, 1), "IsTexture");
  lua_pushboolean(L, glIsTexture(toUint(L, 1)));
  return 1;
}

const luaL_Reg kCommonMembers[] = {{"Begin", gl_Begin},
                                   {"CullFace", gl_CullFace},
                                   {"DepthFunc", gl_DepthFunc},
                                   {"Disable", gl_Disable},
                                   {"DisableClientState", gl_DisableClientState},
                                   {"DrawBuffer", gl_DrawBuffer},
                                   {"Enable", gl_Enable},
                                   {"EnableClientState", gl_EnableClientState},
                                   {"FrontFace", gl_FrontFace},
                                   {"LogicOp", gl_LogicOp},
                                   {"MatrixMode", gl_MatrixMode},
                                   {"ReadBuffer", gl_ReadBuffer},
                                   {"RenderMode", gl_RenderMode},
                                   {"ShadeModel", gl_ShadeModel},
                                   {"Clear", gl_Clear},
                                   {"PushAttrib", gl_PushAttrib},
                                   {"PushClientAttrib", gl_PushClientAttrib},
                                   {"BlendFunc", gl_BlendFunc},
                                   {"ColorMaterial", gl_ColorMaterial},
                                   {"Hint", gl_Hint},
                                   {"PolygonMode", gl_PolygonMode},
                                   {"StencilOp", gl_StencilOp},
                                   {"End", gl_End},
                                   {"EndList", gl_EndList},
                                   {"Finish", gl_Finish},
                                   {"Flush", gl_Flush},
                                   {"InitNames", gl_InitNames},
                                   {"LoadIdentity", gl_LoadIdentity},
                                   {"PopAttrib", gl_PopAttrib},
                                   {"PopClientAttrib", gl_PopClientAttrib},
                                   {"PopMatrix", gl_PopMatrix},
                                   {"PopName", gl_PopName},
                                   {"PushMatrix", gl_PushMatrix},
                                   {"ArrayElement", gl_ArrayElement},
                                   {"CallList", gl_CallList},
                                   {"ClearDepth", gl_ClearDepth},
                                   {"ClearIndex", gl_ClearIndex},
                                   {"ClearStencil", gl_ClearStencil},
                                   {"LineWidth", gl_LineWidth},
                                   {"ListBase", gl_ListBase},
                                   {"LoadName", gl_LoadName},
                                   {"PushName", gl_PushName},
                                   {"PassThrough", gl_PassThrough},
                                   {"PointSize", gl_PointSize},
                                   {"DeleteLists", gl_DeleteLists},
                                   {"DepthRange", gl_DepthRange},
                                   {"PixelZoom", gl_PixelZoom},
                                   {"PolygonOffset", gl_PolygonOffset},
                                   {"Scale", gl_Scale},
                                   {"Translate", gl_Translate},
                                   {"Rotate", gl_Rotate},
                                   {"ClearColor", gl_ClearColor},
                                   {"ClearAccum", gl_ClearAccum},
                                   {"Scissor", gl_Scissor},
                                   {"Viewport", gl_Viewport},
                                   {"Frustum", gl_Frustum},
                                   {"Ortho", gl_Ortho},
                                   {"AlphaFunc", gl_AlphaFunc},
                                   {"Accum", gl_Accum},
                                   {"BindTexture", gl_BindTexture},
                                   {"NewList", gl_NewList},
                                   {"DrawArrays", gl_DrawArrays},
                                   {"CopyPixels", gl_CopyPixels},
                                   {"GenLists", gl_GenLists},
                                   {"GenTextures", gl_GenTextures},
                                   {"IsList", gl_IsList},
                                   {"IsTexture", gl_IsTexture},
                                   {nullptr, nullptr}};

// ---- members taking booleans ----

int gl_DepthMask(lua_State* L) {
  need(L, lua_isboolean(L, 1), "DepthMask");
  glDepthMask(lua_toboolean(L, 1) ? GL_TRUE : GL_FALSE);
  return 0;
}

int gl_ColorMask(lua_State* L) {
  for (int i = 1; i <= 4; ++i) need(L, lua_isboolean(L, i), "ColorMask");
  glColorMask(lua_toboolean(L, 1), lua_toboolean(L, 2), lua_toboolean(L, 3), lua_toboolean(L, 4));
  return 0;
}

int gl_EdgeFlag(lua_State* L) {
  if (lua_istable(L, 1)) {
    GLboolean flag = GL_FALSE;
    readFlags(L, 1, &flag, std::min<size_t>(lua_objlen(L, 1), 1));
    glEdgeFlagv(&flag);
  } else {
    need(L, lua_isboolean(L, 1), "EdgeFlag");
    glEdgeFlag(lua_toboolean(L, 1) ? GL_TRUE : GL_FALSE);
  }
  return 0;
}

// ---- per-vertex members ----

// Up to four numbers from a table (missing ones 0); returns the table's length.
size_t tableVector(lua_State* L, int index, double v[4]) {
  size_t n = lua_objlen(L, index);
  for (int i = 0; i < 4; ++i) {
    lua_rawgeti(L, index, i + 1);
    v[i] = static_cast<size_t>(i) < n ? lua_tonumber(L, -1) : 0.0;
    lua_pop(L, 1);
  }
  return n;
}

int gl_Vertex(lua_State* L) {
  int n = lua_gettop(L);
  if (n == 2 && lua_isnumber(L, 1) && lua_isnumber(L, 2)) {  // the common case first
    glVertex2d(lua_tonumber(L, 1), lua_tonumber(L, 2));
    return 0;
  }
  need(L, n > 0, "Vertex");
  double v[4] = {0, 0, 0, 0};
  if (lua_istable(L, 1)) {
    n = static_cast<int>(tableVector(L, 1, v));
  } else {
    need(L, n >= 2 && numbers(L, 1, n), "Vertex");
    for (int i = 0; i < std::min(n, 4); ++i) v[i] = lua_tonumber(L, i + 1);
  }
  if (n >= 4)
    glVertex4dv(v);
  else if (n == 3)
    glVertex3dv(v);
  else if (n == 2)
    glVertex2dv(v);
  return 0;
}

// Three or four numbers, as glColor3 and glColor4 take; fewer name no colour.
int gl_Color(lua_State* L) {
  int n = lua_gettop(L);
  double v[4] = {0, 0, 0, 0};
  if (lua_istable(L, 1)) {
    n = static_cast<int>(tableVector(L, 1, v));
  } else {
    need(L, numbers(L, 1, std::min(n, 4)), "Color");
    for (int i = 0; i < std::min(n, 4); ++i) v[i] = lua_tonumber(L, i + 1);
  }
  need(L, n >= 3, "Color");
  if (n >= 4)
    glColor4dv(v);
  else
    glColor3dv(v);
  return 0;
}

int gl_Normal(lua_State* L) {
  double v[4] = {0, 0, 0, 0};
  if (lua_istable(L, 1)) {
    need(L, tableVector(L, 1, v) >= 3, "Normal");
  } else {
    need(L, lua_gettop(L) == 3 && numbers(L, 1, 3), "Normal");
    for (int i = 0; i < 3; ++i) v[i] = lua_tonumber(L, i + 1);
  }
  glNormal3dv(v);
  return 0;
}

int gl_TexCoord(lua_State* L) {
  int n = lua_gettop(L);
  need(L, n > 0, "TexCoord");
  double v[4] = {0, 0, 0, 0};
  if (lua_istable(L, 1)) {
    n = static_cast<int>(tableVector(L, 1, v));
  } else {
    n = std::min(n, 4);
    need(L, numbers(L, 1, n), "TexCoord");
    for (int i = 0; i < n; ++i) v[i] = lua_tonumber(L, i + 1);
  }
  switch (n) {
    case 1:
      glTexCoord1dv(v);
      break;
    case 2:
      glTexCoord2dv(v);
      break;
    case 3:
      glTexCoord3dv(v);
      break;
    case 4:
      glTexCoord4dv(v);
      break;
  }
  return 0;
}

int gl_RasterPos(lua_State* L) {
  int n = lua_gettop(L);
  double v[4] = {0, 0, 0, 0};
  if (lua_istable(L, 1)) {
    n = static_cast<int>(tableVector(L, 1, v));
  } else {
    need(L, numbers(L, 1, std::min(n, 4)), "RasterPos");
    for (int i = 0; i < std::min(n, 4); ++i) v[i] = lua_tonumber(L, i + 1);
  }
  if (n >= 4)
    glRasterPos4dv(v);
  else if (n == 3)
    glRasterPos3dv(v);
  else if (n == 2)
    glRasterPos2dv(v);
  return 0;
}

int gl_Index(lua_State* L) {
  double v[4] = {0, 0, 0, 0};
  if (lua_istable(L, 1)) {
    tableVector(L, 1, v);
    glIndexdv(v);
  } else {
    need(L, lua_isnumber(L, 1), "Index");
    glIndexd(lua_tonumber(L, 1));
  }
  return 0;
}

int gl_Rect(lua_State* L) {
  if (lua_istable(L, 1) && lua_istable(L, 2)) {
    double a[4], b[4];
    tableVector(L, 1, a);
    tableVector(L, 2, b);
    glRectdv(a, b);
  } else {
    need(L, numbers(L, 1, 4), "Rect");
    glRectd(lua_tonumber(L, 1), lua_tonumber(L, 2), lua_tonumber(L, 3), lua_tonumber(L, 4));
  }
  return 0;
}

int gl_EvalCoord(lua_State* L) {
  double v[4] = {0, 0, 0, 0};
  if (lua_istable(L, 1)) {
    if (tableVector(L, 1, v) == 1)
      glEvalCoord1dv(v);
    else
      glEvalCoord2dv(v);
    return 0;
  }
  int n = lua_gettop(L);
  need(L, numbers(L, 1, std::min(n, 2)), "EvalCoord");
  if (n == 1)
    glEvalCoord1d(lua_tonumber(L, 1));
  else if (n >= 2)
    glEvalCoord2d(lua_tonumber(L, 1), lua_tonumber(L, 2));
  return 0;
}

int gl_EvalPoint(lua_State* L) {
  int n = lua_gettop(L);
  need(L, numbers(L, 1, std::min(n, 2)), "EvalPoint");
  if (n == 1)
    glEvalPoint1(toInt(L, 1));
  else
    glEvalPoint2(toInt(L, 1), toInt(L, 2));
  return 0;
}

// The grid points from the index at `first` to the one after it.
int64_t evalSpan(lua_State* L, int first) {
  return std::max<int64_t>(int64_t{toInt(L, first + 1)} - toInt(L, first) + 1, 0);
}

int gl_EvalMesh(lua_State* L) {
  int n = lua_gettop(L);
  need(L, n >= 3 && lua_isstring(L, 1) && numbers(L, 3, n), "EvalMesh");
  GLenum mode = enumArg(L, 1, "EvalMesh");
  // GL evaluates every grid point from the first to the last index given.
  int64_t u = evalSpan(L, 2), v = n > 4 ? evalSpan(L, 4) : 1;
  need(L, u <= kMaxEvalPoints && v <= kMaxEvalPoints && u * v <= kMaxEvalPoints, "EvalMesh");
  if (n > 4)
    glEvalMesh2(mode, toInt(L, 2), toInt(L, 3), toInt(L, 4), toInt(L, 5));
  else
    glEvalMesh1(mode, toInt(L, 2), toInt(L, 3));
  return 0;
}

int gl_MapGrid(lua_State* L) {
  int n = lua_gettop(L);
  if (n >= 3 && n <= 5 && numbers(L, 1, 3)) {
    glMapGrid1d(toInt(L, 1), lua_tonumber(L, 2), lua_tonumber(L, 3));
  } else if (n >= 6 && numbers(L, 1, 6)) {
    glMapGrid2d(toInt(L, 1), lua_tonumber(L, 2), lua_tonumber(L, 3), toInt(L, 4),
                lua_tonumber(L, 5), lua_tonumber(L, 6));
  } else {
    argError(L, "MapGrid");
  }
  return 0;
}

// Values per control point of an evaluator target.
GLint mapComponents(GLenum target) {
  switch (target) {
    case GL_MAP1_COLOR_4:
    case GL_MAP1_TEXTURE_COORD_4:
    case GL_MAP1_VERTEX_4:
    case GL_MAP2_COLOR_4:
    case GL_MAP2_TEXTURE_COORD_4:
    case GL_MAP2_VERTEX_4:
      return 4;
    case GL_MAP1_NORMAL:
    case GL_MAP1_TEXTURE_COORD_3:
    case GL_MAP1_VERTEX_3:
    case GL_MAP2_NORMAL:
    case GL_MAP2_TEXTURE_COORD_3:
    case GL_MAP2_VERTEX_3:
      return 3;
    case GL_MAP1_TEXTURE_COORD_2:
    case GL_MAP2_TEXTURE_COORD_2:
      return 2;
    default:
      return 1;
  }
}

int gl_Map(lua_State* L) {
  int n = lua_gettop(L);
  need(L, lua_isstring(L, 1) && numbers(L, 2, 3), "Map");
  bool two_d = n > 5;
  need(L, two_d ? numbers(L, 4, 5) && lua_istable(L, 6) : lua_istable(L, 4), "Map");
  GLenum target = enumArg(L, 1, "Map");
  GLint k = mapComponents(target);
  if (!two_d) {
    size_t length = 0;
    const double* points = tableArg<double>(L, 4, "Map", &length);
    glMap1d(target, lua_tonumber(L, 2), lua_tonumber(L, 3), k, static_cast<GLint>(length) / k,
            points);
    return 0;
  }
  Rows rows;
  const double* points = rowsArg<double>(L, 6, "Map", &rows);
  GLint row_length = static_cast<GLint>(rows.length);
  glMap2d(target, lua_tonumber(L, 2), lua_tonumber(L, 3), k, row_length / k, lua_tonumber(L, 4),
          lua_tonumber(L, 5), row_length, static_cast<GLint>(rows.count), points);
  return 0;
}

// ---- parameter setters ----

// GL reads at most four values for a vector parameter: tables are padded to four.
int gl_Light(lua_State* L) {
  need(L, lua_isstring(L, 1) && lua_isstring(L, 2) && (lua_istable(L, 3) || lua_isnumber(L, 3)),
       "Light");
  GLenum light = enumArg(L, 1, "Light");
  GLenum pname = enumArg(L, 2, "Light");
  if (lua_istable(L, 3)) {
    GLfloat v[4];
    readFixed(L, 3, v);
    glLightfv(light, pname, v);
  } else {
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
    glFogi(pname, static_cast<GLint>(cachedEnum(L, 2)));
  }
  return 0;
}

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

int gl_PixelMap(lua_State* L) {
  need(L, lua_isstring(L, 1) && lua_istable(L, 2), "PixelMap");
  GLenum map = enumArg(L, 1, "PixelMap");
  size_t n = 0;
  const GLfloat* values = tableArg<GLfloat>(L, 2, "PixelMap", &n);
  glPixelMapfv(map, static_cast<GLsizei>(n), values);
  return 0;
}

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

int gl_LineStipple(lua_State* L) {
  GLuint pattern = 0;
  need(L, lua_isnumber(L, 1) && maskArg(L, 2, &pattern), "LineStipple");
  glLineStipple(toInt(L, 1), static_cast<GLushort>(pattern));
  return 0;
}

// ---- members taking tables ----

int gl_CallLists(lua_State* L) {
  need(L, lua_istable(L, 1) && !gCompiledBegin, "CallLists");
  size_t n = 0;
  const GLfloat* lists = tableArg<GLfloat>(L, 1, "CallLists", &n);
  glCallLists(static_cast<GLsizei>(n), GL_FLOAT, lists);
  gMayBeDrawing = true;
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

int gl_DeleteTextures(lua_State* L) {
  need(L, lua_istable(L, 1), "DeleteTextures");
  size_t n = 0;
  const GLuint* names = tableArg<GLuint>(L, 1, "DeleteTextures", &n);
  glDeleteTextures(static_cast<GLsizei>(n), names);
  return 0;
}

int gl_AreTexturesResident(lua_State* L) {
  need(L, lua_istable(L, 1), "AreTexturesResident");
  size_t n = 0;
  const GLuint* names = tableArg<GLuint>(L, 1, "AreTexturesResident", &n);
  // GL writes the flags only when some texture is not resident.
  GLboolean* resident = scratch<GLboolean>(L, n);
  if (glAreTexturesResident(static_cast<GLsizei>(n), names, resident))
    std::fill(resident, resident + n, GL_TRUE);
  lua_createtable(L, static_cast<int>(n), 0);
  for (size_t i = 0; i < n; ++i) set_field(L, static_cast<unsigned>(i + 1), resident[i] ? 1 : 0);
  return 1;
}

int gl_PrioritizeTextures(lua_State* L) {
  need(L, lua_istable(L, 1) && lua_istable(L, 2), "PrioritizeTextures");
  size_t names_length = 0, priorities_length = 0;
  const GLuint* names = tableArg<GLuint>(L, 1, "PrioritizeTextures", &names_length);
  const GLclampf* priorities = tableArg<GLclampf>(L, 2, "PrioritizeTextures", &priorities_length);
  GLsizei n = static_cast<GLsizei>(std::min(names_length, priorities_length));
  glPrioritizeTextures(n, names, priorities);
  return 0;
}

int gl_ClipPlane(lua_State* L) {
  need(L, lua_isstring(L, 1) && lua_istable(L, 2), "ClipPlane");
  GLenum plane = enumArg(L, 1, "ClipPlane");
  GLdouble equation[4];
  readFixed(L, 2, equation);
  glClipPlane(plane, equation);
  return 0;
}

int gl_LoadMatrix(lua_State* L) {
  need(L, tableLength(L, 1) >= 16, "LoadMatrix");
  GLdouble m[16];
  readFixed(L, 1, m);
  glLoadMatrixd(m);
  return 0;
}

int gl_MultMatrix(lua_State* L) {
  need(L, tableLength(L, 1) >= 16, "MultMatrix");
  GLdouble m[16];
  readFixed(L, 1, m);
  glMultMatrixd(m);
  return 0;
}

int gl_Bitmap(lua_State* L) {
  need(L, numbers(L, 1, 4), "Bitmap");
  Rows rows;
  need(L, rowsShape(L, 5, &rows), "Bitmap");
  // Rows laid out for the default unpack alignment of 4.
  size_t stride = (rows.length + 3) / 4 * 4;
  GLubyte* image = scratch<GLubyte>(L, stride * rows.count);
  readRows(L, 5, rows, image, stride);
  DefaultPixelStore store;
  glBitmap(static_cast<GLsizei>(rows.length * 8), static_cast<GLsizei>(rows.count), toFloat(L, 1),
           toFloat(L, 2), toFloat(L, 3), toFloat(L, 4), image);
  return 0;
}

int gl_PolygonStipple(lua_State* L) {
  Rows rows;
  need(L, rowsShape(L, 1, &rows) && (rows.count == 32 || rows.length == 32) && rows.values() >= 128,
       "PolygonStipple");
  GLubyte* bytes = scratch<GLubyte>(L, rows.values());
  readRows(L, 1, rows, bytes, rows.length);
  DefaultPixelStore store;  // 32 rows of 4 bytes
  glPolygonStipple(bytes);
  return 0;
}

// Values per pixel of a format; 4, the most any takes, for one we do not know.
int formatComponents(GLenum format) {
  switch (format) {
    case GL_COLOR_INDEX:
    case GL_STENCIL_INDEX:
    case GL_DEPTH_COMPONENT:
    case GL_RED:
    case GL_GREEN:
    case GL_BLUE:
    case GL_ALPHA:
    case GL_LUMINANCE:
      return 1;
    case GL_LUMINANCE_ALPHA:
      return 2;
    case GL_RGB:
    case GL_BGR:
      return 3;
    default:
      return 4;
  }
}

// Floats in a width x height image, or -1 when it is too large to hold.
int64_t imageFloats(GLint width, GLint height, GLenum format) {
  int64_t n = int64_t{std::max(width, 0)} * std::max(height, 0) * formatComponents(format);
  return n > static_cast<int64_t>(kMaxValues) ? -1 : n;
}

int gl_DrawPixels(lua_State* L) {
  need(L, numbers(L, 1, 2) && lua_isstring(L, 3) && lua_istable(L, 4), "DrawPixels");
  GLenum format = enumArg(L, 3, "DrawPixels");
  GLint width = toInt(L, 1), height = toInt(L, 2);
  int64_t needed = imageFloats(width, height, format);
  need(L, needed >= 0 && tableLength(L, 4) >= static_cast<size_t>(needed), "DrawPixels");
  size_t n = 0;
  const GLfloat* pixels = tableArg<GLfloat>(L, 4, "DrawPixels", &n);
  DefaultPixelStore store;
  glDrawPixels(width, height, format, GL_FLOAT, pixels);
  return 0;
}

int gl_ReadPixels(lua_State* L) {
  need(L, numbers(L, 1, 4) && lua_isstring(L, 5) && lua_istable(L, 6), "ReadPixels");
  GLenum format = enumArg(L, 5, "ReadPixels");
  GLint width = toInt(L, 3), height = toInt(L, 4);
  int64_t needed = imageFloats(width, height, format);
  need(L, needed >= 0, "ReadPixels");
  GLfloat* pixels = scratch<GLfloat>(L, std::max(lengthArg(L, 6, "ReadPixels"), size_t(needed)));
  DefaultPixelStore store;
  glReadPixels(toInt(L, 1), toInt(L, 2), width, height, format, GL_FLOAT, pixels);
  return 0;
}

int gl_CopyTexImage(lua_State* L) {
  need(L, lua_isnumber(L, 1) && lua_isstring(L, 2) && numbers(L, 3, 6), "CopyTexImage");
  GLenum internal_format = enumArg(L, 2, "CopyTexImage");
  need(L, imageFits(toInt(L, 6), lua_isnumber(L, 7) ? toInt(L, 7) : 1), "CopyTexImage");
  if (lua_isnumber(L, 7))
    glCopyTexImage2D(GL_TEXTURE_2D, toInt(L, 1), internal_format, toInt(L, 4), toInt(L, 5),
                     toInt(L, 6), toInt(L, 7), toInt(L, 3));
  else
    glCopyTexImage1D(GL_TEXTURE_1D, toInt(L, 1), internal_format, toInt(L, 4), toInt(L, 5),
                     toInt(L, 6), toInt(L, 3));
  return 0;
}

int gl_CopyTexSubImage(lua_State* L) {
  int n = lua_gettop(L);
  need(L, numbers(L, 1, std::max(5, std::min(n, 7))), "CopyTexSubImage");
  if (n >= 7)
    glCopyTexSubImage2D(GL_TEXTURE_2D, toInt(L, 1), toInt(L, 4), toInt(L, 6), toInt(L, 2),
                        toInt(L, 3), toInt(L, 5), toInt(L, 7));
  else
    glCopyTexSubImage1D(GL_TEXTURE_1D, toInt(L, 1), toInt(L, 4), toInt(L, 2), toInt(L, 3),
                        toInt(L, 5));
  return 0;
}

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

// ---- queries ----

bool isMaskQuery(GLenum pname) {
  return pname == GL_LINE_STIPPLE_PATTERN || pname == GL_STENCIL_VALUE_MASK ||
         pname == GL_STENCIL_WRITEMASK || pname == GL_INDEX_WRITEMASK;
}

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
  GLenum count_name = 0;
  if (pname == GL_COMPRESSED_TEXTURE_FORMATS) count_name = GL_NUM_COMPRESSED_TEXTURE_FORMATS;
  if (pname == GL_PROGRAM_BINARY_FORMATS) count_name = GL_NUM_PROGRAM_BINARY_FORMATS;
  if (pname == GL_SHADER_BINARY_FORMATS) count_name = GL_NUM_SHADER_BINARY_FORMATS;
  GLint count = 0;
  if (count_name) glGetIntegerv(count_name, &count);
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
  GLdouble* values = scratch<GLdouble>(L, queryRoom(pname));
  values[0] = 1234;
  glGetDoublev(pname, values);
  // Lua gives a C function room for LUA_MINSTACK (20) values: the scratch and
  // at most 16 results fit.
  int n = queryCount(pname);
  for (int i = 0; i < n; ++i) lua_pushnumber(L, values[i]);
  return n;
}

int gl_GetArray(lua_State* L) {
  need(L, lua_isstring(L, 1), "GetArray");
  GLenum pname = enumArg(L, 1, "GetArray");
  GLdouble* values = scratch<GLdouble>(L, queryRoom(pname));
  values[0] = 1234;
  glGetDoublev(pname, values);
  pushTable(L, values, queryCount(pname));
  return 1;
}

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
  GLdouble equation[4] = {0, 0, 0, 0};
  glGetClipPlane(enumArg(L, 1, "GetClipPlane"), equation);
  pushTable(L, equation, 4);
  return 1;
}

int gl_GetError(lua_State* L) {
  GLenum error = glGetError();
  lua_pushstring(L, error == GL_NO_ERROR ? "NO_ERROR" : get_str_gl_enum(error));
  return 1;
}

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
  bool one_d = target >= GL_MAP1_COLOR_4 && target <= GL_MAP1_VERTEX_4;
  int64_t n = int64_t{std::max(orders[0], 0)} * (one_d ? 1 : std::max(orders[1], 0)) *
              mapComponents(target);
  GLdouble* values = scratch<GLdouble>(L, std::max<int64_t>(n, 4));  // DOMAIN gives up to 4
  glGetMapdv(target, query, values);
  pushTable(L, values, static_cast<size_t>(n));
  return 1;
}

int gl_GetPixelMap(lua_State* L) {
  need(L, lua_isstring(L, 1), "GetPixelMap");
  GLenum map = enumArg(L, 1, "GetPixelMap");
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
  GLfloat* values = scratch<GLfloat>(L, std::max(size, 1));
  glGetPixelMapfv(map, values);
  lua_createtable(L, std::max(size, 0), 0);
  for (GLint i = 0; i < size; ++i) set_field(L, static_cast<unsigned>(i + 1), values[i]);
  return 1;
}

// The selection and feedback buffers GL writes into while in those modes.
std::vector<GLuint> gSelectBuffer;
std::vector<GLfloat> gFeedbackBuffer;

// How many bytes lie behind a pointer that GL has from us; 0 for one we do not know.
size_t bytesBehind(const void* pointer) {
  for (const ClientArray* a : kClientArrays)
    if (pointer == a->data()) return a->bytes();
  if (pointer == gSelectBuffer.data()) return gSelectBuffer.size() * sizeof(GLuint);
  if (pointer == gFeedbackBuffer.data()) return gFeedbackBuffer.size() * sizeof(GLfloat);
  return 0;
}

int gl_GetPointer(lua_State* L) {
  need(L, lua_isstring(L, 1) && lua_isnumber(L, 2), "GetPointer");
  GLenum pname = enumArg(L, 1, "GetPointer");
  const void* pointer = glPointer(pname);
  if (!pointer) return 0;
  bool bytes = pname == GL_EDGE_FLAG_ARRAY_POINTER;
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
  for (int i = 0; i < 1024; ++i) set_field(L, i + 1, mask[i]);
  return 1;
}

int gl_GetString(lua_State* L) {
  need(L, lua_isstring(L, 1), "GetString");
  lua_pushstring(L, reinterpret_cast<const char*>(glGetString(enumArg(L, 1, "GetString"))));
  return 1;
}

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
  int64_t n = int64_t{std::max(width, 0)} * std::max(height, 0) * components;
  int64_t room = n * std::max(depth, 1);
  need(L, room <= static_cast<int64_t>(kMaxValues), "GetTexImage");
  GLfloat* pixels = scratch<GLfloat>(L, static_cast<size_t>(room));
  {
    DefaultPixelStore store;
    glGetTexImage(target, level, format, GL_FLOAT, pixels);
  }
  lua_createtable(L, static_cast<int>(n), 0);
  for (int64_t i = 0; i < n; ++i) set_field(L, static_cast<unsigned>(i + 1), pixels[i]);
  return 1;
}

int gl_IsEnabled(lua_State* L) {
  need(L, lua_isstring(L, 1), "IsEnabled");
  lua_pushboolean(L, glIsEnabled(enumArg(L, 1, "IsEnabled")));
  return 1;
}

// GL refuses a new buffer while in the buffer's mode and keeps writing into the
// old one: the old one goes only once GL has taken the new one. False when
// there is no memory for it; raises nothing.
template <class T, class Give>
bool replaceBuffer(std::vector<T>& kept, GLenum pointer_name, size_t count, Give give) {
  std::vector<T> fresh;
  try {
    fresh.resize(std::max<size_t>(count, 1));
  } catch (const std::bad_alloc&) {
    return false;
  }
  give(fresh.data());
  if (glPointer(pointer_name) == fresh.data()) kept.swap(fresh);
  return true;
}

// A buffer size; negative ones go on to GL, which refuses them.
GLsizei bufferSizeArg(lua_State* L, const char* member) {
  GLsizei size = toInt(L, 1);
  need(L, size <= static_cast<GLsizei>(kMaxValues), member);
  return size;
}

int gl_SelectBuffer(lua_State* L) {
  need(L, lua_isnumber(L, 1), "SelectBuffer");
  GLsizei size = bufferSizeArg(L, "SelectBuffer");
  size_t count = static_cast<size_t>(std::max(size, 0));
  if (!replaceBuffer(gSelectBuffer, GL_SELECTION_BUFFER_POINTER, count,
                     [&](GLuint* p) { glSelectBuffer(size, p); }))
    return luaL_error(L, "not enough memory");
  // A new buffer holds zeros until GL writes into it.
  lua_createtable(L, static_cast<int>(count), 0);
  for (size_t i = 0; i < count; ++i) set_field(L, static_cast<unsigned>(i + 1), 0);
  return 1;
}

int gl_FeedbackBuffer(lua_State* L) {
  need(L, lua_isnumber(L, 1) && lua_isstring(L, 2), "FeedbackBuffer");
  GLenum type = enumArg(L, 2, "FeedbackBuffer");
  GLsizei size = bufferSizeArg(L, "FeedbackBuffer");
  if (!replaceBuffer(gFeedbackBuffer, GL_FEEDBACK_BUFFER_POINTER, std::max(size, 0),
                     [&](GLfloat* p) { glFeedbackBuffer(size, type, p); }))
    return luaL_error(L, "not enough memory");
  return 0;
}

const luaL_Reg kSecondMembers[] = {{"DepthMask", gl_DepthMask},
                                   {"ColorMask", gl_ColorMask},
                                   {"EdgeFlag", gl_EdgeFlag},
                                   {"Vertex", gl_Vertex},
                                   {"Color", gl_Color},
                                   {"Normal", gl_Normal},
                                   {"TexCoord", gl_TexCoord},
                                   {"RasterPos", gl_RasterPos},
                                   {"Index", gl_Index},
                                   {"Rect", gl_Rect},
                                   {"EvalCoord", gl_EvalCoord},
                                   {"EvalPoint", gl_EvalPoint},
                                   {"EvalMesh", gl_EvalMesh},
                                   {"MapGrid", gl_MapGrid},
                                   {"Map", gl_Map},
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
                                   {"CallLists", gl_CallLists},
                                   {"DrawElements", gl_DrawElements},
                                   {"DeleteTextures", gl_DeleteTextures},
                                   {"AreTexturesResident", gl_AreTexturesResident},
                                   {"PrioritizeTextures", gl_PrioritizeTextures},
                                   {"ClipPlane", gl_ClipPlane},
                                   {"LoadMatrix", gl_LoadMatrix},
                                   {"MultMatrix", gl_MultMatrix},
                                   {"Bitmap", gl_Bitmap},
                                   {"PolygonStipple", gl_PolygonStipple},
                                   {"DrawPixels", gl_DrawPixels},
                                   {"ReadPixels", gl_ReadPixels},
                                   {"CopyTexImage", gl_CopyTexImage},
                                   {"CopyTexSubImage", gl_CopyTexSubImage},
                                   {"VertexPointer", gl_VertexPointer},
                                   {"ColorPointer", gl_ColorPointer},
                                   {"TexCoordPointer", gl_TexCoordPointer},
                                   {"NormalPointer", gl_NormalPointer},
                                   {"IndexPointer", gl_IndexPointer},
                                   {"EdgeFlagPointer", gl_EdgeFlagPointer},
                                   {"Get", gl_Get},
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
                                   {"SelectBuffer", gl_SelectBuffer},
                                   {"FeedbackBuffer", gl_FeedbackBuffer},
                                   {nullptr, nullptr}};

}  // namespace

namespace luagl {

void openMembers(lua_State* L, const luaL_Reg* members) {
  lua_getfield(L, LUA_REGISTRYINDEX, kEnumCacheKey);
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushvalue(L, -1);
    lua_setfield(L, LUA_REGISTRYINDEX, kEnumCacheKey);
  }
  luaL_openlib(L, "gl", members, 1);
}

}  // namespace luagl

int luaopen_opengl_common(lua_State* L) {
  luagl_table();
  luagl::openMembers(L, kCommonMembers);
  return 1;
}

int luaopen_opengl(lua_State* L) {
  luaopen_opengl_common(L);
  luagl::openMembers(L, kSecondMembers);
  lua_pop(L, 1);
  return 1;
}
