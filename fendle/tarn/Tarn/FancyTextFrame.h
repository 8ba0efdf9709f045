// Text with inline markup: colour, size, font, bold, italic, underline and
// justification may change anywhere, and long lines wrap at spaces or are
// hyphenated.
//
// Markup: byte 0x01 opens a group of commands and a second 0x01 closes it.
//   B I U      bold, italic, underline on     /B /I /U   off
//   Crrggbb    colour (lower-case hex, optional aa alpha)
//   S<number>  size, times the frame's base size
//   J<number>  justification of the line (0 left, 0.5 centred, 1 right)
//   F<hex>     the font at that address (a live Font only)
//
// The text is laid out as blocks, pieces of a line in one style, which the
// frame draws itself as TextFrames of their text would draw. TextFrame
// children for the blocks are made only when GetLayout asks for them. The
// layout is redone only when its result may change: for a new text, a new
// width when lines wrap, or a window height that changes a size in pixels.
// For a new text, the lines before and after the part that changed are kept.
// Like its children would, the frame holds renderers of its fonts until it is
// laid out again or deleted.
#pragma once

#include <cstdint>
#include <memory>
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

  void Render() const override;
  void RecomputeSize(int rec_width, int rec_height) override;
  void SetPosition(int screen_x, int screen_y, int clip_x1, int clip_y1, int clip_x2,
                   int clip_y2) override;
  std::string GetContextStringHelper(bool extend_down, bool extend_up,
                                     const std::string& prefix) const override;

  // The layout of the last size computation: lines of blocks, each a
  // TextFrame child, placed with the frame. The first call after a layout
  // makes the children, which then draw in the frame's stead.
  const std::vector<std::vector<TextBlock>>& GetLayout() const;

  // The parser.
  ParseStatus CreateParseStatus() const;
  void StartParsing(ParseStatus* status, std::vector<ParseStatus>* started) const;
  void StopParsing(std::vector<ParseStatus>* started) const;
  int ParseNextCharacter(const std::string& text, ParseStatus* status,
                         std::vector<ParseStatus>* started, char* ch) const;

 private:
  struct Commands;
  class GroupCache;
  struct Style;
  class StyleTable;
  struct Run;
  struct Block;
  struct Line;
  struct Cursor;
  struct LineScan;
  struct Previous;

  bool ParseGroups(const std::string& text, ParseStatus* status, GroupCache* cache,
                   bool* restyled) const;
  bool ParseCommands(const std::string& text, int begin, int end, Commands* commands) const;

  // The steps of a layout.
  bool IsLayoutCurrent(int rec_width) const;
  bool CanReuseLayout(int rec_width) const;
  bool LayOut(int rec_width);
  bool LayOutChange(int rec_width);
  ParseStatus StatusAfter(const Run& run) const;
  bool SplitRuns(ParseStatus status, int style, Previous* previous);
  bool TakeOldRuns(Previous* previous);
  void AddRun(int begin, int end, int newline, const ParseStatus& status, int style);
  void BreakLines(Cursor from, int rec_width, Previous* previous);
  bool TakeOldLines(Cursor from, Previous* previous);
  Cursor EndLine(Cursor from, int rec_width);
  LineScan ScanLine(Cursor from, int rec_width) const;
  int TakeCharacters(int run, int pos, bool crossed, int rec_width, LineScan* scan) const;
  Cursor BreakLine(Cursor from, const LineScan& scan);
  Cursor LastSpace(Cursor from, Cursor after) const;
  void AddLine(Cursor from, Cursor to, bool hyphenate);
  void AddBlock(int begin, int end, bool hyphenated, int run);
  void MeasureBlock(Block* block, bool line_begins, bool line_ends) const;
  void PlaceBlocks();

  // The blocks as they are drawn.
  const Style& StyleOf(const Block& block) const;
  void GetBlockText(const Block& block, std::string* text) const;
  bool IsBlockInClip(const Block& block) const;
  void MakeChildren();
  void PlaceChildren();

  std::string text_;
  float horz_justify_;
  GuiTextStyle style_;
  bool add_soft_returns_;

  // The last layout, current while laid_out_: its text, the styles in it
  // with their renderers, the text split into runs of one style at the
  // groups, the blocks line by line.
  bool laid_out_ = false, layout_ok_ = false;
  int laid_out_width_ = 0, laid_out_height_ = 0;
  std::string laid_out_text_;
  std::unique_ptr<StyleTable> styles_;
  std::vector<Run> runs_;
  // By byte of a run: the sum of the advances of the run's characters before
  // it, wide enough for any run.
  std::vector<int64_t> advances_;
  std::vector<Block> blocks_;
  std::vector<Line> block_lines_;
  std::unique_ptr<Previous> previous_;

  // The children made by GetLayout, and their ids.
  bool has_children_ = false;
  std::vector<std::vector<TextBlock>> lines_;
  mutable std::string block_text_;  // scratch for drawing
};
