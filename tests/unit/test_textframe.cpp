// Text frames: one-line text frames, the markup of fancy text frames, line
// breaking with hyphenation, baselines and justification, and the frame-rate
// frame. Text sizes refer to a 768-pixel-high window (0.025 is 19 pixels).
#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "Tarn/FancyTextFrame.h"
#include "Tarn/Font.h"
#include "Tarn/FpsFrame.h"
#include "Tarn/FrameStyle.h"
#include "Tarn/System.h"
#include "Tarn/TarnWindow.h"
#include "Tarn/TextFrame.h"
#include "support/Process.h"

namespace {

// The same font file is loaded twice, so gOtherFont is a distinct Font object; describe marks it
// by pointer with "~".
Font* gFont = nullptr;
Font* gOtherFont = nullptr;

class TextEnvironment : public testing::Environment {
 public:
  // The window is 768 pixels high, which fixes the pixel sizes the tests expect, such as 0.025
  // giving 19.
  void SetUp() override {
    System::Init();
    ASSERT_TRUE(window()->Create(1024, 768, false, TarnWindowSettings()));
    const std::string path = testing_support::sourceDir() + "/data/Chunkfive.otf";
    gFont = Font::Load(InputStream(path));
    gOtherFont = Font::Load(InputStream(path));
    ASSERT_NE(gFont, nullptr);
    ASSERT_NE(gOtherFont, nullptr);
    InitDefaultFrameStyle(gFont);
  }
  // The fonts are deleted before System::ShutDown.
  void TearDown() override {
    delete gFont;
    delete gOtherFont;
    System::ShutDown();
  }
};
const testing::Environment* const gEnvironment =
    testing::AddGlobalTestEnvironment(new TextEnvironment);

// Clip bounds so wide that no block is ever clipped.
constexpr int kClip = 100000;
// The font is left null here because gFont only exists after the environment's SetUp; baseStyle
// fills it in.
const GuiTextStyle kBase(Color(0, 0, 0, 1), 0.025f, nullptr, 0);

GuiTextStyle baseStyle() {
  GuiTextStyle style = kBase;
  style.font = gFont;
  return style;
}

// UpdateSize lays the text out within the given width. soft_returns allows wrapping at that width,
// and justify sets the base alignment, where 0.5 centres.
std::unique_ptr<FancyTextFrame> layOut(const std::string& text, int width, bool soft_returns = true,
                                       float justify = 0) {
  auto frame = std::make_unique<FancyTextFrame>(text, soft_returns, justify, baseStyle());
  frame->UpdateSize(width, 1000);
  frame->SetPosition(0, 0, -kClip, -kClip, kClip, kClip);
  return frame;
}

// Layout entries refer to children by id; this maps line and index to the TextFrame child.
const TextFrame* block(const FancyTextFrame& frame, int line, int index) {
  return static_cast<const TextFrame*>(frame.GetChild(frame.GetLayout()[line][index].id));
}

// Lines separated by "\n", blocks by "|"; each block's text followed by what
// differs from the base style: flags, colour as #rrggbbaa, pixel size as @n,
// and ~ for another font.
std::string describe(const FancyTextFrame& frame) {
  std::string result;
  const auto& layout = frame.GetLayout();
  for (size_t l = 0; l < layout.size(); l++) {
    if (l > 0) result += "\n";
    for (size_t b = 0; b < layout[l].size(); b++) {
      const TextFrame* text = block(frame, l, b);
      const GuiTextStyle& style = text->GetStyle();
      if (b > 0) result += "|";
      result += text->GetText();
      if (style.flags & kFontBold) result += "{B}";
      if (style.flags & kFontItalic) result += "{I}";
      if (style.flags & kFontUnderline) result += "{U}";
      const Color& c = style.color;
      // Opaque black is the base colour and adds nothing. Each channel is rounded to a byte, so
      // alpha 0x80 / 255 becomes 0.502 * 255 + 0.5 = 128.5 and prints as 80.
      if (c.r != 0 || c.g != 0 || c.b != 0 || c.a != 1) {
        result += Format("#%02x%02x%02x%02x", (int)(c.r * 255 + 0.5f), (int)(c.g * 255 + 0.5f),
                         (int)(c.b * 255 + 0.5f), (int)(c.a * 255 + 0.5f));
      }
      // The base size 0.025 gives 19 pixels, so only other sizes are written; S2 gives @38 and
      // S0.5 gives @9.
      const int pixels = TextFrame::GetFontPixelHeight(style.size);
      if (pixels != 19) result += Format("@%d", pixels);
      if (style.font != gFont) result += "~";
    }
  }
  return result;
}

// Lower-case hex without a prefix, the form the \1F command takes for a font's address.
std::string hex(const void* address) {
  return Format("%llx", (unsigned long long)(uintptr_t)address);
}

// As the cases show, ParseNextCharacter gives 0 for a plain first character, 1 when the text opens
// with a well-formed command and 2 on a markup error. A markup error anywhere leaves the frame
// without children and of size 0 by 0.
TEST(FancyTextMarkup, ParsesCommandsIntoStyledBlocks) {
  const int other_font = 0;
  struct Case {
    std::string text;
    int first_code;  // ParseNextCharacter's result for the first character
    std::string blocks;
  };
  const std::vector<Case> cases = {
      {"plain", 0, "plain"},
      {"a\1B\1b", 0, "a|b{B}"},
      {"\1Cff0000\1r", 1, "r#ff0000ff"},
      {"\1Cff000080\1r", 1, "r#ff000080"},
      {"\1S2\1big", 1, "big@38"},
      {"\1S0.5\1small", 1, "small@9"},
      {"\1BIU\1x\1/B/U\1y", 1, "x{B}{I}{U}|y{I}"},
      {"\1B\1\1I\1x", 1, "x{B}{I}"},
      {"\1J1\1x", 1, "x"},
      {"\1B\1a\nb", 1, "a{B}\nb{B}"},  // a style lasts across lines
      {"a\n", 0, "a\n"},               // a last, empty line
      {"\1F" + hex(gOtherFont) + "\1x", 1, "x~"},
      // Markup errors leave the frame empty.
      {"\1CFF0000\1r", 2, ""},  // upper-case digits
      {"\1Cff00\1r", 2, ""},
      {"\1Cff0000f\1r", 2, ""},
      {"\1/X\1a", 2, ""},
      {"\1/", 2, ""},
      {"\1Q\1a", 2, ""},
      {"\1B", 2, ""},  // never closed
      {"\1S\1a", 2, ""},
      {"\1S1.2.3\1a", 2, ""},
      {"ok\1J\1a", 0, ""},
      // Fonts by address: only live fonts, never a stray pointer.
      {"\1F" + hex(&other_font) + "\1x", 2, ""},
      {"\1F\1x", 2, ""},
      {"\1F1" + hex(gOtherFont) + std::string(16, '0') + "\1x", 2, ""},
      {"\1Fffffffffffffffff\1x", 2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    std::unique_ptr<FancyTextFrame> frame = layOut(c.text, 10000, false);
    EXPECT_EQ(describe(*frame), c.blocks);
    if (c.blocks.empty()) {
      EXPECT_EQ(frame->GetNumChildren(), 0);
      EXPECT_EQ(frame->GetWidth(), 0);
      EXPECT_EQ(frame->GetHeight(), 0);
    }

    // The first character is parsed directly, bracketed by StartParsing and StopParsing with the
    // same status and started list.
    std::vector<FancyTextFrame::ParseStatus> started;
    FancyTextFrame::ParseStatus status = frame->CreateParseStatus();
    frame->StartParsing(&status, &started);
    char ch;
    EXPECT_EQ(frame->ParseNextCharacter(c.text, &status, &started, &ch), c.first_code);
    frame->StopParsing(&started);
  }
}

TEST(FancyTextLayout, BaselinesAgreeAndLinesStack) {
  // "a" at the base size and "b" at twice it share the first line; "\1S1\1" restores the base size
  // before "c" on the second line.
  std::unique_ptr<FancyTextFrame> frame = layOut("a\1S2\1b\1S1\1\nc", 10000, false);
  ASSERT_EQ(describe(*frame), "a|b@38\nc");
  const auto& layout = frame->GetLayout();
  const TextRenderer* small = block(*frame, 0, 0)->GetRenderer();
  const TextRenderer* big = block(*frame, 0, 1)->GetRenderer();
  ASSERT_GT(big->GetAscent(), small->GetAscent());
  // Blocks on a line share a baseline: each y plus its ascent is equal. The block with the largest
  // ascent sits at y 0.
  EXPECT_EQ(layout[0][0].y + small->GetAscent(), layout[0][1].y + big->GetAscent());
  EXPECT_EQ(layout[0][1].y, 0);
  // A line is ascent + descent + 1 high, taken from its tallest block.
  const int first_line = big->GetAscent() + big->GetDescent() + 1;
  EXPECT_EQ(layout[1][0].y, first_line);
  EXPECT_EQ(frame->GetHeight(), first_line + small->GetAscent() + small->GetDescent() + 1);
  // Children are placed at their offsets.
  frame->SetPosition(100, 200, -kClip, -kClip, kClip, kClip);
  EXPECT_EQ(block(*frame, 1, 0)->GetX(), 100 + layout[1][0].x);
  EXPECT_EQ(block(*frame, 1, 0)->GetY(), 200 + first_line);
}

TEST(FancyTextLayout, JustificationPlacesEachLine) {
  // Justification 1 at the start of a line right-aligns it and the ones after.
  std::unique_ptr<FancyTextFrame> frame = layOut("wide line\n\1J1\1ab\ncd", 10000, false);
  const auto& layout = frame->GetLayout();
  ASSERT_EQ(layout.size(), 3u);
  EXPECT_EQ(layout[0][0].x, 0);
  const int width = frame->GetWidth();
  // \1J1\1 carries over to the next line, so both lines end at the frame's width, which the widest
  // line sets.
  for (int line = 1; line <= 2; line++) {
    const TextFrame* text = block(*frame, line, 0);
    EXPECT_EQ(layout[line][0].x + text->GetRenderer()->GetTextWidth(text->GetText(), true, true),
              width)
        << "line " << line;
  }
  // The base justification centres.
  std::unique_ptr<FancyTextFrame> centred = layOut("wide line\nab", 10000, false, 0.5f);
  const TextFrame* ab = block(*centred, 1, 0);
  const int ab_width = ab->GetRenderer()->GetTextWidth("ab", true, true);
  // Centring puts the line at half the free width, truncated to an int.
  EXPECT_EQ(centred->GetLayout()[1][0].x, (int)((centred->GetWidth() - ab_width) * 0.5f));
}

// A trailing newline adds an empty block with a full line's height and no width.
TEST(FancyTextLayout, EmptyLinesKeepTheirHeight) {
  std::unique_ptr<FancyTextFrame> one = layOut("ab", 10000);
  std::unique_ptr<FancyTextFrame> two = layOut("ab\n", 10000);
  ASSERT_EQ(two->GetLayout().size(), 2u);
  EXPECT_EQ(block(*two, 1, 0)->GetText(), "");
  EXPECT_EQ(two->GetHeight(), 2 * one->GetHeight());
  EXPECT_EQ(two->GetWidth(), one->GetWidth());
}

class Wrapping : public testing::Test {
 protected:
  // A renderer at 19 pixels matches the base style's size; every AddRef is paired with FreeRef in
  // TearDown.
  void SetUp() override { renderer_ = gFont->AddRef(19, 0); }
  void TearDown() override { TextRenderer::FreeRef(renderer_); }
  int width(const std::string& text) const { return renderer_->GetTextWidth(text, true, true); }
  TextRenderer* renderer_ = nullptr;
};

TEST_F(Wrapping, BreaksAtSpacesAndDropsThem) {
  const std::string text = "hello world";
  // One pixel less than the whole text forces a break at the space, and the space itself is
  // dropped.
  EXPECT_EQ(describe(*layOut(text, width(text) - 1)), "hello\nworld");
  EXPECT_EQ(describe(*layOut(text, width(text))), "hello world");
  // Without soft returns lines never wrap.
  EXPECT_EQ(describe(*layOut(text, 10, false)), "hello world");
  // Spaces that overflow at the end of the text add no empty line.
  EXPECT_EQ(describe(*layOut("hello" + std::string(40, ' '), width("hello"))).find('\n'),
            std::string::npos);
  // Nor before a hard return.
  EXPECT_EQ(describe(*layOut("hello" + std::string(40, ' ') + "\nhello", width("hello"))),
            "hello\nhello");
}

TEST_F(Wrapping, HyphenatesALongWordWhereTheHyphenStillFits) {
  const std::string word = "abcdefghijklmnopqrstuvwxyz";
  // The limits are exactly one hyphenated prefix wide, one pixel wider than one, and one pixel
  // short of one. This tests both edges of the fit.
  for (int limit : {width("abc-"), width("abcdefg-") + 1, width("abcdefghijkl-") - 1}) {
    SCOPED_TRACE(limit);
    std::unique_ptr<FancyTextFrame> frame = layOut(word, limit);
    std::string joined;
    const auto& layout = frame->GetLayout();
    ASSERT_GT(layout.size(), 1u);
    for (size_t l = 0; l < layout.size(); l++) {
      const std::string line = block(*frame, l, 0)->GetText();
      ASSERT_EQ(layout[l].size(), 1u);
      EXPECT_LE(width(line), limit) << line;
      if (l + 1 == layout.size()) {
        joined += line;
        continue;
      }
      ASSERT_EQ(line.back(), '-');
      const std::string part = line.substr(0, line.size() - 1);
      joined += part;
      // The next character and a hyphen would not have fitted.
      EXPECT_GT(width(part + word[joined.size()] + "-"), limit) << line;
    }
    EXPECT_EQ(joined, word);
  }
}

TEST_F(Wrapping, AWidthTooNarrowForOneCharacterStillTakesOnePerLine) {
  // A character wider than the limit still takes a line of its own rather than looping or
  // vanishing; the bold style continues onto the next line.
  EXPECT_EQ(describe(*layOut("abc", 1)), "a\nb\nc");
  EXPECT_EQ(describe(*layOut("\1B\1ab", 1)), "a{B}\nb{B}");
  EXPECT_EQ(describe(*layOut("ab\ncd", 1)), "a\nb\nc\nd");
}

// Exposes the protected IsSizeDirty so the test can see when a change asks for a new measurement.
class ProbeText : public TextFrame {
 public:
  using TextFrame::TextFrame;
  bool dirty() const { return IsSizeDirty(); }
};

TEST(TextFrame, MeasuresAndDirtiesOnlyOnChange) {
  ProbeText text("", baseStyle());
  text.UpdateSize(10, 10);
  EXPECT_EQ(text.GetWidth(), 0);
  const TextRenderer* renderer = text.GetRenderer();
  ASSERT_NE(renderer, nullptr);
  // Empty text has no width, yet it is a full line high.
  EXPECT_EQ(text.GetHeight(), renderer->GetAscent() + renderer->GetDescent() + 1);
  EXPECT_EQ(renderer->GetSize(), 19);

  // Setting the same text or only a new colour leaves the size clean. New text does not, and
  // neither does SetTextSize, even with the size already in use.
  text.SetText("");
  EXPECT_FALSE(text.dirty());
  text.SetColor(Color(1, 0, 0));
  EXPECT_FALSE(text.dirty());
  text.SetText("Mist");
  EXPECT_TRUE(text.dirty());
  text.UpdateSize(10, 10);
  EXPECT_EQ(text.GetWidth(), renderer->GetTextWidth("Mist", true, true));
  text.SetTextSize(0.025f);
  EXPECT_TRUE(text.dirty());
  text.SetTextSize(0.05f);
  text.UpdateSize(10, 10);
  EXPECT_EQ(text.GetRenderer()->GetSize(), 38);
}

TEST(FpsFrame, ShowsTheFrameRate) {
  FpsFrame fps(baseStyle());
  // A single Think of 16 ms is enough for the child to show a rate formatted with two decimals and
  // "fps".
  fps.Think(16);
  const auto* text = static_cast<const TextFrame*>(fps.GetChild());
  EXPECT_TRUE(std::regex_match(text->GetText(), std::regex(R"(\d+\.\d\d fps)"))) << text->GetText();
}

}  // namespace
