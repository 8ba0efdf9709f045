// The script interface seen from the game's own scripts: key events and key
// state from real X input, the drawing layer's test pattern, textures, screenshots
// read back as PNG files, the performance-bar scopes and the exit request.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <sstream>
#include <vector>

#include "support/Game.h"

namespace {

using namespace testing_support;
using namespace std::chrono_literals;

// Four bytes in PNG RGBA order, so a row of Rgba can be handed to libpng as raw bytes.
struct Rgba {
  unsigned char r, g, b, a;
  bool operator==(const Rgba& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

// The int casts print the channels as numbers rather than as characters.
std::ostream& operator<<(std::ostream& out, const Rgba& p) {
  return out << "(" << int(p.r) << ", " << int(p.g) << ", " << int(p.b) << ", " << int(p.a) << ")";
}

const Rgba kBlack{0, 0, 0, 255}, kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255},
    kGreen{0, 255, 0, 255}, kWhite{255, 255, 255, 255};

// colorType stays -1 until a file has been read. at() is row-major with the top row first, as PNG
// stores it.
struct Png {
  int width = 0, height = 0, colorType = -1, bitDepth = 0;
  std::vector<Rgba> pixels;
  Rgba at(int x, int y) const { return pixels[size_t(y) * width + x]; }
};

// Reads an 8-bit RGBA PNG as it is stored; false if it is not one.
bool readPng(const std::string& path, Png* out) {
  FILE* file = fopen(path.c_str(), "rb");
  if (!file) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng jumps back here on any read error. The structs are freed, the file is closed and the
  // result is false.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_read_info(png, info);
  out->width = png_get_image_width(png, info);
  out->height = png_get_image_height(png, info);
  out->colorType = png_get_color_type(png, info);
  out->bitDepth = png_get_bit_depth(png, info);
  // Other formats still fill in the size, type and depth but leave pixels empty, so a test can
  // report what it got.
  bool rgba = out->colorType == PNG_COLOR_TYPE_RGB_ALPHA && out->bitDepth == 8;
  if (rgba) {
    out->pixels.resize(size_t(out->width) * out->height);
    std::vector<png_bytep> rows(out->height);
    for (int y = 0; y < out->height; ++y)
      rows[y] = reinterpret_cast<png_bytep>(&out->pixels[size_t(y) * out->width]);
    png_read_image(png, rows.data());
  }
  png_destroy_read_struct(&png, &info, nullptr);
  fclose(file);
  return rgba;
}

void writePng(const std::string& path, int width, int height, const std::vector<Rgba>& pixels) {
  FILE* file = fopen(path.c_str(), "wb");
  // On failure ASSERT_NE returns from this void function, and nothing is written.
  ASSERT_NE(file, nullptr) << path;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, file);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y)
    png_write_row(png, reinterpret_cast<png_const_bytep>(&pixels[size_t(y) * width]));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  fclose(file);
}

// Matches the prefix anywhere in a line and keeps the text from there on: with prefix "delete ", a
// line "log: delete up" gives "delete up".
std::vector<std::string> linesStartingWith(const std::string& text, const std::string& prefix) {
  std::vector<std::string> found;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    size_t at = line.find(prefix);
    if (at != std::string::npos) found.push_back(line.substr(at));
  }
  return found;
}

bool contains(const std::string& text, const std::string& what) {
  return text.find(what) != std::string::npos;
}

// ---------------------------------------------------------------------------
// Keys

const char* const kKeyScript = R"(
local frames, delete_down = 0, false
function UI_Key(name, char, kind)
  print('UI_Key(' .. tostring(name) .. ', ' .. tostring(char) .. ', ' .. kind .. ')')
  if name == 'z' and kind == 'release' then TriggerExit() end
end
function UI_Loop()
  frames = frames + 1
  if frames == 5 then print('scripts running') end
  if WasKeyPressed_Frame('a') then print('a pressed this frame') end
  local down = IsKeyDownFrame('delete')
  if down ~= delete_down then
    delete_down = down
    print('delete ' .. (down and 'down' or 'up'))
  end
  if IsKeyDownFrame('\200') or WasKeyPressed_Frame('\233t\233') then print('high byte down') end
end
)";

constexpr std::chrono::seconds kWait{30};

TEST(ScriptInterface, KeysReachUIKeyAndTheFrameState) {
  VirtualDisplay display;
  GameDir dir(kKeyScript);
  Child game({mistvaleBinary()}, gameOptions(dir, display));
  // "scripts running" comes at the fifth UI_Loop, so the scripts are loaded before any input is
  // sent.
  ASSERT_TRUE(game.waitForOutput("scripts running", kWait)) << game.outputSoFar();
  // Focuses the window and puts the pointer inside it, so keys and wheel clicks reach the game.
  ASSERT_TRUE(xdotool(display, {"search", "--name", "Mist Vale", "windowfocus", "--sync",
                                "mousemove", "--window", "%1", "300", "300"}));
  // Sends an xdotool action and waits for the line it makes the scripts
  // print, if any: every step is seen by the game before the next one.
  auto send = [&](const std::vector<std::string>& action, const std::string& line) {
    // Only output after this point is searched, so an identical earlier line cannot satisfy the
    // wait.
    const size_t from = game.outputSoFar().size();
    ASSERT_TRUE(xdotool(display, action));
    if (line.empty()) return;
    ASSERT_TRUE(game.waitForOutput(line, kWait, from)) << line << "\n" << game.outputSoFar();
  };
  send({"keydown", "a"}, "UI_Key(a, a, press)");
  send({"keyup", "a"}, "UI_Key(a, a, release)");
  send({"keydown", "F1"}, "UI_Key(f1, nil, press)");
  send({"keyup", "F1"}, "UI_Key(f1, nil, release)");
  send({"keydown", "F2"}, "UI_Key(f2, nil, press)");
  send({"keyup", "F2"}, "UI_Key(f2, nil, release)");
  // A wheel step stays down for a while, then lets go by itself.
  send({"click", "4"}, "UI_Key(mouse_wheel_up, nil, release)");
  send({"click", "5"}, "UI_Key(mouse_wheel_down, nil, release)");
  // The d key reaches UI_Key as 'd', but the frame state answers to 'delete'.
  send({"keydown", "d"}, "delete down");
  send({"keyup", "d"}, "delete up");
  send({"keydown", "z"}, "UI_Key(z, z, press)");
  // Releasing z makes the script call TriggerExit, so no line is awaited and the game ends by
  // itself.
  send({"keyup", "z"}, "");

  RunResult r = game.wait();
  ASSERT_TRUE(r.exited && r.status == 0) << r.out << r.err;

  std::vector<std::string> calls;
  // Auto-repeat lines are dropped because how many come depends on timing.
  for (const std::string& line : linesStartingWith(r.out, "UI_Key("))
    if (!contains(line, "press_repeat")) calls.push_back(line);
  const std::vector<std::string> expected = {
      "UI_Key(a, a, press)",
      "UI_Key(a, a, release)",
      "UI_Key(f1, nil, press)",
      "UI_Key(f1, nil, release)",
      "UI_Key(f2, nil, press)",
      "UI_Key(f2, nil, release)",
      "UI_Key(mouse_wheel_up, nil, press)",
      "UI_Key(mouse_wheel_up, nil, release)",
      "UI_Key(mouse_wheel_down, nil, press)",
      "UI_Key(mouse_wheel_down, nil, release)",
      "UI_Key(d, d, press)",
      "UI_Key(d, d, release)",
      "UI_Key(z, z, press)",
      "UI_Key(z, z, release)",
  };
  EXPECT_EQ(calls, expected) << r.out;

  // WasKeyPressed_Frame holds for only one frame per press, even though 'a' stayed down across
  // several frames.
  EXPECT_EQ(linesStartingWith(r.out, "a pressed this frame").size(), 1u) << r.out;
  const std::vector<std::string> deleteState = {"delete down", "delete up"};
  EXPECT_EQ(linesStartingWith(r.out, "delete "), deleteState) << r.out;
  // These names never report a key as down, although keys were pressed throughout.
  EXPECT_FALSE(contains(r.out, "high byte down")) << r.out;
}

// ---------------------------------------------------------------------------
// Drawing, textures, screenshots, the performance bar and the exit request

// Each pass draws with `mode` in render; the next UI_Loop takes a screenshot of
// what that render put on screen, then moves on.
const char* const kDrawingScript = R"(
local frame, step, mode = 0, 0, 'black'
local text_box, finished_shot
local steps = {
  {'halves', 'halves.png'},
  {'pattern_true', 'pattern_true.png'},
  {'pattern_one', 'pattern_one.png'},
  {'pattern_string', 'pattern_string.png'},
  {'text', 'text.png'},
  {'blended', 'blended.png'},
  {'finished', 'after_finished.png'},
}
local results = {pattern_true = true, pattern_one = 1, pattern_string = 'true'}

local function rect(r, g, b, x1, y1, x2, y2)
  gl.Color(r, g, b)
  gl.Rect(x1, y1, x2, y2)
end

function render()
  if mode == 'halves' then
    rect(1, 0, 0, 0, 0, 1024, 384)
    rect(0, 0, 1, 0, 384, 1024, 768)
  elseif mode == 'blended' then
    gl.Enable('BLEND')
    gl.BlendFunc('SRC_ALPHA', 'ONE_MINUS_SRC_ALPHA')
    gl.Color(1, 0, 0, 0.5)
    gl.Rect(0, 0, 1024, 768)
    gl.Color(0, 0, 1, 0.25)
    gl.Rect(0, 0, 512, 768)
    gl.Disable('BLEND')
  elseif mode == 'text' then
    local f = TextFrame_Make('MIST')
    Text_SetColor(f, 1, 1, 1, 1)
    f:UpdateSize(600, 200)
    f:SetPosition(100, 100, 0, 0, 1023, 767)
    f:Render()
    text_box = {f:GetX(), f:GetY(), f:GetWidth(), f:GetHeight()}
    f = nil
    collectgarbage('collect')
  elseif mode == 'finished' and not finished_shot then
    -- Asked for before the drawing: the file still shows what follows.
    finished_shot = true
    print('shot in render ' .. tostring(ScreenshotTo('finished.png')))
    rect(0, 1, 0, 0, 0, 1024, 768)
  elseif mode == 'finished' then
    rect(0, 1, 0, 0, 0, 1024, 768)
  end
  return results[mode]
end

function UI_Loop()
  frame = frame + 1
  if frame == 2 then
    Perfbar_Set(true)
    local bar = Perfbar_Init(1, 0, 0)
    bar:Destroy()
    bar:Destroy()
    local tex = Texture('box')
    print('texture ' .. tex:GetWidth() .. ' ' .. tex:GetHeight() .. ' ' .. tex:GetInternalWidth() ..
          ' ' .. tex:GetInternalHeight() .. ' ' .. tostring(tex))
    print(string.format('pixels %.0f %.0f', tex:GetPixel(0, 0), tex:GetPixel(1, 0)))
    print('missing texture ' .. tostring(Texture('no_such_image')))
    print('missing folder ' .. tostring(ScreenshotTo('no_such_folder/shot.png')))
  end
  if frame < 10 then return end
  if step > 0 then print('shot ' .. steps[step][2] .. ' ' .. tostring(ScreenshotTo(steps[step][2]))) end
  if mode == 'text' then print(string.format('text box %d %d %d %d', unpack(text_box))) end
  step = step + 1
  if steps[step] then
    mode = steps[step][1]
  elseif not exit_frame then
    exit_frame = frame
    TriggerExit()
    print('exit requested in frame ' .. frame)
  else
    print('frame after exit ' .. frame)
  end
end

function gcstep()
  if exit_frame then print('gcstep in frame ' .. frame) end
end
)";

// All tests in the suite share one run of the game. SetUpTestSuite writes the texture, runs the
// game to its own exit, and each test then inspects the saved output and screenshots. The members
// are static pointers because they live for the whole suite.
class ScriptDrawing : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    display_ = new VirtualDisplay();
    dir_ = new GameDir(kDrawingScript);
    // Red at (0, 0), blue at (1, 0), grey elsewhere.
    std::vector<Rgba> box(100 * 50, Rgba{128, 128, 128, 255});
    box[0] = kRed;
    box[1] = kBlue;
    // Texture('box') in the script loads this file.
    writePng(*dir_ / "data/box.png", 100, 50, box);
    result_ = new RunResult(runGame(*dir_, *display_));
  }
  static void TearDownTestSuite() {
    delete result_;
    delete dir_;
    delete display_;
  }
  // Every test fails at once if the shared run did not end normally.
  void SetUp() override {
    ASSERT_TRUE(result_->exited && result_->status == 0) << result_->out << result_->err;
  }

  // Uses EXPECT, not ASSERT, so a failed read returns an empty Png and the caller's size ASSERT
  // stops the test.
  static Png shot(const std::string& name) {
    Png png;
    EXPECT_TRUE(readPng(*dir_ / name, &png)) << name << "\n" << result_->out;
    return png;
  }
  const std::string& out() const { return result_->out; }

  static VirtualDisplay* display_;
  static GameDir* dir_;
  static RunResult* result_;
};

VirtualDisplay* ScriptDrawing::display_ = nullptr;
GameDir* ScriptDrawing::dir_ = nullptr;
RunResult* ScriptDrawing::result_ = nullptr;

// The script draws red from y 0 to 384, and the file has red in its first row, so drawing y 0 is
// the top of the window.
TEST_F(ScriptDrawing, ScreenshotIsTheWindowTopRowFirst) {
  EXPECT_TRUE(contains(out(), "shot halves.png true")) << out();
  Png png = shot("halves.png");
  ASSERT_EQ(png.width, 1024);
  ASSERT_EQ(png.height, 768);
  for (int x : {0, 512, 900}) {
    EXPECT_EQ(png.at(x, 0), kRed) << x;
    EXPECT_EQ(png.at(x, 383), kRed) << x;
    EXPECT_EQ(png.at(x, 384), kBlue) << x;
    EXPECT_EQ(png.at(x, 767), kBlue) << x;
  }
}

// Blending leaves the framebuffer's alpha below 1; the window, and so the
// file, shows every pixel opaque.
TEST_F(ScriptDrawing, ScreenshotOfABlendedSceneIsOpaque) {
  Png png = shot("blended.png");
  ASSERT_EQ(png.width, 1024);
  ASSERT_EQ(png.height, 768);
  int translucent = 0;
  for (const Rgba& p : png.pixels) translucent += p.a != 255;
  EXPECT_EQ(translucent, 0);
  // Half red over black, then a quarter blue over that on the left half.
  EXPECT_EQ(png.at(900, 400), (Rgba{128, 0, 0, 255}));
  // A quarter of blue over (128, 0, 0) gives red 128 * 0.75 = 96 and blue 255 * 0.25 = 63.75,
  // stored as 64.
  EXPECT_EQ(png.at(100, 400), (Rgba{96, 0, 64, 255}));
}

// The script asks for this screenshot in render before it draws the green rectangle. The file
// being all green shows the capture is taken after the frame's drawing is done.
TEST_F(ScriptDrawing, AScreenshotAskedForWhileDrawingHoldsTheFinishedPicture) {
  EXPECT_TRUE(contains(out(), "shot in render true")) << out();
  Png png = shot("finished.png");
  ASSERT_EQ(png.width, 1024);
  ASSERT_EQ(png.height, 768);
  for (int y : {0, 383, 767}) {
    for (int x : {0, 511, 1023}) EXPECT_EQ(png.at(x, y), kGreen) << x << "," << y;
  }
}

TEST_F(ScriptDrawing, OnlyABooleanTrueFromRenderDrawsTheTestPattern) {
  Png pattern = shot("pattern_true.png");
  ASSERT_EQ(pattern.width, 1024);
  // Squares of 51 pixels, ten across and four down, centred on (512, 384);
  // white where column + row is even. Sample the middle of each square.
  for (int i = -5; i <= 4; ++i) {
    for (int j = -2; j <= 1; ++j) {
      int x = 512 + 51 * i + 25, y = 384 + 51 * j + 25;
      EXPECT_EQ(pattern.at(x, y), (i + j) % 2 == 0 ? kWhite : kRed) << i << ", " << j;
    }
  }
  // The pattern covers exactly pixels 257..766 across and 282..485 down.
  EXPECT_EQ(pattern.at(257, 282), kRed);
  EXPECT_EQ(pattern.at(766, 485), kRed);
  EXPECT_EQ(pattern.at(256, 300), kBlack);
  EXPECT_EQ(pattern.at(300, 281), kBlack);
  EXPECT_EQ(pattern.at(767, 300), kBlack);
  EXPECT_EQ(pattern.at(300, 486), kBlack);

  // A render that returns 1 or the string 'true' draws nothing, so the background stays black
  // where the squares would be.
  for (const char* name : {"pattern_one.png", "pattern_string.png"}) {
    Png plain = shot(name);
    ASSERT_EQ(plain.width, 1024) << name;
    EXPECT_EQ(plain.at(512 + 25, 384 + 25), kBlack) << name;
    EXPECT_EQ(plain.at(512 + 76, 384 + 25), kBlack) << name;
  }
}

// The script drops the frame and forces a collection during render, in the same pass that draws
// it. The run still ended normally, which SetUp has already checked.
TEST_F(ScriptDrawing, ScriptTextFrameDrawsAndIsCollectedWhileDrawing) {
  std::vector<std::string> lines = linesStartingWith(out(), "text box ");
  ASSERT_EQ(lines.size(), 1u) << out();
  int x = 0, y = 0, w = 0, h = 0;
  ASSERT_EQ(sscanf(lines[0].c_str(), "text box %d %d %d %d", &x, &y, &w, &h), 4);
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 100);
  ASSERT_GT(w, 0);
  ASSERT_GT(h, 0);
  Png png = shot("text.png");
  ASSERT_EQ(png.width, 1024);
  int lit = 0, outside = 0;
  for (int py = 0; py < 400; ++py)
    for (int px = 0; px < 900; ++px) {
      bool inBox = px >= x && px < x + w && py >= y && py < y + h;
      // Any pixel with strong red counts as text. Over the sampled 900 by 400 region, all of it
      // must lie inside the reported box.
      if (png.at(px, py).r > 128) (inBox ? lit : outside)++;
    }
  EXPECT_GT(lit, 20) << "the white text is on screen";
  EXPECT_EQ(outside, 0);
}

TEST_F(ScriptDrawing, TexturesReportSizesPixelsAndName) {
  // The internal size 128 by 64 is the next power of two above 100 and 50.
  EXPECT_TRUE(contains(out(), "texture 100 50 128 64 <texture \"box>")) << out();
  // Pixel bytes red, green, blue, alpha from the lowest byte up.
  EXPECT_TRUE(contains(out(), "pixels 4278190335 4294901760")) << out();
  EXPECT_TRUE(contains(out(), "missing texture nil")) << out();
}

TEST_F(ScriptDrawing, ScreenshotIntoAMissingFolderFails) {
  EXPECT_TRUE(contains(out(), "missing folder false")) << out();
  EXPECT_FALSE(fileExists(*dir_ / "no_such_folder/shot.png"));
}

// The scope is destroyed twice; only the first call may close it.
TEST_F(ScriptDrawing, PerfbarScopeDestroyedTwiceClosesOnce) {
  // With the bar on, a scope left open would fail the drawing's check.
  EXPECT_FALSE(contains(out(), "Horribly broken")) << out();
}

TEST_F(ScriptDrawing, TriggerExitFinishesTheFrameThenExits) {
  std::vector<std::string> requested = linesStartingWith(out(), "exit requested in frame ");
  ASSERT_EQ(requested.size(), 1u) << out();
  std::string frame = requested[0].substr(std::string("exit requested in frame ").size());
  // The frame that asked to exit still runs gcstep, and UI_Loop is not called again.
  EXPECT_TRUE(contains(out(), "gcstep in frame " + frame)) << out();
  EXPECT_FALSE(contains(out(), "frame after exit")) << out();
  EXPECT_TRUE(contains(out(), "exiting")) << out();
}

// A write that fails half-way (here: the file-size limit, as on a full disk)
// is reported to the script, and no partial file is left behind.
TEST(ScriptScreenshot, FailedWriteReturnsFalseAndLeavesNoFile) {
  VirtualDisplay display;
  // A four-colour gradient over the whole window compresses poorly, so its PNG goes past the
  // limit.
  GameDir dir(R"(
local frame = 0
function render()
  gl.Begin('QUADS')
  gl.Color(1, 0, 0) gl.Vertex(0, 0)
  gl.Color(0, 1, 0) gl.Vertex(1024, 0)
  gl.Color(0, 0, 1) gl.Vertex(1024, 768)
  gl.Color(1, 1, 0) gl.Vertex(0, 768)
  gl.End()
end
function UI_Loop()
  frame = frame + 1
  if frame == 5 then
    print('big shot ' .. tostring(ScreenshotTo('big.png')))
    TriggerExit()
  end
end
)");
  // Files may grow to 4 KB; the gradient's PNG is larger than that.
  RunResult r = run({"sh", "-c", "trap '' XFSZ; ulimit -f 8; exec \"$0\"", mistvaleBinary()},
                    gameOptions(dir, display));
  ASSERT_TRUE(r.exited && r.status == 0) << r.out << r.err;
  EXPECT_TRUE(contains(r.out, "big shot false")) << r.out;
  // The failed write must not leave a partial file behind.
  EXPECT_FALSE(fileExists(dir / "big.png"));
}

}  // namespace
