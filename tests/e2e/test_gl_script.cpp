// The gl table and the GL handles from scripts in the real program's window.
#include <gtest/gtest.h>

#include "support/Game.h"

using namespace testing_support;

namespace {

// Runs each chunk inside render (GL is current there) under pcall and prints
// "case <n>: <results or error>", then ends the program on the next frame.
const char kCaseRunner[] = R"(
local function show(ok, ...)
  local parts = {}
  for i = 1, select('#', ...) do parts[#parts + 1] = tostring((select(i, ...))) end
  return table.concat(parts, ' ')
end
local done = false
function render()
  if done then return end
  done = true
  for n, chunk in ipairs(cases) do
    print('case ' .. n .. ': ' .. show(pcall(loadstring(chunk, '=c'))))
  end
end
function UI_Loop() if done then TriggerExit() end end
)";

// A fresh fixture, and so a fresh virtual display, is built for each test, so the two tests never
// share a window or the GL state left by the other.
class GlScript : public ::testing::Test {
 protected:
  VirtualDisplay display;
};

TEST_F(GlScript, MembersAnswerInTheRealWindow) {
  // Each chunk is paired with the text it must make the runner print after "case <n>: ".
  struct {
    const char* chunk;
    const char* printed;
  } cases[] = {
      {"gl.Enable('BLEND') return gl.IsEnabled('BLEND')", "true"},
      {"gl.Enable('BLNED')", "c:1: incorrect string argument to function 'gl.Enable'"},
      {"gl.Enable(3042)", "c:1: incorrect string argument to function 'gl.Enable'"},
      {"gl.Enable()", "c:1: incorrect argument to function 'gl.Enable'"},
      {"gl.Clear('COLOR_BUFFER_BIT,NOT_A_BIT') return gl.GetError()", "NO_ERROR"},
      {"gl.Clear('NOT,A_BIT')", "c:1: incorrect string argument to function 'gl.Clear'"},
      {"return gl.Get('VIEWPORT')", "0 0 1024 768"},
      {"gl.Ortho(0, 1, 0, 1, 0, 'far')", "c:1: incorrect string argument to function 'gl.Ortho'"},
      {"return gl.ARB_framebuffer_object()", "true"},
      {"GlShader(1)", "c:1: No matching overload found, candidates:\nGlShader(string)"},
  };
  // Each chunk goes into the Lua table as a level-2 long string, so quotes in it need no escaping;
  // a chunk holding "]==]" would end its string early. The first case becomes
  // `[==[gl.Enable('BLEND') return gl.IsEnabled('BLEND')]==],`.
  std::string script = "cases = {\n";
  for (const auto& c : cases) script += "  [==[" + std::string(c.chunk) + "]==],\n";
  script += "}\n" + std::string(kCaseRunner);
  GameDir dir(script);
  RunResult r = runGame(dir, display);
  // The runner only ends the program through TriggerExit once render has run every case, so a
  // non-zero or signalled end means the cases never all ran.
  ASSERT_TRUE(r.exited && r.status == 0) << r.out << r.err;
  int n = 0;
  for (const auto& c : cases) {
    // Success prints the chunk's results joined by spaces, so case 7 prints "0 0 1024 768".
    // Failure prints pcall's message, whose "c:1:" prefix comes from the chunk name '=c'. The ": "
    // after the number keeps "case 1: " from matching "case 10: ".
    std::string line = "case " + std::to_string(++n) + ": " + c.printed;
    EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
  }
}

TEST_F(GlScript, CollectedHandlesGoAtTheEndOfTheirFrame) {
  // The texture's last reference is dropped and the garbage collected inside render on frame 1.
  // The handle must still be a texture there and in that frame's UI_Loop, and must be gone by
  // frame 2's.
  GameDir dir(R"(
local frame, texture = 0, nil
function render()
  frame = frame + 1
  if frame == 1 then
    local t = GlTexture()
    texture = t:get()
    gl.BindTexture('TEXTURE_2D', texture) gl.BindTexture('TEXTURE_2D', 0)
    t = nil
    collectgarbage()  -- collected while drawing
    print('drawn ' .. tostring(gl.IsTexture(texture)))
  end
end
function UI_Loop()
  print('frame ' .. frame .. ' ' .. tostring(gl.IsTexture(texture)))
  if frame >= 2 then TriggerExit() end
end
)");
  RunResult r = runGame(dir, display);
  ASSERT_TRUE(r.exited && r.status == 0) << r.out << r.err;
  // "fendle texid" is never printed by the script, so that text has to come from the program
  // itself. The four searches only check that each text appears somewhere; they do not check the
  // order in which they appear.
  size_t texid = r.out.find("fendle texid"), drawn = r.out.find("drawn true"),
         same_frame = r.out.find("frame 1 true"), next_frame = r.out.find("frame 2 false");
  EXPECT_NE(texid, std::string::npos) << r.out;
  EXPECT_NE(drawn, std::string::npos) << r.out;
  EXPECT_NE(same_frame, std::string::npos) << r.out;
  EXPECT_NE(next_frame, std::string::npos) << r.out;
}

}  // namespace
