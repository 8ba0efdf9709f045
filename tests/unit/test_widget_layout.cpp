// Widgets without input: type names, pictures, boxes, padded widgets, slider
// geometry and hot-key matching. Views of known numbers stand in for the
// default looks.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Tarn/Image.h"
#include "Tarn/OpenGl.h"
#include "Tarn/TextFrame.h"
#include "Tarn/Texture.h"
#include "test_widget_support.h"

namespace {

using namespace widget_test;

// Registered with gtest at static initialisation, so the environment is set up before any test
// here runs.
const testing::Environment* const gEnvironment =
    testing::AddGlobalTestEnvironment(new WidgetEnvironment);

// Used as clip bounds far outside any window, so no frame in these tests is clipped.
constexpr int kHuge = 100000;

// Sizes the frame within width by height first, then places its top-left corner at (x, y) with the
// unbounded clip rectangle, the order the frames here are laid out in.
void layOut(TarnFrame* frame, int width, int height, int x = 0, int y = 0) {
  frame->UpdateSize(width, height);
  frame->SetPosition(x, y, -kHuge, -kHuge, kHuge, kHuge);
}

TEST(Widgets, TypeNames) {
  Image image(4, 4, 32);
  Texture texture(&image);
  // The unique_ptrs own each frame and delete them when the test ends.
  std::vector<std::pair<std::unique_ptr<TarnFrame>, const char*>> frames;
  auto add = [&](TarnFrame* frame, const char* type) { frames.emplace_back(frame, type); };
  add(new ImageFrame(&texture), "ImageFrame");
  add(new TiledTextureFrame(&texture), "TiledTextureFrame");
  add(new SolidBoxFrame(nullptr, Color()), "SolidBoxFrame");
  add(new HollowBoxFrame(nullptr, Color()), "SingleParentFrame");
  add(new ArrowFrame(ArrowFrame::Up, gSquareArrows), "ArrowFrame");
  add(new InputBoxFrame(nullptr, new PadInputBoxView({1, 1, 1, 1})), "InputBoxFrame");
  add(new WindowFrame(nullptr, new PadWindowView(textStyle(), {}, {})), "WindowFrame");
  add(new ColFrame(2), "ColFrame");
  add(new RowFrame(2), "RowFrame");
  add(new EditableSingleParentFrame, "EditableSingleParentFrame");
  add(new DummyButtonFrame(nullptr, gBareButtons), "DummyButtonFrame");
  add(new ButtonFrame(nullptr, gBareButtons), "ButtonFrame");
  add(new ButtonWidget("Okay", textStyle(), gBareButtons), "ButtonWidget");
  // Factory returns a new frame, which the vector then owns like the others.
  add(SliderButtonFrame::Factory(ArrowFrame::Left, gSquareArrows, gBareButtons),
      "SliderButtonFrame");
  add(new DummySliderFrame(DummySliderFrame::Vertical, 1, 2, 0, SliderButtonFrame::Factory,
                           gThinSliders),
      "DummySliderFrame");
  add(new SliderFrame(SliderFrame::Horizontal, 1, 2, 0, gThinSliders), "SliderFrame");
  for (const auto& [frame, type] : frames) EXPECT_EQ(frame->GetType(), type);
}

// Pictures

// Left half red, right half blue.
std::unique_ptr<Image> twoColourImage(int width, int height) {
  // The fill of 255 leaves every alpha byte opaque; the loop then sets red, green and blue.
  std::vector<unsigned char> pixels(width * height * 4, 255);
  for (int y = 0; y < height; y++) {
    for (int x = 0; x < width; x++) {
      unsigned char* p = &pixels[(y * width + x) * 4];
      p[0] = x < width / 2 ? 255 : 0;
      p[1] = 0;
      p[2] = x < width / 2 ? 0 : 255;
    }
  }
  return std::make_unique<Image>(pixels.data(), width, height, 32);
}

// Draws the frame alone, as the window would, and reads pixels back.
class Canvas {
 public:
  // Renders frame into the cleared back buffer through a projection that maps window pixels to
  // clip space with y pointing down: with a width of 800, x = 400 becomes -1 + 2 * 400 / 800 = 0,
  // and y = 0 becomes the top edge.
  explicit Canvas(const TarnFrame* frame) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glTranslatef(-1, 1, -1);
    glScalef(2.0f / window()->GetWidth(), -2.0f / window()->GetHeight(), 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    frame->Render();
  }
  // "r", "b" or "k" (black) for the pixel at (x, y).
  std::string At(int x, int y) const {
    unsigned char p[4];
    // glReadPixels counts rows from the bottom, so y is flipped to match the top-down coordinates
    // used for drawing.
    glReadPixels(x, window()->GetHeight() - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    if (p[0] > 200 && p[2] < 50) return "r";
    if (p[2] > 200 && p[0] < 50) return "b";
    // Any other colour comes back as its three components, so a failed comparison shows what was
    // actually drawn.
    return p[0] < 50 && p[2] < 50 ? "k" : Format("(%d,%d,%d)", p[0], p[1], p[2]);
  }
};

TEST(Pictures, AnImageKeepsItsShapeAndIsDrawnWhole) {
  std::unique_ptr<Image> image = twoColourImage(200, 100);
  ImageFrame frame(image.get());
  // The 2:1 image in a 400 x 400 space is limited by the width, giving 400 x 200; in 400 x 100 the
  // height limits it, giving 200 x 100.
  layOut(&frame, 400, 400);
  EXPECT_EQ(frame.GetWidth(), 400);
  EXPECT_EQ(frame.GetHeight(), 200);
  layOut(&frame, 400, 100);
  EXPECT_EQ(frame.GetWidth(), 200);
  EXPECT_EQ(frame.GetHeight(), 100);

  // At (10, 20) the frame covers x 10 to 409 and y 20 to 219, red for x 10 to 209 and blue for x
  // 210 to 409.
  layOut(&frame, 400, 400, 10, 20);
  Canvas canvas(&frame);
  EXPECT_EQ(canvas.At(15, 120), "r");
  EXPECT_EQ(canvas.At(195, 120), "r");
  EXPECT_EQ(canvas.At(225, 120), "b");
  EXPECT_EQ(canvas.At(409, 219), "b");  // the frame's last pixel
  EXPECT_EQ(canvas.At(410, 120), "k");
  EXPECT_EQ(canvas.At(100, 221), "k");
}

TEST(Pictures, ATiledTextureRepeatsEveryImageWidth) {
  std::unique_ptr<Image> image = twoColourImage(64, 32);
  TiledTextureFrame frame(image.get());
  // A tiled frame takes the whole space offered instead of keeping the image's shape.
  layOut(&frame, 128, 40);
  EXPECT_EQ(frame.GetWidth(), 128);
  EXPECT_EQ(frame.GetHeight(), 40);
  Canvas canvas(&frame);
  // With the 64-pixel image repeated, x 0 to 31 is red, 32 to 63 blue, 64 to 95 red and 96 to 127
  // blue.
  EXPECT_EQ(canvas.At(16, 16), "r");
  EXPECT_EQ(canvas.At(48, 16), "b");
  EXPECT_EQ(canvas.At(80, 16), "r");
  EXPECT_EQ(canvas.At(112, 36), "b");  // the second row of tiles begins at y = 32
}

void fatalErrorToStderr(const std::string& message) {
  // Writes the fatal message to stderr, where EXPECT_DEATH looks for the text it expects.
  fputs(message.c_str(), stderr);
}

// In a fresh process: a forked one would close this process's window on exit.
TEST(PicturesDeathTest, APictureWithoutATextureIsFatal) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  SetFatalErrorHandler(fatalErrorToStderr, false);
  // The cast picks the constructor that takes an Image pointer, so the null reaches the texture
  // CHECK.
  EXPECT_DEATH(ImageFrame(static_cast<const Image*>(nullptr)), "texture != 0");
  // A picture whose file can't be opened fails the same CHECK as a null image.
  EXPECT_DEATH(TiledTextureFrame(InputStream(testing_support::sourceDir() + "/no such file.png")),
               "texture != 0");
}

// Boxes

TEST(Boxes, ABorderTakesOnePixelOnEachSide) {
  struct Case {
    const char* name;
    TarnFrame* (*make)(TarnFrame* child);
    // Pixels the box takes on each side of its child.
    int border;
  };
  const Case cases[] = {
      {"solid", [](TarnFrame* child) -> TarnFrame* { return new SolidBoxFrame(child, Color()); },
       0},
      {"solid with border",
       [](TarnFrame* child) -> TarnFrame* { return new SolidBoxFrame(child, Color(), true); }, 1},
      {"hollow", [](TarnFrame* child) -> TarnFrame* { return new HollowBoxFrame(child, Color()); },
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Box* child = new Box(10, 10);
    std::unique_ptr<TarnFrame> box(c.make(child));
    layOut(box.get(), 50, 50, 100, 200);
    // The child is offered the space less both borders, so 48 x 48 for a bordered box.
    EXPECT_EQ(child->rec_w_, 50 - 2 * c.border);
    EXPECT_EQ(child->rec_h_, 50 - 2 * c.border);
    // The box then reports its child's size plus the borders: 12 x 12 for a 10 x 10 child with a
    // border.
    EXPECT_EQ(box->GetWidth(), 10 + 2 * c.border);
    EXPECT_EQ(box->GetHeight(), 10 + 2 * c.border);
    EXPECT_EQ(child->GetX(), 100 + c.border);
    EXPECT_EQ(child->GetY(), 200 + c.border);

    // With no child the box fills all the space it is given, border or not.
    std::unique_ptr<TarnFrame> empty(c.make(nullptr));
    layOut(empty.get(), 30, 20);
    EXPECT_EQ(empty->GetWidth(), 30);
    EXPECT_EQ(empty->GetHeight(), 20);
  }
}

// Widgets padded by their views

TEST(PaddedWidgets, InputBoxAndWindowAddTheirViewsPadding) {
  Box* content = new Box(40, 20);
  // The padding runs left, top, right, bottom: width 1 + 40 + 3 = 44, height 2 + 20 + 4 = 26,
  // content at (10 + 1, 10 + 2), and the content is offered 100 - 4 = 96 pixels of width.
  InputBoxFrame box(content, new PadInputBoxView({1, 2, 3, 4}));
  layOut(&box, 100, 100, 10, 10);
  EXPECT_EQ(content->rec_w_, 96);
  EXPECT_EQ(box.GetWidth(), 44);
  EXPECT_EQ(box.GetHeight(), 26);
  EXPECT_EQ(content->GetX(), 11);
  EXPECT_EQ(content->GetY(), 12);

  // The first padding is for the title and the second for the client area.
  const WindowView* view = new PadWindowView(textStyle(), {2, 2, 0, 0}, {3, 3, 3, 3});
  Box* client = new Box(40, 20);
  WindowFrame plain(client, view);
  layOut(&plain, 100, 100, 0, 0);
  EXPECT_EQ(plain.GetTitleFrame(), nullptr);
  // Without a title only the client padding counts: 3 + 40 + 3 = 46 wide and 3 + 20 + 3 = 26 high.
  EXPECT_EQ(plain.GetWidth(), 46);
  EXPECT_EQ(plain.GetHeight(), 26);
  EXPECT_EQ(client->GetX(), 3);

  // The title line on top, the client below it with the rest of the height.
  client = new Box(40, 20);
  WindowFrame titled(client, "Title", view);
  layOut(&titled, 500, 400, 0, 0);
  const PaddedFrame* title = titled.GetTitleFrame();
  ASSERT_NE(title, nullptr);
  // The title padding adds 2 above and 0 below the title text.
  const int title_height = title->GetChild()->GetHeight() + 2;
  EXPECT_EQ(title->GetChild()->GetX(), 2);
  EXPECT_EQ(title->GetChild()->GetY(), 2);
  EXPECT_EQ(titled.GetInnerFrame()->GetY(), title_height);
  EXPECT_EQ(client->GetY(), title_height + 3);
  // The client is offered the height left after the title, less its own padding of 3 above and 3
  // below.
  EXPECT_EQ(client->rec_h_, 400 - title_height - 6);
  EXPECT_EQ(titled.GetHeight(), title_height + 26);
  EXPECT_EQ(titled.GetWidth(), std::max(title->GetWidth(), 46));
}

TEST(PaddedWidgets, PressingADummyButtonMovesItsPaddingWithoutANewLayout) {
  Box* content = new Box(40, 20);
  DummyButtonFrame button(content, gShiftingButtons);
  layOut(&button, 100, 100, 0, 0);
  // gShiftingButtons pads the 40-pixel content to 43, with the content 1 pixel in from the left
  // while the button is up.
  EXPECT_EQ(button.GetWidth(), 43);
  EXPECT_EQ(content->GetX(), 1);
  // -1 marks the size last offered to the child, so the next check shows whether the child was
  // sized again.
  content->rec_w_ = -1;

  button.SetIsDown(true);
  layOut(&button, 100, 100, 0, 0);
  EXPECT_EQ(content->rec_w_, -1);  // not sized again
  // Pressed, the content moves one pixel right and down inside the same 43-pixel width.
  EXPECT_EQ(content->GetX(), 2);
  EXPECT_EQ(content->GetY(), 2);
  EXPECT_EQ(button.GetWidth(), 43);

  // A view whose pressed state is larger sizes the button again.
  DummyButtonFrame growing(new Box(40, 20), new PadButtonView({1, 1, 1, 1}, {2, 2, 2, 2}));
  layOut(&growing, 100, 100);
  growing.SetIsDown(true);
  layOut(&growing, 100, 100);
  EXPECT_EQ(growing.GetWidth(), 44);
}

// Sliders

// A horizontal slider whose track is track_length pixels long: its buttons
// are 10 x 10 squares.
std::unique_ptr<DummySliderFrame> horizontalSlider(int tab_size, int total_size, int position,
                                                   int track_length) {
  auto slider =
      std::make_unique<DummySliderFrame>(DummySliderFrame::Horizontal, tab_size, total_size,
                                         position, SliderButtonFrame::Factory, gThinSliders);
  // The extra 20 pixels hold the 10-pixel back and forward buttons at the two ends of the track.
  layOut(slider.get(), track_length + 20, 300, 0, 0);
  return slider;
}

TEST(SliderGeometry, TheTabCoversItsShareOfTheTrack) {
  struct Case {
    int tab_size, total_size, position, track_length;
    int tab_length, first_pixel;  // along the track
  };
  // The tab length is tab_size * track_length / total_size with a least length from the view, and
  // the first pixel is position * (track_length - tab_length) / (total_size - tab_size).
  const Case cases[] = {
      {10, 100, 90, 101, 10, 91},  // 90 * (101 - 10) / (100 - 10)
      {10, 100, 0, 101, 10, 0},
      {1, 100, 50, 101, 3, 49},    // the view's least length, 50 * 98 / 99
      {100, 100, 0, 101, 101, 0},  // the whole track
      {150, 100, 0, 101, 101, 0},
      {30, 60, 15, 50, 24, 13},  // 30 * 49 / 60 and 15 * 26 / 30
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Format("tab %d of %d at %d, track %d", c.tab_size, c.total_size, c.position,
                        c.track_length));
    auto slider = horizontalSlider(c.tab_size, c.total_size, c.position, c.track_length);
    EXPECT_EQ(slider->GetTrackLength(), c.track_length);
    EXPECT_EQ(slider->GetTabLength(), c.tab_length);
    int x1, y1, x2, y2;
    // The coordinates are relative to the slider frame, and the track starts after the 10-pixel
    // back button.
    slider->GetTabCoordinates(&x1, &y1, &x2, &y2);
    EXPECT_EQ(x1, 10 + c.first_pixel);  // past the back button
    EXPECT_EQ(x2, x1 + c.tab_length - 1);
    EXPECT_EQ(y1, 0);
    EXPECT_EQ(y2, 9);
    // The pixel back to a track location takes the track's offset off again.
    EXPECT_EQ(slider->PixelToPixelLocation(x1, y1), c.first_pixel);
  }

  // Vertically the tab runs down the track and spans the slider's width.
  DummySliderFrame vertical(DummySliderFrame::Vertical, 10, 100, 90, SliderButtonFrame::Factory,
                            gThinSliders);
  // 121 high gives 10-pixel buttons at both ends and a 101-pixel track, so the forward button
  // starts 111 pixels down.
  layOut(&vertical, 300, 121, 5, 7);
  EXPECT_EQ(vertical.GetWidth(), 10);
  EXPECT_EQ(vertical.GetForwardButton()->GetY(), 7 + 111);
  int x1, y1, x2, y2;
  vertical.GetTabCoordinates(&x1, &y1, &x2, &y2);
  // The tab coordinates are relative to the slider, hence x1 = 0 with the frame at x = 5; y1 = 10
  // + 91 as in the first horizontal case.
  EXPECT_EQ(x1, 0);
  EXPECT_EQ(x2, 9);
  EXPECT_EQ(y1, 101);
  EXPECT_EQ(y2, 110);
}

TEST(SliderGeometry, PositionsAreClampedToTheRange) {
  struct Case {
    int tab_size, total_size, requested, position;
  };
  // A position is kept between 0 and total_size - tab_size; with a tab larger than the total the
  // upper bound is -20, which wins because it is applied last.
  const Case cases[] = {
      {10, 100, -5, 0},  {10, 100, 1000, 90}, {10, 100, 45, 45},
      {10, 100, 90, 90}, {120, 100, 5, -20},  // the upper bound is applied last
  };
  for (const Case& c : cases) {
    auto slider = horizontalSlider(c.tab_size, c.total_size, 0, 101);
    slider->SetTabPosition(c.requested);
    EXPECT_EQ(slider->GetTabPosition(), c.position) << c.requested;
  }
  auto slider = horizontalSlider(10, 100, 80, 101);
  // Changing the tab size or the total size clamps the current position again: 80 becomes 100 - 50
  // = 50, then 60 - 50 = 10.
  slider->SetTabSize(50);
  EXPECT_EQ(slider->GetTabPosition(), 50);
  slider->SetTotalSize(60);
  EXPECT_EQ(slider->GetTabPosition(), 10);
  int x1, y1, x2, y2;
  slider->GetTabCoordinates(&x1, &y1, &x2, &y2);
  EXPECT_EQ(x2 - x1 + 1, 50 * 100 / 60);
}

// Pixel to position is the inverse of position to first pixel: the largest
// position whose tab starts at or before the pixel.
TEST(SliderGeometry, PixelsAndPositionsMapBothWays) {
  for (int track : {7, 50, 101, 333}) {
    for (int total : {1, 9, 100, 1000, 100000}) {
      // Each tab size is tried, from 0 to almost the whole total; for a total of 1 the first two
      // are both 0.
      for (int tab : {0, total / 3, total - 1}) {
        SCOPED_TRACE(Format("track %d, total %d, tab %d", track, total, tab));
        auto slider = horizontalSlider(tab, total, 0, track);
        const int last_position = total - tab;
        const int last_pixel = slider->GetTrackLength() - slider->GetTabLength();
        for (int p = 0; p <= last_position; p++) {
          const int q = slider->LogicalPositionToFirstPixelLocation(p);
          // A position's first pixel never lies past the last pixel at which a whole tab still
          // fits.
          ASSERT_LE(q, last_pixel);
          const int back = slider->PixelLocationToLogicalPosition(q);
          ASSERT_GE(back, p);
          ASSERT_EQ(slider->LogicalPositionToFirstPixelLocation(back), q);
          // Together these say back is the largest position whose tab starts on pixel q.
          ASSERT_GT(slider->LogicalPositionToFirstPixelLocation(back + 1), q);
        }
        for (int q = 0; q <= last_pixel; q++) {
          const int p = slider->PixelLocationToLogicalPosition(q);
          // Every track pixel maps to a position that starts at or before it, and the next
          // position starts after it.
          ASSERT_LE(slider->LogicalPositionToFirstPixelLocation(p), q);
          ASSERT_GT(slider->LogicalPositionToFirstPixelLocation(p + 1), q);
        }
      }
    }
  }
}

// One press of an arrow key steps, one press of a page key pages.
TEST(SliderGeometry, StepsAndPages) {
  struct Case {
    int tab_size, step, page;
  };
  // The table gives the step and page each tab size leads to with a total of 1000 and a start of
  // 500.
  for (Case c : {Case{1, 1, 1}, Case{10, 1, 9}, Case{100, 10, 90}}) {
    SCOPED_TRACE(c.tab_size);
    SliderFrame slider(SliderFrame::Horizontal, c.tab_size, 1000, 500, gThinSliders);
    slider.AddPageForwardKey(kKeyPageDown);
    slider.AddPageBackKey(kKeyPageUp);
    layOut(&slider, 121, 300);
    // Think runs before the press and again between press and release, so the arrow buttons get a
    // frame in which to act on the press.
    auto tap = [&slider](TarnKey key) {
      slider.Think(16);
      slider.OnKeyEvent(KeyEvent({key}, KeyEvent::Press), false);
      slider.Think(16);  // the arrow buttons' presses count here
      slider.OnKeyEvent(KeyEvent({key}, KeyEvent::Release), false);
    };
    tap(kGuiKeyRight);
    EXPECT_EQ(slider.GetTabPosition(), 500 + c.step);
    tap(kGuiKeyLeft);
    EXPECT_EQ(slider.GetTabPosition(), 500);
    tap(kKeyPageDown);
    EXPECT_EQ(slider.GetTabPosition(), 500 + c.page);
    tap(kKeyPageUp);
    tap(kKeyPageUp);
    // The first page back returns to 500 and the second goes a page below it.
    EXPECT_EQ(slider.GetTabPosition(), 500 - c.page);
  }
}

// At its end an arrow button stops answering; the other one still does.
TEST(SliderGeometry, ArrowButtonsAnswerOnlyWhileTheTabCanMove) {
  SliderFrame slider(SliderFrame::Vertical, 10, 100, 0, gThinSliders);
  layOut(&slider, 300, 121);
  DummySliderFrame* dummy = slider.GetSlider();
  KeyEvent up({kGuiKeyUp}, KeyEvent::Press), down({kGuiKeyDown}, KeyEvent::Press);
  // At position 0 the back button doesn't handle the up key, so it returns false, while the
  // forward button can still move the tab.
  EXPECT_FALSE(dummy->GetBackButton()->OnKeyEvent(up, false));
  EXPECT_TRUE(dummy->GetForwardButton()->OnKeyEvent(down, false));
  slider.SetTabPosition(90);
  // 90 = 100 - 10 is the last position, so the forward button stops answering too.
  EXPECT_FALSE(dummy->GetForwardButton()->OnKeyEvent(down, false));
}

// Hot keys

TEST(HotKeys, AnyKeyMatchesPlainKeysOnly) {
  HotKeyTracker tracker;
  const struct {
    TarnKey key;
    bool matches;
  } cases[] = {
      {TarnKey('a'), true},
      {kKeyEnter, true},
      {kMouseLButton, true},
      {TarnKey(28, 0), true},
      {kKeyLeftShift, false},
      {kKeyRightAlt, false},
      {kKeyEitherShift, false},
      {kMouseRight, false},
      {kMouseWheelDown, false},
      {TarnKey(1, 0), false},
      {TarnKey(13, 0), false},
      {kGuiKeyConfirm, false},
      {TarnKey(28, kDeviceAnyJoystick), false},
  };
  for (const auto& c : cases) {
    // kAnyKey is the hot key and c.key the key pressed; every key in the table also matches
    // itself.
    EXPECT_EQ(tracker.IsMatchingKey(kAnyKey, c.key), c.matches) << c.key.GetName();
    EXPECT_TRUE(tracker.IsMatchingKey(c.key, c.key));
  }
  EXPECT_FALSE(tracker.IsMatchingKey(TarnKey('a'), TarnKey('b')));
  // A specific hot key doesn't match kAnyKey as a pressed key.
  EXPECT_FALSE(tracker.IsMatchingKey(TarnKey('a'), kAnyKey));
}

TEST(HotKeys, TheTrackerIsDownWhileAnyKeyThatPressedItIsHeld) {
  HotKeyTracker tracker;
  tracker.AddHotKey(TarnKey('a'));
  ListId b = tracker.AddHotKey(TarnKey('b'));
  KeyEvent::Type type;
  EXPECT_FALSE(tracker.IsFocusMagnet(KeyEvent({TarnKey('c')}, KeyEvent::Release)));
  // An event draws the focus when any of its keys is a hot key, even on a release.
  EXPECT_TRUE(tracker.IsFocusMagnet(KeyEvent({TarnKey('c'), TarnKey('b')}, KeyEvent::Release)));

  // A key that isn't a hot key isn't consumed and reports Nothing.
  EXPECT_FALSE(tracker.OnKeyEvent(KeyEvent({TarnKey('c')}, KeyEvent::Press), &type));
  EXPECT_EQ(type, KeyEvent::Nothing);
  EXPECT_TRUE(tracker.OnKeyEvent(KeyEvent({TarnKey('a')}, KeyEvent::Press), &type));
  EXPECT_EQ(type, KeyEvent::Press);
  EXPECT_TRUE(tracker.IsDown());
  EXPECT_FALSE(tracker.GetState().is_pressed_frame);  // the owner counts presses
  // A double press of another hot key is consumed and adds it to the held keys.
  EXPECT_TRUE(tracker.OnKeyEvent(KeyEvent({TarnKey('b')}, KeyEvent::DoublePress), &type));
  EXPECT_TRUE(tracker.OnKeyEvent(KeyEvent({TarnKey('a')}, KeyEvent::RepeatPress), &type));
  EXPECT_EQ(type, KeyEvent::RepeatPress);
  EXPECT_EQ(tracker.GetHeldKeys().size(), 2);  // repeats hold nothing more

  EXPECT_TRUE(tracker.OnKeyEvent(KeyEvent({TarnKey('a')}, KeyEvent::Release), &type));
  EXPECT_EQ(type, KeyEvent::Release);
  // Releasing one of two held hot keys is reported, but the tracker stays down while the other is
  // held.
  EXPECT_TRUE(tracker.IsDown());
  EXPECT_TRUE(tracker.OnKeyEvent(KeyEvent({TarnKey('b')}, KeyEvent::Release), &type));
  EXPECT_EQ(type, KeyEvent::Nothing);  // the last release leaves the tracker up
  EXPECT_FALSE(tracker.IsDown());
  EXPECT_TRUE(tracker.GetState().is_released_frame);
  // StartFrame clears the per-frame flags such as is_released_frame.
  tracker.StartFrame();
  EXPECT_FALSE(tracker.GetState().is_released_frame);

  // Removing the hot key that holds the tracker asks the owner to let go.
  tracker.OnKeyEvent(KeyEvent({TarnKey('b')}, KeyEvent::Press), &type);
  // RemoveHotKey returns true because the removed key was held; its held keys are gone but the
  // tracker stays down until Clear.
  EXPECT_TRUE(tracker.RemoveHotKey(b));
  EXPECT_TRUE(tracker.GetHeldKeys().empty());
  EXPECT_TRUE(tracker.IsDown());
  tracker.Clear();
  EXPECT_FALSE(tracker.IsDown());
  // Clear lifts the tracker but keeps its hot keys, leaving only 'a'.
  EXPECT_EQ(tracker.GetHotKeys().size(), 1);
}

}  // namespace
