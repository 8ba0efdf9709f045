// Drawing a default button (up, with the focus) through its view, against the
// same rectangles, triangles and stipple state issued directly with GlUtils2d
// and glBegin: the cost of the view itself, as a ratio (target within 1.5).
//
// Both draw batches of buttons into the window's back buffer with the
// window's pixel projection and wait for the GL to finish; the rounds
// alternate and the fastest of each kind counts. Run it under a display (for
// example xvfb-run -a).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "Tarn/FrameStyle.h"
#include "Tarn/OpenGl.h"
#include "Tarn/PaddedFrame.h"
#include "Tarn/System.h"
#include "Tarn/TarnWindow.h"
#include "Timing.h"

namespace {

constexpr int kButtonsPerBatch = 4000, kRounds = 9;

// A button's content that draws nothing.
class Blank : public TarnFrame {
 public:
  void Render() const override {}
};

void setColor(float r, float g, float b) {
  glColor4f(r, g, b, 1);
}

// The default button up and in focus, written out by hand: what the view
// draws, without the view.
void drawDirectly(int x1, int y1, int x2, int y2, int l, int r) {
  setColor(0.2f, 0.2f, 0.2f);
  GlUtils2d::DrawRectangle(x1, y1, x2, y2);
  setColor(1, 1, 1);
  GlUtils2d::FillRectangle(x1 + 1, y1 + 1, x2 - 1, y2 - 1);
  setColor(0.5f, 0.5f, 0.5f);
  GlUtils2d::FillRectangle(x1 + l, y2 - r + 1, x2 - 1, y2 - 1);
  glBegin(GL_TRIANGLES);
  glVertex2i(x1 + 1, y2);
  glVertex2i(x1 + l, y2 - r + 1);
  glVertex2i(x1 + l, y2);
  glEnd();
  GlUtils2d::FillRectangle(x2 - r + 1, y1 + l, x2 - 1, y2 - 1);
  glBegin(GL_TRIANGLES);
  glVertex2i(x2 - r + 1, y1 + l);
  glVertex2i(x2, y1 + 1);
  glVertex2i(x2, y1 + l);
  glEnd();
  setColor(0.9f, 0.9f, 0.9f);
  GlUtils2d::FillRectangle(x1 + l, y1 + l, x2 - r, y2 - r);
  setColor(0, 0, 1);
  GlUtils2d::DrawRectangle(x1, y1, x2, y2);
  glEnable(GL_LINE_STIPPLE);
  glLineStipple(1, 0x5555);
  GlUtils2d::DrawRectangle(x1 + l - 1, y1 + l - 1, x2 - r + 1, y2 - r + 1);
  glLineStipple(1, 0xffff);
  glDisable(GL_LINE_STIPPLE);
}

// One batch of buttons at scattered places, the GL finished before and after.
template <class DrawOne>
auto batchOf(DrawOne draw_one) {
  return [draw_one] {
    glFinish();
    for (int i = 0; i < kButtonsPerBatch; i++) draw_one(20 + i % 13 * 7, 20 + i % 17 * 5);
    glFinish();
  };
}

void measure(int width, int height) {
  auto padded = std::make_unique<PaddedFrame>(new Blank(), 0, 0, 0, 0);
  int l, t, r, b;
  gButtonView->OnResize(width, height, false, &l, &t, &r, &b);
  padded->SetPadding(l, t, r, b);
  padded->UpdateSize(width, height);
  padded->SetPosition(0, 0, 0, 0, 799, 599);
  const auto [by_view, direct] = bench::BestSecondsPerCallInterleaved(
      kRounds, 1, batchOf([&](int x, int y) {
        gButtonView->Render(x, y, x + width - 1, y + height - 1, false, true, padded.get());
      }),
      batchOf([&](int x, int y) { drawDirectly(x, y, x + width - 1, y + height - 1, l, r); }));
  printf("%3d x %-3d button: view %.2f us, direct %.2f us; ratio %.3f (target < 1.5)\n", width,
         height, by_view * 1e6 / kButtonsPerBatch, direct * 1e6 / kButtonsPerBatch,
         by_view / direct);
}

}  // namespace

int main() {
  setenv("ALSOFT_DRIVERS", "null", 1);
  System::Init();
  if (!window()->Create(800, 600, false, TarnWindowSettings())) {
    fprintf(stderr, "no window: run under a display\n");
    return 1;
  }
  // The window's pixel projection, as its frame pass sets it.
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glTranslatef(-1, 1, -1);
  glScalef(2.0f / 800, -2.0f / 600, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();

  measure(120, 30);
  measure(24, 16);
  System::ShutDown();
  return 0;
}
