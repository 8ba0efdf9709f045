// Laying out 10 KB of marked-up text with word wrapping in a FancyTextFrame,
// against measuring the same text without its markup with the same renderer.
//
// Every layout is of a changed text, changed in two ways: an edit, one word
// replaced by another somewhere in the text, as a script changes a long text
// it shows; and a text of the same make that shares no line with the last,
// which leaves nothing to reuse. Also shown: sizing an unchanged text again
// (for a new recommended height, after a window resize that keeps the text's
// pixel sizes) and placing it, which should cost next to nothing.
// Needs a display for the window whose height sets the text size.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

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

const char* const kWords[] = {"mist",  "over", "the",    "vale", "lanterns", "drift",
                              "along", "a",    "narrow", "road", "towards",  "morning"};

// Prose with a style change every few words: bold, italic, colour, size and
// justification groups, and a hard return now and then. `variant` shifts the
// words, so that two variants share no line.
void MakeText(int variant, std::string* marked, std::string* plain) {
  const char* groups[] = {"\1B\1",       "\1/B\1",   "\1I\1",  "\1/I\1", "\1Cff8000\1",
                          "\1C000000\1", "\1S1.5\1", "\1S1\1", "\1J0\1", "\1J0.5\1"};
  for (int i = 0; marked->size() < 10 * 1024; i++) {
    if (i % 5 == 4) *marked += groups[(i / 5) % 10];
    std::string word = kWords[(i * 7 + variant) % 12];
    const char* gap = i % 97 == 96 ? "\n" : " ";
    *marked += word + gap;
    *plain += word + gap;
  }
}

// Texts that each replace one word of the one before, at random places.
std::vector<std::string> MakeEdits(const std::string& text, int count) {
  std::mt19937 random(1212);
  std::vector<std::string> edits{text};
  while (int(edits.size()) < count) {
    std::string next = edits.back();
    const size_t space = next.find(' ', random() % next.size());
    const size_t begin = space == std::string::npos ? 0 : space + 1;
    const size_t end = next.find_first_of(" \n\1", begin);
    next.replace(begin, (end == std::string::npos ? next.size() : end) - begin,
                 kWords[random() % 12]);
    if (next != edits.back()) edits.push_back(next);
  }
  return edits;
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
  const std::vector<std::string> edits = MakeEdits(marked[0], 2 * kRounds * kCalls + 1);

  TextRenderer* renderer = font->AddRef(TextFrame::GetFontPixelHeight(gGuiTextStyle.size), 0);
  long total = 0;  // keeps the reference's work observable
  auto measure = [&] { total += renderer->GetTextWidth(plain[0], true, true); };

  auto edited_frame = std::make_unique<FancyTextFrame>(edits[0], true, 0, GuiTextStyle());
  auto wrapped_frame = std::make_unique<FancyTextFrame>(marked[0], true, 0, GuiTextStyle());
  auto unwrapped_frame = std::make_unique<FancyTextFrame>(marked[0], false, 0, GuiTextStyle());
  FancyTextFrame& edited = *edited_frame;
  FancyTextFrame& wrapped = *wrapped_frame;
  FancyTextFrame& unwrapped = *unwrapped_frame;
  size_t edit = 0;
  auto lay_out_edit = [&] {
    edited.SetText(edits[++edit % edits.size()]);
    edited.UpdateSize(kWrapWidth, 768);
  };
  int turn = 0;
  auto lay_out_new = [&](FancyTextFrame* frame) {
    turn ^= 1;
    frame->SetText(marked[turn]);
    frame->UpdateSize(kWrapWidth, 768);
  };
  auto lay_out_wrapped = [&] { lay_out_new(&wrapped); };
  auto lay_out_unwrapped = [&] { lay_out_new(&unwrapped); };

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
  lay_out_edit();
  lay_out_wrapped();
  lay_out_unwrapped();
  auto [reference, ours_edit, ours_new, ours_unwrapped] = bench::BestSecondsPerCallInterleaved(
      kRounds, kCalls, measure, lay_out_edit, lay_out_wrapped, lay_out_unwrapped);
  printf("measuring the plain text: %.1f us\n", reference * 1e6);
  printf("laying out the text after an edit of one word: %.1f us\n", ours_edit * 1e6);
  printf("laying out a text that shares no line with the last: %.1f us\n", ours_new * 1e6);
  printf("the same without wrapping (its own hard returns only): %.1f us\n", ours_unwrapped * 1e6);

  auto [resized, window_resized, placed, placed_again] = bench::BestSecondsPerCallInterleaved(
      kRounds, kCalls, resize, window_resize, place, place_again);
  printf("sizing the unchanged text for another height: %.2f us\n", resized * 1e6);
  printf("sizing it after a window resize that keeps its pixel size: %.2f us\n",
         window_resized * 1e6);
  printf("placing it: %.2f us at a new position, %.2f us at the same\n", placed * 1e6,
         placed_again * 1e6);
  printf("edited layout / measuring: %.2fx (target within 5x)\n", ours_edit / reference);
  printf("new layout / measuring: %.2fx\n", ours_new / reference);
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
  edited_frame.reset();
  wrapped_frame.reset();
  unwrapped_frame.reset();
  delete font;
  System::ShutDown();
  return total > 0 ? 0 : 1;
}
