// Laying out 10 KB of marked-up text with word wrapping in a FancyTextFrame,
// against measuring the same text without its markup with the same renderer.
// Each layout is of a changed text: the frame takes turns between two texts
// of the same make that share no line. Also shown: sizing an unchanged text
// again (a new recommended height, a window resize that keeps the text's
// pixel size) and placing it, which should cost next to nothing.
// Needs a display for the window whose height sets the text size.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "Tarn/FancyTextFrame.h"
#include "Tarn/Font.h"
#include "Tarn/FrameStyle.h"
#include "Tarn/System.h"
#include "Tarn/TarnWindow.h"
#include "Tarn/TextFrame.h"
#include "Timing.h"

namespace {

constexpr int kRounds = 7;
constexpr int kCalls = 50;
constexpr int kWrapWidth = 600;

// Prose with a style change every few words: bold, italic, colour, size and
// justification groups, and a hard return now and then. `variant` shifts the
// words, so that two variants share no line.
void MakeText(int variant, std::string* marked, std::string* plain) {
  const char* words[] = {"mist",  "over", "the",    "vale", "lanterns", "drift",
                         "along", "a",    "narrow", "road", "towards",  "morning"};
  const char* groups[] = {"\1B\1",       "\1/B\1",   "\1I\1",  "\1/I\1", "\1Cff8000\1",
                          "\1C000000\1", "\1S1.5\1", "\1S1\1", "\1J0\1", "\1J0.5\1"};
  for (int i = 0; marked->size() < 10 * 1024; i++) {
    if (i % 5 == 4) *marked += groups[(i / 5) % 10];
    std::string word = words[(i * 7 + variant) % 12];
    const char* gap = i % 97 == 96 ? "\n" : " ";
    *marked += word + gap;
    *plain += word + gap;
  }
}

}  // namespace

int main() {
  System::Init();
  if (!window()->Create(1024, 768, false, TarnWindowSettings())) {
    fprintf(stderr, "cannot open a window\n");
    return 1;
  }
  Font* font = Font::Load(InputStream(MISTVALE_SOURCE_DIR "/data/Chunkfive.otf"));
  if (font == nullptr) {
    fprintf(stderr, "cannot load the font\n");
    return 1;
  }
  InitDefaultFrameStyle(font);
  std::string marked[2], plain[2];
  for (int v = 0; v < 2; v++) MakeText(v, &marked[v], &plain[v]);

  TextRenderer* renderer = font->AddRef(TextFrame::GetFontPixelHeight(gGuiTextStyle.size), 0);
  long total = 0;  // keeps the reference's work observable
  auto measure = [&] { total += renderer->GetTextWidth(plain[0], true, true); };

  // A changed text at every call.
  auto wrapped_frame = std::make_unique<FancyTextFrame>(marked[0], true, 0, GuiTextStyle());
  auto unwrapped_frame = std::make_unique<FancyTextFrame>(marked[0], false, 0, GuiTextStyle());
  FancyTextFrame& wrapped = *wrapped_frame;
  FancyTextFrame& unwrapped = *unwrapped_frame;
  int turn = 0;
  auto lay_out = [&](FancyTextFrame* frame) {
    turn ^= 1;
    frame->SetText(marked[turn]);
    frame->UpdateSize(kWrapWidth, 768);
  };
  auto lay_out_wrapped = [&] { lay_out(&wrapped); };
  auto lay_out_unwrapped = [&] { lay_out(&unwrapped); };

  // The same text sized again: for another recommended height, and after a
  // window resize that keeps every size's pixel height; placing it.
  int height = 768;
  auto resize = [&] {
    height = height == 768 ? 700 : 768;
    wrapped.UpdateSize(kWrapWidth, height);
  };
  auto window_resize = [&] {
    wrapped.OnWindowResize(1024, 768);
    wrapped.UpdateSize(kWrapWidth, 768);
  };
  int x = 0;
  auto place = [&] { wrapped.SetPosition(x ^= 1, 0, 0, 0, 1023, 767); };
  auto place_again = [&] { wrapped.SetPosition(x, 0, 0, 0, 1023, 767); };

  measure();
  lay_out_wrapped();
  lay_out_unwrapped();
  auto [reference, ours, ours_unwrapped] = bench::BestSecondsPerCallInterleaved(
      kRounds, kCalls, measure, lay_out_wrapped, lay_out_unwrapped);
  printf("measuring the plain text: %.1f us\n", reference * 1e6);
  printf("laying out a changed marked-up text: %.1f us\n", ours * 1e6);
  printf("the same without wrapping (its own hard returns only): %.1f us\n", ours_unwrapped * 1e6);

  auto [resized, window_resized, placed, placed_again] = bench::BestSecondsPerCallInterleaved(
      kRounds, kCalls, resize, window_resize, place, place_again);
  printf("sizing the unchanged text for another height: %.2f us\n", resized * 1e6);
  printf("sizing it after a window resize that keeps its pixel size: %.2f us\n",
         window_resized * 1e6);
  printf("placing it: %.2f us at a new position, %.2f us at the same\n", placed * 1e6,
         placed_again * 1e6);
  printf("layout / measuring: %.2fx (target within 5x)\n", ours / reference);
  printf("unchanged text sized again / measuring: %.2fx\n",
         std::max(resized, window_resized) / reference);

  // Asking for the layout makes the blocks' children, so it comes last.
  const auto& layout = wrapped.GetLayout();
  size_t blocks = 0;
  for (const auto& line : layout) blocks += line.size();
  printf("text: %zu bytes marked up, %zu plain; %zu lines, %zu blocks at %d px\n",
         marked[turn].size(), plain[turn].size(), layout.size(), blocks, kWrapWidth);

  TextRenderer::FreeRef(renderer);
  // The frames hold renderers of the font.
  wrapped_frame.reset();
  unwrapped_frame.reset();
  delete font;
  System::ShutDown();
  return total > 0 ? 0 : 1;
}
