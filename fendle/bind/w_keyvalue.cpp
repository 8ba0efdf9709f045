// Script bindings of key/value files: files of named blocks in the format of
// fendle/parse, read into Lua tables and written from them.
//
//   ReadKeyValueFile(path)          -> blocks, or nil and the reason
//   WriteKeyValueFile(path, blocks) -> true, or nil and the reason
//
// where blocks is a list of {category = "options", values = {volume = "80"}}.
// The files are untrusted: a damaged one is refused with the line at fault,
// never a failed check. Values the format cannot hold raise a Lua error before
// anything is written.
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "fendle/bind/Bind.h"
#include "fendle/bind/Bindings.h"
#include "fendle/parse.h"

namespace {

// Larger files are refused unread: these are settings, not data sets.
constexpr std::uintmax_t kLargestFile = 1 << 20;

int pushFailure(lua_State* L, const std::string& reason) {
  lua_pushnil(L);
  lua_pushlstring(L, reason.data(), reason.size());
  return 2;
}

void setField(lua_State* L, const std::string& key, const std::string& value) {
  lua_pushlstring(L, key.data(), key.size());
  lua_pushlstring(L, value.data(), value.size());
  lua_rawset(L, -3);
}

void pushBlock(lua_State* L, const kvData& block) {
  lua_createtable(L, 0, 2);
  setField(L, "category", block.category);
  lua_pushliteral(L, "values");
  lua_createtable(L, 0, static_cast<int>(block.kv.size()));
  for (const auto& [key, value] : block.kv) setField(L, key, value);
  lua_rawset(L, -3);
}

// Why the file cannot be read at all, or empty when it can.
std::string unreadable(const std::string& path, std::ifstream& in) {
  std::error_code error;
  if (!in) return path + ": " + std::strerror(errno);
  if (std::filesystem::is_directory(path, error)) return path + ": is a folder";
  std::uintmax_t size = std::filesystem::file_size(path, error);
  if (!error && size > kLargestFile) return path + ": larger than a key/value file may be";
  return "";
}

int w_ReadKeyValueFile(lua_State* L) {
  const std::string path = bind::String(L, 1);
  std::ifstream in(path, std::ios::binary);
  if (std::string problem = unreadable(path, in); !problem.empty()) return pushFailure(L, problem);
  lua_newtable(L);
  kvData block;
  int first = 0, last = 0;
  std::string problem;
  for (int n = 1;; ++n) {
    switch (safegetkvData(in, &block, &first, &last, &problem)) {
      case KvRead::kEnd:
        return 1;
      case KvRead::kMalformed:
        return pushFailure(L, path + ", " + problem);
      case KvRead::kBlock:
        pushBlock(L, block);
        lua_rawseti(L, -2, n);
    }
  }
}

// Checking the blocks raises Lua errors, so it holds nothing with a destructor.

// Raises "bad argument #2 to 'WriteKeyValueFile' (<what>)".
[[noreturn]] void refuse(lua_State* L, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const char* what = lua_pushvfstring(L, format, args);
  va_end(args);
  luaL_argerror(L, 2, what);
  std::abort();  // luaL_argerror does not return
}

// What in `s` the writer of fendle/parse cannot write back faithfully, or null.
const char* flawOf(const char* s, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    if (s[i] == '=') return "'='";
    if (s[i] == '#') return "'#'";
    if (s[i] < 32 || s[i] > 126) return "a character other than printable ASCII";
  }
  return nullptr;
}

void checkCategory(lua_State* L, int block) {
  if (lua_type(L, -1) != LUA_TSTRING || lua_objlen(L, -1) == 0)
    refuse(L, "block %d: the category is not a string of one word", block);
  size_t length = 0;
  const char* category = lua_tolstring(L, -1, &length);
  const char* flaw = flawOf(category, length);
  if (flaw) refuse(L, "block %d: the category holds %s", block, flaw);
  if (std::memchr(category, ' ', length)) refuse(L, "block %d: the category holds a blank", block);
}

// Converting a number key in place would upset lua_next: test the type first.
void checkKey(lua_State* L, int block, int key) {
  if (lua_type(L, key) != LUA_TSTRING) refuse(L, "block %d: a key is not a string", block);
  size_t length = 0;
  const char* s = lua_tolstring(L, key, &length);
  const char* flaw = flawOf(s, length);
  if (flaw) refuse(L, "block %d, key \"%s\": the key holds %s", block, s, flaw);
  if (length == 0 || s[0] == ' ')
    refuse(L, "block %d, key \"%s\": the key is empty or starts with a blank", block, s);
}

// A value is written line by line; no line may end in a blank.
void checkValue(lua_State* L, int block, const char* key, int value) {
  if (lua_type(L, value) != LUA_TSTRING)
    refuse(L, "block %d, key \"%s\": the value is a %s, not a string", block, key,
           luaL_typename(L, value));
  size_t length = 0;
  const char* s = lua_tolstring(L, value, &length);
  for (size_t begin = 0; begin <= length;) {
    const char* end = static_cast<const char*>(std::memchr(s + begin, '\n', length - begin));
    size_t line = (end ? end - s : length) - begin;
    const char* flaw = flawOf(s + begin, line);
    if (flaw) refuse(L, "block %d, key \"%s\": the value holds %s", block, key, flaw);
    if (line > 0 && s[begin + line - 1] == ' ')
      refuse(L, "block %d, key \"%s\": a line of the value ends in a blank", block, key);
    begin += line + 1;
  }
}

void checkValues(lua_State* L, int block) {
  int values = lua_gettop(L);
  if (!lua_istable(L, values)) refuse(L, "block %d: values is not a table", block);
  for (lua_pushnil(L); lua_next(L, values); lua_pop(L, 1)) {
    checkKey(L, block, -2);
    checkValue(L, block, lua_tostring(L, -2), -1);
  }
}

void checkBlocks(lua_State* L, int blocks) {
  const int count = static_cast<int>(lua_objlen(L, blocks));
  for (lua_pushnil(L); lua_next(L, blocks); lua_pop(L, 1)) {
    if (lua_type(L, -2) != LUA_TNUMBER || lua_tonumber(L, -2) != lua_tointeger(L, -2) ||
        lua_tointeger(L, -2) < 1 || lua_tointeger(L, -2) > count)
      refuse(L, "the blocks are not a list");
  }
  for (int i = 1; i <= count; ++i) {
    lua_rawgeti(L, blocks, i);
    if (!lua_istable(L, -1)) refuse(L, "block %d is not a table", i);
    lua_pushliteral(L, "category");
    lua_rawget(L, -2);
    checkCategory(L, i);
    lua_pushliteral(L, "values");
    lua_rawget(L, -3);
    checkValues(L, i);
    lua_pop(L, 3);
  }
}

// From here on nothing raises a Lua error.

kvData blockAt(lua_State* L, int index) {
  kvData block;
  lua_pushliteral(L, "category");
  lua_rawget(L, index);
  block.category = bind::String(L, -1);
  lua_pushliteral(L, "values");
  lua_rawget(L, index);
  for (lua_pushnil(L); lua_next(L, -2); lua_pop(L, 1))
    block.kv[bind::String(L, -2)] = bind::String(L, -1);
  lua_pop(L, 2);
  return block;
}

std::string textOfBlocks(lua_State* L, int blocks) {
  std::string text;
  for (int i = 1, count = static_cast<int>(lua_objlen(L, blocks)); i <= count; ++i) {
    lua_rawgeti(L, blocks, i);
    text += stringFromKvData(blockAt(L, lua_gettop(L)));
    lua_pop(L, 1);
  }
  return text;
}

// Writes beside the file and then replaces it, so a failed write leaves the
// old file whole.
[[nodiscard]] bool replaceFile(const std::string& path, const std::string& text,
                               std::string* problem) {
  const std::string fresh = path + ".new";
  std::ofstream out(fresh, std::ios::binary | std::ios::trunc);
  if (out) out << text;
  if (out) out.close();
  if (!out || std::rename(fresh.c_str(), path.c_str()) != 0) {
    *problem = path + ": " + std::strerror(errno);
    std::remove(fresh.c_str());
    return false;
  }
  return true;
}

int writeBlocks(lua_State* L) {
  std::string problem;
  if (!replaceFile(bind::String(L, 1), textOfBlocks(L, 2), &problem))
    return pushFailure(L, problem);
  lua_pushboolean(L, true);
  return 1;
}

int w_WriteKeyValueFile(lua_State* L) {
  checkBlocks(L, 2);
  return writeBlocks(L);
}

const bind::Entry kFunctions[] = {
    {"ReadKeyValueFile", w_ReadKeyValueFile, "string", "table"},
    {"WriteKeyValueFile", w_WriteKeyValueFile, "string, table", "bool"},
    {nullptr, nullptr}};

}  // namespace

void fendle_bind_key_value_files(lua_State* L) {
  bind::RegisterFunctions(L, kFunctions);
}
