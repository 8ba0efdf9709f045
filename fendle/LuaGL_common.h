// The gl table: OpenGL 1.1 for scripts, with constants passed as their names.
#pragma once

#include <cstddef>
#include <cstdint>

struct lua_State;
struct luaL_Reg;

// Fills the global table gl (made when missing) and leaves it on the stack.
int luaopen_opengl(lua_State* L);
// Registers only the common list of members.
int luaopen_opengl_common(lua_State* L);

// The value that the name lookups give for a name not in the table.
constexpr uint32_t ENUM_ERROR = static_cast<uint32_t>(-2);

struct gl_str_value {
  const char* str;
  uint32_t value;
};

// The constant table, in its fixed order.
extern const gl_str_value gl_constants[];
extern const size_t gl_constant_count;

// Builds the two name maps once; later calls do nothing.
void luagl_table();

// Looks up one name of `length` bytes; ENUM_ERROR when it is not a constant.
uint32_t get_enum(const char* name, size_t length);
// Reads a comma list of names at `index` and ORs their values; ENUM_ERROR when
// the argument is not a string or number, or no name in it is a constant.
uint32_t get_gl_enum(lua_State* L, int index);
// Same, on a string of `length` bytes.
uint32_t get_gl_enum_text(const char* text, size_t length);
// The name of a value, or "ENUM_ERROR".
const char* get_str_gl_enum(uint32_t value);

// A mask from characters '0' and '1', first character most significant; other
// characters count as '0'.
uint32_t str2mask(const char* text);
uint32_t str2mask(const char* text, size_t length);
// The low 16 bits of a mask as sixteen '0' and '1', bit 15 first, in a shared buffer.
const char* mask2str(uint32_t mask);

// Sets t[key] = value on the table on top of the stack.
void set_field(lua_State* L, unsigned int key, double value);

// What the members of the gl table share, here and in the extension members.
namespace luagl {

extern const char kEnumCacheKey[];

// What one call may make us or GL allocate or loop over; a script asking for
// more gets the member's argument error.
constexpr size_t kMaxNames = size_t{1} << 12;         // names made or deleted at once
constexpr size_t kMaxValues = size_t{1} << 24;        // values in a buffer or table
constexpr int64_t kMaxPixels = int64_t{1} << 24;      // pixels of an image
constexpr int64_t kMaxEvalPoints = int64_t{1} << 20;  // points of one evaluated mesh

// Memory owned by Lua, pushed on the stack as a userdata: a Lua error later in
// the call loses nothing.
void* scratchBytes(lua_State* L, size_t bytes);
// A scratch array of `count` zeroed values, at least one; the count must be capped.
template <class T>
T* scratch(lua_State* L, size_t count) {
  count = count ? count : 1;
  T* values = static_cast<T*>(scratchBytes(L, count * sizeof(T)));
  for (size_t i = 0; i < count; ++i) values[i] = T();
  return values;
}

// Raise "incorrect argument to function 'gl.<member>'" and "incorrect string
// argument to function 'gl.<member>'"; they do not return.
int argError(lua_State* L, const char* member);
int strError(lua_State* L, const char* member);
// Raises the argument error unless `ok`.
void need(lua_State* L, bool ok, const char* member);
// Whether every argument from `first` to `last` satisfies lua_isnumber.
bool numbers(lua_State* L, int first, int last);

// get_gl_enum through the cache that is upvalue 1 of every member.
uint32_t cachedEnum(lua_State* L, int index);
// The constant at `index`, or the string-argument error.
uint32_t enumArg(lua_State* L, int index, const char* member);

// Number arguments: integers truncated towards zero and clamped to their range.
int32_t toInt(lua_State* L, int index);
uint32_t toUint(lua_State* L, int index);
float toFloat(lua_State* L, int index);
// A mask: a string of binary digits or a number taken modulo 2^32.
bool maskArg(lua_State* L, int index, uint32_t* mask);
// lua_objlen of a table, 0 for anything else.
size_t tableLength(lua_State* L, int index);

void pushTable(lua_State* L, const double* values, size_t count);

// Whether a width x height image (negative sizes count as empty) is small enough.
bool imageFits(int64_t width, int64_t height);

// Registers members into the global table gl (made when missing) with the
// constant cache as their upvalue, and leaves gl on the stack.
void openMembers(lua_State* L, const luaL_Reg* members);

}  // namespace luagl
