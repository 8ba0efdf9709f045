// Fonts, their drawing styles and the text renderers they hand out.
//
// Shadows and gradients darken vertices with linear fog towards black: Print
// sets fog to run from depth 0 to depth 1, so a vertex at depth 1 - b is drawn
// at brightness b.
#include <algorithm>
#include <set>

#include "Tarn/Font.h"

// Font

namespace {

// Every Font alive, so that text markup can name one by address safely. Never
// destroyed: fonts may be deleted by exit-time handlers.
std::set<const void*>& liveFonts() {
  static auto* fonts = new std::set<const void*>;
  return *fonts;
}

}  // namespace

Font::Font(FontOutline* outline) : Font(outline, false) {}

bool Font::IsLive(const void* address) {
  return liveFonts().count(address) > 0;
}

Font::Font(FontOutline* outline, bool owns_outline)
    : outline_(outline), owns_outline_(owns_outline) {
  liveFonts().insert(this);
}

Font::~Font() {
  liveFonts().erase(this);
  if (owns_outline_) delete outline_;
  auto* rend_map = &rend_map_;
  ASSERT(rend_map->size() == 0);
}

Font* Font::Load(InputStream stream) {
  FontOutline* outline = FontOutline::Load(stream);
  return outline ? new Font(outline, true) : nullptr;
}

TextRenderer* Font::AddRef(int size, unsigned int flags) const {
  if (last_ == nullptr || last_->size_ != size || last_->flags_ != flags) {
    auto it = rend_map_.find(Key(size, flags));
    if (it == rend_map_.end()) {
      last_ = new TextRenderer(this, outline_->AddRef(size, flags), size, flags);
      rend_map_.emplace(Key(size, flags), last_);
      return last_;
    }
    last_ = it->second;
  }
  last_->ref_count_++;
  return last_;
}

void Font::FreeRef(int size, unsigned int flags) const {
  auto it = rend_map_.find(Key(size, flags));
  ASSERT(it != rend_map_.end());
  Release(it->second);
}

void Font::Release(TextRenderer* renderer) const {
  if (--renderer->ref_count_ > 0) return;
  const int size = renderer->size_;
  const unsigned int flags = renderer->flags_;
  if (last_ == renderer) last_ = nullptr;
  rend_map_.erase(Key(size, flags));
  delete renderer;
  outline_->FreeRef(size, flags);
}

int Font::GetX1(const FontBitmap* bitmap, char c) const {
  return bitmap->GetX1(c);
}
int Font::GetX2(const FontBitmap* bitmap, char c) const {
  return bitmap->GetX2(c);
}
int Font::GetDx(const FontBitmap* bitmap, char c) const {
  return bitmap->GetDx(c);
}
int Font::GetAscent(const FontBitmap* bitmap) const {
  return bitmap->GetAscent();
}
int Font::GetDescent(const FontBitmap* bitmap) const {
  return bitmap->GetDescent();
}

// One glyph quad offset by (ox, oy) at depth z, inside glBegin(GL_QUADS).
static void GlyphQuad(const FontBitmap* bitmap, char c, int ox, int oy, float z) {
  float u1, v1, u2, v2;
  bitmap->GetTexCoords(c, &u1, &v1, &u2, &v2);
  int x1 = bitmap->GetX1(c) + ox, x2 = bitmap->GetX2(c) + 1 + ox;
  int y1 = bitmap->GetY1(c) + oy, y2 = bitmap->GetY2(c) + 1 + oy;
  glTexCoord2f(u1, v1);
  glVertex3f((float)x1, (float)y1, z);
  glTexCoord2f(u2, v1);
  glVertex3f((float)x2, (float)y1, z);
  glTexCoord2f(u2, v2);
  glVertex3f((float)x2, (float)y2, z);
  glTexCoord2f(u1, v2);
  glVertex3f((float)x1, (float)y2, z);
}

static bool HasInk(const FontBitmap* bitmap, char c) {
  return bitmap->HasBitmap(c) && bitmap->GetX2(c) >= bitmap->GetX1(c) &&
         bitmap->GetY2(c) >= bitmap->GetY1(c);
}

void Font::RenderChar(const FontBitmap* bitmap, const Texture* texture, char c) const {
  if (!HasInk(bitmap, c)) return;
  glBegin(GL_QUADS);
  GlyphQuad(bitmap, c, 0, 0, 0);
  glEnd();
}

void Font::RenderUnderline(const FontBitmap* bitmap, int x, int y, int width) const {
  int top = y + bitmap->GetUnderlineOffset();
  GlUtils2d::FillRectangle(x, top, x + width - 1, top + bitmap->GetUnderlineThickness() - 1);
}

// ShadowFont

ShadowFont::ShadowFont(FontOutline* outline, bool owns_outline, float dx_factor, float dy_factor,
                       float brightness)
    : Font(outline, owns_outline),
      dx_factor_(dx_factor),
      dy_factor_(dy_factor),
      brightness_(brightness) {}

ShadowFont* ShadowFont::Load(InputStream stream, float dx_factor, float dy_factor,
                             float brightness) {
  FontOutline* outline = FontOutline::Load(stream);
  return outline ? new ShadowFont(outline, true, dx_factor, dy_factor, brightness) : nullptr;
}

// Rounds away from zero to the next whole number beyond s, so never to 0.
static int ShadowOffset(float s) {
  return s >= 0 ? (int)(s + 1) : (int)(s - 1);
}

int ShadowFont::GetShadowDx(const FontBitmap* bitmap) const {
  return ShadowOffset(dx_factor_ * bitmap->GetAscent());
}

int ShadowFont::GetShadowDy(const FontBitmap* bitmap) const {
  return ShadowOffset(dy_factor_ * bitmap->GetAscent());
}

int ShadowFont::GetX1(const FontBitmap* bitmap, char c) const {
  return bitmap->GetX1(c) + std::min(GetShadowDx(bitmap), 0);
}

int ShadowFont::GetX2(const FontBitmap* bitmap, char c) const {
  return bitmap->GetX2(c) + std::max(GetShadowDx(bitmap), 0);
}

int ShadowFont::GetAscent(const FontBitmap* bitmap) const {
  return bitmap->GetAscent() + std::max(-GetShadowDy(bitmap), 0);
}

int ShadowFont::GetDescent(const FontBitmap* bitmap) const {
  return bitmap->GetDescent() + std::max(GetShadowDy(bitmap), 0);
}

void ShadowFont::RenderChar(const FontBitmap* bitmap, const Texture* texture, char c) const {
  if (!HasInk(bitmap, c)) return;
  glBegin(GL_QUADS);
  GlyphQuad(bitmap, c, GetShadowDx(bitmap), GetShadowDy(bitmap), 1 - brightness_);
  GlyphQuad(bitmap, c, 0, 0, 0);
  glEnd();
}

static void FlatQuad(int x1, int y1, int x2, int y2, float z) {
  glVertex3f((float)x1, (float)y1, z);
  glVertex3f((float)x2, (float)y1, z);
  glVertex3f((float)x2, (float)y2, z);
  glVertex3f((float)x1, (float)y2, z);
}

void ShadowFont::RenderUnderline(const FontBitmap* bitmap, int x, int y, int width) const {
  int top = y + bitmap->GetUnderlineOffset();
  int bottom = top + bitmap->GetUnderlineThickness();
  int dx = GetShadowDx(bitmap), dy = GetShadowDy(bitmap);
  glBegin(GL_QUADS);
  FlatQuad(x + dx, top + dy, x + width + dx, bottom + dy, 1 - brightness_);
  FlatQuad(x, top, x + width, bottom, 0);
  glEnd();
}

// GradientFont

GradientFont::GradientFont(FontOutline* outline, bool owns_outline, float top, float bottom,
                           const std::vector<float>& mid_pos,
                           const std::vector<float>& mid_brightness)
    : Font(outline, owns_outline) {
  ASSERT(mid_pos.size() == mid_brightness.size());
  pos_.push_back(-1);
  brightness_.push_back(top);
  for (size_t i = 0; i < mid_pos.size(); i++) {
    ASSERT(mid_pos[i] > -1 && mid_pos[i] < 1 && (i == 0 || mid_pos[i] > mid_pos[i - 1]));
    pos_.push_back(mid_pos[i]);
    brightness_.push_back(mid_brightness[i]);
  }
  pos_.push_back(1);
  brightness_.push_back(bottom);
}

GradientFont::GradientFont(FontOutline* outline, float top, float bottom,
                           const std::vector<float>& mid_pos,
                           const std::vector<float>& mid_brightness)
    : GradientFont(outline, false, top, bottom, mid_pos, mid_brightness) {}

GradientFont::GradientFont(FontOutline* outline, float top, float bottom, float mid_pos,
                           float mid_brightness)
    : GradientFont(outline, false, top, bottom, std::vector<float>{mid_pos},
                   std::vector<float>{mid_brightness}) {}

GradientFont::GradientFont(FontOutline* outline, float top, float bottom)
    : GradientFont(outline, false, top, bottom, {}, {}) {}

GradientFont* GradientFont::Load(InputStream stream, float top, float bottom,
                                 const std::vector<float>& mid_pos,
                                 const std::vector<float>& mid_brightness) {
  FontOutline* outline = FontOutline::Load(stream);
  return outline ? new GradientFont(outline, true, top, bottom, mid_pos, mid_brightness) : nullptr;
}

std::vector<std::pair<int, float>> GradientFont::GetColors(const FontBitmap* bitmap, int y1,
                                                           int y2) const {
  std::vector<std::pair<int, float>> rows;
  auto row_of = [&](size_t i) {
    return (int)(pos_[i] < 0 ? pos_[i] * bitmap->GetAscent() : pos_[i] * bitmap->GetDescent());
  };
  auto between = [&](size_t i, int row) {
    if (i == 0) return brightness_[0];
    int r0 = row_of(i - 1), r1 = row_of(i);
    if (r1 == r0) return brightness_[i];
    return brightness_[i - 1] + (brightness_[i] - brightness_[i - 1]) * (row - r0) / (r1 - r0);
  };
  for (size_t i = 0; i < pos_.size(); i++) {
    int row = row_of(i);
    if (rows.empty() && row > y1) rows.emplace_back(y1, between(i, y1));
    if (row >= y1 && row <= y2) rows.emplace_back(row, brightness_[i]);
    if (row > y2) {
      rows.emplace_back(y2, between(i, y2));
      break;
    }
  }
  // Rows beyond the last stop keep its brightness; a strip needs two rows.
  if (rows.empty()) rows.emplace_back(y1, brightness_.back());
  if (rows.size() == 1 || rows.back().first != y2) rows.emplace_back(y2, rows.back().second);
  return rows;
}

// A strip over the given rows: the first row's top edge, then each later row's
// bottom edge, from x1 to x2 with texture u from u1 to u2 and v from v1 to v2.
static void GradientStrip(const std::vector<std::pair<int, float>>& rows, int oy, float x1,
                          float x2, float u1, float u2, float v1, float v2) {
  int y1 = rows.front().first, span = rows.back().first + 1 - y1;
  glBegin(GL_QUAD_STRIP);
  for (size_t i = 0; i < rows.size(); i++) {
    int edge = rows[i].first + (i == 0 ? 0 : 1);
    float v = v1 + (v2 - v1) * (edge - y1) / span;
    float z = 1 - rows[i].second;
    glTexCoord2f(u1, v);
    glVertex3f(x1, (float)(edge + oy), z);
    glTexCoord2f(u2, v);
    glVertex3f(x2, (float)(edge + oy), z);
  }
  glEnd();
}

void GradientFont::RenderChar(const FontBitmap* bitmap, const Texture* texture, char c) const {
  if (!HasInk(bitmap, c)) return;
  float u1, v1, u2, v2;
  bitmap->GetTexCoords(c, &u1, &v1, &u2, &v2);
  GradientStrip(GetColors(bitmap, bitmap->GetY1(c), bitmap->GetY2(c)), 0, (float)bitmap->GetX1(c),
                (float)(bitmap->GetX2(c) + 1), u1, u2, v1, v2);
}

void GradientFont::RenderUnderline(const FontBitmap* bitmap, int x, int y, int width) const {
  int top = bitmap->GetUnderlineOffset();
  int bottom = top + bitmap->GetUnderlineThickness() - 1;
  GradientStrip(GetColors(bitmap, top, bottom), y, (float)x, (float)(x + width), 0, 0, 0, 0);
}

// TextRendererDisplayLists

TextRendererDisplayLists::TextRendererDisplayLists(const Font* font, const FontBitmap* bitmap)
    : DisplayLists(FontBitmap::kCharCount),
      font_(font),
      bitmap_(bitmap),
      texture_(bitmap->GetTexture()) {}

void TextRendererDisplayLists::Render(int index) const {
  char c = (char)index;
  font_->RenderChar(bitmap_, texture_, c);
  glTranslatef((float)font_->GetDx(bitmap_, c), 0, 0);
}

// TextRenderer

TextRenderer::TextRenderer(const Font* font, const FontBitmap* bitmap, int size, unsigned int flags)
    : lists_(font, bitmap), font_(font), bitmap_(bitmap), size_(size), flags_(flags) {
  for (int i = 0; i < kTableSize; i++) {
    const char c = (char)i;
    const bool has_glyph = FontBitmap::InRange(c);
    advance_[i] = has_glyph ? font->GetDx(bitmap, c) : 0;
    extended_[i] = has_glyph ? std::max(advance_[i], font->GetX2(bitmap, c) + 1) : 0;
    left_[i] = has_glyph ? font->GetX1(bitmap, c) : 0;
  }
}

void TextRenderer::FreeRef(TextRenderer* renderer) {
  renderer->font_->Release(renderer);
}

int TextRenderer::GetTextWidth(const std::string& text, bool trim_left, bool extend_right) const {
  if (text.empty()) return 0;
  int width = 0;
  for (char c : text) width += advance_[(unsigned char)c];
  const int first = (unsigned char)text.front(), last = (unsigned char)text.back();
  if (trim_left) width -= left_[first];
  if (extend_right) width += extended_[last] - advance_[last];
  return width;
}

void TextRenderer::Print(int x, int y, const std::string& text, const Color& color) const {
  if (text.empty()) return;
  // Only codes 0 to 127 have display lists; anything else would call lists
  // outside the block.
  std::string chars;
  chars.reserve(text.size());
  for (char c : text)
    if (FontBitmap::InRange(c)) chars.push_back(c);

  GLboolean had_fog = glIsEnabled(GL_FOG);
  GLfloat fog_color[4], fog_start, fog_end;
  GLint fog_mode;
  if (had_fog) {
    glGetFloatv(GL_FOG_COLOR, fog_color);
    glGetFloatv(GL_FOG_START, &fog_start);
    glGetFloatv(GL_FOG_END, &fog_end);
    glGetIntegerv(GL_FOG_MODE, &fog_mode);
  }
  static const GLfloat kBlack[4] = {0, 0, 0, 0};
  glEnable(GL_FOG);
  glFogfv(GL_FOG_COLOR, kBlack);
  glFogf(GL_FOG_START, 0);
  glFogf(GL_FOG_END, 1);
  glFogi(GL_FOG_MODE, GL_LINEAR);

  int px = x - font_->GetX1(bitmap_, text[0]);
  int py = y + GetAscent();
  glColor4f(color.r, color.g, color.b, color.a);
  if (flags_ & kFontUnderline) {
    glDisable(GL_TEXTURE_2D);
    font_->RenderUnderline(bitmap_, px, py, GetTextWidth(text, true, true));
  }

  glMatrixMode(GL_MODELVIEW);
  const Texture* texture = bitmap_->GetTexture();
  ASSERT(texture->gl_id_);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, texture->gl_id_);
  glPushMatrix();
  glTranslatef((float)px, (float)py, 0);
  lists_.Call((int)chars.size(), GL_BYTE, chars.data());
  glPopMatrix();
  glDisable(GL_TEXTURE_2D);

  if (had_fog) {
    glFogfv(GL_FOG_COLOR, fog_color);
    glFogf(GL_FOG_START, fog_start);
    glFogf(GL_FOG_END, fog_end);
    glFogi(GL_FOG_MODE, fog_mode);
  } else {
    glDisable(GL_FOG);
  }
}
