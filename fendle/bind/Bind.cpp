/*
 * Exposes C functions and classes to Lua 5.1, where each name can carry several overloads
 * described by argument strings. Each name becomes a Dispatch closure over an OverloadSet
 * userdata. Dispatch calls the first overload whose types match, or raises an error listing every
 * signature. Objects are userdata beginning with an ObjectHeader followed by a Holder. Each class
 * has a metatable whose address is its identity, with methods in __index, release in __gc, and
 * __tostring. A global table of the class name, callable through __call, holds its constructors.
 * Families let one name stand for several classes. NewObject must be followed by Built once the
 * holder exists, and kept userdata run their destroy callback once.
 */
#include "fendle/bind/Bind.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <vector>

namespace bind {
namespace {

// Registry field names for the shared overload metatable, the families table and the kept-data
// metatable.
const char kOverloadsKey[] = "bind.overloads";
const char kFamiliesKey[] = "bind.families";
const char kKeptKey[] = "bind.kept";

// The start of every object's userdata; its holder follows. Only this file
// writes userdata that begin with the magic number, so a userdata that merely
// wears a class's metatable (the debug library can put it on any) is no object.
struct ObjectHeader {
  uint32_t magic;
  bool alive;            // the holder is built and not yet released
  const void* class_id;  // the address of the class's metatable
};
// HeaderAt compares against kObjectMagic, and CollectKept compares against kKeptMagic.
constexpr uint32_t kObjectMagic = 0x6a624f21;
constexpr uintptr_t kKeptMagic = 0x7470654b;
static_assert(sizeof(ObjectHeader) % alignof(void*) == 0, "holders follow at pointer alignment");

ObjectHeader* HeaderAt(lua_State* L, int index) {
  // Light userdata and blocks too small for a header and a Holder are rejected before the magic is
  // read.
  if (lua_type(L, index) != LUA_TUSERDATA ||
      lua_objlen(L, index) < sizeof(ObjectHeader) + sizeof(Holder))
    return nullptr;
  auto* header = static_cast<ObjectHeader*>(lua_touserdata(L, index));
  return header->magic == kObjectMagic ? header : nullptr;
}

Holder* HolderOf(ObjectHeader* header) {
  return reinterpret_cast<Holder*>(header + 1);
}

// The identity of a registered class, or null.
const void* ClassId(lua_State* L, const char* class_name) {
  luaL_getmetatable(L, class_name);
  const void* id = lua_istable(L, -1) ? lua_topointer(L, -1) : nullptr;
  lua_pop(L, 1);
  return id;
}

enum class Kind { Int, Number, Bool, String, Table, Function, Any, Object };

struct Arg {
  Kind kind;
  bool optional;
  bool repeats;            // the last argument may come again and again
  std::string class_name;  // for Kind::Object: a class or a family
};

struct Overload {
  lua_CFunction function;
  std::vector<Arg> args;
  size_t required;        // arguments before the first optional one
  std::string signature;  // as shown in the error message

  // The declared type of argument i (from 0), which may be a repeat of the last.
  const Arg& At(size_t i) const { return i < args.size() ? args[i] : args.back(); }
  // For example, "int, string?" gives required 1 and takes 1 or 2 arguments. If the last argument
  // repeats, any count from required upwards is taken.
  bool Takes(size_t count) const {
    return count >= required && (count <= args.size() || (!args.empty() && args.back().repeats));
  }
};

struct OverloadSet {
  bool drops_receiver;  // constructors: __call passes the class table first
  std::vector<Overload> overloads;
};

std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t"), e = s.find_last_not_of(" \t");
  // A string of blanks alone yields an empty string.
  return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

Arg ParseArg(std::string word) {
  Arg arg{Kind::Object, false, false, ""};
  // "..." is stripped before "?", so "int?..." is an optional repeating int. Any word not in
  // kKinds becomes a class or family name, such as "Texture".
  if (word.size() > 3 && word.compare(word.size() - 3, 3, "...") == 0) {
    arg.repeats = true;
    word = Trim(word.substr(0, word.size() - 3));
  }
  if (!word.empty() && word.back() == '?') {
    arg.optional = true;
    word = Trim(word.substr(0, word.size() - 1));
  }
  static const struct {
    const char* name;
    Kind kind;
  } kKinds[] = {{"int", Kind::Int},       {"number", Kind::Number},     {"float", Kind::Number},
                {"double", Kind::Number}, {"bool", Kind::Bool},         {"string", Kind::String},
                {"table", Kind::Table},   {"function", Kind::Function}, {"any", Kind::Any}};
  for (const auto& k : kKinds)
    if (word == k.name) arg.kind = k.kind;
  if (arg.kind == Kind::Object) arg.class_name = word;
  return arg;
}

Overload ParseEntry(const Entry& e, const char* self_class, bool constructor) {
  Overload o{e.function, {}, 0, ""};
  std::vector<std::string> shown;
  if (self_class) {
    // Methods get a required receiver of their own class, shown as "Name&".
    o.args.push_back({Kind::Object, false, false, self_class});
    shown.push_back(std::string(self_class) + "&");
  }
  std::string list = e.args ? e.args : "";
  // Looping up to and including list.size() handles the last word. Empty words are skipped, so a
  // null or empty list gives no arguments.
  for (size_t start = 0; start <= list.size();) {
    size_t comma = list.find(',', start);
    if (comma == std::string::npos) comma = list.size();
    std::string word = Trim(list.substr(start, comma - start));
    if (!word.empty()) {
      o.args.push_back(ParseArg(word));
      shown.push_back(word);
    }
    start = comma + 1;
  }
  o.required = 0;
  while (o.required < o.args.size() && !o.args[o.required].optional) ++o.required;
  std::string result = e.result && !constructor ? e.result : "";
  o.signature = result.empty() ? "" : result + " ";
  o.signature += std::string(e.name) + "(";
  for (size_t i = 0; i < shown.size(); ++i) o.signature += (i ? ", " : "") + shown[i];
  o.signature += ")";
  return o;
}

// Whether the class whose identity is class_id belongs to the family.
bool IsInFamily(lua_State* L, const void* class_id, const char* family) {
  const int top = lua_gettop(L);
  bool found = false;
  lua_getfield(L, LUA_REGISTRYINDEX, kFamiliesKey);
  if (lua_istable(L, -1)) {
    lua_getfield(L, -1, family);
    if (lua_istable(L, -1)) {
      lua_pushlightuserdata(L, const_cast<void*>(class_id));
      lua_rawget(L, -2);
      found = lua_toboolean(L, -1);
    }
  }
  // Restores the stack however far the lookups got.
  lua_settop(L, top);
  return found;
}

bool IsClass(lua_State* L, int index, const char* class_name) {
  ObjectHeader* header = HeaderAt(L, index);
  // An unregistered name gives a null ClassId. Headers always hold a table address, so such a name
  // can only match through a family.
  return header && (header->class_id == ClassId(L, class_name) ||
                    IsInFamily(L, header->class_id, class_name));
}

bool Matches(lua_State* L, const Arg& arg, int index) {
  int type = lua_type(L, index);
  // LUA_TNONE and LUA_TNIL are both at most LUA_TNIL, so an optional argument may be absent or
  // nil. Int does not check that the number is whole.
  if (arg.optional && type <= LUA_TNIL) return true;
  switch (arg.kind) {
    case Kind::Int:
    case Kind::Number:
      return type == LUA_TNUMBER;
    case Kind::Bool:
      return type == LUA_TBOOLEAN;
    case Kind::String:
      return type == LUA_TSTRING;
    case Kind::Table:
      return type == LUA_TTABLE;
    case Kind::Function:
      return type == LUA_TFUNCTION;
    case Kind::Any:
      return type != LUA_TNONE;
    case Kind::Object:
      return IsClass(L, index, arg.class_name.c_str());
  }
  return false;
}

bool Matches(lua_State* L, const Overload& o) {
  size_t top = static_cast<size_t>(lua_gettop(L));
  if (!o.Takes(top)) return false;
  // Only the arguments actually given are checked; missing trailing optional ones are never looked
  // at.
  for (size_t i = 0; i < top; ++i)
    if (!Matches(L, o.At(i), static_cast<int>(i) + 1)) return false;
  return true;
}

// Runs a binding; a C++ exception leaving it becomes a Lua error, raised once
// the exception object is gone.
int Guarded(lua_State* L, lua_CFunction function) {
  // The text is copied into a stack buffer, truncated to 199 characters, so each catch block ends
  // and the exception object is destroyed before luaL_error unwinds.
  char message[200];
  try {
    return function(L);
  } catch (const std::bad_alloc&) {
    std::snprintf(message, sizeof(message), "not enough memory");
  } catch (const std::exception& e) {
    std::snprintf(message, sizeof(message), "%s", e.what());
  }
  return luaL_error(L, "%s", message);
}

// Calls the overload unless one of its object arguments has been released.
int Call(lua_State* L, const Overload& o) {
  int top = lua_gettop(L);
  for (int i = 0; i < top; ++i) {
    const Arg& arg = o.At(static_cast<size_t>(i));
    if (arg.kind != Kind::Object) continue;
    ObjectHeader* header = HeaderAt(L, i + 1);
    // A released object still matches its type, so it is rejected here with its own message.
    if (header && !header->alive)
      return luaL_error(L, "%s object has been released", arg.class_name.c_str());
  }
  return Guarded(L, o.function);
}

int Dispatch(lua_State* L) {
  auto* set = static_cast<OverloadSet*>(lua_touserdata(L, lua_upvalueindex(1)));
  // Constructors receive the class table as the first __call argument, which is removed before
  // matching.
  if (set->drops_receiver) lua_remove(L, 1);
  // Overloads are tried in declaration order, so an earlier, broader overload hides later ones.
  for (const Overload& o : set->overloads)
    if (Matches(L, o)) return Call(L, o);
  // lua_error unwinds without running destructors: build the text in Lua.
  // Like luaL_error, it begins with the calling script's file and line.
  luaL_Buffer message;
  luaL_buffinit(L, &message);
  luaL_where(L, 1);
  luaL_addvalue(&message);
  luaL_addstring(&message, "No matching overload found, candidates:");
  for (const Overload& o : set->overloads) {
    luaL_addchar(&message, '\n');
    luaL_addlstring(&message, o.signature.data(), o.signature.size());
  }
  luaL_pushresult(&message);
  return lua_error(L);
}

int CollectOverloads(lua_State* L) {
  // Lua frees the block without running destructors, so __gc destroys the vector of overloads
  // here.
  static_cast<OverloadSet*>(lua_touserdata(L, 1))->~OverloadSet();
  return 0;
}

// Pushes a dispatching closure for every entry named like entries[first].
void PushOverloads(lua_State* L, const Entry* entries, size_t first, const char* self_class,
                   bool drops_receiver) {
  // The set is built in place inside the userdata. luaL_newmetatable returns 0 when the shared
  // metatable already exists, so its __gc is set only once.
  auto* set = new (lua_newuserdata(L, sizeof(OverloadSet))) OverloadSet{drops_receiver, {}};
  if (luaL_newmetatable(L, kOverloadsKey)) {
    lua_pushcfunction(L, CollectOverloads);
    lua_setfield(L, -2, "__gc");
  }
  lua_setmetatable(L, -2);
  // Scanning starts at first; the earlier entries of this name have already been skipped by
  // SeenBefore.
  for (size_t i = first; entries[i].name; ++i)
    if (std::strcmp(entries[i].name, entries[first].name) == 0)
      set->overloads.push_back(ParseEntry(entries[i], self_class, drops_receiver));
  lua_pushcclosure(L, Dispatch, 1);
}

bool SeenBefore(const Entry* entries, size_t i) {
  for (size_t j = 0; j < i; ++j)
    if (std::strcmp(entries[j].name, entries[i].name) == 0) return true;
  return false;
}

// table[name] = dispatcher, once per distinct name; the table is at `table`.
void SetOverloads(lua_State* L, int table, const Entry* entries, const char* self_class) {
  // A null entries pointer registers nothing.
  for (size_t i = 0; entries && entries[i].name; ++i) {
    if (SeenBefore(entries, i)) continue;
    PushOverloads(L, entries, i, self_class, false);
    lua_setfield(L, table, entries[i].name);
  }
}

// The live or released object of the class whose metatable is upvalue 1, at
// index 1; null for anything else.
ObjectHeader* OwnObject(lua_State* L) {
  ObjectHeader* header = HeaderAt(L, 1);
  // Comparing against the class's own metatable makes one class's __gc ignore userdata of other
  // classes.
  return header && header->class_id == lua_topointer(L, lua_upvalueindex(1)) ? header : nullptr;
}

// __gc: releases the holder once; any other argument is left alone.
int CollectObject(lua_State* L) {
  ObjectHeader* header = OwnObject(L);
  // Skips a holder that was never built or is already released; alive is cleared before the
  // destructor runs.
  if (!header || !header->alive) return 0;
  header->alive = false;
  HolderOf(header)->~Holder();
  return 0;
}

// __tostring: the class's own form (upvalue 2) or "Name: address".
int ToString(lua_State* L) {
  ObjectHeader* header = OwnObject(L);
  lua_getfield(L, lua_upvalueindex(1), "__name");
  const char* name = lua_tostring(L, -1);
  if (!header) return luaL_typerror(L, 1, name);
  if (!header->alive) {
    lua_pushfstring(L, "%s (released)", name);
    return 1;
  }
  // __name is popped so that a class's own function sees only its arguments.
  lua_pop(L, 1);
  if (lua_CFunction own = lua_tocfunction(L, lua_upvalueindex(2))) return Guarded(L, own);
  lua_pushfstring(L, "%s: %p", name, lua_touserdata(L, 1));
  return 1;
}

int CollectKept(lua_State* L) {
  auto* header = static_cast<detail::KeptHeader*>(lua_touserdata(L, 1));
  if (lua_type(L, 1) != LUA_TUSERDATA || lua_objlen(L, 1) < sizeof(detail::KeptHeader) ||
      header->magic != kKeptMagic || !header->destroy)
    return 0;
  // destroy is cleared before the call, so a second __gc on the same block does nothing.
  auto destroy = header->destroy;
  header->destroy = nullptr;
  destroy(header + 1);
  return 0;
}

int NoConstructor(lua_State* L) {
  return luaL_error(L, "%s has no constructor", lua_tostring(L, lua_upvalueindex(1)));
}

}  // namespace

void RegisterFunctions(lua_State* L, const Entry* entries, int table_index) {
  if (table_index == 0) {
    // A copy is pushed, so the absolute index passed to SetOverloads stays valid.
    lua_pushvalue(L, LUA_GLOBALSINDEX);
  } else {
    lua_pushvalue(L, table_index);
  }
  SetOverloads(L, lua_gettop(L), entries, nullptr);
  lua_pop(L, 1);
}

void RegisterFamily(lua_State* L, const char* family, std::initializer_list<const char*> classes) {
  // The families table is created on first use. A later family of the same name replaces the
  // earlier one.
  lua_getfield(L, LUA_REGISTRYINDEX, kFamiliesKey);
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushvalue(L, -1);
    lua_setfield(L, LUA_REGISTRYINDEX, kFamiliesKey);
  }
  lua_newtable(L);
  for (const char* class_name : classes) {
    const void* id = ClassId(L, class_name);
    // Every class must be registered before it is put in a family.
    if (id == nullptr) luaL_error(L, "class %s is not registered", class_name);
    lua_pushlightuserdata(L, const_cast<void*>(id));
    lua_pushboolean(L, 1);
    lua_rawset(L, -3);
  }
  lua_setfield(L, -2, family);
  lua_pop(L, 1);
}

void RegisterClass(lua_State* L, const ClassDef& def) {
  luaL_newmetatable(L, def.name);
  int meta = lua_gettop(L);
  lua_pushstring(L, def.name);
  lua_setfield(L, meta, "__name");
  lua_pushstring(L, def.name);
  // With __metatable set, getmetatable on an object returns the name and setmetatable is refused.
  lua_setfield(L, meta, "__metatable");
  lua_newtable(L);
  // Methods are parsed with the class as receiver, so every method call needs an object of this
  // class first.
  SetOverloads(L, lua_gettop(L), def.methods, def.name);
  lua_setfield(L, meta, "__index");
  lua_pushvalue(L, meta);
  lua_pushcclosure(L, CollectObject, 1);
  lua_setfield(L, meta, "__gc");
  lua_pushvalue(L, meta);
  // The class's own function, or nil, becomes upvalue 2 of ToString.
  if (def.tostring)
    lua_pushcfunction(L, def.tostring);
  else
    lua_pushnil(L);
  lua_pushcclosure(L, ToString, 2);
  lua_setfield(L, meta, "__tostring");

  lua_newtable(L);  // the global Name, callable as the constructor
  lua_newtable(L);
  // Without constructors, calling the global raises "Name has no constructor".
  if (def.constructors && def.constructors[0].name) {
    PushOverloads(L, def.constructors, 0, nullptr, true);
  } else {
    lua_pushstring(L, def.name);
    lua_pushcclosure(L, NoConstructor, 1);
  }
  lua_setfield(L, -2, "__call");
  lua_pushstring(L, def.name);
  lua_setfield(L, -2, "__metatable");
  lua_setmetatable(L, -2);
  lua_setglobal(L, def.name);
  // Pops the metatable left at the bottom by luaL_newmetatable.
  lua_pop(L, 1);
}

bool IsObject(lua_State* L, int index, const char* class_name) {
  // Released objects still count as objects here.
  return IsClass(L, index, class_name);
}

std::string String(lua_State* L, int index) {
  size_t length = 0;
  // lua_tolstring converts a number in place; any other non-string gives an empty string.
  const char* s = lua_tolstring(L, index, &length);
  return s ? std::string(s, length) : std::string();
}

namespace detail {

void* NewObject(lua_State* L, const char* class_name, size_t size) {
  luaL_getmetatable(L, class_name);
  if (!lua_istable(L, -1)) luaL_error(L, "class %s is not registered", class_name);
  auto* header = static_cast<ObjectHeader*>(lua_newuserdata(L, sizeof(ObjectHeader) + size));
  *header = {kObjectMagic, false, lua_topointer(L, -2)};
  // Moves the userdata below the metatable; setting the metatable then leaves the userdata on top.
  lua_insert(L, -2);
  lua_setmetatable(L, -2);
  return header + 1;
}

void Built(void* holder) {
  (static_cast<ObjectHeader*>(holder) - 1)->alive = true;
}

Holder* ToHolder(lua_State* L, int index) {
  // Does no checking; the caller must already know that index holds an object.
  return HolderOf(static_cast<ObjectHeader*>(lua_touserdata(L, index)));
}

KeptHeader* NewKept(lua_State* L, size_t size) {
  auto* header = static_cast<KeptHeader*>(lua_newuserdata(L, sizeof(KeptHeader) + size));
  *header = {kKeptMagic, nullptr};
  if (luaL_newmetatable(L, kKeptKey)) {
    lua_pushcfunction(L, CollectKept);
    lua_setfield(L, -2, "__gc");
    lua_pushboolean(L, false);
    // A false __metatable hides the metatable from scripts and blocks replacing it.
    lua_setfield(L, -2, "__metatable");
  }
  lua_setmetatable(L, -2);
  return header;
}

}  // namespace detail
}  // namespace bind
