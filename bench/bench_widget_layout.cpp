// A screen of 200 text buttons and 20 sliders in one window: the layout part
// of a frame pass (think, size, place) in which nothing changed, as a ratio of
// the pass that first laid the screen out. Sizes are cached and positions are
// recomputed without rebuilding anything, so the steady frame should cost at
// most 5% of the first.
//
// The first layout is measured twice: with the glyph sheet of the buttons'
// text made in it, as when a program first shows text of that size, and with
// the sheet made before, which leaves the layout work alone. The render pass
// is timed too, for scale. The widgets have the default look. Run it under a
// display (for example xvfb-run -a).
#include <algorithm>
#include <cstdio>
#include <vector>

#include "Tarn/Font.h"
#include "Tarn/GuiTextStyle.h"
#include "Tarn/InputStream.h"
#include "Tarn/OpenGl.h"
#include "Tarn/PaddedFrame.h"
#include "Tarn/System.h"
#include "Tarn/TableauFrame.h"
#include "Tarn/TarnFrameWidgets.h"
#include "Tarn/TarnWindow.h"
#include "Tarn/TextFrame.h"
#include "Timing.h"

namespace {

constexpr int kRounds = 21;
constexpr int kSteadyFrames = 200;

// 200 buttons in a 10 x 20 grid on the left, 20 sliders in a column on the right.
ListId buildScreen(const GuiTextStyle& style) {
  using CellSize = TableFrame::CellSize;
  TableFrame* buttons = new TableFrame(10, 20, 0.5f, 0.5f);
  for (int i = 0; i < 200; i++) {
    buttons->SetCell(i % 10, i / 10, new ButtonWidget(Format("Button %d", i + 1), style),
                     CellSize::EqualShare(), CellSize::EqualShare());
  }
  TableFrame* sliders = new TableFrame(1, 20, 0.5f, 0.5f);
  for (int i = 0; i < 20; i++) {
    SliderFrame* slider = new SliderFrame(SliderFrame::Horizontal, 10 + i, 100 + 10 * i, 3 * i);
    sliders->SetCell(0, i, new FocusFrame(slider), CellSize::EqualShare(), CellSize::EqualShare());
  }
  RowFrame* screen = new RowFrame(2);
  screen->GetTable()->SetCell(0, 0, buttons, CellSize::Fraction(0.75f), CellSize::EqualShare());
  screen->GetTable()->SetCell(1, 0, sliders, CellSize::Remaining(), CellSize::EqualShare());
  return window()->AddFrame(screen, 0, 0, 0, 0, 0);
}

// The layout part of the window's frame pass.
void layOut(int dt) {
  TableauFrame* root = window()->GetRootFrame();
  root->Think(dt);
  root->UpdateSize(window()->GetWidth(), window()->GetHeight());
  root->SetPosition(0, 0, 0, 0, window()->GetWidth() - 1, window()->GetHeight() - 1);
}

void render() {
  glClear(GL_COLOR_BUFFER_BIT);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glTranslatef(-1, 1, -1);
  glScalef(2.0f / window()->GetWidth(), -2.0f / window()->GetHeight(), 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  window()->GetRootFrame()->Render();
  glFinish();
}

struct Round {
  double first_us, think_us, place_us, frame_us, render_us;
};

// Builds the screen, lays it out once and then as often as nothing changes.
Round measure(const GuiTextStyle& style) {
  constexpr double kMicros = 1e6;
  Round round;
  ListId screen = buildScreen(style);
  round.first_us = bench::Seconds(1, [] { layOut(16); }) * kMicros;
  for (int i = 0; i < 10; i++) layOut(16);  // warm caches
  round.frame_us = bench::Seconds(kSteadyFrames, [] { layOut(16); }) * kMicros / kSteadyFrames;
  TableauFrame* root = window()->GetRootFrame();
  round.think_us =
      bench::Seconds(kSteadyFrames, [root] { root->Think(16); }) * kMicros / kSteadyFrames;
  round.place_us =
      bench::Seconds(kSteadyFrames, [root] { root->SetPosition(0, 0, 0, 0, 1023, 767); }) *
      kMicros / kSteadyFrames;
  round.render_us = bench::Seconds(1, render) * kMicros;
  window()->RemoveFrame(screen);
  return round;
}

template <class Field>
double medianOf(const std::vector<Round>& rounds, Field field) {
  std::vector<double> values;
  for (const Round& round : rounds) values.push_back(round.*field);
  return bench::Median(values);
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
  const GuiTextStyle style(Color(0, 0, 0, 1), 0.02f, font, 0);
  InitDefaultFrameStyle(font);

  // The glyph sheet of the buttons' text lives as long as a frame uses it:
  // made in each first layout, then kept by a frame outside the screen.
  std::vector<Round> cold, warm;
  for (int i = 0; i < kRounds; i++) cold.push_back(measure(style));
  TextFrame* sheet_keeper = new TextFrame("Button 0123456789", style);
  sheet_keeper->UpdateSize(1024, 768);
  for (int i = 0; i < kRounds; i++) warm.push_back(measure(style));

  const double cold_us = medianOf(cold, &Round::first_us);
  const double warm_us = medianOf(warm, &Round::first_us);
  const double frame_us = medianOf(warm, &Round::frame_us);
  printf("200 buttons and 20 sliders, medians of %d rounds:\n", kRounds);
  printf("first layout %.1f us with the glyph sheet made in it, %.1f us with it made before\n",
         cold_us, warm_us);
  printf("unchanged frame %.2f us: think %.2f us, place %.2f us (size: cached)\n", frame_us,
         medianOf(warm, &Round::think_us), medianOf(warm, &Round::place_us));
  printf("render %.0f us\n", medianOf(warm, &Round::render_us));
  printf(
      "unchanged frame / first layout: %.4f with the sheet made in it, %.4f without "
      "(target <= 0.05)\n",
      frame_us / cold_us, frame_us / warm_us);

  delete sheet_keeper;
  delete font;
  System::ShutDown();
  return 0;
}
