// Support of the tests that run scripts against the host as the frame loop
// does: a Lua state with the host's bindings and the test's prelude, the
// scripts' canvas `world` inside its focus frame, the host's key listener
// calling UI_Key, and raw events replayed through the window's input manager.
#pragma once

#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>
#include <utility>
#include <vector>

#include "Tarn/FocusFrame.h"
#include "Tarn/TableauFrame.h"
#include "fendle/core.h"
#include "fendle/core_script.h"
#include "support/InputReplay.h"

namespace replay_test {

class ScriptHost : public InputReplay {
 protected:
  explicit ScriptHost(const char* prelude) : prelude_(prelude) {}

  void SetUp() override {
    InputReplay::SetUp();
    world = new TableauFrame();
    window()->AddFrame(new FocusFrame(world), 0.5f, 0.5f, 0.5f, 0.5f, 0);
    L = luaL_newstate();
    luaL_openlibs(L);
    internScriptGlobalNames();
    fendle_open_script_api(L);
    run(prelude_);
    keys_.BeginKeyListening();
  }
  void TearDown() override {
    closeScripts();
    InputReplay::TearDown();
    world = nullptr;
  }
  // Stops the scripts and deletes what they let go of; the canvas stays.
  void closeScripts() {
    if (!L) return;
    keys_.StopKeyListening();
    lua_close(L);
    L = nullptr;
    killDeferred();
  }

  void run(const std::string& script) {
    ASSERT_EQ(luaL_dostring(L, script.c_str()), 0) << lua_tostring(L, -1);
  }
  // tostring of a Lua expression.
  std::string eval(const std::string& expression) {
    if (luaL_dostring(L, ("return tostring(" + expression + ")").c_str()) != 0) {
      std::string error = lua_tostring(L, -1);
      lua_pop(L, 1);
      ADD_FAILURE() << expression << ": " << error;
      return error;
    }
    std::string value = lua_tostring(L, -1);
    lua_pop(L, 1);
    return value;
  }
  int evalInt(const std::string& expression) { return std::stoi(eval(expression)); }
  // The error that running the script raises, or "" when it runs.
  std::string errorOf(const std::string& script) {
    if (luaL_dostring(L, script.c_str()) == 0) return "";
    std::string error = lua_tostring(L, -1);
    lua_pop(L, 1);
    return error;
  }

  // One pass of the host's frame loop: the window's frame with the events,
  // the dialogs' answers, then the scripts' frame.
  void step(std::vector<Os::KeyEvent> events = {}) {
    frame(std::move(events));
    answerScriptDialogs();
    callScriptFrame(kFrameMs);
    finishScriptFrame();
  }

 private:
  const char* prelude_;
  KeyList keys_;
};

}  // namespace replay_test
