// The frame style: the view registries and the globals, the default views'
// size rules, and their looks, drawn in the window and read back pixel by
// pixel. Expected pixels are worked out from the drawing rules; probes keep
// clear of the edges where a rasteriser may go either way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Tarn/DefaultFrameViews.h"
#include "Tarn/Font.h"
#include "Tarn/FrameStyle.h"
#include "Tarn/OpenGl.h"
#include "Tarn/PaddedFrame.h"
#include "Tarn/System.h"
#include "Tarn/TarnWindow.h"
#include "Tarn/TextFrame.h"
#include "support/Process.h"

namespace {

// Tests the frame style by checking the view registries and global view pointers, the default
// views' size rules and their drawing, which is read back from the window's frame buffer. A global
// environment starts the system, opens an 800 x 600 window and loads one font before any test
// runs, and each fixture test then reinitialises the default style with that font. Drawing goes
// through draw(), which adds a Canvas frame to the window, runs one Think pass so the frame draws
// and reads the pixels back, then removes it. Several expected sizes scale with the window's
// height, so the tests rely on the 600-pixel window.
constexpr int kWidth = 800, kHeight = 600;
// Half-width of the clip rectangle given to every placed frame, wide enough that nothing drawn
// here is clipped.
constexpr int kClip = 100000;

// Owned by the environment: loaded in SetUp and deleted in TearDown. The death-test child deletes
// it itself before shutting the system down.
Font* gFont = nullptr;

// The font file is found under the source directory; SetUp asserts that the load gave a non-null
// font.
Font* loadFont() {
  return Font::Load(InputStream(testing_support::sourceDir() + "/data/Chunkfive.otf"));
}

// Google Test runs SetUp once before all tests and TearDown once after them. The system is started
// before the window and font, and the font is deleted before the system shuts down.
class StyleEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    System::Init();
    // The window size is asserted because the views' sizes and the probes' coordinates are worked
    // out for exactly 800 x 600.
    ASSERT_TRUE(window()->Create(kWidth, kHeight, false, TarnWindowSettings()));
    ASSERT_EQ(window()->GetWidth(), kWidth);
    ASSERT_EQ(window()->GetHeight(), kHeight);
    gFont = loadFont();
    ASSERT_NE(gFont, nullptr);
  }
  void TearDown() override {
    delete gFont;
    gFont = nullptr;
    System::ShutDown();
  }
};
// Registering from a namespace-scope initialiser adds the environment before the tests run; Google
// Test takes ownership of it.
const testing::Environment* const gEnvironment =
    testing::AddGlobalTestEnvironment(new StyleEnvironment);

// Every test starts from a fresh default style for the font.
class FrameStyle : public testing::Test {
 protected:
  // InitDefaultFrameStyle replaces every registered view, so views built by an earlier test do not
  // change this test's counts.
  void SetUp() override { InitDefaultFrameStyle(gFont); }
};

// What one frame of the window drew, rows counted from the top.
class Pixels {
 public:
  // The buffer holds four bytes per pixel; the size_t cast keeps width x height x 4 from being
  // computed in int.
  Pixels(int width, int height)
      : width_(width), height_(height), rgba_((size_t)width * height * 4) {}

  // Reads the whole window, which OpenGL returns bottom row first; Canvas calls this before the
  // buffers are swapped.
  void ReadBack() { glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rgba_.data()); }
  const unsigned char* At(int x, int y) const {
    // Flips the row so that y counts from the top: with a height of 600, y = 0 reads OpenGL row
    // 599. x and y are not range-checked and must lie inside the window.
    return &rgba_[((size_t)(height_ - 1 - y) * width_ + x) * 4];
  }
  int Red(int x, int y) const { return At(x, y)[0]; }
  // Compares only the red, green and blue bytes; alpha is ignored.
  bool Differs(const Pixels& other, int x, int y) const {
    return !std::equal(At(x, y), At(x, y) + 3, other.At(x, y));
  }

 private:
  int width_, height_;
  std::vector<unsigned char> rgba_;
};

// Runs a drawing function in the window's frame pass and reads the frame
// buffer back before the buffers are swapped.
class Canvas : public TarnFrame {
 public:
  // The Pixels pointer is not owned; draw() keeps its Pixels alive for as long as the frame is in
  // the window.
  Canvas(std::function<void()> draw, Pixels* pixels) : draw_(std::move(draw)), pixels_(pixels) {}
  // Render is const, but it writes the read-back through the stored pointer.
  void Render() const override {
    draw_();
    pixels_->ReadBack();
  }

 private:
  std::function<void()> draw_;
  Pixels* pixels_;
};

// The Canvas holds the address of the local pixels, so it is removed from the window before the
// pixels are returned. The read-back happens inside Think, when the window runs its frame pass.
Pixels draw(std::function<void()> paint) {
  Pixels pixels(window()->GetWidth(), window()->GetHeight());
  ListId id = window()->AddFrame(new Canvas(std::move(paint), &pixels), 0, 0, 0, 0, 0);
  window()->Think(0);
  window()->RemoveFrame(id);
  return pixels;
}

// Passes all four components, alpha included, to the fixed-function current colour.
void setColor(const Color& c) {
  glColor4f(c.r, c.g, c.b, c.a);
}

// Covers the whole 800 x 600 window; FillRectangle's corners are inclusive, hence the - 1 on each.
void paintBackground(const Color& c) {
  setColor(c);
  GlUtils2d::FillRectangle(0, 0, kWidth - 1, kHeight - 1);
}

// Mixes two colours: a at t = 0, b at t = 1.
Color mix(const Color& a, const Color& b, float t) {
  // Only red, green and blue are interpolated; for example, mix of black and white at t = 0.25
  // gives 0.25 grey.
  return Color(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t);
}

// Fails if any of the three channels is further than tolerance from c scaled to 0..255. kGrey
// wants 127.5, so with the default tolerance of 1 both 127 and 128 pass. The message gives the
// actual and the wanted bytes.
testing::AssertionResult hasColor(const Pixels& pixels, int x, int y, const Color& c,
                                  int tolerance = 1) {
  const unsigned char* p = pixels.At(x, y);
  const float want[3] = {c.r * 255, c.g * 255, c.b * 255};
  for (int i = 0; i < 3; i++) {
    if (std::fabs(p[i] - want[i]) > tolerance) {
      return testing::AssertionFailure()
             << "(" << x << ", " << y << ") is " << (int)p[0] << " " << (int)p[1] << " "
             << (int)p[2] << ", not " << want[0] << " " << want[1] << " " << want[2];
    }
  }
  return testing::AssertionSuccess();
}

// A named pixel and the colour it should have; the name goes into the failure message.
struct Probe {
  const char* what;
  int x, y;
  Color color;
};

// Uses EXPECT rather than ASSERT, so every failing probe in the list is reported.
void expectProbes(const Pixels& pixels, const std::vector<Probe>& probes) {
  for (const Probe& probe : probes)
    EXPECT_TRUE(hasColor(pixels, probe.x, probe.y, probe.color)) << probe.what;
}

// A padded frame with nothing in it, sized and placed as a widget would.
std::unique_ptr<PaddedFrame> placedPad(int x, int y, int width, int height, int left = 0,
                                       int top = 0, int right = 0, int bottom = 0) {
  // Sizes the frame before placing it, in the order a widget would; the views read the padding and
  // position back from it.
  auto pad = std::make_unique<PaddedFrame>(nullptr, left, top, right, bottom);
  pad->UpdateSize(width, height);
  pad->SetPosition(x, y, -kClip, -kClip, kClip, kClip);
  return pad;
}

// The tests expect the default style to draw with these colours, and they pass the same colours to
// the DefaultButtonView instances they build.
const Color kWhite(1, 1, 1), kBackground(0.1f, 0.3f, 0.2f);
const Color kDarkGrey(0.2f, 0.2f, 0.2f), kGrey(0.5f, 0.5f, 0.5f), kLightGrey(0.9f, 0.9f, 0.9f);
const Color kFocusBlue(0, 0, 1), kPressedFace(0.75f, 0.75f, 0.77f);

// Registries and globals

template <class View>
size_t countOf() {
  // Reads the registry's list directly; constructing a view adds it, as the counts going from 1 to
  // 2 below show.
  return ViewRegistry<View>::instances_.size();
}

// The fixture has already run InitDefaultFrameStyle once, so this second call must replace the
// views rather than add to them.
TEST_F(FrameStyle, InitTwiceLeavesOneViewOfEachKind) {
  InitDefaultFrameStyle(gFont);
  EXPECT_EQ(countOf<InputBoxView>(), 1u);
  EXPECT_EQ(countOf<TextPromptView>(), 2u);  // the menu has its own
  EXPECT_EQ(countOf<ArrowView>(), 1u);
  EXPECT_EQ(countOf<ButtonView>(), 1u);
  EXPECT_EQ(countOf<SliderView>(), 1u);
  EXPECT_EQ(countOf<WindowView>(), 1u);
  EXPECT_EQ(countOf<MenuView>(), 1u);
  EXPECT_EQ(countOf<DialogView>(), 1u);

  // The globals, and the views that other views lead to, are the new ones.
  EXPECT_EQ(gInputBoxView, InputBoxView::instances_[0]);
  EXPECT_EQ(gTextPromptView, TextPromptView::instances_[0]);
  EXPECT_EQ(gArrowView, ArrowView::instances_[0]);
  EXPECT_EQ(gButtonView, ButtonView::instances_[0]);
  EXPECT_EQ(gSliderView, SliderView::instances_[0]);
  EXPECT_EQ(gWindowView, WindowView::instances_[0]);
  EXPECT_EQ(gMenuView, MenuView::instances_[0]);
  EXPECT_EQ(gDialogView, DialogView::instances_[0]);
  // The menu's own prompt is registered after the global prompt, so it is the second instance.
  EXPECT_EQ(gMenuView->GetTextPromptView(), TextPromptView::instances_[1]);
  EXPECT_EQ(gSliderView->GetArrowView(), gArrowView);
  EXPECT_EQ(gSliderView->GetButtonView(), gButtonView);
  EXPECT_EQ(gDialogView->GetInputBoxView(), gInputBoxView);
  EXPECT_EQ(gDialogView->GetButtonView(), gButtonView);
  EXPECT_EQ(gDialogView->GetSliderView(), gSliderView);
  EXPECT_EQ(gDialogView->GetTextPromptView(), gTextPromptView);
  EXPECT_EQ(gDialogView->GetWindowView(), gWindowView);
}

// All seven text styles share the font, the size 0.025 and no flags, and differ only in colour.
TEST_F(FrameStyle, DefaultTextStylesAndDialogProportions) {
  struct Case {
    const char* what;
    const GuiTextStyle& style;
    Color color;
  };
  // Each case binds the style by const reference, so the checks read the live styles held by the
  // views.
  const Case cases[] = {
      {"gGuiTextStyle", gGuiTextStyle, Color(0, 0, 0)},
      {"prompt", gTextPromptView->GetTextStyle(), Color(0, 0, 0.5f)},
      {"menu's prompt", gMenuView->GetTextPromptView()->GetTextStyle(), Color(0, 0, 0.5f)},
      {"window title", gWindowView->GetTitleStyle(), Color(0, 0, 0)},
      {"menu", gMenuView->GetTextStyle(), Color(0, 0, 0)},
      {"dialog", gDialogView->GetTextStyle(), Color(0, 0, 0)},
      {"dialog buttons", gDialogView->GetButtonTextStyle(), Color(0, 0, 0.25f)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.style.font, gFont);
    EXPECT_FLOAT_EQ(c.style.size, 0.025f);
    EXPECT_EQ(c.style.flags, 0u);
    EXPECT_FLOAT_EQ(c.style.color.r, c.color.r);
    EXPECT_FLOAT_EQ(c.style.color.g, c.color.g);
    EXPECT_FLOAT_EQ(c.style.color.b, c.color.b);
    EXPECT_FLOAT_EQ(c.style.color.a, 1);
  }

  EXPECT_FLOAT_EQ(gDialogView->GetVertJustify(), 0.4f);
  EXPECT_FLOAT_EQ(gDialogView->GetRecWidth(), 0.7f);
  EXPECT_FLOAT_EQ(gDialogView->GetRecHeight(), 0.6f);
  EXPECT_FLOAT_EQ(gDialogView->GetTextHorzJustify(), 0);
  EXPECT_FLOAT_EQ(gDialogView->GetButtonsHorzJustify(), 0.5f);
  float padding[4];
  gDialogView->GetPadding(&padding[0], &padding[1], &padding[2], &padding[3]);
  // All four sides are expected to be equal, so the order in which GetPadding fills them is not
  // checked.
  for (float side : padding) EXPECT_FLOAT_EQ(side, 0.02f);
  EXPECT_FLOAT_EQ(gDialogView->GetInnerHorzPadding(), 0.03f);
  EXPECT_FLOAT_EQ(gDialogView->GetInnerVertPadding(), 0.03f);
}

// A view of the program's own that counts its deletions.
int gTallyViewsDeleted = 0;
// The smallest possible ArrowView: constructing it registers it, and its destructor raises the
// tally, so a test can see which calls delete it.
class TallyArrowView : public ArrowView {
 public:
  ~TallyArrowView() override { gTallyViewsDeleted++; }
  void OnResize(int, int, Direction, int* width, int* height) const override {
    *width = *height = 1;
  }
  void Render(int, int, int, int, Direction) const override {}
};

// Builds one view of the program's own and one extra default button, then checks that
// ClearFrameStyle deletes both and empties every registry and global.
TEST_F(FrameStyle, ClearDeletesEveryViewTheProgramsToo) {
  gTallyViewsDeleted = 0;
  // The pointer is discarded: the registry is the only holder, so ClearFrameStyle has to delete it
  // for the tally to reach 1.
  new TallyArrowView();
  new DefaultButtonView(0.01f, kFocusBlue, kDarkGrey, kWhite, kGrey, kLightGrey, kPressedFace);
  ASSERT_EQ(countOf<ArrowView>(), 2u);
  ASSERT_EQ(countOf<ButtonView>(), 2u);

  ClearFrameStyle();
  EXPECT_EQ(gTallyViewsDeleted, 1);
  EXPECT_EQ(countOf<InputBoxView>() + countOf<TextPromptView>() + countOf<ArrowView>() +
                countOf<ButtonView>() + countOf<SliderView>() + countOf<WindowView>() +
                countOf<MenuView>() + countOf<DialogView>(),
            0u);
  // Nothing is left pointing at a deleted view.
  EXPECT_EQ(gInputBoxView, nullptr);
  EXPECT_EQ(gTextPromptView, nullptr);
  EXPECT_EQ(gArrowView, nullptr);
  EXPECT_EQ(gButtonView, nullptr);
  EXPECT_EQ(gSliderView, nullptr);
  EXPECT_EQ(gWindowView, nullptr);
  EXPECT_EQ(gMenuView, nullptr);
  EXPECT_EQ(gDialogView, nullptr);

  // A new style replaces every view there is, as the host's start-up does.
  new TallyArrowView();
  InitDefaultFrameStyle(gFont);
  EXPECT_EQ(gTallyViewsDeleted, 2);
  EXPECT_EQ(countOf<ArrowView>(), 1u);
}

// Ends a death-test child with a message when a check fails there.
#define CHILD_CHECK(condition)                                 \
  do {                                                         \
    if (!(condition)) {                                        \
      fprintf(stderr, "child check failed: %s\n", #condition); \
      exit(1);                                                 \
    }                                                          \
  } while (0)

// The system cannot start twice in one process: this runs in a child, where
// the environment's System::Init left its own style.
TEST(FrameStyleLifecycle, TheSystemStartsFontlessAndDeletesEveryViewAtShutDown) {
  // With the threadsafe style the child re-runs the test binary, so the global environment starts
  // the system there too. Because this is a plain TEST, the fixture's InitDefaultFrameStyle never
  // runs, and the style seen is the one System::Init left, which has no font.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // CHILD_CHECK exits with 1 and a message on the first failing check, so only a child that
  // reaches exit(0) passes; the empty pattern accepts any output.
  EXPECT_EXIT(
      {
        CHILD_CHECK(countOf<ButtonView>() == 1 && countOf<TextPromptView>() == 2);
        CHILD_CHECK(gDialogView != nullptr);
        CHILD_CHECK(gGuiTextStyle.font == nullptr);
        CHILD_CHECK(gTextPromptView->GetTextStyle().font == nullptr);
        new TallyArrowView();
        // Fonts go before the FreeType library that the system shuts down.
        delete gFont;
        gFont = nullptr;
        System::ShutDown();
        CHILD_CHECK(gTallyViewsDeleted == 1);
        CHILD_CHECK(countOf<InputBoxView>() + countOf<TextPromptView>() + countOf<ArrowView>() +
                        countOf<ButtonView>() + countOf<SliderView>() + countOf<WindowView>() +
                        countOf<MenuView>() + countOf<DialogView>() ==
                    0);
        CHILD_CHECK(gButtonView == nullptr);
        exit(0);
      },
      testing::ExitedWithCode(0), "");
}

// Size rules

void buttonPadding(bool is_down, int out[4]) {
  // Asks for the padding of a 100 x 30 button; the outputs are left, top, right and bottom, as the
  // looks tests use them.
  gButtonView->OnResize(100, 30, is_down, &out[0], &out[1], &out[2], &out[3]);
}

// Released, the left and top padding is b - 1 and the right and bottom is b; pressed, the two
// pairs swap. The slider's width is the same in both orientations.
TEST_F(FrameStyle, SizesFollowTheWindow) {
  // b = (int)(600 x 0.003) + 2 = 3.
  int up[4], down[4];
  buttonPadding(false, up);
  buttonPadding(true, down);
  EXPECT_EQ(std::vector<int>(up, up + 4), (std::vector<int>{2, 2, 3, 3}));
  EXPECT_EQ(std::vector<int>(down, down + 4), (std::vector<int>{3, 3, 2, 2}));
  EXPECT_EQ(gSliderView->GetWidthOnResize(300, 300, true), 18);  // 600 x 0.03
  EXPECT_EQ(gSliderView->GetWidthOnResize(300, 300, false), 18);

  // The window refuses sizes under the settings' minimum; the default of 128
  // is lowered so that the slider's own minimum shows.
  TarnWindowSettings small;
  small.min_width = small.min_height = 16;
  // Re-creating the window changes the height that the views read for their sizes.
  ASSERT_TRUE(window()->Create(100, 50, false, small));
  ASSERT_EQ(window()->GetWidth(), 100);
  ASSERT_EQ(window()->GetHeight(), 50);
  // 50 x 0.03 truncates to 1, but the expected width is 2, so the slider width has a floor of 2
  // pixels.
  EXPECT_EQ(gSliderView->GetWidthOnResize(300, 300, true), 2);  // (int)(50 x 0.03) is 1
  // 50 x 0.003 truncates to 0, and the + 2 keeps the bevel at 2, giving 1 on the left and top.
  buttonPadding(false, up);
  EXPECT_EQ(std::vector<int>(up, up + 4), (std::vector<int>{1, 1, 2, 2}));  // b = 2
  // Restores the 800 x 600 window that the later tests' sizes and probes assume.
  ASSERT_TRUE(window()->Create(kWidth, kHeight, false, TarnWindowSettings()));
}

TEST_F(FrameStyle, FixedSizeRules) {
  // The tab's minimum is 6 pixels, or the whole track along the slider's axis.
  struct TabCase {
    int width, height;
    bool is_horizontal;
    int min_tab;
  };
  // The horizontal 4-wide case gives 4 and the vertical 5-high case gives 5. The vertical 3-wide
  // case still gives 6, because only the length along the axis limits the tab.
  for (const TabCase& c :
       {TabCase{100, 18, true, 6}, TabCase{4, 18, true, 4}, TabCase{18, 100, false, 6},
        TabCase{18, 5, false, 5}, TabCase{3, 100, false, 6}}) {
    EXPECT_EQ(gSliderView->GetMinTabLengthOnResize(c.width, c.height, c.is_horizontal), c.min_tab)
        << c.width << " x " << c.height << (c.is_horizontal ? " horizontal" : " vertical");
  }

  int w, h;
  // The 40 x 25 box gives a 25 x 25 arrow.
  gArrowView->OnResize(40, 25, ArrowView::Up, &w, &h);
  EXPECT_EQ(w, 25);
  EXPECT_EQ(h, 25);

  // The array has room for the window view's eight outputs; the input box and the menu fill only
  // the first four.
  int pad[8];
  gInputBoxView->OnResize(50, 50, &pad[0], &pad[1], &pad[2], &pad[3]);
  EXPECT_EQ(std::vector<int>(pad, pad + 4), (std::vector<int>{1, 1, 1, 1}));
  gMenuView->OnResize(50, 50, &pad[0], &pad[1], &pad[2], &pad[3]);
  EXPECT_EQ(std::vector<int>(pad, pad + 4), (std::vector<int>{1, 1, 1, 1}));
  // With true as the third argument, the window view's eight outputs come back as 2, 2, 0, 0, 3,
  // 3, 3 and 3.
  gWindowView->OnResize(50, 50, true, &pad[0], &pad[1], &pad[2], &pad[3], &pad[4], &pad[5], &pad[6],
                        &pad[7]);
  EXPECT_EQ(std::vector<int>(pad, pad + 8), (std::vector<int>{2, 2, 0, 0, 3, 3, 3, 3}));
}

// Looks

TEST_F(FrameStyle, ButtonBevelsUpAndDown) {
  // A 120 x 40 button with inclusive corners, and mx, my at its middle.
  const int x1 = 100, y1 = 100, x2 = 219, y2 = 139, mx = 160, my = 120;
  for (bool is_down : {false, true}) {
    SCOPED_TRACE(is_down ? "down" : "up");
    int pad[4];
    buttonPadding(is_down, pad);
    // The top padding equals the left and the bottom equals the right, as OnResize returned them,
    // so l and r describe all four sides.
    const int l = pad[0], r = pad[2];
    auto frame = placedPad(x1, y1, x2 - x1 + 1, y2 - y1 + 1, l, l, r, r);
    const Pixels pixels = draw([&] {
      paintBackground(kBackground);
      gButtonView->Render(x1, y1, x2, y2, is_down, false, frame.get());
    });
    // Pressed, the top and left edges turn grey like the bottom and right, and the face takes the
    // pressed colour. Released with l = 2 and r = 3, the top bevel is the single row y1 + 1, and
    // the bottom bevel is the rows y2 - 2 and y2 - 1.
    const Color top_left = is_down ? kGrey : kWhite;
    const Color face = is_down ? kPressedFace : kLightGrey;
    expectProbes(pixels, {
                             {"border top", mx, y1, kDarkGrey},
                             {"border left", x1, my, kDarkGrey},
                             {"border bottom", mx, y2, kDarkGrey},
                             {"border right", x2, my, kDarkGrey},
                             {"outside", x1 - 1, my, kBackground},
                             {"top edge", mx, y1 + 1, top_left},
                             {"top edge, inner row", mx, y1 + l - 1, top_left},
                             {"left edge", x1 + 1, my, top_left},
                             {"bottom edge", mx, y2 - 1, kGrey},
                             {"bottom edge, inner row", mx, y2 - r + 1, kGrey},
                             {"right edge", x2 - 1, my, kGrey},
                             {"right edge, inner column", x2 - r + 1, my, kGrey},
                             {"face", mx, my, face},
                             {"face, top left", x1 + l, y1 + l, face},
                             {"face, bottom right", x2 - r, y2 - r, face},
                         });
  }
}

// This button stays registered until the next test's SetUp replaces every view.
TEST_F(FrameStyle, ButtonBevelCornersMeetOnTheDiagonal) {
  // A variant with a wide bevel: (int)(600 x 0.05) + 2 = 32.
  const ButtonView* wide =
      new DefaultButtonView(0.05f, kFocusBlue, kDarkGrey, kWhite, kGrey, kLightGrey, kPressedFace);
  int l, t, r, b;
  wide->OnResize(200, 200, false, &l, &t, &r, &b);
  ASSERT_EQ(l, 31);
  ASSERT_EQ(r, 32);
  const int x1 = 100, y1 = 100, x2 = 299, y2 = 299;
  // l and r are used for both axes of the square, as in the other button tests.
  auto frame = placedPad(x1, y1, 200, 200, l, l, r, r);
  const Pixels pixels = draw([&] {
    paintBackground(kBackground);
    wide->Render(x1, y1, x2, y2, false, false, frame.get());
  });
  // The lower-left corner is shadow below its diagonal from (x1 + 1, y2) to
  // (x1 + l, y2 - r + 1) and highlight above it; the upper-right corner is
  // shadow below its diagonal from (x2 - r + 1, y1 + l) to (x2, y1 + 1).
  expectProbes(pixels, {
                           {"lower left, below", x1 + l - 2, y2 - 2, kGrey},
                           {"lower left, above", x1 + 2, y2 - r + 2, kWhite},
                           {"upper right, below", x2 - 2, y1 + l - 2, kGrey},
                           {"upper right, above", x2 - r + 2, y1 + 2, kWhite},
                       });
}

TEST_F(FrameStyle, FocusedButtonHasOutlineAndDottedRectangle) {
  const int x1 = 100, y1 = 100, x2 = 219, y2 = 139, mx = 160, my = 120;
  int pad[4];
  buttonPadding(false, pad);
  const int l = pad[0], r = pad[2];
  auto frame = placedPad(x1, y1, x2 - x1 + 1, y2 - y1 + 1, l, l, r, r);
  // Both values are read inside the draw callback, right after Render, to check that the focus
  // drawing leaves a solid pattern and stippling turned off.
  GLint pattern = 0;
  GLboolean stipple_left_on = GL_TRUE;
  const Pixels pixels = draw([&] {
    paintBackground(kBackground);
    // The sixth argument is the focus flag; with focus, the dark border gives way to the blue
    // outline.
    gButtonView->Render(x1, y1, x2, y2, false, true, frame.get());
    glGetIntegerv(GL_LINE_STIPPLE_PATTERN, &pattern);
    stipple_left_on = glIsEnabled(GL_LINE_STIPPLE);
  });
  EXPECT_EQ(pattern, 0xffff);
  EXPECT_FALSE(stipple_left_on);
  expectProbes(pixels, {
                           {"outline top", mx, y1, kFocusBlue},
                           {"outline left", x1, my, kFocusBlue},
                           {"outline bottom", mx, y2, kFocusBlue},
                           {"outline right", x2, my, kFocusBlue},
                           {"face", mx, my, kLightGrey},
                       });

  // The dotted rectangle lies on the innermost row or column of each bevel:
  // every other pixel along each side, away from the corners.
  const int dx1 = x1 + l - 1, dy1 = y1 + l - 1, dx2 = x2 - r + 1, dy2 = y2 - r + 1;
  struct Side {
    const char* what;
    int x, y, dx, dy, length;
    Color under;
  };
  const Side sides[] = {
      {"top", dx1 + 2, dy1, 1, 0, dx2 - dx1 - 3, kWhite},
      {"bottom", dx1 + 2, dy2, 1, 0, dx2 - dx1 - 3, kGrey},
      {"left", dx1, dy1 + 2, 0, 1, dy2 - dy1 - 3, kWhite},
      {"right", dx2, dy1 + 2, 0, 1, dy2 - dy1 - 3, kGrey},
  };
  for (const Side& side : sides) {
    SCOPED_TRACE(side.what);
    // The dots' phase is not fixed, so the first pixel decides it and the rest must alternate from
    // there. ASSERT_TRUE ends the whole test at the first wrong pixel.
    const bool first_is_dot = hasColor(pixels, side.x, side.y, kFocusBlue);
    for (int i = 0; i < side.length; i++) {
      const bool is_dot = (i % 2 == 0) == first_is_dot;
      ASSERT_TRUE(hasColor(pixels, side.x + i * side.dx, side.y + i * side.dy,
                           is_dot ? kFocusBlue : side.under))
          << "pixel " << i;
    }
  }
}

TEST_F(FrameStyle, ArrowsPointTheirWay) {
  const Color kArrow(0, 0, 0);
  // The arrow is drawn in a 40 x 40 box with inclusive corners.
  const int x1 = 200, y1 = 200, size = 40;
  // cx = x1 + 1 + 39 / 2 = x1 + 20; s = (int)(40 x 0.35 + 0.5) = 14.
  const int cx = x1 + 20, cy = y1 + 20, s = 14;
  // Offsets for an arrow pointing up: inside, then outside the triangle.
  struct Offset {
    int x, y;
  };
  // For an up arrow: inside are the centre, a point near the apex and two points near the base
  // corners; outside are points above the apex, below the base and beside the apex.
  const Offset inside[] = {{0, 0}, {0, -s + 4}, {-s / 2, s - 3}, {s / 2, s - 3}};
  const Offset outside[] = {{0, -s - 4}, {0, s + 3}, {-(s - 1), -(s - 1)}, {s - 1, -(s - 1)}};
  // Each direction turns the up offsets a quarter clockwise more on screen.
  const ArrowView::Direction directions[] = {ArrowView::Up, ArrowView::Right, ArrowView::Down,
                                             ArrowView::Left};
  for (int turns = 0; turns < 4; turns++) {
    SCOPED_TRACE(turns);
    const Pixels pixels = draw([&] {
      paintBackground(kWhite);
      gArrowView->Render(x1, y1, x1 + size - 1, y1 + size - 1, directions[turns]);
    });
    auto turned = [&](Offset o) {
      // With y pointing down, (x, y) to (-y, x) turns clockwise on screen: up, (0, -1), becomes
      // right, (1, 0).
      for (int i = 0; i < turns; i++) o = {-o.y, o.x};
      return o;
    };
    for (Offset o : inside) {
      const Offset t = turned(o);
      EXPECT_TRUE(hasColor(pixels, cx + t.x, cy + t.y, kArrow)) << "inside";
    }
    for (Offset o : outside) {
      const Offset t = turned(o);
      EXPECT_TRUE(hasColor(pixels, cx + t.x, cy + t.y, kWhite)) << "outside";
    }
  }

  const Pixels nothing = draw([&] {
    paintBackground(kWhite);
    // 4 is no direction, and Render draws nothing for it, so the centre stays white.
    gArrowView->Render(x1, y1, x1 + size - 1, y1 + size - 1, (ArrowView::Direction)4);
  });
  EXPECT_TRUE(hasColor(nothing, cx, cy, kWhite));
}

TEST_F(FrameStyle, SliderTrackAndTab) {
  const Color kTrack(0.7f, 0.7f, 0.7f);
  // A slider 400 pixels long and 18 wide, buttons 18 x 18 at both ends and
  // the tab over track pixels 100 to 159. Along and across are the slider's
  // axes; at() turns them into window coordinates.
  const int start = 100, side = 400, length = 400, width = 18, button = 18;
  // tab1 is 200 and tab2 is 259 along the axis.
  const int tab1 = start + button + 82, tab2 = tab1 + 59;
  for (bool horizontal : {true, false}) {
    SCOPED_TRACE(horizontal ? "horizontal" : "vertical");
    struct Point {
      int x, y;
    };
    auto at = [&](int along, int across) {
      return horizontal ? Point{along, across} : Point{across, along};
    };
    // The slider spans 100 to 499 along and 400 to 417 across, with inclusive corners.
    const Point p1 = at(start, side), p2 = at(start + length - 1, side + width - 1);
    // The forward button takes the last 18 pixels along the axis, 482 to 499.
    const Point forward_at = at(start + length - button, side);
    auto back = placedPad(p1.x, p1.y, button, button);
    auto forward = placedPad(forward_at.x, forward_at.y, button, button);
    const Point t1 = at(tab1, side), t2 = at(tab2, side + width - 1);
    const Pixels pixels = draw([&] {
      paintBackground(kBackground);
      gSliderView->Render(p1.x, p1.y, p2.x, p2.y, horizontal, false, t1.x, t1.y, t2.x, t2.y,
                          back.get(), forward.get());
    });
    // The tab reaches one pixel beyond its rectangle along the axis; its
    // bevel is (int)(600 x 0.003) + 2 = 3.
    const int mid = side + width / 2, b = 3, mid_tab = (tab1 + tab2) / 2;
    struct AxisProbe {
      const char* what;
      int along, across;
      Color color;
    };
    const AxisProbe probes[] = {
        {"track", start + button + 20, mid, kTrack},
        {"track's first pixel", start + button, mid, kTrack},
        {"track's last pixel", start + length - button - 1, mid, kTrack},
        {"track border", start + button + 20, side, kDarkGrey},
        {"track border, far side", start + button + 20, side + width - 1, kDarkGrey},
        {"before the tab", tab1 - 2, mid, kTrack},
        {"tab border", tab1 - 1, mid, kDarkGrey},
        {"tab highlight", tab1, mid, kWhite},
        {"tab highlight, across", mid_tab, side + 1, kWhite},
        {"tab face", mid_tab, mid, kLightGrey},
        {"tab face, first", tab1 - 1 + b, mid, kLightGrey},
        {"tab shadow", tab2, mid, kGrey},
        {"tab shadow, across", mid_tab, side + width - 2, kGrey},
        {"tab border, end", tab2 + 1, mid, kDarkGrey},
        {"after the tab", tab2 + 2, mid, kTrack},
        {"beside the slider", start + button + 20, side - 1, kBackground},
    };
    for (const AxisProbe& probe : probes) {
      const Point p = at(probe.along, probe.across);
      EXPECT_TRUE(hasColor(pixels, p.x, p.y, probe.color)) << probe.what;
    }
  }
}

// The outer frame, a light frame and an inner frame are each one pixel wide, with the interior
// inside them.
TEST_F(FrameStyle, WindowTitleIsShadedAndFramed) {
  const Color kLight(0.9f, 0.9f, 0.95f), kDark(0.6f, 0.6f, 0.7f), kInterior(0.8f, 0.8f, 0.8f);
  const int x1 = 100, y1 = 100, x2 = 399, y2 = 299, mx = 250, my = 250;
  // The content frame spans x1 + 3 to x2 - 3, 294 pixels.
  auto inner = placedPad(x1 + 3, y1 + 3, 294, 150);
  for (int title_height : {0, 40}) {
    SCOPED_TRACE(title_height);
    std::unique_ptr<PaddedFrame> title;
    // With a title height of 0 no title frame is passed, and the frames run straight along the
    // top.
    if (title_height > 0) title = placedPad(x1 + 2, y1 + 2, 296, title_height);
    const Pixels pixels = draw([&] {
      paintBackground(kBackground);
      gWindowView->Render(x1, y1, x2, y2, title.get(), inner.get());
    });
    // The light and inner frames' top rows move down by the title's height; with no title they sit
    // at y1 + 1 and y1 + 2.
    const int top = y1 + title_height;
    expectProbes(pixels, {
                             {"outer frame, top", mx, y1, kDark},
                             {"outer frame, left", x1, my, kDark},
                             {"outer frame, bottom", mx, y2, kDark},
                             {"light frame, left", x1 + 1, my, kLight},
                             {"light frame, top", mx, top + 1, kLight},
                             {"light frame, bottom", mx, y2 - 1, kLight},
                             {"inner frame, left", x1 + 2, my, kDark},
                             {"inner frame, top", mx, top + 2, kDark},
                             {"interior", mx, my, kInterior},
                             {"interior, top left", x1 + 3, top + 3, kInterior},
                         });
    if (title_height == 0) continue;

    // Shaded from light at y1 + 1 to dark at y1 + T / 4, and back to light at
    // y1 + T + 1; each pixel takes the shade at its centre.
    const int quarter = y1 + title_height / 4, bottom = y1 + title_height + 1;
    auto shade = [&](int row) {
      const float y = row + 0.5f;
      if (y < quarter) return mix(kLight, kDark, (y - (y1 + 1)) / (quarter - (y1 + 1)));
      return mix(kDark, kLight, (y - quarter) / (bottom - quarter));
    };
    for (int row : {y1 + 1, quarter - 1, quarter, y1 + title_height / 2, y1 + title_height}) {
      EXPECT_TRUE(hasColor(pixels, mx, row, shade(row), 2)) << "title row " << row - y1;
    }
    // Checks that the shading is really visible: the light red is about 229 and the dark red 153.
    EXPECT_GT(pixels.Red(mx, y1 + 1), pixels.Red(mx, quarter) + 60);
  }
}

// The box is drawn with a one-pixel dark grey outline, and the white fill starts right inside it
// at x1 + 1.
TEST_F(FrameStyle, InputBoxAndMenuLooks) {
  const int x1 = 100, y1 = 100, x2 = 199, y2 = 139;
  auto content = placedPad(x1 + 1, y1 + 1, 98, 38);
  const Pixels box = draw([&] {
    paintBackground(kBackground);
    gInputBoxView->Render(x1, y1, x2, y2, content.get());
  });
  expectProbes(box, {
                        {"outline", x1, 120, kDarkGrey},
                        {"outline", 150, y2, kDarkGrey},
                        {"fill", x1 + 1, y1 + 1, kWhite},
                        {"fill", 150, 120, kWhite},
                    });

  // Items draw in list order, over the selection.
  std::vector<int> order;
  // Draws nothing and only records its index, so the order of indices shows the order in which the
  // menu drew its items.
  class Item : public TarnFrame {
   public:
    Item(std::vector<int>* order, int index) : order_(order), index_(index) {}
    void Render() const override { order_->push_back(index_); }

   private:
    std::vector<int>* order_;
    int index_;
  };
  std::vector<std::unique_ptr<Item>> owned;
  // The list holds non-owning pointers, and owned keeps the items alive. The indices 2, 0, 1 make
  // list order differ from index order.
  List<TarnFrame*> items;
  for (int i : {2, 0, 1}) {
    owned.push_back(std::make_unique<Item>(&order, i));
    items.push_back(owned.back().get());
  }
  for (bool focus : {true, false}) {
    SCOPED_TRACE(focus);
    order.clear();
    const Pixels menu = draw([&] {
      paintBackground(kBackground);
      // The selection rectangle runs from 110, 110 to 149, 119 inclusive, so 150, 119 lies outside
      // it. The focus flag chooses the selection's colour.
      gMenuView->Render(x1, y1, x2, y2, 110, 110, 149, 119, focus, items);
    });
    EXPECT_EQ(order, (std::vector<int>{2, 0, 1}));
    const Color selection = focus ? Color(0.55f, 0.55f, 0.9f) : Color(0.7f, 0.7f, 0.95f);
    EXPECT_TRUE(hasColor(menu, 110, 110, selection));
    EXPECT_TRUE(hasColor(menu, 149, 119, selection));
    EXPECT_TRUE(hasColor(menu, 150, 119, kBackground));
  }
}

// Text prompts

// A one-line text as a text prompt shows it, the prompt's top-left at (x, y).
struct Prompt {
  // Sizes the text with room to spare, asks the view for its padding, and places the text inside
  // it; x2 and y2 are the inclusive corner of text plus padding.
  Prompt(const std::string& text, int x, int y)
      : frame(text, gTextPromptView->GetTextStyle()), x1(x), y1(y) {
    frame.UpdateSize(1000, 1000);
    gTextPromptView->OnResize(1000, 1000, &frame, &left, &top, &right, &bottom);
    frame.SetPosition(x1 + left, y1 + top, -kClip, -kClip, kClip, kClip);
    x2 = x1 + left + frame.GetWidth() + right - 1;
    y2 = y1 + top + frame.GetHeight() + bottom - 1;
  }
  Pixels Draw(int cursor_pos, int* timer, int selection_start, int selection_end, bool focus) {
    return draw([&] {
      paintBackground(kWhite);
      gTextPromptView->Render(x1, y1, x2, y2, cursor_pos, timer, selection_start, selection_end,
                              focus, &frame);
    });
  }
  // The x offset of boundary i: the text frame's character widths.
  int Boundary(int i) const {
    const std::string& text = frame.GetText();
    int x = 0;
    for (int j = 0; j < i; j++)
      x += frame.GetRenderer()->GetCharWidth(text[j], j == 0, j == (int)text.size() - 1);
    return x;
  }

  TextFrame frame;
  int x1, y1, x2 = 0, y2 = 0;
  int left = 0, top = 0, right = 0, bottom = 0;
};

// The first sheet column of c's glyph box that has ink.
int firstInkColumn(const FontBitmap* bitmap, char c) {
  const Image* image = bitmap->GetImage();
  const int width = bitmap->GetX2(c) - bitmap->GetX1(c) + 1;
  const int height = bitmap->GetY2(c) - bitmap->GetY1(c) + 1;
  for (int x = 0; x < width; x++)
    for (int y = 0; y < height; y++)
      if (image->GetData()[(bitmap->GetSheetY(c) + y) * image->GetInternalWidth() +
                           bitmap->GetSheetX(c) + x] > 0)
        return x;
  return -1;
}

// The leftmost column where two pictures of a prompt differ: the cursor's.
int firstDifferentColumn(const Pixels& a, const Pixels& b, const Prompt& prompt) {
  for (int x = prompt.x1 - 5; x <= prompt.x2 + 5; x++)
    for (int y = prompt.y1; y <= prompt.y2; y++)
      if (a.Differs(b, x, y)) return x;
  return -1;
}

// The right padding is the width of '|' minus 1, so a cursor at the last boundary still fits.
TEST_F(FrameStyle, PromptPaddingLeavesRoomForTheCursor) {
  Prompt prompt("ab", 100, 100);
  EXPECT_EQ(prompt.left, 1);
  EXPECT_EQ(prompt.top, 0);
  EXPECT_EQ(prompt.bottom, 0);
  EXPECT_EQ(prompt.right, prompt.frame.GetRenderer()->GetCharWidth('|', true, true) - 1);
}

TEST_F(FrameStyle, CursorBlinksOverEachSecond) {
  struct Case {
    int time;
    float alpha;
  };
  // The alpha is 1 up to 400 ms, falls linearly to 0 at 500, stays 0 until 900 and rises back
  // towards 1 by 1000: 450 and 950 both give 0.5, and 990 gives 0.9.
  for (const Case& c : {Case{0, 1}, Case{400, 1}, Case{450, 0.5f}, Case{500, 0}, Case{700, 0},
                        Case{900, 0}, Case{950, 0.5f}, Case{990, 0.9f}}) {
    EXPECT_FLOAT_EQ(DefaultTextPromptView::GetCursorAlpha(c.time), c.alpha) << c.time;
  }

  // The timer is wrapped to the second and stored back; 450 ms in, the
  // cursor is half faded.
  Prompt prompt("", 100, 100);
  int timer = 0;
  // Without focus no cursor is drawn, so this picture serves as the reference.
  const Pixels hidden = prompt.Draw(0, &timer, 0, 0, false);
  const Pixels opaque = prompt.Draw(0, &timer, 0, 0, true);
  // 1450 ms wraps to 450.
  timer = 1450;
  const Pixels faded = prompt.Draw(0, &timer, 0, 0, true);
  EXPECT_EQ(timer, 450);
  int darkest_opaque = 255, darkest_faded = 255;
  for (int x = prompt.x1 - 5; x <= prompt.x2 + 5; x++) {
    for (int y = prompt.y1; y <= prompt.y2; y++) {
      darkest_opaque = std::min(darkest_opaque, opaque.Red(x, y));
      darkest_faded = std::min(darkest_faded, faded.Red(x, y));
    }
  }
  ASSERT_LT(darkest_opaque, 128);  // the cursor is there
  // The cursor is drawn over white, so at half alpha the darkest red lies midway: an opaque 0
  // would give 127.5.
  EXPECT_NEAR(darkest_faded, 255 - (255 - darkest_opaque) * 0.5, 2);

  // An empty text has one boundary, 0: the cursor's glyph box starts at x1.
  const int ink = firstInkColumn(prompt.frame.GetRenderer()->GetBitmap(), '|');
  ASSERT_GE(ink, 0);
  EXPECT_EQ(firstDifferentColumn(hidden, opaque, prompt), prompt.x1 + ink);
}

TEST_F(FrameStyle, CursorAndSelectionSitOnCharacterBoundaries) {
  // Characters of different widths make each boundary distinct.
  Prompt prompt("aWb", 100, 100);
  const int ink = firstInkColumn(prompt.frame.GetRenderer()->GetBitmap(), '|');
  int timer = 0;
  const Pixels hidden = prompt.Draw(0, &timer, 0, 0, false);
  for (int pos = 0; pos <= 3; pos++) {
    // The cursor's first ink is expected at x1 + Boundary(pos) + ink, measured from the prompt's
    // left edge rather than from the text's.
    const Pixels shown = prompt.Draw(pos, &timer, 0, 0, true);
    EXPECT_EQ(firstDifferentColumn(hidden, shown, prompt), prompt.x1 + prompt.Boundary(pos) + ink)
        << "cursor at " << pos;
  }
  // The character widths must add up to the frame's width for the boundaries to match the drawn
  // text.
  ASSERT_EQ(prompt.Boundary(3), prompt.frame.GetWidth());

  // The selection fills its characters' full height, from the text's left.
  const Color kSelection(0.6f, 0.6f, 1);
  // Selects "Wb", characters 1 and 2, without focus so that no cursor is drawn; the probes sit on
  // the bottom row, y2, to show that the full height is filled.
  const Pixels selected = prompt.Draw(0, &timer, 1, 3, false);
  const int tx = prompt.frame.GetX();
  expectProbes(selected,
               {
                   {"first selected column", tx + prompt.Boundary(1), prompt.y2, kSelection},
                   {"last selected column", tx + prompt.Boundary(3) - 1, prompt.y2, kSelection},
                   {"before", tx + prompt.Boundary(1) - 1, prompt.y2, kWhite},
                   {"after", tx + prompt.Boundary(3), prompt.y2, kWhite},
               });
}

}  // namespace
