#include "Tarn/FancyTextFrame.h"

#include <algorithm>
#include <cstdint>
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

// The lengths of the longest common beginning and end of two byte strings,
// compared a chunk at a time.
size_t CommonPrefix(const char* a, const char* b, size_t size) {
  const size_t kChunk = 256;
  size_t i = 0;
  while (i + kChunk <= size && memcmp(a + i, b + i, kChunk) == 0) i += kChunk;
  while (i < size && a[i] == b[i]) i++;
  return i;
}
size_t CommonSuffix(const char* a_end, const char* b_end, size_t size) {
  const size_t kChunk = 256;
  size_t i = 0;
  while (i + kChunk <= size && memcmp(a_end - i - kChunk, b_end - i - kChunk, kChunk) == 0)
    i += kChunk;
  while (i < size && *(a_end - i - 1) == *(b_end - i - 1)) i++;
  return i;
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
  // a group with an error. Only short groups are kept.
  const Commands* Get(const std::string& text, int begin, int end) {
    if (end - begin > kLongest) {
      long_ = Commands();
      return frame_.ParseCommands(text, begin + 1, end - 1, &long_) ? &long_ : nullptr;
    }
    uint64_t key[2] = {0, 0};
    memcpy(key, text.data() + begin, end - begin);
    const uint64_t hash = key[0] * 0x9e3779b97f4a7c15ull + key[1] * 0xc2b2ae3d27d4eb4full;
    Entry& entry = entries_[hash >> (64 - kHashBits)];
    if (!entry.used || entry.key[0] != key[0] || entry.key[1] != key[1]) {
      entry.used = true;
      entry.key[0] = key[0];
      entry.key[1] = key[1];
      entry.commands = Commands();
      entry.ok = frame_.ParseCommands(text, begin + 1, end - 1, &entry.commands);
    }
    return entry.ok ? &entry.commands : nullptr;
  }

 private:
  struct Entry {
    bool used = false, ok = false;
    uint64_t key[2];  // the group's bytes, then zeros
    Commands commands;
  };
  static const int kLongest = 16, kHashBits = 5;
  const FancyTextFrame& frame_;
  Entry entries_[1 << kHashBits];
  Commands long_;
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
  int GetCount() const { return int(styles_.size()); }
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

// A place between two characters: in run `run`, before byte `pos`. At the end
// of a run that is not the last, the next character is the one after the group.
struct FancyTextFrame::Cursor {
  int run, pos;
  bool operator==(const Cursor& other) const { return run == other.run && pos == other.pos; }
};

struct FancyTextFrame::Line {
  Cursor from;  // where it begins
  int extent;   // one past the last byte that its breaking read
  int end;      // one past its last block
  float horz_justify;
  int width = 0, ascent = 0;
};

// A line being filled, and where its filling stopped: the place after the
// last character taken, the character after it (0 at the end of the text)
// and the place past that.
struct FancyTextFrame::LineScan {
  int pen = 0;
  Cursor hyphen{kNoRun, 0};  // the last place where a hyphen would still fit
  Cursor accepted{kNoRun, 0};
  char next = 0;
  Cursor after{kNoRun, 0};
};

// The layout of the text before a change, for the parts of the new text that
// did not change: its bytes before `prefix`, and those from `suffix` on, which
// moved by `delta`. Kept by the frame between layouts for its memory.
struct FancyTextFrame::Previous {
  std::vector<Run> runs;
  std::vector<Block> blocks;
  std::vector<Line> lines;
  int prefix = 0, suffix = 0, delta = 0;
  // Once a new run in the moved part is an old one: the new run's index, and
  // how far the old runs' indices move.
  int met_run = -1, run_shift = 0;
};

FancyTextFrame::FancyTextFrame(const std::string& text, const GuiTextStyle& style)
    : FancyTextFrame(text, true, 0.5f, style) {}

FancyTextFrame::FancyTextFrame(const std::string& text, bool add_soft_returns, float horz_justify,
                               const GuiTextStyle& style)
    : text_(text),
      horz_justify_(horz_justify),
      style_(style),
      add_soft_returns_(add_soft_returns),
      styles_(std::make_unique<StyleTable>()),
      previous_(std::make_unique<Previous>()) {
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
  const bool reuse = CanReuseLayout(rec_width);
  laid_out_ = true;
  laid_out_width_ = rec_width;
  laid_out_height_ = rec_height;
  layout_ok_ = reuse ? LayOutChange(rec_width) : LayOut(rec_width);
  if (layout_ok_) return;
  runs_.clear();
  blocks_.clear();
  block_lines_.clear();
  styles_ = std::make_unique<StyleTable>();
  MultiParentFrame::RecomputeSize(rec_width, rec_height);  // empty: 0 x 0
}

// Whether a layout for this width would be the last one: the same text, a
// width that changes nothing, and the same pixel size for every style.
bool FancyTextFrame::IsLayoutCurrent(int rec_width) const {
  return laid_out_ && (rec_width == laid_out_width_ || !add_soft_returns_) &&
         styles_->FitTheWindow();
}

// Whether the last layout may serve for the parts of a new text that did not
// change: it succeeded, for this width, with today's pixel sizes. Styles that
// the text no longer uses are dropped now and then by a whole layout.
bool FancyTextFrame::CanReuseLayout(int rec_width) const {
  const int kMostStyles = 64;
  return layout_ok_ && (rec_width == laid_out_width_ || !add_soft_returns_) &&
         styles_->FitTheWindow() && styles_->GetCount() <= kMostStyles;
}

// Lays out the whole text; false on a markup error.
bool FancyTextFrame::LayOut(int rec_width) {
  laid_out_text_ = text_;
  runs_.clear();
  blocks_.clear();
  block_lines_.clear();
  advances_.resize(laid_out_text_.size() + 1);
  // The old styles are released once the new ones are held, so that glyph
  // sheets that are still wanted are not built again.
  std::unique_ptr<StyleTable> old_styles = std::move(styles_);
  styles_ = std::make_unique<StyleTable>();
  const ParseStatus status = CreateParseStatus();
  if (!SplitRuns(status, styles_->Find(status.style), nullptr)) return false;
  BreakLines(Cursor{0, 0}, rec_width, nullptr);
  PlaceBlocks();
  return true;
}

// Lays out a text that differs from the last one between a common beginning
// and a common end: the runs and lines before the change are kept, and those
// after it are taken over, moved, from where the new ones meet them. False on
// a markup error.
bool FancyTextFrame::LayOutChange(int rec_width) {
  Previous& previous = *previous_;
  previous.met_run = -1;
  const std::string& old_text = laid_out_text_;
  const int old_size = int(old_text.size()), new_size = int(text_.size());
  const int common = std::min(old_size, new_size);
  previous.prefix = int(CommonPrefix(old_text.data(), text_.data(), common));
  const int suffix = int(
      CommonSuffix(old_text.data() + old_size, text_.data() + new_size, common - previous.prefix));
  previous.suffix = new_size - suffix;
  previous.delta = new_size - old_size;
  // The advances of the end's runs move with it.
  if (new_size > old_size) advances_.resize(new_size + 1);
  memmove(advances_.data() + new_size - suffix, advances_.data() + old_size - suffix,
          (suffix + 1) * sizeof(advances_[0]));
  advances_.resize(new_size + 1);
  laid_out_text_ = text_;

  previous.runs.swap(runs_);
  previous.blocks.swap(blocks_);
  previous.lines.swap(block_lines_);
  // The runs that end before the change, but never the last; the new runs
  // begin with the groups after them.
  int kept_runs = 0;
  while (kept_runs + 1 < int(previous.runs.size()) &&
         previous.runs[kept_runs].end < previous.prefix)
    kept_runs++;
  runs_.assign(previous.runs.begin(), previous.runs.begin() + kept_runs);
  const ParseStatus status = kept_runs > 0 ? StatusAfter(runs_.back()) : CreateParseStatus();
  const int style = kept_runs > 0 ? runs_.back().style : styles_->Find(status.style);
  if (!SplitRuns(status, style, &previous)) return false;
  // The lines whose breaking read only bytes before the change, but never the last.
  int kept_lines = 0;
  while (kept_lines + 1 < int(previous.lines.size()) &&
         previous.lines[kept_lines].extent <= previous.prefix)
    kept_lines++;
  block_lines_.assign(previous.lines.begin(), previous.lines.begin() + kept_lines);
  const int kept_blocks = kept_lines > 0 ? block_lines_.back().end : 0;
  blocks_.assign(previous.blocks.begin(), previous.blocks.begin() + kept_blocks);
  BreakLines(kept_lines > 0 ? previous.lines[kept_lines].from : Cursor{0, 0}, rec_width, &previous);
  PlaceBlocks();
  return true;
}

// The parse status at the end of a run, before the groups that follow it.
FancyTextFrame::ParseStatus FancyTextFrame::StatusAfter(const Run& run) const {
  const Style& style = (*styles_)[run.style];
  return ParseStatus{run.end, run.horz_justify,
                     GuiTextStyle(run.color, style.size, style.font, style.flags), nullptr};
}

// Splits the text at its groups into runs from `status` on, up to its end or
// its first 0 byte; false on a markup error. After kept runs, the status is
// at the groups that end the last of them. With a previous layout, the rest
// is taken from it once a new run is one of its runs.
bool FancyTextFrame::SplitRuns(ParseStatus status, int style, Previous* previous) {
  GroupCache groups(*this);
  const char* data = laid_out_text_.data();
  const char* stop = data + laid_out_text_.size();
  if (const void* zero = memchr(data, 0, laid_out_text_.size()))
    stop = static_cast<const char*>(zero);
  const char* newline = data - 1;  // the next hard return, once looked for
  for (bool at_groups = !runs_.empty();; at_groups = true) {
    if (at_groups) {
      bool restyled;
      if (!ParseGroups(laid_out_text_, &status, &groups, &restyled)) return false;
      if (restyled) style = styles_->Find(status.style);
    }
    const void* tag = memchr(data + status.pos, kTag, stop - (data + status.pos));
    const int end = int((tag ? static_cast<const char*>(tag) : stop) - data);
    if (newline < data + status.pos) {
      newline =
          static_cast<const char*>(memchr(data + status.pos, '\n', stop - (data + status.pos)));
      if (newline == nullptr) newline = stop;
    }
    AddRun(status.pos, end, int(newline - data), status, style);
    if (tag == nullptr || (previous != nullptr && TakeOldRuns(previous))) return true;
    status.pos = end;
  }
}

// Whether the last run added is a run of the previous layout in the part
// that did not change, with the same style; if so the previous layout's runs
// after it follow, moved.
bool FancyTextFrame::TakeOldRuns(Previous* previous) {
  const Run& run = runs_.back();
  if (run.begin < previous->suffix) return false;
  const std::vector<Run>& old = previous->runs;
  const int old_begin = run.begin - previous->delta;
  const auto found = std::lower_bound(old.begin(), old.end(), old_begin,
                                      [](const Run& r, int begin) { return r.begin < begin; });
  if (found == old.end() || found->begin != old_begin || found->style != run.style ||
      found->horz_justify != run.horz_justify || found->color.r != run.color.r ||
      found->color.g != run.color.g || found->color.b != run.color.b ||
      found->color.a != run.color.a)
    return false;
  previous->met_run = int(runs_.size()) - 1;
  previous->run_shift = previous->met_run - int(found - old.begin());
  for (auto it = found + 1; it != old.end(); ++it) {
    Run& moved = runs_.emplace_back(*it);
    moved.begin += previous->delta;
    moved.end += previous->delta;
    moved.newline += previous->delta;
  }
  return true;
}

// Adds a run and notes the advances of its characters.
void FancyTextFrame::AddRun(int begin, int end, int newline, const ParseStatus& status, int style) {
  const char* text = laid_out_text_.data();
  Run& run = runs_.emplace_back();
  run.begin = begin;
  run.end = end;
  run.newline = std::min(newline, end);
  run.style = style;
  run.horz_justify = status.horz_justify;
  run.color = status.style.color;
  const TextRenderer* renderer = (*styles_)[style].renderer;
  int64_t* advances = advances_.data();
  int64_t sum = advances[begin] = 0;
  for (int pos = begin; pos < end; pos++) advances[pos + 1] = sum += Advance(renderer, text[pos]);
}

// Ends lines from `from` on at hard returns and, with soft returns, where the
// next character would pass rec_width. With a previous layout, the rest is
// taken from it once a new line begins where one of its lines began.
void FancyTextFrame::BreakLines(Cursor from, int rec_width, Previous* previous) {
  while (from.run != kNoRun && (previous == nullptr || !TakeOldLines(from, previous)))
    from = EndLine(from, rec_width);
}

// Whether a line beginning at `from` is a line of the previous layout, in the
// part of the text whose runs were taken over; if so that line and the ones
// after it follow, moved.
bool FancyTextFrame::TakeOldLines(Cursor from, Previous* previous) {
  if (previous->met_run < 0 || from.run < previous->met_run || from.pos < previous->suffix)
    return false;
  const std::vector<Line>& old = previous->lines;
  const Cursor old_from{from.run - previous->run_shift, from.pos - previous->delta};
  const auto found = std::lower_bound(old.begin(), old.end(), old_from.pos,
                                      [](const Line& l, int pos) { return l.from.pos < pos; });
  if (found == old.end() || !(found->from == old_from)) return false;
  const int old_first_block = found == old.begin() ? 0 : (found - 1)->end;
  const int block_shift = int(blocks_.size()) - old_first_block;
  for (auto it = previous->blocks.begin() + old_first_block; it != previous->blocks.end(); ++it) {
    Block& moved = blocks_.emplace_back(*it);
    moved.begin += previous->delta;
    moved.end += previous->delta;
    moved.run += previous->run_shift;
  }
  for (auto it = found; it != old.end(); ++it) {
    Line& moved = block_lines_.emplace_back(*it);
    moved.from = Cursor{it->from.run + previous->run_shift, it->from.pos + previous->delta};
    moved.extent += previous->delta;
    moved.end += block_shift;
  }
  return true;
}

// Adds the line that begins at `from`; returns where the next one begins, or
// no run after the last.
FancyTextFrame::Cursor FancyTextFrame::EndLine(Cursor from, int rec_width) {
  const LineScan scan = ScanLine(from, rec_width);
  if (scan.next != 0 && scan.next != '\n') return BreakLine(from, scan);
  AddLine(from, scan.accepted, false);
  block_lines_.back().extent = scan.after.pos;
  return scan.next == 0 ? Cursor{kNoRun, 0} : scan.after;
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
  scan.next = pos < runs_[run].end ? laid_out_text_[pos] : 0;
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
  const int64_t* advances = advances_.data();
  // Up to this pen any character fits, and so would a hyphen after it.
  const int roomy = rec_width - styles_->GetWidest();
  const bool monotone = styles_->IsMonotone();
  const int begin = pos;
  int pen = scan->pen, hyphen = -1;
  while (pos < stop) {
    if (pen != 0 && pen <= roomy && monotone) {
      // Every character that starts at or below roomy, at once: the pen
      // before the character at p is advances[p] - base.
      const int64_t base = advances[pos] - pen;
      int last = stop - 1;
      if (advances[last] - base > roomy)
        for (last = pos; advances[last + 1] - base <= roomy;) last++;
      pen = int(advances[last + 1] - base);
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
  block_lines_.back().extent = std::max(scan.after.pos, next.pos + 1);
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
  line.from = from;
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
  int advance = int(advances_[block->end] - advances_[block->begin]);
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
