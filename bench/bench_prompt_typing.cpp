// Typing one character into a prompt of 200 characters: the frame in which
// the key arrives (the key events, the edit, the new layout and the drawing)
// as a ratio of a frame of the same window in which nothing is typed. The
// target is at most 2.
//
// The window holds the prompt widget, in focus, with the default look. Each
// frame is the window's pass without the platform: the frames think, the
// frame's raw events are replayed by the input manager, the frames are sized
// and placed, and the window is drawn and finished. The typing frames type a
// letter and a backspace by turns, so that the text stays at 200 and 201
// characters. Pings stay queued (the window resolves them in its own pass,
// which is not run here). The two frames are timed once more without the
// drawing, for what the edit and the layout cost on their own. Run it under a
// display (for example xvfb-run -a).
#include <cstdio>
#include <string>
#include <vector>

#include "Tarn/Font.h"
#include "Tarn/FrameStyle.h"
#include "Tarn/Input.h"
#include "Tarn/InputStream.h"
#include "Tarn/OpenGl.h"
#include "Tarn/Os.h"
#include "Tarn/SizeFrames.h"
#include "Tarn/System.h"
#include "Tarn/TableauFrame.h"
#include "Tarn/TarnWindow.h"
#include "Tarn/TextPromptFrame.h"
#include "Timing.h"

namespace {

constexpr int kRounds = 21;
constexpr int kFramesPerRound = 50;
constexpr int kFrameMs = 16;

int gNow = 0;
bool gDraw = true;

// One frame of the window with these raw events, 1 ms apart.
void runFrame(std::vector<Os::KeyEvent> events) {
  TableauFrame* root = window()->GetRootFrame();
  root->Think(kFrameMs);
  for (size_t i = 0; i < events.size(); i++) events[i].timestamp = gNow + 1 + (int)i;
  Os::KeyEvent end(kNoKey, 0);
  end.timestamp = gNow + kFrameMs;
  events.push_back(end);
  window()->GetInput()->Replay(false, events, 0, 0);
  gNow += kFrameMs;
  root->UpdateSize(window()->GetWidth(), window()->GetHeight());
  root->SetPosition(0, 0, 0, 0, window()->GetWidth() - 1, window()->GetHeight() - 1);
  if (!gDraw) return;

  glClear(GL_COLOR_BUFFER_BIT);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glTranslatef(-1, 1, -1);
  glScalef(2.0f / window()->GetWidth(), -2.0f / window()->GetHeight(), 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  root->Render();
  glFinish();
}

void tap(const TarnKey& key) {
  runFrame({Os::KeyEvent(key, 1), Os::KeyEvent(key, 0)});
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

  std::string text;
  while (text.size() < 200) text += "typing into a prompt ";
  text.resize(200);
  auto* widget = new StringPromptWidget(text, 1000, kSizeRecommended);
  window()->AddFrame(widget, 0, 0.5f, 0, 0.5f, 0);
  StringPromptFrame* prompt = widget->GetPromptFrame();
  gNow = Os::GetTime();
  runFrame({});
  tap(kKeyEnd);
  if (window()->GetFocus() != widget || prompt->GetText().size() != 200) {
    fprintf(stderr, "the prompt does not hold the focus\n");
    return 1;
  }

  bool typed = false;
  auto idle = [] { runFrame({}); };
  auto typing = [&typed] {
    tap(typed ? kKeyBackspace : TarnKey('x'));
    typed = !typed;
  };
  for (int i = 0; i < 20; i++) {  // warm caches and the glyph sheet
    idle();
    typing();
  }
  const auto [idle_s, typing_s] =
      bench::BestSecondsPerCallInterleaved(kRounds, kFramesPerRound, idle, typing);
  // The same without the drawing: what the edit and the new layout cost.
  gDraw = false;
  const auto [idle_layout_s, typing_layout_s] =
      bench::BestSecondsPerCallInterleaved(kRounds, kFramesPerRound, idle, typing);
  if (prompt->GetText().size() != 200 && prompt->GetText().size() != 201) {
    fprintf(stderr, "the typing did not reach the prompt\n");
    return 1;
  }

  printf("prompt of 200 characters, best of %d rounds of %d frames:\n", kRounds, kFramesPerRound);
  printf("frame without typing %.1f us, frame typing one character %.1f us\n", idle_s * 1e6,
         typing_s * 1e6);
  printf("without the drawing: %.1f us and %.1f us\n", idle_layout_s * 1e6, typing_layout_s * 1e6);
  printf("typing frame / idle frame: %.2f (target <= 2)\n", typing_s / idle_s);

  window()->ClearFrames();
  delete font;
  System::ShutDown();
  return 0;
}
