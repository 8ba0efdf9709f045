// A small binding layer on the plain Lua 5.1 C API for the host's script-visible
// functions and classes.
//
// Every binding is an ordinary lua_CFunction. What the layer adds is a declared
// signature per entry: before the function runs, the arguments are checked
// against it, strictly (a "string" refuses numbers, a "bool" wants a real
// boolean, "int" and "number" want numbers, a class name wants an object of that
// class). Entries of one table that share a name form an overload set: the first
// one whose signature matches is called, and when none does the call raises,
// behind the calling script's position ("data/main.lua:12: "),
//
//   No matching overload found, candidates:
//   void SetText(TextFrame_Make&, string)
//   ...
//
// so the binding itself reads its arguments without checking them again.
//
// Argument type names: int, number, bool, string, table, function, any, the Lua
// name of a registered class, or a family of classes (RegisterFamily). A
// trailing '?' accepts nil or a missing argument too; a trailing "..." on the
// last argument takes any number more of that type ("widget..." is one widget
// or more).
//
// Objects live in userdata that hold a Holder: owning (deleted or released by a
// custom function when Lua collects the userdata), non-owning (Lua never deletes
// the object), or any holder value with a get_pointer() found by ADL (for
// shared-count holders such as DontKillMeBro<T>). The class metatables are
// closed to scripts (getmetatable gives the class name), and each userdata
// records its class and whether its holder still lives: __gc and __tostring
// take only objects of their class, a second __gc does nothing, and a call
// with an object whose holder is gone raises "<Class> object has been released".
//
// Example:
//
//   static int w_Counter_new(lua_State* L) {
//     bind::PushOwned(L, "Counter", new Counter(lua_tointeger(L, 1)));
//     return 1;
//   }
//   static int w_Counter_add(lua_State* L) {
//     Counter* self = bind::Self<Counter>(L);
//     self->Add(lua_tointeger(L, 2));
//     return 0;
//   }
//   static int w_Counter_addName(lua_State* L) { ... lua_tostring(L, 2) ... }
//
//   static const bind::Entry kCounterConstructors[] = {
//       {"Counter", w_Counter_new, "int"},
//       {nullptr}};
//   static const bind::Entry kCounterMethods[] = {
//       {"Add", w_Counter_add, "int"},             // methods: self is implied
//       {"Add", w_Counter_addName, "string"},      // an overload
//       {"Get", w_Counter_get, "", "int"},          // result type, for messages only
//       {nullptr}};
//
//   bind::RegisterClass(L, {"Counter", kCounterConstructors, kCounterMethods});
//   bind::RegisterFunctions(L, kFreeFunctions);   // into the global table
//
// Lua then writes `local c = Counter(3); c:Add(4); print(c:Get(), c)`.
//
// Other holders: bind::PushRef(L, "WrappedTex_Internal", texture) for an object
// Lua must never delete; bind::PushHolder<DontKillMeBro<TextFrame>>(L,
// "TextFrame_Make", frame) for a holder built in place from its arguments. An
// argument declared with a class name is read with bind::Object<T>(L, index).
//
// Lua errors unwind with longjmp and skip C++ destructors: a binding raises its
// errors before it makes objects that own memory (std::string and the like),
// or keeps such objects in Lua's memory with bind::Keep. A C++ exception that
// leaves a binding becomes a Lua error once it has been caught.
#pragma once

#include <lua.hpp>

#include <cstdint>
#include <initializer_list>
#include <new>
#include <string>
#include <utility>

namespace bind {

// One binding: a Lua-visible name, the function, its argument types as a comma
// list ("string, number, bool") and, for error messages, its result type.
struct Entry {
  const char* name = nullptr;
  lua_CFunction function = nullptr;
  const char* args = "";
  const char* result = "void";
};

struct ClassDef {
  const char* name;                     // the Lua name, global and in messages
  const Entry* constructors = nullptr;  // called as Name(...); each pushes the object
  const Entry* methods = nullptr;       // called as object:Method(...)
  lua_CFunction tostring = nullptr;     // __tostring; a default one when null
};

// Registers the entries (ended by a null name) as functions into the table at
// `table_index`, or into the global table when it is 0.
void RegisterFunctions(lua_State* L, const Entry* entries, int table_index = 0);

// Registers the class: its metatable, and a global callable table of its name.
void RegisterClass(lua_State* L, const ClassDef& def);

// Makes `family` a type name that takes an object of any of the classes,
// which must be registered already.
void RegisterFamily(lua_State* L, const char* family, std::initializer_list<const char*> classes);

// The stored form of every object: its pointer behind a virtual destructor that
// decides what happens to the object when Lua collects the userdata.
class Holder {
 public:
  virtual ~Holder() = default;
  virtual void* Get() const = 0;
};

namespace detail {

// Pushes a userdata with the class's metatable and room for a holder of `size`
// bytes, and returns that room; fails with a Lua error when the class is not
// registered. The object counts as live once Built is told the holder is there.
void* NewObject(lua_State* L, const char* class_name, size_t size);
void Built(void* holder);
// The holder of the object at `index`, which must be a live object.
Holder* ToHolder(lua_State* L, int index);

template <class T, class Release>
class OwnedHolder final : public Holder {
 public:
  OwnedHolder(T* object, Release release) : object_(object), release_(release) {}
  ~OwnedHolder() override {
    if (object_) release_(object_);
  }
  void* Get() const override { return object_; }

 private:
  T* object_;
  Release release_;
};

template <class T>
class RefHolder final : public Holder {
 public:
  explicit RefHolder(T* object) : object_(object) {}
  void* Get() const override { return object_; }

 private:
  T* object_;
};

template <class H>
class ValueHolder final : public Holder {
 public:
  template <class... Args>
  explicit ValueHolder(Args&&... args) : holder_(std::forward<Args>(args)...) {}
  void* Get() const override { return get_pointer(holder_); }

 private:
  H holder_;
};

// Builds the holder inside a new userdata: a holder is never copied.
template <class Stored, class... Args>
void Emplace(lua_State* L, const char* class_name, Args&&... args) {
  static_assert(alignof(Stored) <= alignof(void*), "a holder is stored at pointer alignment");
  Built(new (NewObject(L, class_name, sizeof(Stored))) Stored(std::forward<Args>(args)...));
}

// A value kept in a userdata; collecting the userdata runs `destroy` once it is set.
struct KeptHeader {
  uintptr_t magic;
  void (*destroy)(void* value);
};
KeptHeader* NewKept(lua_State* L, size_t size);
template <class T>
void DestroyKept(void* value) {
  static_cast<T*>(value)->~T();
}

}  // namespace detail

// Pushes an object that Lua owns; `release(object)` runs when it is collected.
template <class T, class Release>
void PushOwned(lua_State* L, const char* class_name, T* object, Release release) {
  detail::Emplace<detail::OwnedHolder<T, Release>>(L, class_name, object, release);
}
template <class T>
void PushOwned(lua_State* L, const char* class_name, T* object) {
  PushOwned(L, class_name, object, [](T* p) { delete p; });
}

// Pushes an object that Lua only refers to; its owner keeps it alive.
template <class T>
void PushRef(lua_State* L, const char* class_name, T* object) {
  detail::Emplace<detail::RefHolder<T>>(L, class_name, object);
}

// Pushes a holder value H(args...), built in the userdata; it is destroyed when
// Lua collects the userdata.
template <class H, class... Args>
void PushHolder(lua_State* L, const char* class_name, Args&&... args) {
  detail::Emplace<detail::ValueHolder<H>>(L, class_name, std::forward<Args>(args)...);
}

// The object at `index`, which the signature check has shown to be of class T.
template <class T>
T* Object(lua_State* L, int index) {
  return static_cast<T*>(detail::ToHolder(L, index)->Get());
}
// The receiver of a method.
template <class T>
T* Self(lua_State* L) {
  return Object<T>(L, 1);
}

// Whether the value at `index` is an object of the named class.
bool IsObject(lua_State* L, int index, const char* class_name);

// A string argument with its exact length (it may hold zero bytes).
std::string String(lua_State* L, int index);

// Builds make()'s result in a userdata pushed on the stack and returns it. Lua
// owns it from then on, so a Lua error later on this frame loses nothing:
//
//   const std::string& path = bind::Keep(L, [] { return getConfigDirectory(); });
//   lua_pushlstring(L, path.data(), path.size());
template <class Make>
auto& Keep(lua_State* L, Make make) {
  using T = decltype(make());
  static_assert(alignof(T) <= alignof(void*), "a kept value is stored at pointer alignment");
  detail::KeptHeader* header = detail::NewKept(L, sizeof(T));
  T* value = new (header + 1) T(make());
  header->destroy = detail::DestroyKept<T>;
  return *value;
}

}  // namespace bind
