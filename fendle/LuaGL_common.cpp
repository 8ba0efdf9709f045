// The gl table: thin wrappers of OpenGL 1.1 for the scripts. Constants travel as
// their names without "GL_", masks as names or strings of binary digits, arrays
// as Lua tables. Every member raises one of two errors of its own: a wrong type
// or count, or a constant name that is not in the table.
#include "fendle/LuaGL_common.h"

#include <GL/glew.h>

#include <lua.hpp>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>

#include "Tarn/Base.h"
#include "fendle/gl/members.h"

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

void readFlags(lua_State* L, int index, GLboolean* out, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    lua_rawgeti(L, index, static_cast<int>(i + 1));
    out[i] = lua_toboolean(L, -1) ? GL_TRUE : GL_FALSE;
    lua_pop(L, 1);
  }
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

bool isRows(lua_State* L, int index) {
  if (!lua_istable(L, index)) return false;
  lua_rawgeti(L, index, 1);
  bool rows = lua_istable(L, -1);
  lua_pop(L, 1);
  return rows;
}

GLsizei namesArg(lua_State* L, int index, const char* member) {
  need(L, lua_isnumber(L, index), member);
  GLsizei n = toInt(L, index);
  need(L, n <= static_cast<GLsizei>(kMaxNames), member);
  return n;
}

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

namespace {

// Registers the groups into gl and leaves gl on the stack once.
void openGroups(lua_State* L, std::initializer_list<const luaL_Reg*> groups) {
  for (const luaL_Reg* members : groups) {
    if (members != *groups.begin()) lua_pop(L, 1);
    luagl::openMembers(L, members);
  }
}

}  // namespace

int luaopen_opengl_common(lua_State* L) {
  luagl_table();
  openGroups(L, {luagl::kStateMembers, luagl::kMatrixMembers, luagl::kDrawingMembers});
  return 1;
}

int luaopen_opengl(lua_State* L) {
  luaopen_opengl_common(L);
  openGroups(L, {luagl::kVertexMembers, luagl::kParameterMembers, luagl::kArrayMembers,
                 luagl::kPixelMembers, luagl::kQueryMembers, luagl::kSelectionMembers});
  lua_pop(L, 1);
  return 1;
}
