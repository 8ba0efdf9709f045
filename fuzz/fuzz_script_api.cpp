// The script API under hostile arguments. Every function the host adds to a
// Lua state (global functions, class constructors and methods, the gl table,
// the replaced standard functions) is found in the state itself, so that new
// bindings are fuzzed without a change here, and called with arguments picked
// by the input from a pool of awkward values: wrong types, nil holes, NaN and
// infinities, huge and negative numbers, empty and long strings, tables with
// metatables, objects of every class, released ones among them. Between calls
// the window may run a frame of the widgets the calls made, with a key or a
// click, and the frame loop's steps after it.
//
// Each call must end in a return or a Lua error. A few functions end in the
// crash path by design on some arguments, and a few reach outside the harness;
// `allowed` below skips just those calls. The harness runs in a scratch folder
// that is also HOME, with a window and its GL context, and with sound off.
#include <GL/glew.h>
#include <fuzzer/FuzzedDataProvider.h>
#include <sanitizer/allocator_interface.h>
#include <sanitizer/lsan_interface.h>
#include <unistd.h>
#include <lua.hpp>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Tarn/Base.h"
#include "Tarn/FocusFrame.h"
#include "Tarn/Font.h"
#include "Tarn/FrameStyle.h"
#include "Tarn/InputStream.h"
#include "Tarn/Sound.h"
#include "Tarn/System.h"
#include "Tarn/TableauFrame.h"
#include "Tarn/TarnWindow.h"
#include "fendle/LuaGL_common.h"
#include "fendle/bind/ScriptDialog.h"
#include "fendle/core.h"
#include "fendle/core_glutil.h"
#include "fendle/core_script.h"
#include "fendle/perfbar.h"

namespace {

constexpr int kWidth = 256, kHeight = 192;
constexpr int kObjectSlots = 16;
constexpr int kMaxSteps = 48;
constexpr int kMaxArgs = 8;

// A 2 x 2 RGBA PNG, loaded by Texture("tex").
const unsigned char kTinyPng[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52,
    0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x08, 0x06, 0x00, 0x00, 0x00, 0x72, 0xb6, 0x0d,
    0x24, 0x00, 0x00, 0x00, 0x15, 0x49, 0x44, 0x41, 0x54, 0x78, 0xda, 0x63, 0xf8, 0xcf, 0xc0, 0xf0,
    0x1f, 0x08, 0x1b, 0x18, 0x80, 0x34, 0x08, 0x30, 0x00, 0x00, 0x43, 0xd3, 0x08, 0x79, 0x78, 0xce,
    0x21, 0xcc, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

// The awkward values, built in each new state as the Lua array `pool`; the
// objects and the input's own strings follow them.
const char kPoolChunk[] = R"lua(
local long = string.rep("x", 100000)
local row = {} for i = 1, 4096 do row[i] = i % 7 end
local rows = {} for i = 1, 5000 do rows[i] = row end  -- more values than a call may take
local stipple = {} for i = 1, 32 do stipple[i] = {255, 0, 170, 85} end
local grid = {} for i = 1, 64 do grid[i] = {i, -i, 0.5} end
local angry = setmetatable({}, {
  __index = function() error("index") end, __newindex = function() error("newindex") end,
  __tostring = function() return {} end, __len = function() return 1e9 end,
  __call = function() error("call") end, __eq = function() error("eq") end})
local fake = setmetatable({1, 2, 3}, {__index = function(t, k) return k end})
local proxy = newproxy(true)
getmetatable(proxy).__tostring = function() return "proxy" end
local function pack(...) return {n = select("#", ...), ...} end
pool = pack(
  nil, true, false, 0, -0.0, 1, -1, 0.5, 2, 3, 4, 5, 16, 255, 256, 4096, 65535, 65536,
  1e6, 2^24, 2^31 - 1, 2^31, -2^31, 2^32, 2^53, 2^63, -2^63, 1e300, -1e300, 1/0, -1/0,
  0/0, 1e-300, -7.75,
  "", "x", "a", " ", "\0", "\255", long, "0", "1e400", "1010", "%s%s%n%d",
  "BLEND", "COLOR_BUFFER_BIT,DEPTH_BUFFER_BIT", "POINTS", "TRIANGLES", "QUADS",
  "VERTEX_ARRAY", "COLOR_ARRAY", "EDGE_FLAG_ARRAY", "FRONT_LEFT,RGB5_A1",
  "CLIENT_VERTEX_ARRAY_BIT", "CLIENT_ALL_ATTRIB_BITS", "TEXTURE_2D", "RGBA", "RGB",
  "LUMINANCE", "MODELVIEW_MATRIX", "VIEWPORT", "SELECT", "FEEDBACK", "RENDER", "3D",
  "COMPILE", "COMPILE_AND_EXECUTE", "MAP1_VERTEX_3", "MAP2_VERTEX_4", "POINT", "FILL",
  "FRAMEBUFFER", "RENDERBUFFER", "COLOR_ATTACHMENT0", "DEPTH_COMPONENT16",
  "UNPACK_ROW_LENGTH", "PACK_SKIP_ROWS", "TEXTURE_ENV_MODE", "TEXTURE_BORDER_COLOR",
  "VERTEX_SHADER", "FRAGMENT_SHADER", "void main() { gl_FragColor = vec4(1); }",
  "tex", "shot.png", "no/such/folder/shot.png", "shift", "mouse_left", "arrow_up",
  "okay", "okay,cancel", "yes,no", "yes,no,cancel", "escape", "enter", "w", 0.25,
  "\1B\1bold\1/B\1 \1Cff8800\1c\1S2\1s\1J0.5\1j\1U\1u",
  "\1S99999999999\1huge", "\1S0.000001\1tiny", "\1S-3\1neg", "\1J-1e30\1far",
  "\1Fdeadbeef\1font", "\1", "\1C\1", "a\nb\n\n\tc",
  {}, {1}, {1, 2}, {1, 2, 3}, {1, 2, 3, 4}, {0, 0, 1, 0, 1, 1, 0, 1}, {true, false},
  {1, nil, 3}, {"1", "x", {}}, {"small", "large"}, row, rows, stipple, grid, {{1, 2}, 3}, {{}, {}},
  angry, fake, proxy, print, math.floor, coroutine.create(function() end),
  "pad_a", "pad2_start", "pad17_a", "left_x", "right_trigger", "space", "f1")
)lua";

// Run through the members after each input, so that the gl module's own view
// of the client state stays true.
const char kResetChunk[] = R"lua(
gl.End() gl.EndList() gl.RenderMode("RENDER")
for i = 1, 32 do gl.PopAttrib() gl.PopClientAttrib() end
for _, a in ipairs{"VERTEX_ARRAY", "NORMAL_ARRAY", "COLOR_ARRAY", "INDEX_ARRAY",
                   "TEXTURE_COORD_ARRAY", "EDGE_FLAG_ARRAY"} do
  gl.DisableClientState(a)
end
gl.EnableClientState("VERTEX_ARRAY")
gl.BindFramebuffer("FRAMEBUFFER", 0) gl.BindRenderbuffer("RENDERBUFFER", 0)
gl.UseProgram(0) gl.BindTexture("TEXTURE_2D", 0)
for _, m in ipairs{"PROJECTION", "TEXTURE", "MODELVIEW"} do gl.MatrixMode(m) gl.LoadIdentity() end
gl.Viewport(0, 0, GetScreenX(), GetScreenY())
)lua";

std::string gScratch;
const bool gTrace = std::getenv("FUZZ_TRACE") != nullptr;
Font* gFont = nullptr;
// Names of GL objects made before this input; those above were made by it.
GLuint gTextureWatermark = 0, gListWatermark = 0;

// The log is dropped, except a failed check, which is about to end the process.
void logLine(const std::string& line) {
  if (gTrace || line.rfind("Error at", 0) == 0) std::fputs(line.c_str(), stderr);
}

[[noreturn]] void die(const char* what) {
  std::fprintf(stderr, "fuzz_script_api: %s\n", what);
  std::abort();
}

// What a plain state offers, so that the host's own functions stand out.
std::set<lua_CFunction> standardFunctions() {
  std::set<lua_CFunction> found;
  lua_State* plain = luaL_newstate();
  luaL_openlibs(plain);
  lua_pushnil(plain);
  while (lua_next(plain, LUA_GLOBALSINDEX)) {
    if (lua_iscfunction(plain, -1)) found.insert(lua_tocfunction(plain, -1));
    if (lua_istable(plain, -1)) {
      lua_pushnil(plain);
      while (lua_next(plain, -2)) {
        if (lua_iscfunction(plain, -1)) found.insert(lua_tocfunction(plain, -1));
        lua_pop(plain, 1);
      }
    }
    lua_pop(plain, 1);
  }
  lua_close(plain);
  return found;
}

// Allocations less frees on this thread while counting.
thread_local long gAllocationBalance = 0;
thread_local bool gCountAllocations = false;
void countMalloc(const volatile void*, size_t) {
  if (gCountAllocations) ++gAllocationBalance;
}
void countFree(const volatile void*) {
  if (gCountAllocations) --gAllocationBalance;
}

void endFrame();

// One function the scripts can reach, kept under its name in the registry
// table kCallees; methods are called with an object from the pool first.
const char kCallees[] = "fuzz.callees";
struct Callee {
  std::string name;  // "Texture", "gl.Enable", "TextFrame_Make:SetText", "TextFrame_Make()"
  bool method;
};

// One thing an input does. With FUZZ_TRACE set each step is written to
// standard error as a line ("call gl.Enable 47", "release 2", "drop 3",
// "text 6869", "constant 81", "frame 3 120 40", and "input" between inputs); with FUZZ_REPLAY
// naming such a file the harness replays it instead of fuzzing, so that a
// finding can be cut down to the calls that matter.
struct Step {
  enum Kind { kCall, kRelease, kDrop, kText, kConstant, kFrame } kind;
  std::string name;        // the callee, or the text (as hex in a trace)
  std::vector<int> slots;  // pool slots: the arguments, or the object slot; a frame's key and mouse
};

// The keys a frame may press and release: none, the keys that widgets and
// dialogs answer to, the mouse's left button, and keys that only scripts
// know: a function key, a modifier, and a pad's button and stick.
constexpr TarnKey kFirstPadA(JoystickButtonIndex(kPadA), 0);
constexpr TarnKey kSecondPadLeft(JoystickAxisIndex(kPadLeftX, false), 1);
const TarnKey kFrameKeys[] = {kNoKey,       kKeyEnter,     kKeyEscape,   kKeyTab,
                              kKeyUp,       kKeyDown,      kKeyLeft,     kKeyRight,
                              kKeyDelete,   kKeyBackspace, TarnKey('y'), TarnKey('n'),
                              TarnKey('a'), TarnKey('7'),  TarnKey('-'), kMouseLButton,
                              kKeyF1,       kKeyLeftShift, kFirstPadA,   kSecondPadLeft};

// One pass of the window's frames with the mouse moved to (x, y) and the key
// pressed and released, then the frame loop's steps: the dialogs' answers, the
// dialogs closed by scripts and the deferred kills. Event time is simulated.
void runFrame(const TarnKey& key, int x, int y) {
  static int now = Os::GetTime();
  TableauFrame* root = window()->GetRootFrame();
  root->Think(16);
  Os::KeyEvent move(kNoKey, 0);
  move.cursor_x = x;
  move.cursor_y = y;
  move.mouse_dx = 1;
  std::vector<Os::KeyEvent> events = {move};
  if (key != kNoKey) events.insert(events.end(), {Os::KeyEvent(key, 1), Os::KeyEvent(key, 0)});
  events.push_back(Os::KeyEvent(kNoKey, 0));
  for (size_t i = 0; i < events.size(); ++i) {
    events[i].timestamp = now + 1 + (int)i;
    events[i].cursor_x = x;
    events[i].cursor_y = y;
  }
  events.back().timestamp = now + 16;
  now += 16;
  window()->GetInput()->Replay(false, events, 0, 0);
  root->UpdateSize(window()->GetWidth(), window()->GetHeight());
  root->SetPosition(0, 0, 0, 0, window()->GetWidth() - 1, window()->GetHeight() - 1);
  root->Render();
  answerScriptDialogs();
  ScriptDialog::RemoveClosed();
  killDeferred();
}

class Harness {
 public:
  explicit Harness(const std::set<lua_CFunction>& standard) : standard_(standard) {
    L = luaL_newstate();
    ::L = L;
    luaL_openlibs(L);
    internScriptGlobalNames();
    fendle_open_script_api(L);
    if (luaL_dostring(L, kPoolChunk) != 0) die(lua_tostring(L, -1));
    lua_getglobal(L, "pool");
    lua_getfield(L, -1, "n");
    pool_size_ = static_cast<int>(lua_tointeger(L, -1));
    lua_pop(L, 2);
    lua_newtable(L);
    lua_setfield(L, LUA_REGISTRYINDEX, kCallees);
    findCallees();
    makeObjects();
  }

  ~Harness() {
    resetGl();
    lua_close(L);
    ::L = nullptr;
  }

  void Run(FuzzedDataProvider& input) {
    for (int index = 0; index < kMaxSteps && input.remaining_bytes() > 0; ++index)
      Do(next(input), index);
  }

  void Do(const Step& step, int index) {
    if (gTrace) trace(step);
    switch (step.kind) {
      case Step::kRelease:
        releaseObject(step.slots[0]);
        break;
      case Step::kDrop:
        lua_pushnil(L);
        setSlot(step.slots[0]);
        lua_gc(L, LUA_GCCOLLECT, 0);
        break;
      case Step::kText:
        lua_pushlstring(L, step.name.data(), step.name.size());
        setSlot(textSlot());
        break;
      case Step::kConstant:
        lua_pushstring(L, gl_constants[step.slots[0] % gl_constant_count].str);
        setSlot(textSlot() + 1);
        break;
      case Step::kFrame:
        runFrame(kFrameKeys[step.slots[0] % std::size(kFrameKeys)], step.slots[1] % kWidth,
                 step.slots[2] % kHeight);
        break;
      case Step::kCall:
        call(step, index);
    }
  }

 private:
  // Global functions, constructors, gl and other library members, and the
  // methods of every class whose metatable the registry holds.
  void findCallees() {
    lua_pushnil(L);
    while (lua_next(L, LUA_GLOBALSINDEX)) {
      if (lua_type(L, -2) == LUA_TSTRING) {
        std::string name = lua_tostring(L, -2);
        if (lua_isfunction(L, -1)) addFunction(name, -1, false);
        if (lua_istable(L, -1) && name != "_G" && name != "package") {
          if (lua_getmetatable(L, -1)) {  // a class: its table is the constructor
            lua_getfield(L, -1, "__call");
            bool callable = !lua_isnil(L, -1);
            lua_pop(L, 2);
            if (callable) addFunction(name + "()", -1, false, true);
          }
          addMembers(name + ".", -1, false);
        }
      }
      lua_pop(L, 1);
    }
    lua_pushnil(L);
    while (lua_next(L, LUA_REGISTRYINDEX)) {
      if (lua_type(L, -2) == LUA_TSTRING && isClassMetatable(-1)) {
        std::string name = lua_tostring(L, -2);
        classes_.push_back(name);
        lua_getfield(L, -1, "__index");
        addMembers(name + ":", -1, true);
        lua_pop(L, 1);
        lua_getfield(L, -1, "__tostring");
        addFunction(name + ":__tostring", -1, true, true);
        lua_pop(L, 1);
      }
      lua_pop(L, 1);
    }
    // In an order of their own: lua_next's may change with the state's history.
    std::sort(callees_.begin(), callees_.end(),
              [](const Callee& a, const Callee& b) { return a.name < b.name; });
    if (callees_.empty()) die("no functions found");
    static bool listed = false;
    for (size_t i = 0; gTrace && !listed && i < callees_.size(); ++i)
      std::fprintf(stderr, "# callee %zu %s\n", i, callees_[i].name.c_str());
    listed = true;
  }

  bool isClassMetatable(int index) {
    if (!lua_istable(L, index)) return false;
    lua_getfield(L, index, "__name");
    lua_getfield(L, index - 1, "__gc");
    lua_getfield(L, index - 2, "__index");
    bool is_class = lua_isstring(L, -3) && lua_isfunction(L, -2) && lua_istable(L, -1);
    lua_pop(L, 3);
    return is_class;
  }

  void addMembers(const std::string& prefix, int index, bool method) {
    lua_pushnil(L);
    while (lua_next(L, index - 1)) {
      if (lua_type(L, -2) == LUA_TSTRING && lua_isfunction(L, -1))
        addFunction(prefix + lua_tostring(L, -2), -1, method);
      lua_pop(L, 1);
    }
  }

  // Keeps the value at `index` if it is the host's; `always` for class tables
  // and metamethods, which a plain state has no counterpart of.
  void addFunction(const std::string& name, int index, bool method, bool always = false) {
    if (!always && (!lua_iscfunction(L, index) || standard_.count(lua_tocfunction(L, index))))
      return;
    lua_getfield(L, LUA_REGISTRYINDEX, kCallees);
    lua_pushvalue(L, index - 1);
    lua_setfield(L, -2, name.c_str());
    lua_pop(L, 1);
    callees_.push_back({name, method});
  }

  // Every input starts with an object of each class that has a constructor,
  // made by the first call found (once, in the first state) that returns one:
  // with no arguments, one string of the pool, three ones, or a string, a one
  // and true. Makers that leave memory behind (some do by design) are passed
  // over: libFuzzer would check for leaks after every input.
  void makeObjects() {
    static std::vector<Step> recipes = findRecipes();
    making_objects_ = true;  // traced as comments: a replay makes them itself
    for (size_t i = 0; i < recipes.size() && i < kObjectSlots; ++i)
      Do(recipes[i], static_cast<int>(i));
    making_objects_ = false;
  }

  std::vector<Step> findRecipes() {
    int one = 0, yes = 0, x = 0;
    std::vector<int> strings;
    for (int slot = 1; slot <= pool_size_; ++slot) {
      pushPool(slot);
      if (lua_type(L, -1) == LUA_TSTRING) strings.push_back(slot);
      if (lua_type(L, -1) == LUA_TSTRING && std::strcmp(lua_tostring(L, -1), "x") == 0) x = slot;
      if (lua_type(L, -1) == LUA_TNUMBER && lua_tonumber(L, -1) == 1) one = slot;
      if (lua_type(L, -1) == LUA_TBOOLEAN && lua_toboolean(L, -1)) yes = slot;
      lua_pop(L, 1);
    }
    std::vector<std::vector<int>> argument_lists = {{}, {one, one, one}, {x, one, yes}};
    for (int slot : strings) argument_lists.push_back({slot});
    std::vector<Step> recipes;
    std::set<std::string> made;
    for (const Callee& callee : callees_) {
      if (callee.name.size() < 2 || callee.name.compare(callee.name.size() - 2, 2, "()") != 0)
        continue;
      for (const std::vector<int>& slots : argument_lists) {
        Step step{Step::kCall, callee.name, slots};
        std::string made_class = classMadeBy(step);
        if (made_class.empty() || made.count(made_class) || leavesMemory(step)) continue;
        made.insert(made_class);
        recipes.push_back(step);
        break;
      }
    }
    return recipes;
  }

  // Whether making an object so, in a state of its own, leaves allocations
  // behind once the state is closed and the frame has ended. The second try
  // counts: the first may fill caches.
  bool leavesMemory(const Step& step) {
    for (int attempt = 0; attempt < 2; ++attempt) {
      gAllocationBalance = 0;
      gCountAllocations = true;
      lua_State* probe = luaL_newstate();
      luaL_openlibs(probe);
      fendle_open_script_api(probe);
      if (luaL_dostring(probe, kPoolChunk) != 0) die("the pool does not build");
      lua_getglobal(probe, "pool");
      lua_getglobal(probe, step.name.substr(0, step.name.size() - 2).c_str());
      for (int slot : step.slots) lua_rawgeti(probe, 1, slot);
      lua_pcall(probe, static_cast<int>(step.slots.size()), 0, 0);
      lua_close(probe);
      endFrame();
      gCountAllocations = false;
    }
    return gAllocationBalance > 0;
  }

  // The class of the first object the call returns, or "".
  std::string classMadeBy(const Step& step) {
    int base = lua_gettop(L);
    lua_getfield(L, LUA_REGISTRYINDEX, kCallees);
    lua_getfield(L, -1, step.name.c_str());
    lua_remove(L, -2);
    for (int slot : step.slots) pushPool(slot);
    int args = static_cast<int>(step.slots.size());
    std::string made;
    if (allowed(step.name, base + 2, args) && lua_pcall(L, args, LUA_MULTRET, 0) == 0) {
      for (int i = base + 1; i <= lua_gettop(L) && made.empty(); ++i) made = classOf(i);
    }
    lua_settop(L, base);
    return made;
  }

  // The pool: the awkward values, then kObjectSlots objects, then the input's
  // text and a constant's name.
  int objectSlot(int i) const { return pool_size_ + 1 + i; }
  int textSlot() const { return pool_size_ + kObjectSlots + 1; }
  int poolSlots() const { return textSlot() + 1; }

  Step next(FuzzedDataProvider& input) {
    Step step{Step::kCall, {}, {}};
    switch (input.ConsumeIntegralInRange(0, 12)) {
      case 0:
        return {
            Step::kRelease, {}, {objectSlot(input.ConsumeIntegralInRange(0, kObjectSlots - 1))}};
      case 1:
        return {Step::kDrop, {}, {objectSlot(input.ConsumeIntegralInRange(0, kObjectSlots - 1))}};
      case 2:
        return {Step::kText, input.ConsumeRandomLengthString(64), {}};
      case 3:
        return {Step::kConstant, {}, {input.ConsumeIntegral<uint16_t>()}};
      case 4:
        return {Step::kFrame,
                {},
                {input.ConsumeIntegral<uint8_t>(), input.ConsumeIntegral<uint8_t>(),
                 input.ConsumeIntegral<uint8_t>()}};
    }
    const Callee& callee = callees_[input.ConsumeIntegralInRange<size_t>(0, callees_.size() - 1)];
    step.name = callee.name;
    int args = input.ConsumeIntegralInRange(0, kMaxArgs);
    for (int i = 0; i < args; ++i) {
      bool receiver = i == 0 && callee.method && input.ConsumeBool();
      step.slots.push_back(receiver ? objectSlot(input.ConsumeIntegralInRange(0, kObjectSlots - 1))
                                    : input.ConsumeIntegralInRange(1, poolSlots()));
    }
    return step;
  }

  void pushPool(int slot) {
    lua_getglobal(L, "pool");
    lua_rawgeti(L, -1, slot);
    lua_remove(L, -2);
  }

  // Pops the top value into pool slot `slot`.
  void setSlot(int slot) {
    lua_getglobal(L, "pool");
    lua_insert(L, -2);
    lua_rawseti(L, -2, slot);
    lua_pop(L, 1);
  }

  // What a script could do with the debug library: run a class's collector
  // on an object it still holds.
  void releaseObject(int slot) {
    pushPool(slot);
    if (lua_type(L, -1) == LUA_TUSERDATA && lua_getmetatable(L, -1)) {
      lua_getfield(L, -1, "__gc");
      lua_pushvalue(L, -3);
      lua_pcall(L, 1, 0, 0);
      lua_pop(L, 1);
    }
    lua_pop(L, 1);
  }

  // The class of the object at `index`, or "" for anything else.
  std::string classOf(int index) {
    if (lua_type(L, index) != LUA_TUSERDATA || !lua_getmetatable(L, index)) return "";
    std::string found;
    for (const std::string& name : classes_) {
      lua_getfield(L, LUA_REGISTRYINDEX, name.c_str());
      if (lua_rawequal(L, -1, -2)) found = name;
      lua_pop(L, 1);
    }
    lua_pop(L, 1);
    return found;
  }
  bool isObject(int index) { return !classOf(index).empty(); }

  void call(const Step& step, int index) {
    int base = lua_gettop(L);
    lua_getfield(L, LUA_REGISTRYINDEX, kCallees);
    lua_getfield(L, -1, step.name.c_str());
    lua_remove(L, -2);
    if (lua_isnil(L, -1)) die("no such function");
    for (int slot : step.slots) pushPool(slot);
    int args = static_cast<int>(step.slots.size());
    if (!allowed(step.name, base + 2, args)) {
      lua_settop(L, base);
      return;
    }
    if (gTrace) traceArguments(base + 2, args);
    if (lua_pcall(L, args, LUA_MULTRET, 0) != 0 && gTrace)
      std::fprintf(stderr, "#   -> %s\n", lua_tostring(L, -1));
    // Objects that come back join the pool.
    for (int i = base + 1; i <= lua_gettop(L); ++i) {
      if (!isObject(i)) continue;
      lua_pushvalue(L, i);
      setSlot(objectSlot(index % kObjectSlots));
    }
    lua_settop(L, base);
  }

  void trace(const Step& step) {
    static const char* const kKinds[] = {"call", "release", "drop", "text", "constant", "frame"};
    std::string line = std::string(making_objects_ ? "# " : "") + kKinds[step.kind];
    if (step.kind == Step::kCall) line += " " + step.name;
    if (step.kind == Step::kText) {
      line += " ";
      for (unsigned char c : step.name) {
        char hex[3];
        std::snprintf(hex, sizeof(hex), "%02x", c);
        line += hex;
      }
    }
    for (int slot : step.slots) line += " " + std::to_string(slot);
    std::fprintf(stderr, "%s\n", line.c_str());
  }

  // The arguments as a comment, for a person turning a finding into a test.
  void traceArguments(int first, int args) {
    std::string line = "#   (";
    for (int i = 0; i < args; ++i) {
      int index = first + i;
      char text[64];
      switch (lua_type(L, index)) {
        case LUA_TNUMBER:
          std::snprintf(text, sizeof(text), "%.17g", lua_tonumber(L, index));
          break;
        case LUA_TSTRING:
          std::snprintf(text, sizeof(text), "'%.40s'%s", lua_tostring(L, index),
                        lua_objlen(L, index) > 40 ? "..." : "");
          break;
        case LUA_TUSERDATA:
          std::snprintf(text, sizeof(text), "%s", isObject(index) ? "object" : "userdata");
          break;
        default:
          std::snprintf(text, sizeof(text), "%s", luaL_typename(L, index));
      }
      line += (i ? ", " : "") + std::string(text);
    }
    std::fprintf(stderr, "%s)\n", line.c_str());
  }

  // (int)luaL_checkinteger, as luaL_checkint reads an argument.
  int asInt(int index) { return static_cast<int>(lua_tointeger(L, index)); }

  // Whether the call may run: false for the few that end the program by
  // design (a failed check of the host) and for files written outside the
  // scratch folder. `first` is the stack index of the first argument.
  bool allowed(const std::string& name, int first, int args) {
    auto string_at = [&](int i) -> std::string {
      return i < args && lua_type(L, first + i) == LUA_TSTRING ? lua_tostring(L, first + i)
                                                               : std::string("?");
    };
    if (name == "toaddress") return args == 1;
    if (name == "get_stack_entry")  // only the entry itself is on the stack
      return args != 1 || lua_type(L, first) != LUA_TNUMBER || asInt(first) == 0;
    if (name == "IsKeyDownFrame" || name == "WasKeyPressed_Frame")
      return args != 1 || lua_type(L, first) != LUA_TSTRING || lua_objlen(L, first) > 0;
    if (name == "GlShader()")
      return args != 1 || lua_type(L, first) != LUA_TSTRING || string_at(0) == "VERTEX_SHADER" ||
             string_at(0) == "FRAGMENT_SHADER";
    if (name == "WrappedTex_Internal:GetPixel") return pixelInside(first, args);
    if (name == "ScreenshotTo")
      return args != 1 || lua_type(L, first) != LUA_TSTRING ||
             string_at(0).find('/') == std::string::npos ||
             string_at(0) == "no/such/folder/shot.png";
    return true;
  }

  // GetPixel outside the image fails a check of the host.
  bool pixelInside(int first, int args) {
    if (args != 3 || !isObject(first) || lua_type(L, first + 1) != LUA_TNUMBER ||
        lua_type(L, first + 2) != LUA_TNUMBER)
      return true;  // no overload matches
    int size[2] = {0, 0};
    const char* getters[] = {"GetWidth", "GetHeight"};
    for (int i = 0; i < 2; ++i) {
      lua_getfield(L, first, getters[i]);  // a released or foreign object raises
      lua_pushvalue(L, first);
      if (lua_pcall(L, 1, 1, 0) != 0) {
        lua_pop(L, 1);
        return true;
      }
      size[i] = static_cast<int>(lua_tointeger(L, -1));
      lua_pop(L, 1);
    }
    int x = asInt(first + 1), y = asInt(first + 2);
    return x >= 0 && x < size[0] && y >= 0 && y < size[1];
  }

  // Leaves GL as the next input expects it.
  void resetGl() {
    if (luaL_dostring(L, kResetChunk) != 0) die(lua_tostring(L, -1));
    lua_settop(L, 0);
  }

  lua_State* L;
  const std::set<lua_CFunction>& standard_;
  std::vector<Callee> callees_;
  std::vector<std::string> classes_;
  int pool_size_ = 0;
  bool making_objects_ = false;
};

// The names GL objects got since the last call are deleted: scripts may make
// thousands per call and never delete them.
void deleteGlNamesMadeByTheInput() {
  GLuint top = 0;
  glGenTextures(1, &top);
  std::vector<GLuint> names;
  for (GLuint name = gTextureWatermark; name <= top; ++name) names.push_back(name);
  glDeleteTextures(static_cast<GLsizei>(names.size()), names.data());
  gTextureWatermark = top + 1;
  GLuint list = glGenLists(1);
  if (list >= gListWatermark) glDeleteLists(gListWatermark, list - gListWatermark + 1);
  gListWatermark = list + 1;
  while (glGetError() != GL_NO_ERROR) {
  }
}

// What the frame loop does once the scripts are gone: the deferred kills, the
// GL deletions, the performance bar's restart; and the GL names the input made.
void endFrame() {
  killDeferred();
  fendle_glutil_tick();
  startPerformanceBar();
  deleteGlNamesMadeByTheInput();
}

void writeFile(const std::string& path, const void* data, size_t size) {
  std::ofstream out(path, std::ios::binary);
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// At exit: the leak check runs while the window and its GL driver still live,
// since the driver does not free everything when they go; then the folder goes.
void finish() {
  __lsan_do_leak_check();
  std::error_code ignored;
  std::filesystem::remove_all(gScratch, ignored);
}

// One input in a Lua state of its own, then what the frame loop does once the
// scripts are gone.
template <class Body>
void runInput(Body body) {
  static const std::set<lua_CFunction> standard = standardFunctions();
  if (gTrace) std::fputs("input\n", stderr);
  {
    Harness harness(standard);
    body(harness);
  }
  endFrame();
}

Step parseStep(const std::string& line) {
  std::istringstream words(line);
  std::string kind;
  words >> kind;
  Step step{Step::kCall, {}, {}};
  if (kind == "call") words >> step.name;
  if (kind == "release") step.kind = Step::kRelease;
  if (kind == "drop") step.kind = Step::kDrop;
  if (kind == "constant") step.kind = Step::kConstant;
  if (kind == "frame") step.kind = Step::kFrame;
  if (kind == "text") {
    step.kind = Step::kText;
    std::string hex;
    words >> hex;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
      step.name += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  }
  for (int slot; words >> slot;) step.slots.push_back(slot);
  return step;
}

// Replays a trace (see Step) and ends the process.
[[noreturn]] void replay(const char* path) {
  std::ifstream in(path);
  if (!in) die("cannot read the trace");
  std::vector<std::vector<Step>> inputs(1);
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    if (line == "input")
      inputs.emplace_back();
    else
      inputs.back().push_back(parseStep(line));
  }
  for (const std::vector<Step>& steps : inputs) {
    runInput([&](Harness& harness) {
      for (size_t i = 0; i < steps.size(); ++i) harness.Do(steps[i], static_cast<int>(i));
    });
  }
  std::exit(0);
}

}  // namespace

// The host leaks these by design: every loaded texture lives until the process
// ends, and a performance-bar scope that a script never closes stays open. The
// GL driver and the window's system libraries lose a few bytes of their own.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:GetTex\nleak:PerfBarManager\nleak:libdbus-1.so\nleak:swrast_dri.so\n"
         "leak:libGLX_mesa.so\nleak:libLLVM\n";
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  LogToFunction(logLine, false);
  __sanitizer_install_malloc_and_free_hooks(countMalloc, countFree);
  // The host turns a segmentation fault into its crash path; here libFuzzer is
  // to report it, with the input.
  signal(SIGSEGV, SIG_DFL);
  std::string pattern =
      (std::filesystem::temp_directory_path() / "fuzz_script_api-XXXXXX").string();
  if (!mkdtemp(pattern.data())) die("no scratch folder");
  gScratch = pattern;
  std::filesystem::create_directories(gScratch + "/data");
  writeFile(gScratch + "/data/tex.png", kTinyPng, sizeof(kTinyPng));
  if (chdir(gScratch.c_str()) != 0) die("cannot enter the scratch folder");
  setenv("HOME", gScratch.c_str(), 1);

  setenv("ALSOFT_DRIVERS", "null", 1);
  System::Init();
  // With sound on, a sound file that is missing ends in the crash path by design.
  sound_manager()->ShutDown();
  if (!window()->Create(kWidth, kHeight, false, TarnWindowSettings()))
    die("no window: run under a display (xvfb-run)");
  phys_screenx = window()->GetWidth();
  phys_screeny = window()->GetHeight();
  gFont = Font::Load(InputStream(MISTVALE_SOURCE_DIR "/data/Chunkfive.otf"));
  if (!gFont) die("no font");
  InitDefaultFrameStyle(gFont);
  world = new TableauFrame();
  window()->AddFrame(new FocusFrame(world), 0.5f, 0.5f, 0.5f, 0.5f, 0);
  deleteGlNamesMadeByTheInput();  // sets the watermarks
  atexit(finish);                 // runs before System::ShutDown, which System::Init registered
  if (const char* trace = std::getenv("FUZZ_REPLAY")) replay(trace);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  runInput([&](Harness& harness) { harness.Run(input); });
  return 0;
}
