#include "Tarn/FancyTextFrame.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "Tarn/Base.h"
#include "Tarn/Font.h"
#include "Tarn/TextFrame.h"
#include "Tarn/Utils.h"

namespace {

const char kTag = 0x01;
const int kNoRun = -1;

char ByteAt(const std::string& text, int pos) {
  return pos < int(text.size()) ? text[pos] : 0;
}

// The end of the run of bytes from `pos` up to `end` that satisfy `accept`.
template <class Accept>
int SpanEnd(const std::string& text, int pos, int end, Accept accept) {
  while (pos < end && accept(text[pos])) ++pos;
  return pos;
}

bool IsLowerHex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}
bool IsNumberChar(char c) {
  return (c >= '0' && c <= '9') || c == '.';
}

// The style flag of a command letter, or 0.
unsigned int FlagOf(char c) {
  switch (c) {
    case 'B':
      return kFontBold;
    case 'I':
      return kFontItalic;
    case 'U':
      return kFontUnderline;
    default:
      return 0;
  }
}

// Byte i of lower-case hex digits.
int HexByte(const char* digits, int i) {
  auto value = [](char c) { return c <= '9' ? c - '0' : c - 'a' + 10; };
  return 16 * value(digits[2 * i]) + value(digits[2 * i + 1]);
}

// What a character adds to a width: its advance, what its ink passes the
// advance by at a line's end, what lies left of its ink at a line's start.
int Advance(const TextRenderer* renderer, char c) {
  return renderer->GetCharWidth(c, false, false);
}
int Overhang(const TextRenderer* renderer, char c) {
  return renderer->GetCharWidth(c, false, true) - renderer->GetCharWidth(c, false, false);
}
int LeftBearing(const TextRenderer* renderer, char c) {
  return renderer->GetCharWidth(c, false, false) - renderer->GetCharWidth(c, true, false);
}

}  // namespace

// What a group of commands does to a parse status: for each field the last
// command that sets it wins.
struct FancyTextFrame::Commands {
  unsigned int set_flags = 0, cleared_flags = 0;
  const Font* font = nullptr;  // null: unchanged
  bool sets_color = false, sets_size = false, sets_justify = false;
  Color color;
  float size = 0, horz_justify = 0;

  bool ChangesRenderer() const { return set_flags || cleared_flags || font || sets_size; }

  void ApplyTo(ParseStatus* status) const {
    GuiTextStyle& style = status->style;
    style.flags = (style.flags & ~cleared_flags) | set_flags;
    if (font) style.font = font;
    if (sets_color) style.color = color;
    if (sets_size) style.size = size;
    if (sets_justify) status->horz_justify = horz_justify;
  }
};

// The groups met while laying out one text, by their bytes, so that each
// spelling is parsed once. Fonts stay alive through one layout, so the
// address of an F command is checked again for every text.
class FancyTextFrame::GroupCache {
 public:
  explicit GroupCache(const FancyTextFrame& frame) : frame_(frame) {}

  // The commands of the group text[begin, end) (tags included), or null for
  // a group with an error.
  const Commands* Get(const std::string& text, int begin, int end) {
    const std::string_view bytes(text.data() + begin, end - begin);
    unsigned int hash = unsigned(bytes.size());
    for (char c : bytes) hash = hash * 31 + (unsigned char)c;
    Entry& entry = entries_[hash % kEntries];
    if (!entry.used || entry.bytes != bytes) {
      entry.used = true;
      entry.bytes.assign(bytes);
      entry.commands = Commands();
      entry.ok = frame_.ParseCommands(text, begin + 1, end - 1, &entry.commands);
    }
    return entry.ok ? &entry.commands : nullptr;
  }

 private:
  struct Entry {
    bool used = false, ok = false;
    std::string bytes;
    Commands commands;
  };
  static const int kEntries = 32;
  const FancyTextFrame& frame_;
  Entry entries_[kEntries];
};

// A style of a text with its renderer, and what line breaking asks of it.
struct FancyTextFrame::Style {
  const Font* font;
  float size;  // absolute, as parsed
  unsigned int flags;
  int pixel_size;
  TextRenderer* renderer;
  int ascent, descent;
  int hyphen_width;  // a hyphen at the end of a line
  int widest;        // the widest character at the end of a line
  bool monotone;     // no character moves the pen back
};

// The styles of a text, each holding one reference to its renderer.
class FancyTextFrame::StyleTable {
 public:
  StyleTable() = default;
  StyleTable(const StyleTable&) = delete;
  StyleTable& operator=(const StyleTable&) = delete;
  ~StyleTable() {
    for (Style& style : styles_) TextRenderer::FreeRef(style.renderer);
  }

  const Style& operator[](int i) const { return styles_[i]; }
  // Over all the styles: the widest character, and whether no pen moves back.
  int GetWidest() const { return widest_; }
  bool IsMonotone() const { return monotone_; }

  // The index of a style, made with a new reference on its first use.
  int Find(const GuiTextStyle& style) {
    // Only the latest few are searched: a text with very many styles then
    // holds a style more than once, which costs a reference, not a search.
    const int kSearched = 16;
    const int count = int(styles_.size());
    for (int i = count - 1; i >= 0 && i >= count - kSearched; i--) {
      const Style& held = styles_[i];
      if (held.size == style.size && held.font == style.font && held.flags == style.flags) return i;
    }
    styles_.push_back(Measure(style));
    widest_ = std::max(widest_, styles_.back().widest);
    monotone_ = monotone_ && styles_.back().monotone;
    return count;
  }

  // Whether the window's height still gives every style its pixel size.
  bool FitTheWindow() const {
    for (const Style& style : styles_)
      if (TextFrame::GetFontPixelHeight(style.size) != style.pixel_size) return false;
    return true;
  }

 private:
  static Style Measure(const GuiTextStyle& style) {
    const int pixel_size = TextFrame::GetFontPixelHeight(style.size);
    TextRenderer* renderer = style.font->AddRef(pixel_size, style.flags);
    int widest = 0, least_advance = 0;
    for (int c = 0; c < 256; c++) {
      widest = std::max(widest, renderer->GetCharWidth(c, false, true));
      least_advance = std::min(least_advance, Advance(renderer, c));
    }
    return Style{style.font,
                 style.size,
                 style.flags,
                 pixel_size,
                 renderer,
                 renderer->GetAscent(),
                 renderer->GetDescent(),
                 renderer->GetCharWidth('-', false, true),
                 widest,
                 least_advance >= 0};
  }

  std::vector<Style> styles_;
  int widest_ = 0;
  bool monotone_ = true;
};

// Plain bytes in one style: from `begin` up to `end`, where a group of
// commands or the end of the text follows.
struct FancyTextFrame::Run {
  int begin, end;
  int newline;  // the first hard return, or end
  int style;
  float horz_justify;
  Color color;
};

// A piece of a line in one style, measured and placed as a TextFrame of its
// text would be.
struct FancyTextFrame::Block {
  int begin, end;    // its bytes of the text
  bool hyphenated;   // a hyphen follows them
  int run;           // the run whose style it has
  int width = 0;     // as a TextFrame of its text measures it
  int span = 0;      // the width it takes in its line
  int x = 0, y = 0;  // offsets from the frame's top-left
};

struct FancyTextFrame::Line {
  int end;  // one past its last block
  float horz_justify;
  int width = 0, ascent = 0;
};

// A place between two characters: in run `run`, before byte `pos`. At the end
// of a run that is not the last, the next character is the one after the group.
struct FancyTextFrame::Cursor {
  int run, pos;
};

// A line being filled, and where its filling stopped: the place after the
// last character taken, the character after it (0 at the end of the text)
// and the place past that.
struct FancyTextFrame::LineScan {
  int pen = 0;
  Cursor hyphen{kNoRun, 0};  // the last place where a hyphen would still fit
  Cursor accepted{kNoRun, 0};
  char end = 0;
  Cursor after{kNoRun, 0};
};

FancyTextFrame::FancyTextFrame(const std::string& text, const GuiTextStyle& style)
    : FancyTextFrame(text, true, 0.5f, style) {}

FancyTextFrame::FancyTextFrame(const std::string& text, bool add_soft_returns, float horz_justify,
                               const GuiTextStyle& style)
    : text_(text),
      horz_justify_(horz_justify),
      style_(style),
      add_soft_returns_(add_soft_returns),
      styles_(std::make_unique<StyleTable>()) {
  ASSERT(style.font != 0);
}

// The children go before the styles whose renderers they share.
FancyTextFrame::~FancyTextFrame() {
  ClearChildren();
}

void FancyTextFrame::SetText(const std::string& text) {
  if (text == text_) return;
  text_ = text;
  laid_out_ = false;
  DirtySize();
}

// The parser

FancyTextFrame::ParseStatus FancyTextFrame::CreateParseStatus() const {
  return ParseStatus{0, horz_justify_, style_, nullptr};
}

void FancyTextFrame::StartParsing(ParseStatus* status, std::vector<ParseStatus>* started) const {
  status->renderer = status->style.font->AddRef(TextFrame::GetFontPixelHeight(status->style.size),
                                                status->style.flags);
  started->push_back(*status);
}

void FancyTextFrame::StopParsing(std::vector<ParseStatus>* started) const {
  for (ParseStatus& status : *started) TextRenderer::FreeRef(status.renderer);
  started->clear();
}

int FancyTextFrame::ParseNextCharacter(const std::string& text, ParseStatus* status,
                                       std::vector<ParseStatus>* started, char* ch) const {
  if (ByteAt(text, status->pos) != kTag) {
    *ch = ByteAt(text, status->pos++);
    return kPlainCharacter;
  }
  bool restyled;
  if (!ParseGroups(text, status, nullptr, &restyled)) return kMarkupError;
  *ch = ByteAt(text, status->pos++);
  StartParsing(status, started);
  return kStyleChanged;
}

// Applies the groups at the status position and moves past the last; false
// on an error. `restyled`: a group may have changed the renderer.
bool FancyTextFrame::ParseGroups(const std::string& text, ParseStatus* status, GroupCache* cache,
                                 bool* restyled) const {
  *restyled = false;
  while (ByteAt(text, status->pos) == kTag) {
    const int begin = status->pos;
    const void* tag = memchr(text.data() + begin + 1, kTag, text.size() - (begin + 1));
    if (tag == nullptr) return false;
    const int end = int(static_cast<const char*>(tag) - text.data()) + 1;
    Commands parsed;
    const Commands* commands = &parsed;
    if (cache != nullptr)
      commands = cache->Get(text, begin, end);
    else if (!ParseCommands(text, begin + 1, end - 1, &parsed))
      commands = nullptr;
    if (commands == nullptr) return false;
    commands->ApplyTo(status);
    *restyled = *restyled || commands->ChangesRenderer();
    status->pos = end;
  }
  return true;
}

// Parses the commands in text[pos, end); false on an error.
bool FancyTextFrame::ParseCommands(const std::string& text, int pos, int end,
                                   Commands* commands) const {
  while (pos < end) {
    const char c = text[pos];
    if (unsigned int flag = FlagOf(c)) {
      commands->set_flags |= flag;
      commands->cleared_flags &= ~flag;
      pos += 1;
    } else if (c == '/') {
      const unsigned int flag = pos + 1 < end ? FlagOf(text[pos + 1]) : 0;
      if (flag == 0) return false;
      commands->cleared_flags |= flag;
      commands->set_flags &= ~flag;
      pos += 2;
    } else if (c == 'C') {
      const int digits_end = SpanEnd(text, pos + 1, end, IsLowerHex);
      const int count = digits_end - (pos + 1);
      if (count != 6 && count != 8) return false;
      const char* digits = text.data() + pos + 1;
      commands->sets_color = true;
      commands->color =
          Color(HexByte(digits, 0) / 255.f, HexByte(digits, 1) / 255.f, HexByte(digits, 2) / 255.f,
                count == 8 ? HexByte(digits, 3) / 255.f : 1);
      pos = digits_end;
    } else if (c == 'S' || c == 'J') {
      const int digits_end = SpanEnd(text, pos + 1, end, IsNumberChar);
      float value;
      if (!ToFloat(text.substr(pos + 1, digits_end - (pos + 1)), &value)) return false;
      if (c == 'S') {
        commands->sets_size = true;
        commands->size = value * style_.size;
      } else {
        commands->sets_justify = true;
        commands->horz_justify = value;
      }
      pos = digits_end;
    } else if (c == 'F') {
      // Only a font that the program made and still has: never follow a stray address.
      const int digits_end = SpanEnd(text, pos + 1, end, IsLowerHex);
      const int count = digits_end - (pos + 1);
      void* address = nullptr;
      if (count == 0 || count > int(2 * sizeof(void*)) ||
          !ToPointer(text.substr(pos + 1, count), &address) || !Font::IsLive(address))
        return false;
      commands->font = static_cast<const Font*>(address);
      pos = digits_end;
    } else {
      return false;
    }
  }
  return true;
}

// Layout

void FancyTextFrame::RecomputeSize(int rec_width, int rec_height) {
  if (IsLayoutCurrent(rec_width)) return;
  ClearChildren();
  has_children_ = false;
  lines_.clear();
  blocks_.clear();
  block_lines_.clear();
  laid_out_ = true;
  laid_out_width_ = rec_width;
  laid_out_height_ = rec_height;
  laid_out_text_ = text_;
  // The old styles are released once the new ones are held, so that glyph
  // sheets that are still wanted are not built again.
  std::unique_ptr<StyleTable> old_styles = std::move(styles_);
  styles_ = std::make_unique<StyleTable>();
  if (SplitRuns()) {
    BreakLines(rec_width);
    PlaceBlocks();
  } else {
    runs_.clear();
    styles_ = std::make_unique<StyleTable>();
    MultiParentFrame::RecomputeSize(rec_width, rec_height);  // empty: 0 x 0
  }
}

// Whether a layout for this width would be the last one: the same text, a
// width that changes nothing, and the same pixel size for every style.
bool FancyTextFrame::IsLayoutCurrent(int rec_width) const {
  return laid_out_ && (rec_width == laid_out_width_ || !add_soft_returns_) &&
         styles_->FitTheWindow();
}

// Splits the text at its groups into runs, up to its end or its first 0
// byte; false on a markup error.
bool FancyTextFrame::SplitRuns() {
  runs_.clear();
  advances_.resize(laid_out_text_.size() + 1);
  GroupCache groups(*this);
  const char* data = laid_out_text_.data();
  const char* stop = data + laid_out_text_.size();
  if (const void* zero = memchr(data, 0, laid_out_text_.size()))
    stop = static_cast<const char*>(zero);
  ParseStatus status = CreateParseStatus();
  int style = styles_->Find(status.style);
  for (;;) {
    const void* tag = memchr(data + status.pos, kTag, stop - (data + status.pos));
    const int end = int((tag ? static_cast<const char*>(tag) : stop) - data);
    AddRun(status.pos, end, status, style);
    if (tag == nullptr) return true;
    status.pos = end;
    bool restyled;
    if (!ParseGroups(laid_out_text_, &status, &groups, &restyled)) return false;
    if (restyled) style = styles_->Find(status.style);
  }
}

// Adds a run and notes the advances of its characters.
void FancyTextFrame::AddRun(int begin, int end, const ParseStatus& status, int style) {
  const char* text = laid_out_text_.data();
  Run& run = runs_.emplace_back();
  run.begin = begin;
  run.end = end;
  const void* newline = memchr(text + begin, '\n', end - begin);
  run.newline = newline ? int(static_cast<const char*>(newline) - text) : end;
  run.style = style;
  run.horz_justify = status.horz_justify;
  run.color = status.style.color;
  const TextRenderer* renderer = (*styles_)[style].renderer;
  int* advances = advances_.data();
  int sum = advances[begin] = 0;
  for (int pos = begin; pos < end; pos++) advances[pos + 1] = sum += Advance(renderer, text[pos]);
}

// Ends lines at hard returns and, with soft returns, where the next character
// would pass rec_width.
void FancyTextFrame::BreakLines(int rec_width) {
  for (Cursor from{0, 0}; from.run != kNoRun;) from = EndLine(from, rec_width);
}

// Adds the line that begins at `from`; returns where the next one begins, or
// no run after the last.
FancyTextFrame::Cursor FancyTextFrame::EndLine(Cursor from, int rec_width) {
  const LineScan scan = ScanLine(from, rec_width);
  if (scan.end != 0 && scan.end != '\n') return BreakLine(from, scan);
  AddLine(from, scan.accepted, false);
  return scan.end == 0 ? Cursor{kNoRun, 0} : scan.after;
}

// Takes the characters of the line from `from` on while they fit, up to the
// end of the text or a hard return.
FancyTextFrame::LineScan FancyTextFrame::ScanLine(Cursor from, int rec_width) const {
  LineScan scan;
  int run = from.run, pos = TakeCharacters(from.run, from.pos, false, rec_width, &scan);
  // On past the groups while the runs are taken whole.
  while (pos == runs_[run].end && run + 1 < int(runs_.size())) {
    run++;
    pos = TakeCharacters(run, runs_[run].begin, true, rec_width, &scan);
  }
  // Stopped at the end of the text, a hard return or a character that does
  // not fit. The place before a run's first character is the end of the run
  // before it.
  const bool at_first = run > from.run && pos == runs_[run].begin;
  scan.accepted = at_first ? Cursor{run - 1, runs_[run - 1].end} : Cursor{run, pos};
  scan.after = Cursor{run, pos + 1};
  scan.end = pos < runs_[run].end ? laid_out_text_[pos] : 0;
  return scan;
}

// Takes the characters of a run from `pos` on while they fit at the pen;
// returns where it stopped: at a hard return, the run's end or a character
// that does not fit. Without soft returns every character fits. `crossed`:
// the line began in an earlier run.
int FancyTextFrame::TakeCharacters(int run, int pos, bool crossed, int rec_width,
                                   LineScan* scan) const {
  const Run& current = runs_[run];
  const char* text = laid_out_text_.data();
  int stop = current.newline;
  if (pos > stop) {  // past the run's first hard return
    const void* newline = memchr(text + pos, '\n', current.end - pos);
    stop = newline ? int(static_cast<const char*>(newline) - text) : current.end;
  }
  if (!add_soft_returns_) return stop;
  const int* advances = advances_.data();
  // Up to this pen any character fits, and so would a hyphen after it.
  const int roomy = rec_width - styles_->GetWidest();
  const bool monotone = styles_->IsMonotone();
  const int begin = pos;
  int pen = scan->pen, hyphen = -1;
  while (pos < stop) {
    if (pen != 0 && pen <= roomy && monotone) {
      // Every character that starts at or below roomy, at once: the pen
      // before the character at p is advances[p] - base.
      const int base = advances[pos] - pen;
      int last = stop - 1;
      if (advances[last] - base > roomy)
        for (last = pos; advances[last + 1] - base <= roomy;) last++;
      pen = advances[last + 1] - base;
      hyphen = last;
      pos = last + 1;
      continue;
    }
    const Style& style = (*styles_)[current.style];
    const char c = text[pos];
    const bool trim = pen == 0;  // the line's first ink
    if (pen + style.hyphen_width <= rec_width) hyphen = pos;
    if (pen + style.renderer->GetCharWidth(c, trim, true) > rec_width) break;
    pen += style.renderer->GetCharWidth(c, trim, false);
    pos++;
  }
  scan->pen = pen;
  if (hyphen == begin && crossed)
    scan->hyphen = Cursor{run - 1, runs_[run - 1].end};
  else if (hyphen >= 0)
    scan->hyphen = Cursor{run, hyphen};
  return pos;
}

// Ends a line that the scan's last character would make too long: at the
// line's last space, else after the last character that leaves room for a
// hyphen, else before that character but after at least one. Returns where
// the next line begins.
FancyTextFrame::Cursor FancyTextFrame::BreakLine(Cursor from, const LineScan& scan) {
  const Cursor space = LastSpace(from, scan.after);
  const bool at_space = space.run != kNoRun;
  const bool hyphenate = !at_space && scan.hyphen.run != kNoRun && scan.hyphen.pos > from.pos;
  const Cursor to = at_space                       ? space
                    : hyphenate                    ? scan.hyphen
                    : scan.accepted.pos > from.pos ? scan.accepted
                                                   : scan.after;
  AddLine(from, to, hyphenate);
  Cursor next = to;
  if (at_space)
    while (next.pos < runs_[next.run].end && laid_out_text_[next.pos] == ' ') next.pos++;
  // Where the text ends anyway, a soft return would add an empty line;
  // before a hard return, that return ends the line.
  if (next.pos >= int(laid_out_text_.size())) return Cursor{kNoRun, 0};
  if (laid_out_text_[next.pos] == '\n') next.pos++;
  return next;
}

// The place before the last space of the line from `from` up to the
// character before `after`, or no run. The place before the first character
// of a run is the end of the run before; a space at the line's start does not count.
FancyTextFrame::Cursor FancyTextFrame::LastSpace(Cursor from, Cursor after) const {
  const char* text = laid_out_text_.data();
  for (int run = after.run, last = after.pos; run >= from.run; run--) {
    const int first = run == from.run ? from.pos : runs_[run].begin;
    const size_t found = std::string_view(text + first, std::max(last - first, 0)).rfind(' ');
    if (found == std::string_view::npos) {
      if (run > 0) last = runs_[run - 1].end;
      continue;
    }
    const int pos = first + int(found);
    const Cursor before = pos == runs_[run].begin && run > from.run
                              ? Cursor{run - 1, runs_[run - 1].end}
                              : Cursor{run, pos};
    return before.pos > from.pos ? before : Cursor{kNoRun, 0};
  }
  return Cursor{kNoRun, 0};
}

// Adds the line of the characters from `from` up to `to` as blocks: a group
// inside the line ends the block before it, unless that is empty; the line's
// last block is always made, so that an empty line keeps its height.
void FancyTextFrame::AddLine(Cursor from, Cursor to, bool hyphenate) {
  Line& line = block_lines_.emplace_back();
  // The justification after the line's first character.
  const bool group_first = from.pos == runs_[from.run].end && from.run + 1 < int(runs_.size());
  line.horz_justify = runs_[from.run + group_first].horz_justify;
  const int first = int(blocks_.size());
  int begin = from.pos;
  for (int run = from.run; run < to.run; begin = runs_[++run].begin) {
    if (runs_[run].end > begin) AddBlock(begin, runs_[run].end, false, run);
  }
  AddBlock(begin, to.pos, hyphenate, to.run);
  line.end = int(blocks_.size());
  for (int b = first; b < line.end; b++) {
    MeasureBlock(&blocks_[b], b == first, b + 1 == line.end);
    line.width += blocks_[b].span;
    line.ascent = std::max(line.ascent, StyleOf(blocks_[b]).ascent);
  }
}

void FancyTextFrame::AddBlock(int begin, int end, bool hyphenated, int run) {
  Block& block = blocks_.emplace_back();
  block.begin = begin;
  block.end = end;
  block.hyphenated = hyphenated;
  block.run = run;
}

// Measures a block as a TextFrame of its text measures itself, with its ink
// trimmed on the left and extended on the right, and the span it takes in its
// line, where only the line's ends trim and extend.
void FancyTextFrame::MeasureBlock(Block* block, bool line_begins, bool line_ends) const {
  if (block->begin == block->end && !block->hyphenated) return;  // 0 wide
  const char* text = laid_out_text_.data();
  const TextRenderer* renderer = StyleOf(*block).renderer;
  int advance = advances_[block->end] - advances_[block->begin];
  if (block->hyphenated) advance += Advance(renderer, '-');
  const char first = block->begin < block->end ? text[block->begin] : '-';
  const char last = block->hyphenated ? '-' : text[block->end - 1];
  const int left = LeftBearing(renderer, first), overhang = Overhang(renderer, last);
  block->width = advance - left + overhang;
  block->span = advance - (line_begins ? left : 0) + (line_ends ? overhang : 0);
}

// Places the blocks: lines stacked, each justified within the widest, the
// blocks of a line on one baseline.
void FancyTextFrame::PlaceBlocks() {
  width_ = 0;
  for (const Line& line : block_lines_) width_ = std::max(width_, line.width);
  int top = 0, b = 0;
  for (const Line& line : block_lines_) {
    int x = int((width_ - line.width) * line.horz_justify), bottom = top;
    for (; b < line.end; b++) {
      Block& block = blocks_[b];
      const Style& style = StyleOf(block);
      block.x = x;
      block.y = top + line.ascent - style.ascent;
      x += block.span;
      bottom = std::max(bottom, block.y + style.ascent + style.descent + 1);
    }
    top = bottom;
  }
  height_ = top;
}

// Drawing and the children

const FancyTextFrame::Style& FancyTextFrame::StyleOf(const Block& block) const {
  return (*styles_)[runs_[block.run].style];
}

void FancyTextFrame::GetBlockText(const Block& block, std::string* text) const {
  text->assign(laid_out_text_, block.begin, block.end - block.begin);
  if (block.hyphenated) *text += '-';
}

// As a parent tests a child against its clip rectangle.
bool FancyTextFrame::IsBlockInClip(const Block& block) const {
  const Style& style = StyleOf(block);
  const int x = x_ + block.x, y = y_ + block.y;
  return clip_x1_ < x + block.width && clip_y1_ < y + style.ascent + style.descent + 1 &&
         clip_x2_ >= x && clip_y2_ >= y;
}

void FancyTextFrame::Render() const {
  if (has_children_) {
    MultiParentFrame::Render();
    return;
  }
  for (const Block& block : blocks_) {
    if ((block.begin == block.end && !block.hyphenated) || !IsBlockInClip(block)) continue;
    GetBlockText(block, &block_text_);
    StyleOf(block).renderer->Print(x_ + block.x, y_ + block.y, block_text_, runs_[block.run].color);
  }
}

void FancyTextFrame::SetPosition(int screen_x, int screen_y, int clip_x1, int clip_y1, int clip_x2,
                                 int clip_y2) {
  const bool moved = screen_x != x_ || screen_y != y_ || clip_x1 != clip_x1_ ||
                     clip_y1 != clip_y1_ || clip_x2 != clip_x2_ || clip_y2 != clip_y2_;
  TarnFrame::SetPosition(screen_x, screen_y, clip_x1, clip_y1, clip_x2, clip_y2);
  if (has_children_ && moved) PlaceChildren();
}

const std::vector<std::vector<FancyTextFrame::TextBlock>>& FancyTextFrame::GetLayout() const {
  // Making the children shows the layout; it changes nothing that is drawn.
  if (!has_children_) const_cast<FancyTextFrame*>(this)->MakeChildren();
  return lines_;
}

std::string FancyTextFrame::GetContextStringHelper(bool extend_down, bool extend_up,
                                                   const std::string& prefix) const {
  if (extend_down) GetLayout();  // the blocks are listed as their children
  return MultiParentFrame::GetContextStringHelper(extend_down, extend_up, prefix);
}

// A TextFrame child for every block, sized and placed, without dirtying the
// frame: the layout stays as it is.
void FancyTextFrame::MakeChildren() {
  lines_.assign(block_lines_.size(), {});
  std::string text;
  int b = 0;
  for (size_t l = 0; l < block_lines_.size(); l++) {
    for (; b < block_lines_[l].end; b++) {
      const Block& block = blocks_[b];
      const Style& style = StyleOf(block);
      GetBlockText(block, &text);
      TextFrame* frame = new TextFrame(
          text, GuiTextStyle(runs_[block.run].color, style.size, style.font, style.flags));
      lines_[l].push_back(TextBlock{children_.push_back(frame), block.x, block.y});
      frame->SetParent(this);
      frame->UpdateSize(laid_out_width_, laid_out_height_);
    }
  }
  has_children_ = true;
  PlaceChildren();
}

void FancyTextFrame::PlaceChildren() {
  for (const std::vector<TextBlock>& line : lines_)
    for (const TextBlock& block : line)
      GetChild(block.id)->SetPosition(x_ + block.x, y_ + block.y, clip_x1_, clip_y1_, clip_x2_,
                                      clip_y2_);
}
