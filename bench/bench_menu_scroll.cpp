// A menu of 1,000 items in a scrolling frame that fills the window: a frame in
// which the selection moves on by one item (and the view scrolls with it once
// the selection reaches its edge) against a frame in which nothing changed,
// as a ratio. Only the visible items are drawn and nothing is laid out again
// when the selection moves, so the ratio should be at most 2.
//
// A frame is the window's own pass (System::Think: events, input, think,
// size, place, pings and drawing), timed up to the end of drawing (glFinish)
// by a frame drawn last; the buffer swap after it is left out. The moving
// frame includes the SelectDown (or SelectUp, on the way back) before it.
// The menu has the default look. Run it under a display (xvfb-run -a).
#include <chrono>
#include <cstdio>
#include <vector>

#include "Tarn/Font.h"
#include "Tarn/InputStream.h"
#include "Tarn/OpenGl.h"
#include "Tarn/ScrollingFrame.h"
#include "Tarn/System.h"
#include "Tarn/TarnFrameWidgets.h"
#include "Tarn/TarnWindow.h"
#include "Tarn/TextFrame.h"
#include "Timing.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kItems = 1000;
constexpr int kRounds = 15;
constexpr int kFramesPerRound = 100;

// Drawn after everything else: notes when the drawing is done.
class Stopwatch : public TarnFrame {
 public:
  void Render() const override {
    glFinish();
    drawn_at_ = Clock::now();
  }
  mutable Clock::time_point drawn_at_;
};

// Microseconds from `start` to the end of the drawing of the next frame.
double frameMicros(Clock::time_point start, const Stopwatch* stopwatch) {
  system()->Think();
  return std::chrono::duration<double, std::micro>(stopwatch->drawn_at_ - start).count();
}

}  // namespace

int main() {
  System::Init();
  if (!window()->Create(1024, 768, false, TarnWindowSettings())) {
    fprintf(stderr, "no window: run under a display\n");
    return 1;
  }
  Font* font = Font::Load(InputStream(MISTVALE_SOURCE_DIR "/data/Chunkfive.otf"));
  if (font == nullptr) return 1;
  InitDefaultFrameStyle(font);

  MenuFrame* menu = new MenuFrame(1, true, MenuFrame::kMouseIgnored);
  for (int i = 0; i < kItems; i++) {
    const std::string text = Format("Menu item number %d", i + 1);
    menu->AddItem(new GuiMenuItem(new TextFrame(text, gMenuView->GetTextStyle()), text));
  }
  auto* scrolling = new ScrollingFrame(menu, gSliderView);
  window()->AddFrame(scrolling, 0, 0, 0, 0, 0);
  auto* stopwatch = new Stopwatch;
  window()->AddFrame(stopwatch, 0, 0, 0, 0, 1);
  for (int i = 0; i < 20; i++) system()->Think();  // sizes, glyph sheets, caches

  // Rounds of both kinds of frame in turn, so that the machine's load
  // touches both alike; the selection sweeps down the menu and back.
  std::vector<double> still_us, moving_us;
  int step = 1, scrolls = 0;
  for (int round = 0; round < kRounds; round++) {
    for (int i = 0; i < kFramesPerRound; i++)
      still_us.push_back(frameMicros(Clock::now(), stopwatch));
    for (int i = 0; i < kFramesPerRound; i++) {
      const Clock::time_point start = Clock::now();
      if (menu->GetSelection() + step < 0 || menu->GetSelection() + step >= kItems) step = -step;
      if (step > 0) {
        menu->SelectDown(true);
      } else {
        menu->SelectUp(true);
      }
      const SliderFrame* bar = scrolling->GetScroller()->GetVertBar();
      const int tab_position = bar->GetTabPosition();
      moving_us.push_back(frameMicros(start, stopwatch));
      if (bar->GetTabPosition() != tab_position) scrolls++;
    }
  }

  const double still = bench::Median(still_us), moving = bench::Median(moving_us);
  printf("menu of %d items in a scrolling frame, medians of %d frames each:\n", kItems,
         kRounds * kFramesPerRound);
  printf("frame with the selection unchanged %.1f us, moved by one item %.1f us\n", still, moving);
  printf("the view scrolled in %d of the moving frames\n", scrolls);
  printf("moved / unchanged: %.3f (target <= 2)\n", moving / still);

  window()->ClearFrames();
  delete font;
  System::ShutDown();
  return 0;
}
