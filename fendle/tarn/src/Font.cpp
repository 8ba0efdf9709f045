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

// The font does not own this outline, so the caller must keep it alive and delete it.
Font::Font(FontOutline* outline) : Font(outline, false) {}

// Only membership is tested and the address is never dereferenced, so any pointer may be passed.
bool Font::IsLive(const void* address) {
  return liveFonts().count(address) > 0;
}

Font::Font(FontOutline* outline, bool owns_outline)
    : outline_(outline), owns_outline_(owns_outline) {
  liveFonts().insert(this);
}

Font::~Font() {
  liveFonts().erase(this);
  // Only fonts created by a Load function own their outline.
  if (owns_outline_) delete outline_;
  auto* rend_map = &rend_map_;
  // Every renderer handed out by AddRef must be released before the font is destroyed.
  ASSERT(rend_map->size() == 0);
}

Font* Font::Load(InputStream stream) {
  FontOutline* outline = FontOutline::Load(stream);
  // On a failed outline load this returns null and creates no font.
  return outline ? new Font(outline, true) : nullptr;
}

// Keeps one renderer per (size, flags) pair, and last_ short-circuits repeated requests for the
// same pair. A newly created renderer returns before the increment at the end. Only a renderer
// found in the cache or in last_ has its count raised.
TextRenderer* Font::AddRef(int size, unsigned int flags) const {
  if (last_ == nullptr || last_->size_ != size || last_->flags_ != flags) {
    auto it = rend_map_.find(Key(size, flags));
    if (it == rend_map_.end()) {
      // Takes one outline reference per renderer, which is matched by the outline FreeRef in
      // Release.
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
  // The pair must have been obtained through AddRef.
  ASSERT(it != rend_map_.end());
  Release(it->second);
}

void Font::Release(TextRenderer* renderer) const {
  if (--renderer->ref_count_ > 0) return;
  // Size and flags are copied out because the renderer is deleted before the outline is freed.
  const int size = renderer->size_;
  const unsigned int flags = renderer->flags_;
  // Clears the cache so AddRef cannot hand back the deleted renderer.
  if (last_ == renderer) last_ = nullptr;
  rend_map_.erase(Key(size, flags));
  delete renderer;
  outline_->FreeRef(size, flags);
}

// The base font passes bitmap metrics through unchanged; ShadowFont widens them to cover its
// shadow.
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

// GL_T2F_V3F reads two texture floats, then three position floats, which is the {u, v, x, y, z}
// order used below.
static_assert(sizeof(TextVertex) == 5 * sizeof(float), "TextVertex must match GL_T2F_V3F");

// Scratch space for the quads of one print: drawing happens on the main thread
// only, one print at a time.
static std::vector<TextVertex>& scratchQuads() {
  static auto* quads = new std::vector<TextVertex>;
  return *quads;
}

// Draws quads in one call, leaving the client arrays as they were.
static void DrawQuads(const std::vector<TextVertex>& quads) {
  if (quads.empty()) return;
  // Saving and restoring the client array state keeps the caller's enabled arrays and pointers
  // intact.
  glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
  glInterleavedArrays(GL_T2F_V3F, 0, quads.data());
  glDrawArrays(GL_QUADS, 0, (GLsizei)quads.size());
  glPopClientAttrib();
}

// One glyph quad with its top-left ink corner at (x1, y1) relative to (ox, oy),
// at depth z.
static void AddGlyphQuad(const FontBitmap* bitmap, char c, int ox, int oy, float z,
                         std::vector<TextVertex>* quads) {
  float u1, v1, u2, v2;
  bitmap->GetTexCoords(c, &u1, &v1, &u2, &v2);
  // X2 and Y2 are the last ink pixels, inclusive, so one is added to reach the far edge. With X1 =
  // 2 and X2 = 5, the quad spans 2 to 6, which is 4 pixels.
  float x1 = (float)(bitmap->GetX1(c) + ox), x2 = (float)(bitmap->GetX2(c) + 1 + ox);
  float y1 = (float)(bitmap->GetY1(c) + oy), y2 = (float)(bitmap->GetY2(c) + 1 + oy);
  quads->push_back({u1, v1, x1, y1, z});
  quads->push_back({u2, v1, x2, y1, z});
  quads->push_back({u2, v2, x2, y2, z});
  quads->push_back({u1, v2, x1, y2, z});
}

static bool HasInk(const FontBitmap* bitmap, char c) {
  // Glyphs without a bitmap, or with empty extents such as a space, produce no quads.
  return bitmap->HasBitmap(c) && bitmap->GetX2(c) >= bitmap->GetX1(c) &&
         bitmap->GetY2(c) >= bitmap->GetY1(c);
}

void Font::AddCharQuads(const FontBitmap* bitmap, char c, int x, int y,
                        std::vector<TextVertex>* quads) const {
  if (HasInk(bitmap, c)) AddGlyphQuad(bitmap, c, x, y, 0, quads);
}

void Font::RenderChar(const FontBitmap* bitmap, const Texture*, char c) const {
  std::vector<TextVertex>& quads = scratchQuads();
  quads.clear();
  // The glyph is placed with its pen position at (0, 0).
  AddCharQuads(bitmap, c, 0, 0, &quads);
  DrawQuads(quads);
}

void Font::RenderUnderline(const FontBitmap* bitmap, int x, int y, int width) const {
  int top = y + bitmap->GetUnderlineOffset();
  // Both corners are inclusive pixels, hence the minus one. A width of 10 at x = 0 fills 0 to 9.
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
  // For example, 0.3 gives 1, -0.3 gives -1, 0 gives 1, and an exact 2.0 gives 3.
  return s >= 0 ? (int)(s + 1) : (int)(s - 1);
}

int ShadowFont::GetShadowDx(const FontBitmap* bitmap) const {
  // The offset scales with the ascent. A factor of 0.1 with an ascent of 20 gives 2.0, which
  // ShadowOffset turns into 3.
  return ShadowOffset(dx_factor_ * bitmap->GetAscent());
}

int ShadowFont::GetShadowDy(const FontBitmap* bitmap) const {
  return ShadowOffset(dy_factor_ * bitmap->GetAscent());
}

int ShadowFont::GetX1(const FontBitmap* bitmap, char c) const {
  // The ink box grows to the left only for a leftward shadow, and GetX2 grows to the right only
  // for a rightward one.
  return bitmap->GetX1(c) + std::min(GetShadowDx(bitmap), 0);
}

int ShadowFont::GetX2(const FontBitmap* bitmap, char c) const {
  return bitmap->GetX2(c) + std::max(GetShadowDx(bitmap), 0);
}

int ShadowFont::GetAscent(const FontBitmap* bitmap) const {
  // A shadow moved up (negative dy) adds to the ascent; a shadow moved down adds to the descent
  // instead.
  return bitmap->GetAscent() + std::max(-GetShadowDy(bitmap), 0);
}

int ShadowFont::GetDescent(const FontBitmap* bitmap) const {
  return bitmap->GetDescent() + std::max(GetShadowDy(bitmap), 0);
}

void ShadowFont::AddCharQuads(const FontBitmap* bitmap, char c, int x, int y,
                              std::vector<TextVertex>* quads) const {
  if (!HasInk(bitmap, c)) return;
  // The shadow quad goes into the array first, so the glyph quad drawn after it lies on top.
  AddGlyphQuad(bitmap, c, x + GetShadowDx(bitmap), y + GetShadowDy(bitmap), 1 - brightness_, quads);
  AddGlyphQuad(bitmap, c, x, y, 0, quads);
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
  // As with glyphs, the shadow bar is drawn first so the plain bar covers it.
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
  // Stop positions run from -1 at the top of the ascent to 1 at the bottom of the descent. The top
  // and bottom brightness values sit at those ends, and the middle stops lie strictly inside.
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

// Returns (row, brightness) pairs covering rows y1 to y2 relative to the baseline. For example,
// take stops at -1 and 1 with brightness 1.0 and 0.5, an ascent of 10 and a descent of 4, so the
// stops fall on rows -10 and 4. For y1 = -8 and y2 = 2 this yields (-8, about 0.93) and (2, about
// 0.57).
std::vector<std::pair<int, float>> GradientFont::GetColors(const FontBitmap* bitmap, int y1,
                                                           int y2) const {
  std::vector<std::pair<int, float>> rows;
  auto row_of = [&](size_t i) {
    // Negative positions scale by the ascent and positive ones by the descent, and the result is
    // truncated towards zero.
    return (int)(pos_[i] < 0 ? pos_[i] * bitmap->GetAscent() : pos_[i] * bitmap->GetDescent());
  };
  auto between = [&](size_t i, int row) {
    if (i == 0) return brightness_[0];
    int r0 = row_of(i - 1), r1 = row_of(i);
    // When two stops fall on the same row, the later stop's brightness is used, which avoids
    // dividing by zero.
    if (r1 == r0) return brightness_[i];
    return brightness_[i - 1] + (brightness_[i] - brightness_[i - 1]) * (row - r0) / (r1 - r0);
  };
  for (size_t i = 0; i < pos_.size(); i++) {
    int row = row_of(i);
    // If the first stop at or below y1 lies past it, the brightness at y1 is interpolated so the
    // strip starts at the glyph's top.
    if (rows.empty() && row > y1) rows.emplace_back(y1, between(i, y1));
    if (row >= y1 && row <= y2) rows.emplace_back(row, brightness_[i]);
    if (row > y2) {
      rows.emplace_back(y2, between(i, y2));
      break;
    }
  }
  // Rows beyond the last stop keep its brightness; a strip needs two rows.
  if (rows.empty()) rows.emplace_back(y1, brightness_.back());
  // Makes sure the last entry is y2 and that there are at least two rows.
  if (rows.size() == 1 || rows.back().first != y2) rows.emplace_back(y2, rows.back().second);
  return rows;
}

// A strip over the given rows as quads: the first row's top edge, then each
// later row's bottom edge, from x1 to x2 with texture u from u1 to u2 and v
// from v1 to v2, moved down by oy. Each quad starts at its lower left corner so
// that it is split into triangles as a quad strip would be.
static void AddGradientStrip(const std::vector<std::pair<int, float>>& rows, int oy, float x1,
                             float x2, float u1, float u2, float v1, float v2,
                             std::vector<TextVertex>* quads) {
  // span counts pixels inclusively, so v runs from v1 at the top edge to v2 just past the last
  // row.
  int y1 = rows.front().first, span = rows.back().first + 1 - y1;
  auto vertex = [&](size_t i, bool right) {
    int edge = rows[i].first + (i == 0 ? 0 : 1);
    float v = v1 + (v2 - v1) * (edge - y1) / span;
    // The vertex depth is 1 minus brightness, so fog produces the stop's brightness.
    return TextVertex{right ? u2 : u1, v, right ? x2 : x1, (float)(edge + oy), 1 - rows[i].second};
  };
  for (size_t i = 1; i < rows.size(); i++) {
    quads->push_back(vertex(i, false));
    quads->push_back(vertex(i - 1, false));
    quads->push_back(vertex(i - 1, true));
    quads->push_back(vertex(i, true));
  }
}

void GradientFont::AddCharQuads(const FontBitmap* bitmap, char c, int x, int y,
                                std::vector<TextVertex>* quads) const {
  if (!HasInk(bitmap, c)) return;
  float u1, v1, u2, v2;
  bitmap->GetTexCoords(c, &u1, &v1, &u2, &v2);
  // The rows are the glyph's own Y1 to Y2, and y moves them down to the pen's baseline.
  AddGradientStrip(GetColors(bitmap, bitmap->GetY1(c), bitmap->GetY2(c)), y,
                   (float)(bitmap->GetX1(c) + x), (float)(bitmap->GetX2(c) + 1 + x), u1, u2, v1, v2,
                   quads);
}

void GradientFont::RenderUnderline(const FontBitmap* bitmap, int x, int y, int width) const {
  int top = bitmap->GetUnderlineOffset();
  int bottom = top + bitmap->GetUnderlineThickness() - 1;
  std::vector<TextVertex>& quads = scratchQuads();
  quads.clear();
  // Print turns texturing off before drawing an underline, so the zero texture coordinates have no
  // effect.
  AddGradientStrip(GetColors(bitmap, top, bottom), y, (float)x, (float)(x + width), 0, 0, 0, 0,
                   &quads);
  DrawQuads(quads);
}

// TextRenderer

namespace {

// The caller's fog, kept while printing shades through linear fog towards
// black from depth 0 to depth 1: a vertex at depth 1 - b is drawn at
// brightness b.
struct FogState {
  GLboolean enabled = GL_FALSE;
  GLfloat color[4], start, end;
  GLint mode;

  void SetShading() {
    // The caller's fog settings are read only when fog was enabled; otherwise Restore just
    // disables fog again.
    enabled = glIsEnabled(GL_FOG);
    if (enabled) {
      glGetFloatv(GL_FOG_COLOR, color);
      glGetFloatv(GL_FOG_START, &start);
      glGetFloatv(GL_FOG_END, &end);
      glGetIntegerv(GL_FOG_MODE, &mode);
    }
    static const GLfloat kBlack[4] = {0, 0, 0, 0};
    glEnable(GL_FOG);
    glFogfv(GL_FOG_COLOR, kBlack);
    glFogf(GL_FOG_START, 0);
    glFogf(GL_FOG_END, 1);
    glFogi(GL_FOG_MODE, GL_LINEAR);
  }

  void Restore() const {
    if (!enabled) {
      glDisable(GL_FOG);
      return;
    }
    glFogfv(GL_FOG_COLOR, color);
    glFogf(GL_FOG_START, start);
    glFogf(GL_FOG_END, end);
    glFogi(GL_FOG_MODE, mode);
  }
};

}  // namespace

TextRenderer::TextRenderer(const Font* font, const FontBitmap* bitmap, int size, unsigned int flags)
    : font_(font), bitmap_(bitmap), size_(size), flags_(flags) {
  // Builds per-code tables indexed by unsigned char. Codes outside FontBitmap's range get zeros.
  for (int i = 0; i < kTableSize; i++) {
    const char c = (char)i;
    const bool has_glyph = FontBitmap::InRange(c);
    advance_[i] = has_glyph ? font->GetDx(bitmap, c) : 0;
    // Records how far the ink reaches, when that is past the advance. An advance of 8 with X2 = 9
    // gives 10.
    extended_[i] = has_glyph ? std::max(advance_[i], font->GetX2(bitmap, c) + 1) : 0;
    left_[i] = has_glyph ? font->GetX1(bitmap, c) : 0;
  }
}

void TextRenderer::FreeRef(TextRenderer* renderer) {
  // Hands the renderer back to its own font, which drops the reference.
  renderer->font_->Release(renderer);
}

int TextRenderer::GetTextWidth(const std::string& text, bool trim_left, bool extend_right) const {
  if (text.empty()) return 0;
  int width = 0;
  // Casting to unsigned char keeps codes above 127 from becoming negative indices.
  for (char c : text) width += advance_[(unsigned char)c];
  const int first = (unsigned char)text.front(), last = (unsigned char)text.back();
  // Trimming removes the first glyph's left bearing, and extending swaps the last advance for its
  // ink reach. For "ab" with advances 6 and 7, left_['a'] = 1 and extended_['b'] = 9, the result
  // is 13 - 1 + 2 = 14.
  if (trim_left) width -= left_[first];
  if (extend_right) width += extended_[last] - advance_[last];
  return width;
}

void TextRenderer::Print(int x, int y, const std::string& text, const Color& color) const {
  if (text.empty()) return;
  // Plain glyphs lie at depth 0, where fog changes nothing: leave it alone.
  const bool shaded = font_->IsShaded() || glIsEnabled(GL_FOG);
  FogState fog;
  if (shaded) fog.SetShading();
  // px is shifted so the first glyph's ink starts at x, and py puts the baseline one ascent below
  // y, so y is the text's top.
  int px = x - font_->GetX1(bitmap_, text[0]);
  int py = y + GetAscent();
  glColor4f(color.r, color.g, color.b, color.a);
  if (flags_ & kFontUnderline) {
    glDisable(GL_TEXTURE_2D);
    // The underline is drawn before the glyphs, so the glyphs cover it.
    font_->RenderUnderline(bitmap_, px, py, GetTextWidth(text, true, true));
  }

  const Texture* texture = bitmap_->GetTexture();
  ASSERT(texture->gl_id_);
  // Codes 128 to 255 have no glyph and no advance.
  std::vector<TextVertex>& quads = scratchQuads();
  quads.clear();
  for (char c : text) {
    if (!FontBitmap::InRange(c)) continue;
    font_->AddCharQuads(bitmap_, c, px, py, &quads);
    // Only in-range codes advance the pen.
    px += advance_[(unsigned char)c];
  }
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, texture->gl_id_);
  DrawQuads(quads);
  // Texturing is left disabled after printing.
  glDisable(GL_TEXTURE_2D);

  // Restores the caller's fog only when this print changed it.
  if (shaded) fog.Restore();
}
