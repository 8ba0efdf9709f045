// Laying out 10 KB of marked-up text with word wrapping in a FancyTextFrame,
// against measuring the same text without its markup with the same renderer.
// Needs a display for the window whose height sets the text size.
#include <algorithm>
#include <cstdio>
#include <string>

#include "Tarn/FancyTextFrame.h"
#include "Tarn/Font.h"
#include "Tarn/FrameStyle.h"
#include "Tarn/System.h"
#include "Tarn/TarnWindow.h"
#include "Tarn/TextFrame.h"
#include "Timing.h"

namespace {

constexpr int kRounds = 5;
constexpr int kCalls = 50;
constexpr int kWrapWidth = 600;

// Prose with a style change every few words: bold, italic, colour, size and
// justification groups, and a hard return now and then.
void MakeText(std::string* marked, std::string* plain) {
  const char* words[] = {"mist",  "over", "the",    "vale", "lanterns", "drift",
                         "along", "a",    "narrow", "road", "towards",  "morning"};
  const char* groups[] = {"\1B\1",       "\1/B\1",   "\1I\1",  "\1/I\1", "\1Cff8000\1",
                          "\1C000000\1", "\1S1.5\1", "\1S1\1", "\1J0\1", "\1J0.5\1"};
  for (int i = 0; marked->size() < 10 * 1024; i++) {
    if (i % 5 == 4) *marked += groups[(i / 5) % 10];
    std::string word = words[(i * 7) % 12];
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
  std::string marked, plain;
  MakeText(&marked, &plain);

  FancyTextFrame frame(marked, true, 0, GuiTextStyle());
  TextRenderer* renderer = font->AddRef(TextFrame::GetFontPixelHeight(gGuiTextStyle.size), 0);
  long total = 0;  // keeps the reference's work observable
  auto measure = [&] { total += renderer->GetTextWidth(plain, true, true); };
  auto lay_out = [&] { frame.RecomputeSize(kWrapWidth, 768); };
  FancyTextFrame unwrapped(marked, false, 0, GuiTextStyle());
  auto lay_out_unwrapped = [&] { unwrapped.RecomputeSize(kWrapWidth, 768); };

  measure();
  lay_out();
  const double reference = bench::BestSecondsPerCall(kRounds, kCalls, measure);
  const double ours = bench::BestSecondsPerCall(kRounds, kCalls, lay_out);
  lay_out_unwrapped();
  const double unwrapped_time = bench::BestSecondsPerCall(kRounds, kCalls, lay_out_unwrapped);
  printf("text: %zu bytes marked up, %zu plain; %zu lines, %d blocks at %d px\n", marked.size(),
         plain.size(), frame.GetLayout().size(), frame.GetNumChildren(), kWrapWidth);
  printf("measuring the plain text: %.1f us\n", reference * 1e6);
  printf("laying out the marked-up text: %.1f us\n", ours * 1e6);
  printf("the same without wrapping (its own hard returns only): %.1f us\n", unwrapped_time * 1e6);
  printf("layout / measuring: %.2fx (target within 3x)\n", ours / reference);

  TextRenderer::FreeRef(renderer);
  frame.ClearChildren();
  unwrapped.ClearChildren();
  delete font;
  System::ShutDown();
  return total > 0 ? 0 : 1;
}
