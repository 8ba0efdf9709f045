#include "Tarn/FancyTextFrame.h"

#include <algorithm>
#include <optional>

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
std::string Run(const std::string& text, int pos, Accept accept) {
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

int HexByte(const std::string& digits, int i) {
  return std::stoi(digits.substr(2 * i, 2), 0, 16);
}

}  // namespace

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
  const unsigned int kFlags[] = {kFontBold, kFontItalic, kFontUnderline};
  const std::string kFlagLetters = "BIU";
  char c = ByteAt(text, pos);
  size_t flag = kFlagLetters.find(c);
  if (c != 0 && flag != std::string::npos) {
    style.flags |= kFlags[flag];
    pos += 1;
    return true;
  }
  if (c == '/') {
    flag = kFlagLetters.find(ByteAt(text, pos + 1));
    if (ByteAt(text, pos + 1) == 0 || flag == std::string::npos) return false;
    style.flags &= ~kFlags[flag];
    pos += 2;
    return true;
  }
  if (c == 'C') {
    std::string digits = Run(text, pos + 1, IsLowerHex);
    if (digits.size() != 6 && digits.size() != 8) return false;
    style.color =
        Color(HexByte(digits, 0) / 255.f, HexByte(digits, 1) / 255.f, HexByte(digits, 2) / 255.f,
              digits.size() == 8 ? HexByte(digits, 3) / 255.f : 1);
    pos += 1 + digits.size();
    return true;
  }
  if (c == 'S' || c == 'J') {
    std::string digits = Run(text, pos + 1, IsNumberChar);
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
    std::string digits = Run(text, pos + 1, IsLowerHex);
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

int FancyTextFrame::ParseNextCharacter(const std::string& text, ParseStatus* status,
                                       std::vector<ParseStatus>* started, char* ch) const {
  if (ByteAt(text, status->pos) != kTag) {
    *ch = ByteAt(text, status->pos++);
    return kPlainCharacter;
  }
  while (ByteAt(text, status->pos) == kTag) {
    status->pos++;
    while (ByteAt(text, status->pos) != kTag)
      if (!ApplyCommand(text, status)) return kMarkupError;
    status->pos++;
  }
  *ch = ByteAt(text, status->pos++);
  StartParsing(status, started);
  return kStyleChanged;
}

// Inserts soft returns where lines are too wide; false on a markup error.
bool FancyTextFrame::BreakLines(int rec_width, std::string* broken) const {
  std::vector<ParseStatus> started;
  ParseStatus status = CreateParseStatus();
  bool ok = true, more = true;
  while (more && ok) {
    StartParsing(&status, &started);
    const int line_start = status.pos;
    int pen_x = 0;
    std::optional<ParseStatus> space, hyphen;
    ParseStatus accepted = status;
    for (;;) {
      ParseStatus working = accepted;
      char ch;
      if (ParseNextCharacter(text_, &working, &started, &ch) == kMarkupError) {
        ok = false;
        break;
      }
      if (ch == 0 || ch == '\n') {
        broken->append(text_, line_start, working.pos - line_start);
        more = ch == '\n';
        status = working;
        break;
      }
      if (ch == ' ') space = accepted;
      if (pen_x + working.renderer->GetCharWidth('-', false, true) <= rec_width) hyphen = accepted;
      if (pen_x + working.renderer->GetCharWidth(ch, pen_x == 0, true) <= rec_width) {
        pen_x += working.renderer->GetCharWidth(ch, pen_x == 0, false);
        accepted = working;
        continue;
      }
      // Too wide: break at the last space, else hyphenate, else cut.
      if (space && space->pos > line_start) {
        broken->append(text_, line_start, space->pos - line_start);
        status = *space;
        while (ByteAt(text_, status.pos) == ' ') status.pos++;
      } else if (hyphen && hyphen->pos > line_start) {
        broken->append(text_, line_start, hyphen->pos - line_start).append("-");
        status = *hyphen;
      } else {
        status = accepted.pos > line_start ? accepted : working;  // at least one character
        broken->append(text_, line_start, status.pos - line_start);
      }
      // Where the text or its line ends anyway, a soft return would add an empty line.
      more = status.pos < int(text_.size());
      if (more && ByteAt(text_, status.pos) != '\n') broken->append("\n");
      break;
    }
  }
  StopParsing(&started);
  return ok;
}

// Splits the text into lines of single-style text frames; false on a markup error.
bool FancyTextFrame::MakeBlocks(const std::string& broken, std::vector<ParseStatus>* started,
                                std::vector<Line>* lines,
                                std::vector<float>* justifications) const {
  ParseStatus status = CreateParseStatus();
  StartParsing(&status, started);
  Line line;
  std::string block;
  bool line_begins = true, ok = true;
  for (;;) {
    ParseStatus before = status;
    char ch;
    int result = ParseNextCharacter(broken, &status, started, &ch);
    if (result == kMarkupError) {
      ok = false;
      break;
    }
    if (line_begins) justifications->push_back(status.horz_justify);
    line_begins = false;
    bool line_ends = ch == 0 || ch == '\n';
    if ((result == kStyleChanged && !block.empty()) || line_ends) {
      line.push_back(new TextFrame(block, before.style));
      block.clear();
    }
    if (!line_ends) {
      block += ch;
      continue;
    }
    lines->push_back(std::move(line));
    line.clear();
    line_begins = true;
    if (ch == 0) break;
  }
  if (ok) return true;
  for (Line& l : *lines)
    for (TextFrame* frame : l) delete frame;
  for (TextFrame* frame : line) delete frame;
  lines->clear();
  return false;
}

void FancyTextFrame::LayOut(const std::vector<Line>& lines,
                            const std::vector<float>& justifications, int rec_width,
                            int rec_height) {
  std::vector<int> line_widths, line_ascents;
  std::vector<std::vector<int>> block_widths;
  width_ = 0;
  for (const Line& line : lines) {
    lines_.emplace_back();
    block_widths.emplace_back();
    int line_width = 0, ascent = 0;
    for (size_t i = 0; i < line.size(); ++i) {
      TextFrame* frame = line[i];
      lines_.back().push_back(TextBlock{AddChild(frame), 0, 0});
      frame->UpdateSize(rec_width, rec_height);
      const TextRenderer* renderer = frame->GetRenderer();
      int w = renderer->GetTextWidth(frame->GetText(), i == 0, i + 1 == line.size());
      block_widths.back().push_back(w);
      line_width += w;
      ascent = std::max(ascent, renderer->GetAscent());
    }
    line_widths.push_back(line_width);
    line_ascents.push_back(ascent);
    width_ = std::max(width_, line_width);
  }
  int top = 0;
  for (size_t l = 0; l < lines.size(); ++l) {
    int x = (int)((width_ - line_widths[l]) * justifications[l]);
    int bottom = top;
    for (size_t i = 0; i < lines[l].size(); ++i) {
      const TextRenderer* renderer = lines[l][i]->GetRenderer();
      TextBlock& block = lines_[l][i];
      block.x = x;
      block.y = top + line_ascents[l] - renderer->GetAscent();
      x += block_widths[l][i];
      bottom = std::max(bottom, block.y + renderer->GetAscent() + renderer->GetDescent() + 1);
    }
    top = bottom;
  }
  height_ = top;
}

void FancyTextFrame::RecomputeSize(int rec_width, int rec_height) {
  // The old children and then the parser hold their renderers until the new
  // children have theirs, so that glyph sheets in use are not built again.
  std::string broken;
  std::vector<ParseStatus> started;
  std::vector<Line> lines;
  std::vector<float> justifications;
  bool ok = add_soft_returns_ ? BreakLines(rec_width, &broken) : (broken = text_, true);
  ok = ok && MakeBlocks(broken, &started, &lines, &justifications);
  Clear();
  if (ok)
    LayOut(lines, justifications, rec_width, rec_height);
  else
    MultiParentFrame::RecomputeSize(rec_width, rec_height);  // empty: no children, 0 x 0
  StopParsing(&started);
}

void FancyTextFrame::SetPosition(int screen_x, int screen_y, int clip_x1, int clip_y1, int clip_x2,
                                 int clip_y2) {
  TarnFrame::SetPosition(screen_x, screen_y, clip_x1, clip_y1, clip_x2, clip_y2);
  for (const std::vector<TextBlock>& line : lines_)
    for (const TextBlock& block : line)
      GetChild(block.id)->SetPosition(screen_x + block.x, screen_y + block.y, clip_x1, clip_y1,
                                      clip_x2, clip_y2);
}
