// Engine objects held by scripts: the shared-count holder, the deferred-kill
// list, and text frames that Lua lets go of while the layer draws or during
// the garbage-collection step; and the script names of keys.
#include <GL/glew.h>
#include <gtest/gtest.h>
#include <lua.hpp>

#include <cstdlib>
#include <string>

#include "Tarn/Font.h"
#include "Tarn/FrameStyle.h"
#include "Tarn/InputStream.h"
#include "Tarn/System.h"
#include "Tarn/TableauFrame.h"
#include "Tarn/TarnWindow.h"
#include "Tarn/TextFrame.h"
#include "fendle/bind/Bind.h"
#include "fendle/bind/ScriptHolder.h"
#include "fendle/core.h"
#include "fendle/core_script.h"
#include "support/Process.h"

namespace {

int gDeleted = 0;

struct Probe {
  ~Probe() { gDeleted++; }
};

// A text frame whose deletion the test can see.
class CountedTextFrame : public TextFrame {
 public:
  using TextFrame::TextFrame;
  ~CountedTextFrame() override { gDeleted++; }
};

// A Lua function that makes a CountedTextFrame from its first argument and pushes it under the
// holder with the "TextFrame_Make" type name. Scripts therefore get the usual text frame methods
// and error texts for it. It returns one value.
int w_CountedTextFrame(lua_State* L) {
  auto* frame = new CountedTextFrame(bind::String(L, 1), gGuiTextStyle);
  bind::PushHolder<DontKillMeBro<TextFrame>>(L, "TextFrame_Make", frame);
  return 1;
}

// The font is loaded once for the whole test program and shared by every frame; TearDown deletes
// it.
Font* gFont = nullptr;

class ScriptEnvironment : public testing::Environment {
 public:
  // Runs once for the test program. It opens a window, loads the font and sets up the default
  // frame style, then creates the global world frame used by the layers.
  void SetUp() override {
    setenv("ALSOFT_DRIVERS", "null", 1);
    System::Init();
    ASSERT_TRUE(window()->Create(1024, 768, false, TarnWindowSettings()));
    gFont = Font::Load(InputStream(testing_support::sourceDir() + "/data/Chunkfive.otf"));
    ASSERT_NE(gFont, nullptr);
    InitDefaultFrameStyle(gFont);
    world = new TableauFrame();
  }
  // Tears down in the reverse order: world before the font, and both before the system shuts down.
  void TearDown() override {
    delete world;
    world = nullptr;
    delete gFont;
    System::ShutDown();
  }
};
const testing::Environment* const gEnvironment =
    testing::AddGlobalTestEnvironment(new ScriptEnvironment);

// Copies of the holder share one pointer. Only destroying the last copy hands the object to
// to_be_killed, and even then it is not deleted.
TEST(DontKillMeBro, LastCopyQueuesTheObjectInsteadOfDeletingIt) {
  gDeleted = 0;
  ASSERT_TRUE(to_be_killed.empty());
  {
    DontKillMeBro<Probe> first(new Probe);
    {
      DontKillMeBro<Probe> second = first;
      EXPECT_EQ(get_pointer(second), get_pointer(first));
    }
    EXPECT_TRUE(to_be_killed.empty()) << "a copy is still alive";
  }
  ASSERT_EQ(to_be_killed.size(), 1u);
  EXPECT_EQ(gDeleted, 0);
  // Deleting the queued entry is what destroys the Probe.
  delete to_be_killed[0];
  to_be_killed.clear();
  EXPECT_EQ(gDeleted, 1);
}

// A Lua state with the host's script interface and a layer in `world`.
class ScriptFrame : public testing::Test {
 protected:
  // Each test gets a fresh Lua state with the host's script interface, the CountedTextFrame
  // constructor and its own Layer.
  void SetUp() override {
    gDeleted = 0;
    L = luaL_newstate();
    luaL_openlibs(L);
    internScriptGlobalNames();
    fendle_open_script_api(L);
    lua_register(L, "CountedTextFrame", w_CountedTextFrame);
    layer_ = new Layer();
  }
  // Lua is closed before the queue is drained, so frames released while the state closes are freed
  // here too. This leaves to_be_killed empty for the next test.
  void TearDown() override {
    delete layer_;
    lua_close(L);
    L = nullptr;
    for (DontKillMeBro_KillerBase* killer : to_be_killed) delete killer;
    to_be_killed.clear();
  }
  // On failure the assertion prints the Lua error left on top of the stack.
  void run(const char* script) { ASSERT_EQ(luaL_dostring(L, script), 0) << lua_tostring(L, -1); }
  Layer* layer_ = nullptr;
};

TEST_F(ScriptFrame, FrameDroppedWhileDrawingIsDeletedAfterTheFrame) {
  struct Case {
    const char* name;
    const char* render;
    const char* gcstep;
  } cases[] = {
      {"collected in render",
       "local f = CountedTextFrame('drawn') f:UpdateSize(200, 50)"
       " f:SetPosition(10, 10, 0, 0, 1023, 767) f:Render() f = nil collectgarbage('collect')",
       ""},
      {"collected in gcstep", "kept = kept or CountedTextFrame('kept')",
       "kept = nil collectgarbage('collect')"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gDeleted = 0;
    // Each script defines generic_wrap as a plain pass-through that calls the function it is given
    // with its arguments.
    run(("function generic_wrap(f, ...) return f(...) end\n"
         "function render() " +
         std::string(c.render) +
         " end\n"
         "function gcstep() " +
         c.gcstep + " end")
            .c_str());
    // Even when the frame is collected during drawing, it is only queued. finishScriptFrame
    // deletes it, exactly once, and empties the queue.
    layer_->Render();
    EXPECT_EQ(gDeleted, 0) << "nothing is deleted while drawing";
    finishScriptFrame();
    EXPECT_EQ(gDeleted, 1);
    EXPECT_TRUE(to_be_killed.empty());
  }
}

TEST_F(ScriptFrame, ReferencedFrameSurvivesCollection) {
  // The frame is held by two globals, so collections in gcstep free it only after both are
  // cleared.
  run("function generic_wrap(f, ...) return f(...) end\n"
      "function gcstep() collectgarbage('collect') end\n"
      "held = CountedTextFrame('held') alias = held");
  finishScriptFrame();
  EXPECT_EQ(gDeleted, 0);
  run("held = nil");
  finishScriptFrame();
  EXPECT_EQ(gDeleted, 0) << "still referenced as alias";
  run("alias = nil");
  finishScriptFrame();
  EXPECT_EQ(gDeleted, 1);
}

// A script that reaches a frame's collector must not free the frame twice, and
// a frame whose holder is gone refuses its methods.
TEST_F(ScriptFrame, ReleasedFrameRefusesMethodsAndIsDeletedOnce) {
  run("function generic_wrap(f, ...) return f(...) end function gcstep() end");
  // The chunk that reaches the collector through plain getmetatable fails. Its frame "a" is
  // collected by the next chunk's collectgarbage.
  EXPECT_NE(luaL_dostring(L, "local f = CountedTextFrame('a') getmetatable(f).__gc(f)"), 0);
  // Frame "b" is released by hand while f still names it. Across both finishScriptFrame calls, "a"
  // and "b" are deleted once each.
  run("f = CountedTextFrame('b') debug.getmetatable(f).__gc(f) collectgarbage()");
  finishScriptFrame();
  finishScriptFrame();
  EXPECT_EQ(gDeleted, 2);
  // The released frame refuses methods with a "has been released" error, and so does a free
  // function taking it (Text_SetColor).
  ASSERT_NE(luaL_dostring(L, "f:SetText('x')"), 0);
  EXPECT_STREQ(lua_tostring(L, -1),
               "[string \"f:SetText('x')\"]:1: TextFrame_Make object has been released");
  ASSERT_NE(luaL_dostring(L, "Text_SetColor(f, 1, 1, 1, 1)"), 0);
  // Releasing "b" again and collecting it deletes nothing more.
  run("debug.getmetatable(f).__gc(f) f = nil collectgarbage()");
  finishScriptFrame();
  EXPECT_EQ(gDeleted, 2);
}

TEST_F(ScriptFrame, TextSizesBeyondTheWindowAreRefused) {
  run("f = TextFrame_Make('size') f:SetTextSize(1) f:SetTextSize(0.05) f:UpdateSize(400, 100)");
  // NaN, infinities, values too big for a float and 1.5 are each refused with an error mentioning
  // the text size. 1 and 0.05 above are accepted.
  for (const char* size : {"0/0", "1/0", "-1/0", "1e300", "-1e300", "1.5"}) {
    std::string chunk = std::string("f:SetTextSize(") + size + ")";
    ASSERT_NE(luaL_dostring(L, chunk.c_str()), 0) << size;
    EXPECT_NE(std::string(lua_tostring(L, -1)).find("text size"), std::string::npos) << size;
  }
  // After the refusals the frame still lays out and draws.
  run("f:UpdateSize(400, 100) f:Render()");
}

// Unpacking state a script leaves behind must not make the library read an
// image upload from outside the image.
TEST_F(ScriptFrame, TexturesLoadWhateverUnpackStateScriptsLeave) {
  // Large unpacking offsets, as a script could leave them. Loading the texture must still work.
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 1 << 20);
  glPixelStorei(GL_UNPACK_SKIP_ROWS, 1 << 20);
  glPixelStorei(GL_UNPACK_SKIP_PIXELS, 1 << 20);
  std::string path = testing_support::sourceDir() + "/data/orb";
  lua_pushstring(L, path.c_str());
  lua_setglobal(L, "path");
  run("t = Texture(path) assert(t:GetWidth() > 0)");
  GLint row_length = 0;
  glGetIntegerv(GL_UNPACK_ROW_LENGTH, &row_length);
  // The load leaves the script's unpacking state as it found it.
  EXPECT_EQ(row_length, 1 << 20) << "the script's state is left as it was";
  // Reset here so later tests in the same program upload with the default state.
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
  glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
}

// Names that scriptKeyByName does not know fall back to the key of their first character. So
// "delete", "f2" and near misses such as "spacebar" or "f13" read as letter keys.
TEST(ScriptKeyNames, LookupsForKeyStateAndForUIKey) {
  struct {
    const char* name;
    TarnKey key;
  } state_lookups[] = {
      {"shift", kKeyLeftShift},
      {"shift_left", kKeyLeftShift},
      {"shift_right", kKeyRightShift},
      {"ctrl", kKeyLeftControl},
      {"arrow_left", kKeyLeft},
      {"escape", kKeyEscape},
      {"mouse_wheel_down", kMouseWheelDown},
      {"delete", TarnKey('d')},
      {"f2", TarnKey('f')},
      {"a", TarnKey('a')},
      {"7", TarnKey('7')},
      // Names of the other keys come before the first character.
      {"space", TarnKey(' ')},
      {"f1", kKeyF1},
      {"f12", kKeyF12},
      {"alt", kKeyLeftAlt},
      {"ctrl_right", kKeyRightControl},
      {"page_up", kKeyPageUp},
      {"kp_enter", kKeyPadEnter},
      {"kp_0", kKeyPad0},
      {",", TarnKey(',')},
      {"pad_a", TarnKey(28, kDeviceAnyJoystick)},
      {"pad2_start", TarnKey(28 + kPadStart, 1)},
      {"pad16_dpad_left", TarnKey(28 + kPadDpadLeft, 15)},
      {"pad_left_stick_up", TarnKey(3, kDeviceAnyJoystick)},
      {"pad1_right_trigger", TarnKey(10, 0)},
      {"pad_hat_left", TarnKey(15, kDeviceAnyJoystick)},
      {"pad_button_32", TarnKey(59, kDeviceAnyJoystick)},
      // Near misses still go by their first character.
      {"spacebar", TarnKey('s')},
      {"pad17_a", TarnKey('p')},
      {"pad0_a", TarnKey('p')},
      {"pad_", TarnKey('p')},
      {"pad_button_33", TarnKey('p')},
      {"f13", TarnKey('f')},
  };
  // In pad names, "pad_" means any joystick and "padN" means device N-1 for N from 1 to 16. Pad
  // 17, pad 0 and button 33 fall back to 'p'.
  for (const auto& c : state_lookups) EXPECT_EQ(scriptKeyByName(c.name), c.key) << c.name;

  struct {
    TarnKey key;
    const char* name;
  } event_names[] = {
      {kKeyDelete, "delete"},
      {kKeyF2, "f2"},
      {kKeyEnter, "enter"},
      {TarnKey('a'), "a"},
      {TarnKey('`'), "`"},
      {TarnKey('9'), "9"},
      {kMouseWheelUp, "mouse_wheel_up"},
      {kKeyF1, "f1"},
      {kKeyLeftShift, "shift_left"},
      {kKeyLeftControl, "ctrl_left"},
      {kKeyRightAlt, "alt_right"},
      {kKeyPadDecimal, "kp_period"},
      {kKeyInsert, "insert"},
      {TarnKey(' '), "space"},
      {TarnKey('\\'), "\\"},
      {TarnKey(28, 3), "pad_a"},
      {TarnKey(28 + kPadRightShoulder, kDeviceAnyJoystick), "pad_right_shoulder"},
      {TarnKey(2, 0), "pad_left_stick_down"},
      {TarnKey(11, 0), ""},
      {TarnKey(16, 0), ""},
      {TarnKey('A'), ""},
      {TarnKey(0), ""},
      {TarnKey(256 + '\''), ""},
      {kMouseUp, ""},
      {kGuiKeyConfirm, ""},
      {kNoKey, ""},
  };
  // scriptNameOfKey gives an empty name for keys the scripts do not name: uppercase letters, code
  // 0, mouse up, GUI keys and kNoKey.
  for (const auto& c : event_names) {
    EXPECT_EQ(scriptNameOfKey(c.key), c.name) << c.name;
    // Every name UI_Key gives names its key for hot keys and menus.
    if (*c.name && c.key.device == kDeviceKeyboard) EXPECT_EQ(uiKeyByName(c.name), c.key) << c.name;
  }
  // Names that only scriptKeyByName understands, and the empty name, give kNoKey from uiKeyByName.
  for (const char* state_only : {"shift", "ctrl", "alt", "spacebar", "A", ""})
    EXPECT_EQ(uiKeyByName(state_only), kNoKey) << state_only;
}

}  // namespace
