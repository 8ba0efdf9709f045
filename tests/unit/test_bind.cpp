// The binding layer: constructors, methods, strict overload resolution, holders.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <memory>
#include <string>
#include <vector>

#include "fendle/bind/Bind.h"

namespace {

// The one C++ type behind both bound classes, Counter and Gauge.
struct Counter {
  int value = 0;
  std::string label;
};

// A record of releases and destructions in order, cleared in each SetUp.
std::vector<std::string> gEvents;

int w_Counter_new(lua_State* L) {
  auto* c = new Counter;
  c->value = static_cast<int>(lua_tointeger(L, 1));
  // The deleter logs "released N" before it deletes, so the tests can see exactly when Lua lets go
  // of the object.
  bind::PushOwned(L, "Counter", c, [](Counter* p) {
    gEvents.push_back("released " + std::to_string(p->value));
    delete p;
  });
  return 1;
}
int w_Counter_newLabelled(lua_State* L) {
  auto* c = new Counter;
  c->label = bind::String(L, 1);
  // Owned with no custom deleter, so nothing is written to gEvents.
  bind::PushOwned(L, "Counter", c);
  return 1;
}
int w_Counter_addInt(lua_State* L) {
  bind::Self<Counter>(L)->value += static_cast<int>(lua_tointeger(L, 2));
  return 0;
}
int w_Counter_addLabel(lua_State* L) {
  bind::Self<Counter>(L)->label += bind::String(L, 2);
  return 0;
}
int w_Counter_get(lua_State* L) {
  lua_pushinteger(L, bind::Self<Counter>(L)->value);
  return 1;
}
int w_Counter_label(lua_State* L) {
  std::string s = bind::Self<Counter>(L)->label;
  lua_pushlstring(L, s.data(), s.size());
  return 1;
}
int w_Counter_tostring(lua_State* L) {
  lua_pushfstring(L, "Counter(%d)", bind::Self<Counter>(L)->value);
  return 1;
}

Counter gShared{42, "shared"};
int w_SharedCounter(lua_State* L) {
  // A reference to a global that Lua does not own. It survives collection and lua_close, and each
  // call yields the same object, so a change made through one reference shows through the next.
  bind::PushRef(L, "Counter", &gShared);
  return 1;
}
int w_Flag(lua_State* L) {
  lua_pushstring(L, lua_toboolean(L, 1) ? "yes" : "no");
  return 1;
}
int w_Sum(lua_State* L) {
  // The optional second parameter ("number?" in the signature) counts as 0 when it is absent.
  lua_pushnumber(L, lua_tonumber(L, 1) + (lua_isnoneornil(L, 2) ? 0 : lua_tonumber(L, 2)));
  return 1;
}
int w_Value(lua_State* L) {
  lua_pushinteger(L, bind::Object<Counter>(L, 1)->value);
  return 1;
}

// Entries with the same name form one overload set. The third field lists the parameters and the
// fourth gives the result, which the error text shows, for example "void Add(Counter&, int)" when
// no result is given. A nullptr entry ends each table.
const bind::Entry kConstructors[] = {
    {"Counter", w_Counter_new, "int"}, {"Counter", w_Counter_newLabelled, "string"}, {nullptr}};
const bind::Entry kMethods[] = {{"Add", w_Counter_addInt, "int"},
                                {"Add", w_Counter_addLabel, "string"},
                                {"Get", w_Counter_get, "", "int"},
                                {"Label", w_Counter_label, "", "string"},
                                {nullptr}};
const bind::Entry kFunctions[] = {{"SharedCounter", w_SharedCounter, "", "Counter"},
                                  {"Flag", w_Flag, "bool", "string"},
                                  {"Sum", w_Sum, "number, number?", "number"},
                                  {"Value", w_Value, "Counter", "int"},
                                  {nullptr}};

// A shared-count holder in the manner of the deferred-kill holders: copies share
// one count, and the last one to go hands the object to a kill list.
struct SharedHolder {
  Counter* object;
  int* count;
  std::vector<Counter*>* killed;
  SharedHolder(Counter* o, std::vector<Counter*>* k) : object(o), count(new int(1)), killed(k) {}
  SharedHolder(const SharedHolder& o) : object(o.object), count(o.count), killed(o.killed) {
    ++*count;
  }
  SharedHolder& operator=(const SharedHolder&) = delete;
  ~SharedHolder() {
    if (--*count == 0) {
      killed->push_back(object);
      delete count;
    }
  }
};
Counter* get_pointer(const SharedHolder& h) {
  return h.object;
}

class BindTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gEvents.clear();
    L = luaL_newstate();
    luaL_openlibs(L);
    bind::RegisterClass(L, {"Counter", kConstructors, kMethods, w_Counter_tostring});
    bind::RegisterFunctions(L, kFunctions);
  }
  // L is null when a test has already closed the state itself.
  void TearDown() override {
    if (L) lua_close(L);
  }
  // Runs the chunk; returns its first result as a string, or the error text.
  std::string Run(const std::string& chunk) {
    // Clearing the stack first keeps leftovers from earlier chunks out of the way, so index -1 is
    // the error or the single result. A result that lua_tostring cannot convert, such as nil or a
    // table, reads as "nil".
    lua_settop(L, 0);
    if (luaL_loadstring(L, chunk.c_str()) != 0 || lua_pcall(L, 0, 1, 0) != 0)
      return "error: " + std::string(lua_tostring(L, -1));
    const char* s = lua_tostring(L, -1);
    return s ? s : "nil";
  }
  lua_State* L = nullptr;
};

TEST_F(BindTest, ConstructorsMethodsAndOverloads) {
  EXPECT_EQ(Run("local c = Counter(3); c:Add(4); return c:Get()"), "7");
  EXPECT_EQ(Run("local c = Counter('a'); c:Add('b'); return c:Label()"), "ab");
  // __tostring is the w_Counter_tostring passed to RegisterClass, giving "Counter(5)".
  EXPECT_EQ(Run("return tostring(Counter(5))"), "Counter(5)");
  EXPECT_EQ(Run("return Value(Counter(9))"), "9");
  EXPECT_EQ(Run("return Sum(1)"), "1");
  EXPECT_EQ(Run("return Sum(1, 2)"), "3");
  EXPECT_EQ(Run("return Flag(false)"), "no");
}

// Resolution is strict about both types and count. Too few or too many arguments fail just as a
// wrong type does, and the message lists every candidate once.
TEST_F(BindTest, StrictTypesRaiseOneErrorListingCandidates) {
  const std::string add =
      "No matching overload found, candidates:\n"
      "void Add(Counter&, int)\n"
      "void Add(Counter&, string)";
  struct {
    const char* chunk;
    std::string error;
  } cases[] = {
      {"Counter(1):Add(true)", add},
      {"Counter(1):Add()", add},
      {"Counter(1):Add(1, 2)", add},
      {"Counter(1).Add({}, 1)", add},  // called with '.' and a wrong receiver
      {"Flag(1)", "No matching overload found, candidates:\nstring Flag(bool)"},
      {"Flag(nil)", "No matching overload found, candidates:\nstring Flag(bool)"},
      {"Sum('1')", "No matching overload found, candidates:\nnumber Sum(number, number?)"},
      {"Value({})", "No matching overload found, candidates:\nint Value(Counter)"},
      {"Counter()", "No matching overload found, candidates:\nCounter(int)\nCounter(string)"},
  };
  // The message follows the calling chunk's position, as Lua's own errors do.
  for (const auto& c : cases)
    EXPECT_EQ(Run(c.chunk), "error: [string \"" + std::string(c.chunk) + "\"]:1: " + c.error)
        << c.chunk;
  // Called from a host function (pcall here) there is no script position.
  EXPECT_EQ(Run("local ok, e = pcall(Flag, 1) return e"),
            "No matching overload found, candidates:\nstring Flag(bool)");
  // A string parameter refuses numbers although Lua could convert them.
  EXPECT_EQ(Run("local c = Counter('x'); c:Add(1); return c:Label()"), "x");
}

TEST_F(BindTest, OwningHolderReleasesOnCollection) {
  // The release happens at collection: "released 11" is logged once the local is gone and
  // collectgarbage has run.
  EXPECT_EQ(Run("local c = Counter(11); c = nil; collectgarbage(); return 'ok'"), "ok");
  EXPECT_EQ(gEvents, std::vector<std::string>{"released 11"});
  Run("keep = Counter(12)");
  // Closing the state releases objects still held by globals.
  lua_close(L);
  L = nullptr;
  EXPECT_EQ(gEvents, (std::vector<std::string>{"released 11", "released 12"}));
}

TEST_F(BindTest, NonOwningHolderLeavesObjectAlive) {
  EXPECT_EQ(Run("local c = SharedCounter(); c:Add(1); c = nil; collectgarbage();"
                "return SharedCounter():Get()"),
            "43");
  lua_close(L);
  L = nullptr;
  EXPECT_EQ(gShared.label, "shared");
  EXPECT_TRUE(gEvents.empty());
}

TEST_F(BindTest, SharedCountHolderHandsObjectOverWhenLastCopyGoes) {
  std::vector<Counter*> killed;
  Counter object{5, ""};
  {
    SharedHolder held(&object, &killed);
    // Each PushHolder keeps a copy, so the count is 3 here and drops to 2 when `held` leaves the
    // block. Each global then has to be collected before the object reaches `killed`.
    bind::PushHolder<SharedHolder>(L, "Counter", held);
    lua_setglobal(L, "a");
    bind::PushHolder<SharedHolder>(L, "Counter", held);
    lua_setglobal(L, "b");
  }
  EXPECT_TRUE(killed.empty());
  EXPECT_EQ(Run("a:Add(1); return b:Get()"), "6");
  Run("a = nil; collectgarbage()");
  EXPECT_TRUE(killed.empty());
  Run("b = nil; collectgarbage()");
  ASSERT_EQ(killed.size(), 1u);
  EXPECT_EQ(killed[0], &object);
}

}  // namespace

namespace {

TEST_F(BindTest, MetatablesAreClosedToScripts) {
  // getmetatable returns the class name in place of the table, and calling __gc through it fails
  // without releasing anything.
  EXPECT_EQ(Run("return getmetatable(Counter(1))"), "Counter");
  EXPECT_EQ(Run("return getmetatable(Counter)"), "Counter");
  EXPECT_NE(Run("getmetatable(Counter(1)).__gc(Counter(2))").find("error: "), std::string::npos);
  EXPECT_TRUE(gEvents.empty());
}

// The debug library still reaches the metatables: what it can do with them
// must not reach freed or foreign memory.
TEST_F(BindTest, CollectorAndToStringCheckTheirArgument) {
  // debug.getmetatable goes past that protection and returns the real table.
  Run("mt = debug.getmetatable(Counter(0)) c = Counter(3)");
  // The first __gc releases c and the second one is a no-op. From then on, methods and
  // Object<Counter> raise "has been released", and tostring reports "(released)".
  EXPECT_EQ(Run("mt.__gc(c) mt.__gc(c) return 'ok'"), "ok");
  EXPECT_EQ(gEvents, std::vector<std::string>{"released 3"}) << "a second __gc does nothing";
  EXPECT_EQ(Run("return c:Get()"),
            "error: [string \"return c:Get()\"]:1: Counter object has been released");
  EXPECT_EQ(Run("return Value(c)"),
            "error: [string \"return Value(c)\"]:1: Counter object has been released");
  EXPECT_EQ(Run("return tostring(c)"), "Counter (released)");
  // __gc given a string, nothing, a bare proxy or a file handle returns without error or release.
  for (const char* chunk :
       {"mt.__gc('x')", "mt.__gc()", "mt.__gc(newproxy())", "mt.__gc(io.stdout)"})
    EXPECT_EQ(Run(std::string(chunk) + " return 'ok'"), "ok") << chunk;
  EXPECT_NE(Run("return mt.__tostring('x')").find("error: "), std::string::npos);
  // A userdata that only wears the class's metatable is not an object of it.
  EXPECT_EQ(Run("local fake = newproxy() debug.setmetatable(fake, mt) return tostring(pcall(Value, "
                "fake))"),
            "false");
  EXPECT_EQ(Run("local fake = io.stdout debug.setmetatable(fake, mt) return tostring(pcall(Value, "
                "fake))"),
            "false");
  Run("c = nil collectgarbage()");
  // The two releases are c's explicit "released 3" and the probe Counter(0) collected here, since
  // c was already released.
  EXPECT_EQ(gEvents.size(), 2u) << "only the probe Counter(0) is released on collection";
}

// A C++ exception thrown by a binding becomes a Lua error instead of crossing
// the interpreter's C frames.
int w_Throw(lua_State* L) {
  std::vector<int> big;
  // A reservation this large cannot succeed, so the standard library throws before anything is
  // allocated.
  big.reserve(static_cast<size_t>(-1) / 8);  // throws std::length_error or std::bad_alloc
  return 0;
}
const bind::Entry kThrowing[] = {{"Throw", w_Throw}, {nullptr}};

// A value kept in Lua's memory outlives a Lua error raised after it was made,
// and goes, once, with the next collection.
struct Tracked {
  ~Tracked() { gEvents.push_back("destroyed"); }
};
int w_KeepThenRaise(lua_State* L) {
  // Keep places the value in Lua-managed memory. luaL_error then leaves the function without
  // running its destructor, and the Tracked is destroyed only when the collector frees it.
  bind::Keep(L, [] { return Tracked(); });
  return luaL_error(L, "raised");
}
const bind::Entry kKeeping[] = {{"KeepThenRaise", w_KeepThenRaise}, {nullptr}};

TEST_F(BindTest, KeptValuesGoWithTheCollector) {
  bind::RegisterFunctions(L, kKeeping);
  EXPECT_EQ(Run("local ok, e = pcall(KeepThenRaise) return e"), "raised");
  EXPECT_TRUE(gEvents.empty());
  Run("collectgarbage() collectgarbage()");
  EXPECT_EQ(gEvents, std::vector<std::string>{"destroyed"});
}

TEST_F(BindTest, ExceptionsFromBindingsBecomeLuaErrors) {
  bind::RegisterFunctions(L, kThrowing);
  EXPECT_EQ(Run("local ok, e = pcall(Throw) return tostring(ok) .. ' ' .. type(e)"),
            "false string");
}

// A second class, a family of both, and a function of one family member or more.
int w_Gauge_new(lua_State* L) {
  bind::PushOwned(L, "Gauge", new Counter{static_cast<int>(lua_tointeger(L, 1)), "gauge"});
  return 1;
}
int w_Total(lua_State* L) {
  // Each argument goes through Object<Counter>. This works for Gauge as well, because a Gauge also
  // wraps a Counter.
  int total = 0;
  for (int i = 1; i <= lua_gettop(L); ++i) total += bind::Object<Counter>(L, i)->value;
  lua_pushinteger(L, total);
  return 1;
}
const bind::Entry kGaugeConstructors[] = {{"Gauge", w_Gauge_new, "int"}, {nullptr}};
const bind::Entry kTotal[] = {{"Total", w_Total, "meter...", "int"}, {nullptr}};

TEST_F(BindTest, FamiliesTakeAnyOfTheirClassesAndALastArgumentMayRepeat) {
  // Gauge has constructors but no methods table.
  bind::RegisterClass(L, {"Gauge", kGaugeConstructors, nullptr});
  // "meter" accepts either class, and "meter..." in Total's signature takes one or more of them.
  // Total() fails, as does a non-object argument. Value's plain Counter parameter still refuses a
  // Gauge.
  bind::RegisterFamily(L, "meter", {"Counter", "Gauge"});
  bind::RegisterFunctions(L, kTotal);
  EXPECT_EQ(Run("return Total(Counter(1))"), "1");
  EXPECT_EQ(Run("return Total(Counter(1), Gauge(5), Counter(10))"), "16");
  const std::string error = "No matching overload found, candidates:\nint Total(meter...)";
  EXPECT_EQ(Run("return Total()"), "error: [string \"return Total()\"]:1: " + error);
  EXPECT_EQ(Run("return Total(Counter(1), 2)"),
            "error: [string \"return Total(Counter(1), 2)\"]:1: " + error);
  EXPECT_EQ(Run("return Value(Gauge(1))"),
            "error: [string \"return Value(Gauge(1))\"]:1: No matching overload found, "
            "candidates:\nint Value(Counter)");
  // The released-object error for a family parameter names the family, "meter", and not the class.
  EXPECT_NE(Run("local g = Gauge(1) debug.getmetatable(g).__gc(g) return Total(Counter(1), g)")
                .find("meter object has been released"),
            std::string::npos);
}

}  // namespace
