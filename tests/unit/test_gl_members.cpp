// The gl table from scripts in a live GL context: results, dispatch, the two
// error texts, the bounds that keep scripts inside their buffers, shaders,
// framebuffers made from the handle classes, and the handles' deletion.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <lua.hpp>

#include <cstdint>
#include <string>

#include "fendle/LuaGL_common.h"
#include "fendle/LuaGL_ext.h"
#include "fendle/core_glutil.h"
#include "support/GlSuite.h"

namespace {

// Size of the colour and depth-stencil renderbuffers and of the viewport; PixelProjection's
// Ortho(0, 64, …) relies on it to map one unit to one pixel.
constexpr int kSize = 64;

// One script chunk and the exact text Run must give back for it: its results joined by spaces, or
// an error message.
struct Case {
  const char* chunk;
  const char* result;
};

class GlMembers : public testing_support::GlSuite<kSize> {
 protected:
  // Cases in one array share the Lua state and the GL state and run in order, so a later case may
  // read what an earlier one set. For example, CURRENT_COLOR set by one Color case is read back
  // after several refused Color calls.
  template <size_t N>
  void Check(const Case (&cases)[N]) {
    for (const Case& c : cases) EXPECT_EQ(Run(c.chunk), c.result) << c.chunk;
  }

  void SetUp() override {
    // Wrapped so that a fatal failure in the base SetUp stops this one before any GL object is
    // made.
    ASSERT_NO_FATAL_FAILURE(GlSuite::SetUp());
    // Drawing goes to a framebuffer of ours, so read-back does not depend on
    // the hidden window's own buffers.
    glGenFramebuffers(1, &fbo_);
    // One buffer is the RGBA8 colour target that Pixel reads; the other is depth-stencil, so depth
    // clears and stencil masks have something to act on.
    glGenRenderbuffers(2, buffers_);
    glBindRenderbuffer(GL_RENDERBUFFER, buffers_[0]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kSize, kSize);
    glBindRenderbuffer(GL_RENDERBUFFER, buffers_[1]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, kSize, kSize);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, buffers_[0]);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              buffers_[1]);
    // The tests read pixels back from this framebuffer, so an incomplete one stops them here.
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    glViewport(0, 0, kSize, kSize);
    // Clears any pending GL error, so a script's first gl.GetError reports only what the script
    // itself caused.
    glGetError();

    L = luaL_newstate();
    luaL_openlibs(L);
    lua_settop(L, luaopen_opengl(L) - 1);
    lua_settop(L, luaopen_opengl_ext(L) - 1);
    // Registers the handle classes the scripts construct: GlShader, GlProgram, GlTexture,
    // GlFramebuffer, GlRenderbuffer and GlListID.
    fendle_glutil_init(L);
    lua_settop(L, 0);
  }
  // The Lua state closes first so its collected handles are queued. The tick then deletes them
  // while the context is still current, before the fixture's own framebuffer is unbound and
  // deleted.
  void TearDown() override {
    if (L) lua_close(L);
    fendle_glutil_tick();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo_);
    glDeleteRenderbuffers(2, buffers_);
  }

  // Runs the chunk and joins its results with spaces, or gives the error text.
  std::string Run(const std::string& chunk) {
    // Results left by the previous chunk are dropped, so this chunk's results start at index 1.
    lua_settop(L, 0);
    // The chunk name "=t" makes error positions read "t:1:", which is the prefix the ARG and STR
    // texts expect.
    if (luaL_loadbuffer(L, chunk.data(), chunk.size(), "=t") != 0 ||
        lua_pcall(L, 0, LUA_MULTRET, 0) != 0)
      return lua_tostring(L, -1);
    std::string out;
    // Each result goes through Lua's own tostring, so booleans and nil become text: return true,
    // nil gives "true nil", and no results give "".
    for (int i = 1; i <= lua_gettop(L); ++i) {
      lua_getglobal(L, "tostring");
      lua_pushvalue(L, i);
      lua_call(L, 1, 1);
      out += (i > 1 ? " " : "") + std::string(lua_tostring(L, -1));
      lua_pop(L, 1);
    }
    return out;
  }

  // Reads one pixel of the bound framebuffer into a word; opaque red, for example, reads as
  // 0xFF0000FF.
  uint32_t Pixel(int x, int y) {
    uint32_t rgba = 0;
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &rgba);
    return rgba;  // bytes R, G, B, A from the lowest
  }

  // Pixel coordinates from (0, 0) at the bottom left.
  void PixelProjection() {
    // With this projection, a vertex at 10.5, 20.5 falls on the centre of pixel (10, 20), so each
    // point lights exactly one pixel.
    Run("gl.MatrixMode('PROJECTION') gl.LoadIdentity() gl.Ortho(0, 64, 0, 64, -1, 1)"
        "gl.MatrixMode('MODELVIEW') gl.LoadIdentity()");
  }

  GLuint fbo_ = 0, buffers_[2] = {0, 0};
  lua_State* L = nullptr;
};

// The two error texts: STR when a string names no known constant, ARG for a wrong type, a wrong
// count or a value out of bounds.
#define ARG(m) "t:1: incorrect argument to function 'gl." m "'"
#define STR(m) "t:1: incorrect string argument to function 'gl." m "'"

TEST_F(GlMembers, ArgumentFormsResultsAndErrors) {
  // Extra arguments are ignored: Color with five numbers uses four, and TexCoord uses four of its
  // five. Short tables are padded, as TexCoord({0.5}) reads back 0.5 0 0 1. GetError gives a
  // constant's name and clears it, hence "INVALID_ENUM NO_ERROR". A stencil mask may be a bit
  // string, a number or -1, and reads back as 16 bits.
  const Case cases[] = {
      {"gl.Enable('BLEND') return gl.IsEnabled('BLEND')", "true"},
      {"gl.Disable('BLEND') return gl.IsEnabled('BLEND')", "false"},
      {"gl.Enable('BLENDD')", STR("Enable")},
      {"gl.Enable(3042)", STR("Enable")},  // a number never names a constant
      {"gl.Enable()", ARG("Enable")},
      {"gl.Enable({})", ARG("Enable")},
      {"gl.Clear('NOPE,NADA')", STR("Clear")},
      {"gl.BlendFunc('SRC_ALPHA', 3)", STR("BlendFunc")},
      {"gl.BlendFunc('SRC_ALPHA')", ARG("BlendFunc")},
      {"return gl.GetError()", "NO_ERROR"},
      {"gl.Enable('TRUE') return gl.GetError(), gl.GetError()", "INVALID_ENUM NO_ERROR"},
      {"return gl.Get('VIEWPORT')", "0 0 64 64"},
      {"return #gl.GetArray('MODELVIEW_MATRIX')", "16"},
      {"return gl.GetConst('MATRIX_MODE')", "MODELVIEW"},
      {"gl.StencilMask('1010') return gl.Get('STENCIL_WRITEMASK')", "0000000000001010"},
      {"gl.StencilMask(10) return gl.GetArray('STENCIL_WRITEMASK')[1]", "10"},
      {"gl.StencilMask(-1) return gl.Get('STENCIL_WRITEMASK')", "1111111111111111"},
      {"gl.StencilMask(true)", ARG("StencilMask")},
      {"gl.Vertex(1)", ARG("Vertex")},
      {"gl.Vertex()", ARG("Vertex")},
      {"gl.Vertex(1, 'x')", ARG("Vertex")},
      {"gl.Vertex({1})", ARG("Vertex")},  // fewer than two numbers name no vertex
      {"gl.Vertex({})", ARG("Vertex")},
      {"gl.Vertex(0, 'x', 0)", ARG("Vertex")},
      {"gl.Color(0, {}, 0)", ARG("Color")},
      {"gl.Color(0.5, 0.25, 0.125) return gl.Get('CURRENT_COLOR')", "0.5 0.25 0.125 1"},
      {"gl.Color(1, 1)", ARG("Color")},
      {"gl.Color({1, 1})", ARG("Color")},
      {"gl.Color()", ARG("Color")},
      {"return gl.Get('CURRENT_COLOR')", "0.5 0.25 0.125 1"},
      {"gl.Color({0, 1, 0, 0.5}) return gl.Get('CURRENT_COLOR')", "0 1 0 0.5"},
      {"gl.Color(1, 0, 0, 1, 7) return gl.Get('CURRENT_COLOR')", "1 0 0 1"},
      {"gl.Color(1, 'a', 0)", ARG("Color")},
      {"gl.Normal(0, 1, 0) return gl.Get('CURRENT_NORMAL')", "0 1 0"},
      {"gl.Normal({1, 0})", ARG("Normal")},
      {"gl.TexCoord(0.5, 0.25, 1, 2, 9) return gl.Get('CURRENT_TEXTURE_COORDS')", "0.5 0.25 1 2"},
      {"gl.TexCoord({0.5}) return gl.Get('CURRENT_TEXTURE_COORDS')", "0.5 0 0 1"},
      {"gl.Ortho(0, 1, 0, 'x', 0, 1)", STR("Ortho")},
      {"gl.PointSize('big')", STR("PointSize")},
      {"gl.DepthMask(1)", ARG("DepthMask")},
      {"gl.DepthMask(false) return gl.Get('DEPTH_WRITEMASK')", "0"},
      {"gl.DepthMask(true) return gl.Get('DEPTH_WRITEMASK')", "1"},
      {"local t = {} for i = 1, 100 do t[i] = 0 end return select('#', gl.CallLists(t))", "0"},
      {"gl.LoadMatrix({1, 2, 3})", ARG("LoadMatrix")},
      {"gl.LoadMatrix({2,0,0,0, 0,2,0,0, 0,0,2,0, 0,0,0,1}) return gl.Get('MODELVIEW_MATRIX')",
       "2 0 0 0 0 2 0 0 0 0 2 0 0 0 0 1"},
      {"gl.LoadIdentity() gl.ClipPlane('CLIP_PLANE0', {1}) "
       "return unpack(gl.GetClipPlane('CLIP_PLANE0'))",
       "1 0 0 0"},  // a short table is padded, never read past
      {"gl.MapGrid(1, 2)", ARG("MapGrid")},
      {"gl.Light('LIGHT0', 'DIFFUSE', {0.5}) return unpack(gl.GetLight('LIGHT0', 'DIFFUSE'))",
       "0.5 0 0 0"},
      {"gl.TexGen('S', 'TEXTURE_GEN_MODE', 1)", ARG("TexGen")},
      {"gl.TexGen('S', 'TEXTURE_GEN_MODE', 'SPHERE_MAP') "
       "return gl.GetTexGen('S', 'TEXTURE_GEN_MODE')",
       "SPHERE_MAP"},
      {"gl.TexEnv('TEXTURE_ENV_MODE', 'DECAL') return gl.GetTexEnv('TEXTURE_ENV_MODE')", "DECAL"},
      {"gl.GetTexEnv('BLEND')", STR("GetTexEnv")},
      {"gl.PixelStore('UNPACK_ALIGNMENT', 2) return gl.Get('UNPACK_ALIGNMENT')", "2"},
      {"gl.PixelStore('UNPACK_SWAP_BYTES', true) return gl.Get('UNPACK_SWAP_BYTES')", "1"},
      {"return #gl.GenTextures(3)", "3"},
      {"local l = gl.GenLists(1) gl.NewList(l, 'COMPILE') gl.EndList() return gl.IsList(l)",
       "true"},
      {"return gl.GetString('VENDOR') ~= nil", "true"},
      {"return #gl.SelectBuffer(8)", "8"},
      {"gl.FeedbackBuffer(16, '3D') return gl.Get('FEEDBACK_BUFFER_SIZE')", "16"},
  };
  Check(cases);
}

TEST_F(GlMembers, ClearWithNameListsAndUnknownNames) {
  // The depth is set to 0.5 outside the script, so reading back 1.0 shows the script's
  // ClearDepth(1) took effect.
  glClearDepth(0.5);
  EXPECT_EQ(Run("gl.ClearColor(1, 0, 0, 1) gl.ClearDepth(1) "
                "gl.Clear('COLOR_BUFFER_BIT,DEPTH_BUFFER_BIT')"),
            "");
  // Opaque red from ClearColor(1, 0, 0, 1), read with R in the lowest byte.
  EXPECT_EQ(Pixel(5, 5), 0xFF0000FFu);
  float depth = 0;
  glReadPixels(5, 5, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
  EXPECT_FLOAT_EQ(depth, 1.0f);
  // An unknown name after a comma is skipped; the rest still clears.
  EXPECT_EQ(Run("gl.ClearColor(0, 0, 1, 1) gl.ClearDepth(0) gl.Clear('COLOR_BUFFER_BIT,NOPE')"),
            "");
  // Opaque blue: the colour bit still cleared, while depth stays 1.0 below because
  // DEPTH_BUFFER_BIT was not in this list.
  EXPECT_EQ(Pixel(5, 5), 0xFFFF0000u);
  glReadPixels(5, 5, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
  EXPECT_FLOAT_EQ(depth, 1.0f);
}

TEST_F(GlMembers, ClientArrayDrawingStaysInsideTheArrays) {
  PixelProjection();
  // The vertex array has four rows, so first plus count must stay within four: first 1 with count
  // 4 reaches a fifth row and is refused, and index 4 is refused while 3 is drawn. Once the
  // two-row colour array is enabled, only two vertices may be drawn. GetPointer gives back the six
  // stored numbers even when asked for 100.
  const Case cases[] = {
      // An enabled array the script never gave cannot be drawn from.
      {"gl.EnableClientState('VERTEX_ARRAY') gl.DrawArrays('POINTS', 0, 1)", ARG("DrawArrays")},
      {"gl.VertexPointer({{0,0}, {64,0}, {64,64}, {0,64}}) "
       "gl.DrawArrays('QUADS', 0, 4) return gl.GetError()",
       "NO_ERROR"},
      {"gl.DrawArrays('QUADS', 1, 4)", ARG("DrawArrays")},
      {"gl.DrawArrays('QUADS', -1, 2)", ARG("DrawArrays")},
      {"gl.DrawElements('TRIANGLES', {0, 1, 3})", ""},
      {"gl.DrawElements('TRIANGLES', {0, 1, 4})", ARG("DrawElements")},
      {"gl.ArrayElement(3)", ""},
      {"gl.ArrayElement(4)", ARG("ArrayElement")},
      // A second enabled array shorter than the first limits drawing too.
      {"gl.EnableClientState('COLOR_ARRAY') gl.ColorPointer({1,1,1, 1,1,1}, 3) "
       "gl.DrawArrays('POINTS', 0, 3)",
       ARG("DrawArrays")},
      {"gl.DrawArrays('POINTS', 0, 2) return gl.GetError()", "NO_ERROR"},
      {"return unpack(gl.GetPointer('COLOR_ARRAY_POINTER', 100))", "1 1 1 1 1 1"},
      {"gl.VertexPointer({1, 2, 3})", ARG("VertexPointer")},  // no size and no rows
      {"gl.DisableClientState('COLOR_ARRAY') gl.DisableClientState('VERTEX_ARRAY')", ""},
  };
  Check(cases);
  // The quads drawn with the array above covered the target.
  EXPECT_NE(Pixel(32, 32), 0u);
}

// GL can hold a pointer to an array the script has since replaced (a pushed
// client state brings it back), can have an array enabled that no member ever
// fills, and answers no queries between Begin and End: no draw reads outside
// a live array for all that.
TEST_F(GlMembers, DrawsReadOnlyLiveArraysInTheirLayout) {
  PixelProjection();
  // After the pop, GL points at the 200000-vertex array the script replaced. Every draw is refused
  // until VertexPointer is called again, even index 1, which lies inside the two-row array. Inside
  // Begin and End, an out-of-range element still raises and leaves no GL error, including when the
  // Begin came from a called list.
  const Case cases[] = {
      {"local big = {} for i = 1, 400000 do big[i] = i % 64 end gl.VertexPointer(big, 2)"
       "gl.EnableClientState('VERTEX_ARRAY') gl.PushClientAttrib('CLIENT_VERTEX_ARRAY_BIT')"
       "gl.VertexPointer({0, 0, 1, 1}, 2) gl.PopClientAttrib()"
       "gl.DrawArrays('POINTS', 0, 200000)",
       ARG("DrawArrays")},
      {"gl.ArrayElement(100000)", ARG("ArrayElement")},
      {"gl.DrawElements('POINTS', {1})", ARG("DrawElements")},
      {"gl.VertexPointer({0, 0, 1, 1}, 2) gl.DrawArrays('POINTS', 0, 2) return gl.GetError()",
       "NO_ERROR"},
      {"gl.Begin('POINTS') gl.ArrayElement(1) local ok = pcall(gl.ArrayElement, 100000) gl.End()"
       "return ok, gl.GetError()",
       "false NO_ERROR"},
      // A display list may hold the Begin.
      {"local l = gl.GenLists(1) gl.NewList(l, 'COMPILE') gl.Begin('POINTS') gl.EndList()"
       "gl.CallList(l) local ok = pcall(gl.ArrayElement, 2) gl.End() gl.DeleteLists(l, 1)"
       "return ok",
       "false"},
      // Names that OR to arrays no member fills: fog coordinates, secondary colours.
      {"gl.EnableClientState('FRONT_LEFT,RGB5_A1')", STR("EnableClientState")},
      {"gl.EnableClientState('FRONT,RGBA12')", STR("EnableClientState")},
      // Enable switches client arrays as well (found by fuzzing).
      {"gl.Enable('FRONT_LEFT,RGB5_A1')", STR("Enable")},
      {"gl.DisableClientState('VERTEX_ARRAY') gl.Enable('VERTEX_ARRAY') gl.Begin('POINTS')"
       "local ok = pcall(gl.ArrayElement, 100000) gl.End() return ok",
       "false"},
      {"gl.DrawArrays('POINTS', 0, 2) return gl.GetError()", "NO_ERROR"},
      {"gl.DisableClientState('VERTEX_ARRAY')", ""},
  };
  Check(cases);
}

// The host's own save and restore around a transfer needs a level of the client
// stack: were it full, the restore would pop the script's state instead.
TEST_F(GlMembers, ScriptsLeaveALevelOfTheClientStack) {
  // The loop returns 16, so a script gets 15 pushes. Bitmap still runs at depth 15 and leaves the
  // depth at 15, since its own save and restore uses the level left free. Popping all 15 then
  // gives no error.
  const Case cases[] = {
      {"for i = 1, 64 do"
       "  if not pcall(gl.PushClientAttrib, 'CLIENT_VERTEX_ARRAY_BIT') then return i end "
       "end",
       "16"},
      {"gl.Bitmap(0, 0, 0, 0, {{255}}) return gl.Get('CLIENT_ATTRIB_STACK_DEPTH')", "15"},
      {"for i = 1, 15 do gl.PopClientAttrib() end return gl.GetError()", "NO_ERROR"},
  };
  Check(cases);
}

// Counts and sizes from scripts are capped before anything is allocated or
// handed to GL, which would otherwise loop over them.
TEST_F(GlMembers, ScriptCountsAndSizesAreCapped) {
  // Huge, fractional-overflow and out-of-range counts raise before any allocation. A negative
  // texture count instead reaches GL, which gives an empty table and INVALID_VALUE. After the
  // refused EvalMesh, a small mesh over the same map still draws cleanly. Rows of 100000 tables of
  // 100000 numbers, and sizes such as 8192 by 8192 or 65536 by 65536, are refused too.
  const Case cases[] = {
      {"gl.GenTextures(2147483647)", ARG("GenTextures")},
      {"gl.GenTextures(1e300)", ARG("GenTextures")},
      {"local names = gl.GenTextures(-1) return #names, gl.GetError()", "0 INVALID_VALUE"},
      {"gl.GenLists(2147483647)", ARG("GenLists")},
      {"gl.DeleteLists(1, 2147483647)", ARG("DeleteLists")},
      {"gl.SelectBuffer(2147483647)", ARG("SelectBuffer")},
      {"gl.SelectBuffer(1048577)", ARG("SelectBuffer")},
      {"gl.FeedbackBuffer(2147483647, '3D')", ARG("FeedbackBuffer")},
      {"gl.Map('MAP1_VERTEX_3', 0, 1, {0, 0, 0, 1, 1, 1}) gl.Enable('MAP1_VERTEX_3')"
       "gl.MapGrid(2147483647, 0, 1) gl.EvalMesh('POINT', -2147483648, 2147483647)",
       ARG("EvalMesh")},
      {"gl.EvalMesh('POINT', 0, 1) gl.Disable('MAP1_VERTEX_3') return gl.GetError()", "NO_ERROR"},
      {"local row = {} for i = 1, 100000 do row[i] = 0 end "
       "local rows = {} for i = 1, 100000 do rows[i] = row end gl.VertexPointer(rows)",
       ARG("VertexPointer")},
      {"local row = {} for i = 1, 100000 do row[i] = 0 end "
       "local rows = {} for i = 1, 100000 do rows[i] = row end gl.Bitmap(0, 0, 0, 0, rows)",
       ARG("Bitmap")},
      {"gl.TexImage2D('TEXTURE_2D', 0, 'RGBA', 8192, 8192, 0, 'RGBA', 'x')", ARG("TexImage")},
      {"gl.CopyTexImage(0, 'RGBA', 0, 0, 0, 65536, 65536)", ARG("CopyTexImage")},
      {"gl.RenderbufferStorage('RENDERBUFFER', 'RGBA', 65536, 65536)", ARG("RenderbufferStorage")},
      {"gl.ReadPixels(0, 0, 65536, 65536, 'RGBA', {})", ARG("ReadPixels")},
  };
  Check(cases);
}

// Found by fuzzing: the GL driver crashes as the compiling of a display list
// ends that called another list, missing or deleted since, between Begin and End.
TEST_F(GlMembers, CompiledListsCallNoListBetweenBeginAndEnd) {
  // Cases: while list 5 compiles, calling the missing list 7 inside its Begin is refused, and so
  // is CallLists. The same call after End is allowed, and list 5 then runs without error. Calling
  // list 5, which exists, inside a Begin being compiled is refused as well. Lists 5 and 6 are then
  // deleted together.
  const Case cases[] = {
      {"gl.NewList(5, 'COMPILE') gl.Begin('POINTS') gl.CallList(7)", ARG("CallList")},
      {"gl.CallLists({7, 8})", ARG("CallLists")},
      {"gl.Vertex(1, 1) gl.End() gl.CallList(7) gl.EndList() gl.CallList(5) return gl.GetError()",
       "NO_ERROR"},
      {"gl.NewList(6, 'COMPILE_AND_EXECUTE') gl.Begin('POINTS') gl.CallList(5)", ARG("CallList")},
      {"gl.End() gl.EndList() gl.DeleteLists(5, 2) return gl.GetError()", "NO_ERROR"},
      // Outside a compiled Begin, and not compiling, lists may be called anywhere.
      {"gl.Begin('POINTS') gl.CallList(7) gl.End() return gl.GetError()", "NO_ERROR"},
  };
  Check(cases);
}

// Every form of Vertex and Color lands where its numbers say: numeric strings
// and zeros count as numbers.
TEST_F(GlMembers, VertexFormsDrawTheirPoints) {
  PixelProjection();
  // Each form is used once: two numbers, three numbers, numeric strings, tables, four numbers, and
  // a table of three. The colours read back below are white, green, red, blue and yellow, all
  // opaque, since three colour numbers give alpha 1.
  ASSERT_EQ(Run("gl.ClearColor(0, 0, 0, 0) gl.Clear('COLOR_BUFFER_BIT') gl.Begin('POINTS')"
                "gl.Color(1, 1, 1) gl.Vertex(10.5, 20.5)"
                "gl.Color(0, 1, 0, 1) gl.Vertex(0.5, 30.5, 0)"
                "gl.Color('1', '0', '0') gl.Vertex('40.5', '0.5')"
                "gl.Color({0, 0, 1}) gl.Vertex({50.5, 60.5})"
                "gl.Color(1, 1, 0) gl.Vertex(20.5, 5.5, 0, 1) gl.Vertex({30.5, 5.5, 0})"
                "gl.End() return gl.GetError()"),
            "NO_ERROR");
  const struct {
    int x, y;
    uint32_t rgba;
  } kPoints[] = {{10, 20, 0xFFFFFFFFu}, {0, 30, 0xFF00FF00u}, {40, 0, 0xFF0000FFu},
                 {50, 60, 0xFFFF0000u}, {20, 5, 0xFF00FFFFu}, {30, 5, 0xFF00FFFFu}};
  for (const auto& p : kPoints) EXPECT_EQ(Pixel(p.x, p.y), p.rgba) << p.x << ", " << p.y;
  // The target was cleared to zero, so exactly six lit pixels show that no form drew a stray
  // point.
  int lit = 0;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) lit += Pixel(x, y) != 0;
  EXPECT_EQ(lit, 6);
}

TEST_F(GlMembers, PixelTransfersUseTheDefaultPixelStore) {
  PixelProjection();
  // A script's unpack settings must not make GL read past the bitmap rows.
  EXPECT_EQ(Run("gl.PixelStore('UNPACK_ROW_LENGTH', 1000) gl.PixelStore('UNPACK_SKIP_ROWS', 50)"
                "gl.ClearColor(0, 0, 0, 0) gl.Clear('COLOR_BUFFER_BIT')"
                "gl.Color(1, 1, 1, 1) gl.RasterPos(10, 10)"
                "gl.Bitmap(0, 0, 0, 0, {{255, 128}})"
                "return gl.GetError(), gl.Get('UNPACK_ROW_LENGTH')"),
            "NO_ERROR 1000");
  // One row of two bytes is 16 pixels wide: the width is in bits.
  for (int x = 10; x < 19; ++x) EXPECT_EQ(Pixel(x, 10), 0xFFFFFFFFu) << x;
  for (int x = 19; x < 28; ++x) EXPECT_EQ(Pixel(x, 10), 0u) << x;
  // The bitmap has one row, so the row above it stays dark.
  EXPECT_EQ(Pixel(10, 11), 0u);

  // A stipple needs 32 rows; 31 rows, or a flat table, are refused. Read back, s[1], s[4], s[5]
  // and s[128] are row 1's first and last byte, row 2's first byte and row 32's last byte.
  // DrawPixels refuses 2 by 2 RGBA from only four numbers.
  const Case cases[] = {
      {"local rows = {} for i = 1, 31 do rows[i] = {255, 0, 255, 0} end gl.PolygonStipple(rows)",
       ARG("PolygonStipple")},
      {"gl.PolygonStipple({255, 0})", ARG("PolygonStipple")},
      {"local rows = {} for i = 1, 32 do rows[i] = {i, 0, 0, 7} end gl.PolygonStipple(rows)"
       "local s = gl.GetPolygonStipple() return #s, s[1], s[4], s[5], s[128]",
       "1024 1 7 2 7"},
      {"gl.DrawPixels(2, 2, 'RGBA', {1, 1, 1, 1})", ARG("DrawPixels")},
      {"gl.DrawPixels(1, 1, 'RGBA', {1, 1, 1, 1}) return gl.GetError()", "NO_ERROR"},
      {"gl.ReadPixels(0, 0, 8, 8, 'RGBA', {}) return gl.GetError()", "NO_ERROR"},
  };
  Check(cases);
}

TEST_F(GlMembers, TexImage2DFillPatternAndSizes) {
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  uint32_t words[4] = {0, 0, 0, 0};
  // With 'UNSIGNED_BYTE' or 'x' in place of pixel data, the member fills the image itself. The
  // words read back pin that fill for 1 by 1 and 2 by 2 images, and a number is accepted as the
  // internal format.
  ASSERT_EQ(Run("gl.TexImage2D('TEXTURE_2D', 0, 'RGBA', 1, 1, 0, 'RGBA', 'UNSIGNED_BYTE')"), "");
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, words);
  EXPECT_EQ(words[0], 0x80000080u);
  ASSERT_EQ(Run("gl.TexImage2D('TEXTURE_2D', 0, 6408, 1, 1, 0, 'RGBA', 'x')"), "");
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, words);
  EXPECT_EQ(words[0], 0x800000B2u);
  ASSERT_EQ(Run("gl.TexImage2D('TEXTURE_2D', 0, 'RGBA', 2, 2, 0, 'RGBA', 'x')"), "");
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, words);
  EXPECT_EQ(words[0], 0x800000E4u);
  EXPECT_EQ(words[3], 0x800003E4u);
  // A 2 by 2 image read as luminance and alpha gives 8 numbers, two per pixel, scaled to 0 to 1: a
  // byte b reads as b / 255.
  EXPECT_EQ(
      Run("local p = gl.GetTexImage('TEXTURE_2D', 0, 'LUMINANCE_ALPHA')"
          "return #p, math.abs(p[1] - 0xE4 / 255) < 1e-6, math.abs(p[2] - 0x80 / 255) < 1e-6"),
      "8 true true");

  // A negative or huge size, a number as the pixel type or as the target, and an unknown format
  // name are all refused.
  const Case cases[] = {
      {"gl.TexImage2D('TEXTURE_2D', 0, 'RGBA', -1, 1, 0, 'RGBA', 'x')", ARG("TexImage")},
      {"gl.TexImage2D('TEXTURE_2D', 0, 'RGBA', 1e6, 1e6, 0, 'RGBA', 'x')", ARG("TexImage")},
      {"gl.TexImage2D('TEXTURE_2D', 0, 'RGBA', 1, 1, 0, 'RGBA', 5)", ARG("TexImage")},
      {"gl.TexImage2D(3553, 0, 'RGBA', 1, 1, 0, 'RGBA', 'x')", ARG("TexImage")},
      {"gl.TexImage2D('TEXTURE_2D', 0, 'RGBAX', 1, 1, 0, 'RGBA', 'x')", STR("TexImage")},
      {"gl.GetTexImage('TEXTURE_2D', 0, 'BGRA')", STR("GetTexImage")},
  };
  Check(cases);
  glDeleteTextures(1, &texture);
}

const char kVertexShader[] =
    "void main() { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; }";
const char kFragmentShader[] = "uniform vec4 tint; void main() { gl_FragColor = tint; }";

TEST_F(GlMembers, ShadersCompileReportAndRenderIntoAFramebufferOfHandles) {
  // The shader sources go in as globals so the chunks below need no quoting of their own.
  lua_pushstring(L, kVertexShader);
  lua_setglobal(L, "vertex_source");
  lua_pushstring(L, kFragmentShader);
  lua_setglobal(L, "fragment_source");
  EXPECT_EQ(Run("return gl.ARB_fragment_shader(), gl.ARB_framebuffer_object()"), "true true");

  // Never compiled: an empty log. A failed compile: a message without a zero byte.
  EXPECT_EQ(Run("bad = GlShader('FRAGMENT_SHADER') return #gl.GetShaderInfoLog(bad:get())"), "0");
  EXPECT_EQ(Run("gl.ShaderSource(bad:get(), 'void main() { oops }') gl.CompileShader(bad:get())"
                "local log = gl.GetShaderInfoLog(bad:get())"
                "return gl.GetShader(bad:get(), 'COMPILE_STATUS'), #log > 0, log:byte(-1) ~= 0"),
            "FALSE true true");

  // GetShader and GetProgram give constant names such as TRUE and FRAGMENT_SHADER. The '%z'
  // pattern finds a zero byte, so nil means the program log carries none.
  EXPECT_EQ(Run("vs, fs = GlShader('VERTEX_SHADER'), GlShader('FRAGMENT_SHADER')"
                "gl.ShaderSource(vs:get(), vertex_source) gl.CompileShader(vs:get())"
                "gl.ShaderSource(fs:get(), fragment_source) gl.CompileShader(fs:get())"
                "prog = GlProgram()"
                "gl.AttachShader(prog:get(), vs:get()) gl.AttachShader(prog:get(), fs:get())"
                "gl.LinkProgram(prog:get())"
                "return gl.GetShader(vs:get(), 'COMPILE_STATUS'), gl.GetShader(fs:get(), "
                "'SHADER_TYPE'), gl.GetProgram(prog:get(), 'LINK_STATUS'), "
                "gl.GetProgramInfoLog(prog:get()):find('%z') == nil"),
            "TRUE FRAGMENT_SHADER TRUE true");

  // The handle objects' names drive the raw gl members, and binding fb sends the drawing below to
  // its 8 by 8 renderbuffer, which Pixel then reads.
  EXPECT_EQ(Run("fb, rb = GlFramebuffer(), GlRenderbuffer()"
                "gl.BindRenderbuffer('RENDERBUFFER', rb:get())"
                "gl.RenderbufferStorage('RENDERBUFFER', 'RGBA8', 8, 8)"
                "gl.BindFramebuffer('FRAMEBUFFER', fb:get())"
                "gl.FramebufferRenderbuffer('FRAMEBUFFER', 'COLOR_ATTACHMENT0', 'RENDERBUFFER',"
                "                           rb:get())"
                "return gl.CheckFramebufferStatus('FRAMEBUFFER')"),
            "FRAMEBUFFER_COMPLETE");
  // Identity matrices make the quad from -1 to 1 cover the whole 8 by 8 viewport, which is painted
  // with the green tint. A uniform the program lacks has location -1.
  EXPECT_EQ(Run("gl.Viewport(0, 0, 8, 8) gl.ClearColor(0, 0, 0, 1) gl.Clear('COLOR_BUFFER_BIT')"
                "gl.MatrixMode('PROJECTION') gl.LoadIdentity()"
                "gl.MatrixMode('MODELVIEW') gl.LoadIdentity()"
                "gl.UseProgram(prog:get())"
                "local tint = gl.GetUniformLocation(prog:get(), 'tint')"
                "gl.UniformF(tint, 0, 1, 0, 1)"
                "gl.Begin('QUADS') gl.Vertex(-1, -1) gl.Vertex(1, -1) gl.Vertex(1, 1)"
                "gl.Vertex(-1, 1) gl.End() gl.UseProgram(0)"
                "return tint >= 0, gl.GetUniformLocation(prog:get(), 'missing'), gl.GetError()"),
            "true -1 NO_ERROR");
  // Opaque green, read from the bound 8 by 8 renderbuffer.
  EXPECT_EQ(Pixel(4, 4), 0xFF00FF00u);

  // UniformI names the failing argument in its message. The handle classes raise overload errors
  // that list their candidates, as when get is called with a dot and so without its object.
  const Case cases[] = {
      {"gl.UniformI(1)", "t:1: incorrect argument to function 'gl.UniformI', not enough args"},
      {"gl.UniformI('a', 1)",
       "t:1: incorrect argument to function 'gl.UniformI', first isn't number"},
      {"gl.UniformI(1, 2, {})",
       "t:1: incorrect argument to function 'gl.UniformI', 3 isn't number"},
      {"gl.UniformF(1)", ARG("UniformF")},
      {"gl.VertexAttribF(1, 'x')", ARG("VertexAttribF")},
      {"gl.GetShader(1, 'NOPE')", STR("GetShader")},
      {"gl.ShaderSource('x', 'y')", ARG("ShaderSource")},
      {"GlShader(5)", "t:1: No matching overload found, candidates:\nGlShader(string)"},
      {"return GlTexture().get()",
       "t:1: No matching overload found, candidates:\nint get(GlTexture&)"},
  };
  Check(cases);
}

TEST_F(GlMembers, CollectedHandlesWaitForTheTickAndGoInOrder) {
  // Deletes anything queued by earlier tests, so the queues below hold only this test's handles.
  fendle_glutil_tick();
  Run("p, s, t, l = GlProgram(), GlShader('VERTEX_SHADER'), GlTexture(), GlListID()"
      "gl.BindTexture('TEXTURE_2D', t:get()) gl.BindTexture('TEXTURE_2D', 0)"
      "return p:get(), s:get(), t:get(), l:get()");
  // Run leaves the chunk's four results on the stack, and they are read here as GL names.
  ASSERT_EQ(lua_gettop(L), 4);
  GLuint program = static_cast<GLuint>(lua_tonumber(L, 1));
  GLuint shader = static_cast<GLuint>(lua_tonumber(L, 2));
  GLuint texture = static_cast<GLuint>(lua_tonumber(L, 3));
  GLuint list = static_cast<GLuint>(lua_tonumber(L, 4));
  Run("gl.NewList(l:get(), 'COMPILE') gl.EndList()");
  Run("s = nil collectgarbage() p = nil t = nil l = nil collectgarbage()");
  // Collected, queued in collection order, and not yet deleted.
  EXPECT_EQ(to_delete_shaders, std::vector<unsigned>{shader});
  EXPECT_EQ(to_delete_programs, std::vector<unsigned>{program});
  EXPECT_EQ(to_delete_textures, std::vector<unsigned>{texture});
  EXPECT_EQ(to_delete_lists, std::vector<unsigned>{list});
  EXPECT_TRUE(glIsProgram(program));
  EXPECT_TRUE(glIsShader(shader));
  EXPECT_TRUE(glIsTexture(texture));
  EXPECT_TRUE(glIsList(list));
  // The tick deletes every queued object and empties all four queues.
  fendle_glutil_tick();
  EXPECT_FALSE(glIsProgram(program));
  EXPECT_FALSE(glIsShader(shader));
  EXPECT_FALSE(glIsTexture(texture));
  EXPECT_FALSE(glIsList(list));
  EXPECT_TRUE(to_delete_shaders.empty() && to_delete_programs.empty() &&
              to_delete_textures.empty() && to_delete_lists.empty());
}

// A shader handle of an empty kind fails a check that ends the process. The pattern lets the
// reported line number vary.
TEST(GlHandlesDeathTest, UnknownShaderKindFailsTheCheck) {
  EXPECT_DEATH(
      {
        lua_State* L = luaL_newstate();
        fendle_glutil_init(L);
        luaL_dostring(L, "GlShader('')");
      },
      "Error at fendle/core_glutil.cpp:[0-9]+ - 0");
}

}  // namespace
