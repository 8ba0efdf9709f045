#include "Tarn/TextFrame.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "Tarn/Base.h"
#include "Tarn/Font.h"
#include "Tarn/System.h"
#include "Tarn/TarnWindow.h"

TextFrame::TextFrame(std::string text, const GuiTextStyle& style)
    : text_(std::move(text)), style_(style) {
  ASSERT(style.font != 0);
}

TextFrame::~TextFrame() {
  if (renderer_) TextRenderer::FreeRef(renderer_);
}

void TextFrame::SetText(const std::string& text) {
  if (text == text_) return;
  text_ = text;
  DirtySize();
}

void TextFrame::SetTextSize(float size) {
  style_.size = size;
  DirtySize();
}

int TextFrame::GetFontPixelHeight(float size) {
  // Text markup may ask for any size: keep it to what an int holds (the glyph
  // rasteriser caps it further).
  const float pixels = window()->GetHeight() * size;
  return std::isnan(pixels) ? 0 : (int)std::clamp(pixels, -1e9f, 1e9f);
}

void TextFrame::RecomputeSize(int rec_width, int rec_height) {
  const int size = GetFontPixelHeight(style_.size);
  if (renderer_ == nullptr || renderer_->GetFont() != style_.font || renderer_->GetSize() != size ||
      renderer_->GetFlags() != style_.flags) {
    // Acquire before releasing, so that a sheet that both share is kept.
    TextRenderer* renderer = style_.font->AddRef(size, style_.flags);
    if (renderer_) TextRenderer::FreeRef(renderer_);
    renderer_ = renderer;
  }
  width_ = renderer_->GetTextWidth(text_, true, true);
  height_ = renderer_->GetAscent() + renderer_->GetDescent() + 1;
}

void TextFrame::Render() const {
  if (renderer_ && !text_.empty()) renderer_->Print(x_, y_, text_, style_.color);
}
