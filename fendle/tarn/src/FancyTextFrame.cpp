#include "Tarn/FancyTextFrame.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "Tarn/Base.h"
#include "Tarn/Font.h"
#include "Tarn/TextFrame.h"
#include "Tarn/Utils.h"

namespace {

const char kTag = 0x01;

char ByteAt(const std::string& text, int pos) {
  return pos < int(text.size()) ? text[pos] : 0;
}

// The run of bytes from `pos` that satisfy `accept`.
template <class Accept>
std::string Span(const std::string& text, int pos, Accept accept) {
  int end = pos;
  while (end < int(text.size()) && accept(text[end])) ++end;
  return text.substr(pos, end - pos);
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
int HexByte(const std::string& digits, int i) {
  auto value = [](char c) { return c <= '9' ? c - '0' : c - 'a' + 10; };
  return 16 * value(digits[2 * i]) + value(digits[2 * i + 1]);
}

}  // namespace

// Plain bytes in one style: from `begin` up to `end`, where a group of
// commands or the end of the text follows.
struct FancyTextFrame::Run {
  int begin, end;
  ParseStatus status;  // its position is not used
};

// A place between two characters: in run `run`, before byte `pos`. At the end
// of a run that is not the last, the next character is the one after the group.
struct FancyTextFrame::Cursor {
  int run, pos;
};

// The new children, line by line.
struct FancyTextFrame::Blocks {
  std::vector<TextFrame*> frames;
  std::vector<size_t> line_ends;  // one past each line's last frame
  std::vector<float> justifications;
};

// The renderers met while parsing, one reference each, so that glyph sheets
// that are still wanted survive until the new children hold theirs.
class FancyTextFrame::RendererSet {
 public:
  RendererSet() = default;
  RendererSet(const RendererSet&) = delete;
  RendererSet& operator=(const RendererSet&) = delete;
  ~RendererSet() {
    for (TextRenderer* renderer : held_) TextRenderer::FreeRef(renderer);
  }

  TextRenderer* Get(const GuiTextStyle& style) {
    const int size = TextFrame::GetFontPixelHeight(style.size);
    // Only the latest few are searched: a text with very many styles then
    // holds a style more than once, which costs a reference, not a search.
    const size_t kSearched = 16;
    for (size_t i = held_.size(); i > 0 && i + kSearched > held_.size(); i--) {
      TextRenderer* renderer = held_[i - 1];
      if (renderer->GetFont() == style.font && renderer->GetSize() == size &&
          renderer->GetFlags() == style.flags)
        return renderer;
    }
    held_.push_back(style.font->AddRef(size, style.flags));
    return held_.back();
  }

 private:
  std::vector<TextRenderer*> held_;
};

FancyTextFrame::FancyTextFrame(const std::string& text, const GuiTextStyle& style)
    : FancyTextFrame(text, true, 0.5f, style) {}

FancyTextFrame::FancyTextFrame(const std::string& text, bool add_soft_returns, float horz_justify,
                               const GuiTextStyle& style)
    : text_(text), horz_justify_(horz_justify), style_(style), add_soft_returns_(add_soft_returns) {
  ASSERT(style.font != 0);
}

FancyTextFrame::~FancyTextFrame() {
  Clear();
}

void FancyTextFrame::SetText(const std::string& text) {
  if (text == text_) return;
  text_ = text;
  DirtySize();
}

void FancyTextFrame::Clear() {
  lines_.clear();
  ClearChildren();
}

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

// Applies the command at the status position and moves past it; false on an error.
bool FancyTextFrame::ApplyCommand(const std::string& text, ParseStatus* status) const {
  GuiTextStyle& style = status->style;
  int& pos = status->pos;
  const char c = ByteAt(text, pos);
  if (unsigned int flag = FlagOf(c)) {
    style.flags |= flag;
    pos += 1;
    return true;
  }
  if (c == '/') {
    const unsigned int flag = FlagOf(ByteAt(text, pos + 1));
    if (flag == 0) return false;
    style.flags &= ~flag;
    pos += 2;
    return true;
  }
  if (c == 'C') {
    std::string digits = Span(text, pos + 1, IsLowerHex);
    if (digits.size() != 6 && digits.size() != 8) return false;
    style.color =
        Color(HexByte(digits, 0) / 255.f, HexByte(digits, 1) / 255.f, HexByte(digits, 2) / 255.f,
              digits.size() == 8 ? HexByte(digits, 3) / 255.f : 1);
    pos += 1 + digits.size();
    return true;
  }
  if (c == 'S' || c == 'J') {
    std::string digits = Span(text, pos + 1, IsNumberChar);
    float value;
    if (!ToFloat(digits, &value)) return false;
    if (c == 'S')
      style.size = value * style_.size;
    else
      status->horz_justify = value;
    pos += 1 + digits.size();
    return true;
  }
  if (c == 'F') {
    // Only a font that the program made and still has: never follow a stray address.
    std::string digits = Span(text, pos + 1, IsLowerHex);
    void* address = nullptr;
    if (digits.empty() || digits.size() > 2 * sizeof(void*) || !ToPointer(digits, &address) ||
        !Font::IsLive(address))
      return false;
    style.font = static_cast<const Font*>(address);
    pos += 1 + digits.size();
    return true;
  }
  return false;
}

// Applies the groups at the status position and moves past the last; false on an error.
bool FancyTextFrame::ParseGroups(const std::string& text, ParseStatus* status) const {
  while (ByteAt(text, status->pos) == kTag) {
    status->pos++;
    while (ByteAt(text, status->pos) != kTag)
      if (!ApplyCommand(text, status)) return false;
    status->pos++;
  }
  return true;
}

int FancyTextFrame::ParseNextCharacter(const std::string& text, ParseStatus* status,
                                       std::vector<ParseStatus>* started, char* ch) const {
  if (ByteAt(text, status->pos) != kTag) {
    *ch = ByteAt(text, status->pos++);
    return kPlainCharacter;
  }
  if (!ParseGroups(text, status)) return kMarkupError;
  *ch = ByteAt(text, status->pos++);
  StartParsing(status, started);
  return kStyleChanged;
}

// Parses every group once, up to the end of the text or its first 0 byte;
// false on a markup error.
bool FancyTextFrame::SplitRuns(RendererSet* renderers, std::vector<Run>* runs) const {
  const char* data = text_.data();
  const char* stop = data + text_.size();
  if (const void* zero = memchr(data, 0, text_.size())) stop = static_cast<const char*>(zero);
  ParseStatus status = CreateParseStatus();
  for (;;) {
    status.renderer = renderers->Get(status.style);
    const void* tag = memchr(data + status.pos, kTag, stop - (data + status.pos));
    const int end = int((tag ? static_cast<const char*>(tag) : stop) - data);
    runs->push_back(Run{status.pos, end, status});
    if (tag == nullptr) return true;
    status.pos = end;
    if (!ParseGroups(text_, &status)) return false;
  }
}

// The character after `at` (0 at the end) and the cursor past it.
inline char FancyTextFrame::NextChar(const std::vector<Run>& runs, Cursor at, Cursor* next) const {
  if (at.pos < runs[at.run].end) {
    *next = Cursor{at.run, at.pos + 1};
    return text_[at.pos];
  }
  if (at.run + 1 == (int)runs.size()) {
    *next = Cursor{at.run, at.pos + 1};
    return 0;
  }
  const int begin = runs[at.run + 1].begin;
  *next = Cursor{at.run + 1, begin + 1};
  return ByteAt(text_, begin);
}

// Ends lines at hard returns and, with soft returns, where the next character
// would pass rec_width: at the last space, else with a hyphen, else there.
void FancyTextFrame::BreakLines(const std::vector<Run>& runs, int rec_width, Blocks* blocks) const {
  const Cursor kNone{-1, 0};
  Cursor from{0, 0};
  for (;;) {
    int pen_x = 0;
    Cursor accepted = from, space = kNone, hyphen = kNone, working;
    // Notes the break candidates before c and takes it if it fits.
    auto take = [&](const TextRenderer* renderer, char c, Cursor before) {
      const bool trim = pen_x == 0;
      if (c == ' ') space = before;
      if (pen_x + renderer->GetCharWidth('-', false, true) <= rec_width) hyphen = before;
      if (pen_x + renderer->GetCharWidth(c, trim, true) > rec_width) return false;
      pen_x += renderer->GetCharWidth(c, trim, false);
      return true;
    };
    // Takes the rest of the current run up to a hard return or a character
    // that does not fit, without the checks between runs.
    auto take_run = [&] {
      const Run& run = runs[accepted.run];
      const char* text = text_.data();
      int pos = accepted.pos;
      if (add_soft_returns_) {
        // take() for one renderer, with the candidates kept as positions.
        const TextRenderer* renderer = run.status.renderer;
        const int hyphen_width = renderer->GetCharWidth('-', false, true);
        int pen = pen_x, space_pos = -1, hyphen_pos = -1;
        for (; pos < run.end && text[pos] != '\n'; pos++) {
          const char c = text[pos];
          const bool trim = pen == 0;
          if (pen + renderer->GetCharWidth(c, trim, true) > rec_width) break;
          if (c == ' ') space_pos = pos;
          if (pen + hyphen_width <= rec_width) hyphen_pos = pos;
          pen += renderer->GetCharWidth(c, trim, false);
        }
        pen_x = pen;
        if (space_pos >= 0) space = Cursor{accepted.run, space_pos};
        if (hyphen_pos >= 0) hyphen = Cursor{accepted.run, hyphen_pos};
      } else if (const void* newline = memchr(text + pos, '\n', run.end - pos)) {
        pos = int(static_cast<const char*>(newline) - text);
      } else {
        pos = run.end;
      }
      accepted.pos = pos;
    };
    for (;;) {
      take_run();
      const char ch = NextChar(runs, accepted, &working);
      if (ch == 0 || ch == '\n') {
        AddLine(runs, from, accepted, false, blocks);
        if (ch == 0) return;
        from = working;
        break;
      }
      if (!add_soft_returns_ || take(runs[working.run].status.renderer, ch, accepted)) {
        accepted = working;
        continue;
      }
      Cursor to = accepted.pos > from.pos ? accepted : working;  // at least one character
      const bool at_space = space.run >= 0 && space.pos > from.pos;
      const bool hyphenate = !at_space && hyphen.run >= 0 && hyphen.pos > from.pos;
      if (at_space) to = space;
      if (hyphenate) to = hyphen;
      AddLine(runs, from, to, hyphenate, blocks);
      from = to;
      if (at_space)
        while (from.pos < runs[from.run].end && text_[from.pos] == ' ') from.pos++;
      // Where the text ends anyway, a soft return would add an empty line;
      // before a hard return, that return ends the line.
      if (from.pos >= (int)text_.size()) return;
      if (text_[from.pos] == '\n') from.pos++;
      break;
    }
  }
}

// Adds the line of the characters from `from` up to `to` as blocks: a group
// inside the line ends the block before it, unless that is empty; the line's
// last block is always made, so that an empty line keeps its height.
void FancyTextFrame::AddLine(const std::vector<Run>& runs, Cursor from, Cursor to, bool hyphenate,
                             Blocks* blocks) const {
  // The justification after the line's first character.
  const bool group_first = from.pos == runs[from.run].end && from.run + 1 < (int)runs.size();
  blocks->justifications.push_back(runs[from.run + group_first].status.horz_justify);
  int begin = from.pos;
  for (int run = from.run; run < to.run; begin = runs[++run].begin) {
    if (runs[run].end > begin)
      blocks->frames.push_back(
          new TextFrame(text_.substr(begin, runs[run].end - begin), runs[run].status.style));
  }
  std::string last = text_.substr(begin, to.pos - begin);
  if (hyphenate) last += '-';
  blocks->frames.push_back(new TextFrame(std::move(last), runs[to.run].status.style));
  blocks->line_ends.push_back(blocks->frames.size());
}

namespace {

// A block's width: the frame's own width trims its first character's left
// bearing and extends its last to its ink; only the line's ends do that.
int BlockWidth(const TextFrame& frame, bool line_begins, bool line_ends) {
  const std::string& text = frame.GetText();
  const TextRenderer* renderer = frame.GetRenderer();
  int width = frame.GetWidth();
  if (text.empty()) return width;
  if (!line_begins)
    width += renderer->GetCharWidth(text.front(), false, false) -
             renderer->GetCharWidth(text.front(), true, false);
  if (!line_ends)
    width -= renderer->GetCharWidth(text.back(), false, true) -
             renderer->GetCharWidth(text.back(), false, false);
  return width;
}

}  // namespace

void FancyTextFrame::LayOut(const Blocks& blocks, int rec_width, int rec_height) {
  const size_t line_count = blocks.line_ends.size();
  std::vector<int> widths(blocks.frames.size()), line_widths(line_count), line_ascents(line_count);
  lines_.resize(line_count);
  width_ = 0;
  for (size_t l = 0, i = 0; l < line_count; ++l) {
    const size_t first = i, end = blocks.line_ends[l];
    lines_[l].clear();
    int ascent = 0;
    for (; i < end; ++i) {
      TextFrame* frame = blocks.frames[i];
      lines_[l].push_back(TextBlock{AddChild(frame), 0, 0});
      frame->UpdateSize(rec_width, rec_height);
      widths[i] = BlockWidth(*frame, i == first, i + 1 == end);
      line_widths[l] += widths[i];
      ascent = std::max(ascent, frame->GetRenderer()->GetAscent());
    }
    line_ascents[l] = ascent;
    width_ = std::max(width_, line_widths[l]);
  }
  int top = 0;
  for (size_t l = 0, i = 0; l < line_count; ++l) {
    int x = (int)((width_ - line_widths[l]) * blocks.justifications[l]);
    int bottom = top;
    for (TextBlock& block : lines_[l]) {
      const TextRenderer* renderer = blocks.frames[i]->GetRenderer();
      block.x = x;
      block.y = top + line_ascents[l] - renderer->GetAscent();
      x += widths[i++];
      bottom = std::max(bottom, block.y + renderer->GetAscent() + renderer->GetDescent() + 1);
    }
    top = bottom;
  }
  height_ = top;
}

void FancyTextFrame::RecomputeSize(int rec_width, int rec_height) {
  // The old children and then the parser hold their renderers until the new
  // children have theirs, so that glyph sheets in use are not built again.
  RendererSet renderers;
  std::vector<Run> runs;
  Blocks blocks;
  const bool ok = SplitRuns(&renderers, &runs);
  if (ok) BreakLines(runs, rec_width, &blocks);
  ClearChildren();
  if (ok) {
    LayOut(blocks, rec_width, rec_height);
  } else {
    lines_.clear();
    MultiParentFrame::RecomputeSize(rec_width, rec_height);  // empty: no children, 0 x 0
  }
}

void FancyTextFrame::SetPosition(int screen_x, int screen_y, int clip_x1, int clip_y1, int clip_x2,
                                 int clip_y2) {
  TarnFrame::SetPosition(screen_x, screen_y, clip_x1, clip_y1, clip_x2, clip_y2);
  for (const std::vector<TextBlock>& line : lines_)
    for (const TextBlock& block : line)
      GetChild(block.id)->SetPosition(screen_x + block.x, screen_y + block.y, clip_x1, clip_y1,
                                      clip_x2, clip_y2);
}
