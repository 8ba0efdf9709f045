// Text with inline markup, laid out as TextFrame children: colour, size, font,
// bold, italic, underline and justification may change anywhere, and long
// lines wrap at spaces or are hyphenated.
//
// Markup: byte 0x01 opens a group of commands and a second 0x01 closes it.
//   B I U      bold, italic, underline on     /B /I /U   off
//   Crrggbb    colour (lower-case hex, optional aa alpha)
//   S<number>  size, times the frame's base size
//   J<number>  justification of the line (0 left, 0.5 centred, 1 right)
//   F<hex>     the font at that address (a live Font only)
#pragma once

#include <string>
#include <vector>

#include "Tarn/GuiTextStyle.h"
#include "Tarn/TarnFrameBase.h"

class TextFrame;
class TextRenderer;

class FancyTextFrame : public MultiParentFrame {
 public:
  struct TextBlock {
    ListId id;
    int x, y;  // offsets from the frame's top-left
  };

  struct ParseStatus {
    int pos;  // the next byte
    float horz_justify;
    GuiTextStyle style;  // its size absolute
    TextRenderer* renderer;
  };

  // What ParseNextCharacter read.
  enum ParseResult { kPlainCharacter = 0, kStyleChanged = 1, kMarkupError = 2 };

  FancyTextFrame(const std::string& text, const GuiTextStyle& style);
  FancyTextFrame(const std::string& text, bool add_soft_returns, float horz_justify,
                 const GuiTextStyle& style);
  ~FancyTextFrame() override;

  std::string GetType() const override { return "FancyTextFrame"; }
  const std::string& GetText() const { return text_; }
  void SetText(const std::string& text);

  void RecomputeSize(int rec_width, int rec_height) override;
  void SetPosition(int screen_x, int screen_y, int clip_x1, int clip_y1, int clip_x2,
                   int clip_y2) override;

  // The layout of the last size computation: lines of blocks.
  const std::vector<std::vector<TextBlock>>& GetLayout() const { return lines_; }

  // The parser.
  ParseStatus CreateParseStatus() const;
  void StartParsing(ParseStatus* status, std::vector<ParseStatus>* started) const;
  void StopParsing(std::vector<ParseStatus>* started) const;
  int ParseNextCharacter(const std::string& text, ParseStatus* status,
                         std::vector<ParseStatus>* started, char* ch) const;

 private:
  struct Run;
  struct Cursor;
  struct Blocks;
  class RendererSet;

  bool ParseGroups(const std::string& text, ParseStatus* status) const;
  bool ApplyCommand(const std::string& text, ParseStatus* status) const;
  bool SplitRuns(RendererSet* renderers, std::vector<Run>* runs) const;
  char NextChar(const std::vector<Run>& runs, Cursor at, Cursor* next) const;
  void BreakLines(const std::vector<Run>& runs, int rec_width, Blocks* blocks) const;
  void AddLine(const std::vector<Run>& runs, Cursor from, Cursor to, bool hyphenate,
               Blocks* blocks) const;
  void LayOut(const Blocks& blocks, int rec_width, int rec_height);
  void Clear();

  std::string text_;
  float horz_justify_;
  GuiTextStyle style_;
  bool add_soft_returns_;
  std::vector<std::vector<TextBlock>> lines_;
};
