// Fancy text frames that lay out a changed text by reusing what did not
// change, and draw their blocks without children: the result must be the one
// a new frame gets from scratch, and the pixels those of TextFrame children.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Tarn/FancyTextFrame.h"
#include "Tarn/TextFrame.h"
#include "support/InputReplay.h"

namespace {

using replay_test::gFont;

const testing::Environment* const gEnvironment =
    testing::AddGlobalTestEnvironment(new replay_test::GuiEnvironment);

constexpr int kClip = 100000;

GuiTextStyle BaseStyle() {
  return GuiTextStyle(Color(0, 0, 0, 1), 0.025f, gFont, 0);
}

// Every block's text, style and place, and the frame's size.
std::string Describe(const FancyTextFrame& frame) {
  std::string result = Format("%d x %d\n", frame.GetWidth(), frame.GetHeight());
  for (const auto& line : frame.GetLayout()) {
    for (const FancyTextFrame::TextBlock& block : line) {
      const auto* text = static_cast<const TextFrame*>(frame.GetChild(block.id));
      const GuiTextStyle& style = text->GetStyle();
      result +=
          Format("[%s] %d,%d %g %u %g,%g,%g,%g @%d,%d %dx%d|", text->GetText().c_str(), block.x,
                 block.y, style.size, style.flags, style.color.r, style.color.g, style.color.b,
                 style.color.a, text->GetX(), text->GetY(), text->GetWidth(), text->GetHeight());
    }
    result += "\n";
  }
  return result;
}

std::string LaidOutAfresh(const std::string& text, int width, bool soft_returns,
                          float justify = 0.5f) {
  FancyTextFrame frame(text, soft_returns, justify, BaseStyle());
  frame.UpdateSize(width, 1000);
  frame.SetPosition(10, 20, -kClip, -kClip, kClip, kClip);
  return Describe(frame);
}

// Pieces of marked-up text: words short and long, runs of spaces, hard
// returns, groups of every command, a group longer than most, and now and
// then a 0 byte, where the text ends.
std::string RandomPiece(std::mt19937* random) {
  static const std::string kPieces[] = {"mist",
                                        "a",
                                        "vale",
                                        "lanterns",
                                        "abcdefghijklmnopqrstuvwxyz",
                                        " ",
                                        "   ",
                                        "\n",
                                        "\n\n",
                                        "-",
                                        "\1B\1",
                                        "\1/B\1",
                                        "\1I\1",
                                        "\1U/I\1",
                                        "\1Cff8000\1",
                                        "\1C00000080\1",
                                        "\1S2\1",
                                        "\1S0.5\1",
                                        "\1S1\1",
                                        "\1J1\1",
                                        "\1J0\1",
                                        "\1J0.5\1",
                                        "\1B\1\1S1.5\1",
                                        "x",
                                        "\1BIU\1",
                                        "\1Cffffff80S1.25J0.75/B\1"};
  if ((*random)() % 100 == 0) return std::string("z\0z", 3);
  return kPieces[(*random)() % std::size(kPieces)];
}

std::string RandomText(std::mt19937* random, int pieces) {
  std::string text;
  for (int i = 0; i < pieces; i++) text += RandomPiece(random);
  return text;
}

// A new text with one part replaced: inserted, deleted or changed, anywhere,
// groups and returns included. Cuts may split a group, which is a markup
// error that the next change may mend.
std::string Edit(const std::string& text, std::mt19937* random) {
  const size_t at = text.empty() ? 0 : (*random)() % (text.size() + 1);
  const size_t length = std::min<size_t>((*random)() % 12, text.size() - at);
  return text.substr(0, at) + RandomText(random, (*random)() % 4) + text.substr(at + length);
}

TEST(FancyTextReuse, AChangedTextIsLaidOutAsANewFrameLaysItOut) {
  std::mt19937 random(20261212);
  for (int round = 0; round < 60; round++) {
    const bool soft_returns = round % 4 != 3;
    const int width = std::vector<int>{1, 40, 120, 300, 2000}[round % 5];
    std::string text = RandomText(&random, 20 + round % 30);
    FancyTextFrame frame(text, soft_returns, 0.5f, BaseStyle());
    for (int edit = 0; edit < 12; edit++) {
      text = Edit(text, &random);
      SCOPED_TRACE(testing::Message() << "width " << width << (soft_returns ? "" : " hard")
                                      << " text " << testing::PrintToString(text));
      frame.SetText(text);
      frame.UpdateSize(width, 1000);
      frame.SetPosition(10, 20, -kClip, -kClip, kClip, kClip);
      ASSERT_EQ(Describe(frame), LaidOutAfresh(text, width, soft_returns));
    }
  }
}

TEST(FancyTextReuse, EditsAtTheStartMiddleAndEndGiveTheLayoutFromScratch) {
  // A long text with a word changed at its start, middle and end, and one
  // that keeps its length: the layout after it is the one from scratch.
  std::string text;
  for (int i = 0; i < 60; i++) text += (i % 7 == 6 ? "\1B\1word\1/B\1\n" : "some words ");
  FancyTextFrame frame(text, true, 0, BaseStyle());
  frame.UpdateSize(200, 1000);
  const std::vector<std::pair<size_t, std::string>> edits = {
      {0, "Many"},
      {text.size() / 2, "longer words than before"},
      {text.size() - 3, "!"},
      {40, "ROWS"}};
  for (const auto& [at, words] : edits) {
    SCOPED_TRACE(words);
    text.replace(at, std::min(words.size(), text.size() - at), words);
    frame.SetText(text);
    frame.UpdateSize(200, 1000);
    frame.SetPosition(10, 20, -kClip, -kClip, kClip, kClip);
    EXPECT_EQ(Describe(frame), LaidOutAfresh(text, 200, true, 0));
  }
}

TEST(FancyTextReuse, AnUnchangedTextIsNotLaidOutAgain) {
  // A layout made again would make new children; a mark on a child shows
  // that none was made.
  FancyTextFrame frame("\1B\1mist over the vale\n\1S2\1lanterns", true, 0.5f, BaseStyle());
  frame.UpdateSize(150, 1000);
  auto first_child = [&] {
    return static_cast<TextFrame*>(frame.GetChild(frame.GetLayout()[0][0].id));
  };
  first_child()->SetColor(Color(0, 1, 0, 1));
  const int width = frame.GetWidth(), height = frame.GetHeight();
  frame.UpdateSize(150, 500);       // another height
  frame.OnWindowResize(1024, 768);  // the same pixel sizes
  frame.UpdateSize(150, 500);
  frame.SetPosition(5, 5, 0, 0, 1023, 767);
  EXPECT_EQ(first_child()->GetStyle().color.g, 1);
  EXPECT_EQ(frame.GetWidth(), width);
  EXPECT_EQ(frame.GetHeight(), height);
  // Another width does lay it out again, and so does another text.
  const size_t lines = frame.GetLayout().size();
  frame.UpdateSize(100, 500);
  EXPECT_GT(frame.GetLayout().size(), lines);
  frame.SetText("mist");
  frame.UpdateSize(100, 500);
  EXPECT_EQ(frame.GetLayout().size(), 1u);
}

// The window's pixels after the frame alone was drawn, as the window draws.
std::vector<unsigned char> Draw(const FancyTextFrame& frame) {
  const int width = window()->GetWidth(), height = window()->GetHeight();
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glTranslatef(-1, 1, -1);
  glScalef(2.0f / width, -2.0f / height, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  frame.Render();
  std::vector<unsigned char> pixels(size_t(width) * height * 4);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  return pixels;
}

TEST(FancyTextReuse, BlocksDrawAsTheirChildrenDraw) {
  // Colours, sizes, underlining and a hyphenated word; the clip rectangle
  // cuts the lines so that some blocks are left out and some are cut.
  const std::string text =
      "\1Cff8000\1Mist \1S2U\1Vale\1S1/U\1 over \1Cffffff\1abcdefghijklmnopqrstuvwxyz "
      "the\n\1J1B\1road\n\n\1Cc0c0ff80S1.5\1towards morning";
  FancyTextFrame frame(text, true, 0.5f, BaseStyle());
  frame.UpdateSize(180, 1000);
  frame.SetPosition(30, 40, 0, 60, 1023, 140);
  const std::vector<unsigned char> drawn = Draw(frame);
  EXPECT_NE(std::count(drawn.begin(), drawn.end(), 255), 0);  // something was drawn
  frame.GetLayout();                                          // the children draw from now on
  EXPECT_EQ(Draw(frame), drawn);
  // Placed again, the children move with the frame.
  frame.SetPosition(90, 10, 0, 0, 1023, 767);
  const std::vector<unsigned char> moved = Draw(frame);
  FancyTextFrame fresh(text, true, 0.5f, BaseStyle());
  fresh.UpdateSize(180, 1000);
  fresh.SetPosition(90, 10, 0, 0, 1023, 767);
  EXPECT_EQ(Draw(fresh), moved);
}

}  // namespace
