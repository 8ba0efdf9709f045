// Fonts and text rendering.
//
// A FontOutline is a scalable font file opened with FreeType. For every pixel
// size and bold/italic style in use it renders the glyphs of character codes
// 0 to 127 into one shared, reference-counted FontBitmap: an alpha-only
// texture sheet with the glyph metrics. A Font adds a drawing style (plain,
// drop shadow or vertical gradient) and hands out reference-counted
// TextRenderers, one per size and full style, that measure and print strings.
// Characters 128 to 255 have no glyph: they measure 0 and are not drawn.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Tarn/Color.h"
#include "Tarn/Image.h"
#include "Tarn/InputStream.h"
#include "Tarn/OpenGl.h"
#include "Tarn/Texture.h"

struct FT_LibraryRec_;
struct FT_FaceRec_;

// Style flags.
enum : unsigned int {
  kFontBold = 1,
  kFontItalic = 2,
  kFontUnderline = 4,
};

// The process's one FreeType library handle.
class FreeTypeLibrary {
 public:
  // Initialises FreeType on first use; null (and another try next time) on failure.
  static FT_LibraryRec_* Get();
  static void ShutDown();

 private:
  static FT_LibraryRec_* library_;
};

class FontBitmap;

class FontOutline {
 public:
  // Null when the stream is not valid or the data is not a scalable font.
  static FontOutline* Load(InputStream stream);
  FontOutline(const FontOutline&) = delete;
  FontOutline& operator=(const FontOutline&) = delete;
  ~FontOutline();

  // The shared sheet for a size and style (the underline bit is ignored).
  FontBitmap* AddRef(int size, unsigned int flags) const;
  void FreeRef(int size, unsigned int flags) const;

 private:
  using Key = std::pair<int, unsigned int>;

  FontOutline(FT_FaceRec_* face, unsigned char* data);
  FontBitmap* BuildBitmap(int size, unsigned int flags) const;
  int CapSize(int size, unsigned int flags) const;

  mutable std::map<Key, FontBitmap*> bm_map_;
  FT_FaceRec_* face_;
  unsigned char* data_;
};

// One glyph's rendered pixels and metrics, before it is placed in a sheet.
struct GlyphBitmap {
  bool has_bitmap = false;
  int x1 = 0, y1 = 0, x2 = -1, y2 = -1;  // ink box relative to the pen, inclusive
  int dx = 0;                            // advance
  std::vector<unsigned char> pixels;     // (x2 - x1 + 1) x (y2 - y1 + 1) grey bytes
};

class FontBitmap {
 public:
  static constexpr int kCharCount = 128;

  // Lays out the glyphs in a sheet no wider or taller than max_side and uploads
  // it. Check IsValid: a layout that cannot fit leaves the bitmap invalid.
  FontBitmap(const GlyphBitmap* glyphs, int max_side);
  FontBitmap(const FontBitmap&) = delete;
  FontBitmap& operator=(const FontBitmap&) = delete;
  ~FontBitmap();

  bool IsValid() const { return texture_ != nullptr; }
  const Texture* GetTexture() const { return texture_; }
  const Image* GetImage() const { return image_; }
  int GetWidth() const { return width_; }
  int GetHeight() const { return height_; }

  // Per-character metrics; 0 (and no bitmap) for codes outside 0 to 127.
  bool HasBitmap(char c) const { return InRange(c) && x_[Index(c)] >= 0; }
  int GetSheetX(char c) const { return InRange(c) ? x_[Index(c)] : -1; }
  int GetSheetY(char c) const { return InRange(c) ? y_[Index(c)] : -1; }
  int GetX1(char c) const { return InRange(c) ? x1_[Index(c)] : 0; }
  int GetY1(char c) const { return InRange(c) ? y1_[Index(c)] : 0; }
  int GetX2(char c) const { return InRange(c) ? x2_[Index(c)] : -1; }
  int GetY2(char c) const { return InRange(c) ? y2_[Index(c)] : -1; }
  int GetDx(char c) const { return InRange(c) ? dx_[Index(c)] : 0; }
  int GetDescent() const { return descent_; }
  int GetAscent() const { return ascent_; }
  int GetUnderlineOffset() const { return underline_offset_; }
  int GetUnderlineThickness() const { return underline_thickness_; }

  // Sheet coordinates of c's glyph box.
  void GetTexCoords(char c, float* u1, float* v1, float* u2, float* v2) const;

  static bool InRange(char c) { return (unsigned char)c < kCharCount; }

 private:
  friend class FontOutline;
  static int Index(char c) { return (unsigned char)c; }
  bool Layout(const GlyphBitmap* glyphs, int max_side);

  int ref_count_ = 1;
  Texture* texture_ = nullptr;
  Image* image_ = nullptr;
  int width_ = 0, height_ = 0;
  int x_[kCharCount], y_[kCharCount];
  int x1_[kCharCount], y1_[kCharCount], x2_[kCharCount], y2_[kCharCount];
  int dx_[kCharCount];
  int descent_ = 0, ascent_ = 0, underline_offset_ = 0, underline_thickness_ = 1;
};

class TextRenderer;

// One vertex of a glyph quad, laid out as GL_T2F_V3F. Depth carries the
// shading (see Font.cpp).
struct TextVertex {
  float u, v;
  float x, y, z;
};

class Font {
 public:
  // Does not own the outline.
  explicit Font(FontOutline* outline);
  Font(FontOutline* outline, bool owns_outline);
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;
  virtual ~Font();

  // A font owning its outline; null when the outline does not load.
  static Font* Load(InputStream stream);
  // Whether a Font lives at this address.
  static bool IsLive(const void* address);

  // The shared renderer for a size and style; release it with FreeRef.
  TextRenderer* AddRef(int size, unsigned int flags) const;
  void FreeRef(int size, unsigned int flags) const;

  const FontOutline* GetOutline() const { return outline_; }

  virtual int GetX1(const FontBitmap* bitmap, char c) const;
  virtual int GetX2(const FontBitmap* bitmap, char c) const;
  virtual int GetDx(const FontBitmap* bitmap, char c) const;
  virtual int GetAscent(const FontBitmap* bitmap) const;
  virtual int GetDescent(const FontBitmap* bitmap) const;
  // Appends the quads of c's glyph, pen on the baseline at (x, y), in drawing
  // order.
  virtual void AddCharQuads(const FontBitmap* bitmap, char c, int x, int y,
                            std::vector<TextVertex>* quads) const;
  // Whether drawing darkens vertices through their depth (see Print).
  virtual bool IsShaded() const { return false; }
  // Draws c's glyph relative to the pen on the baseline, texture bound.
  void RenderChar(const FontBitmap* bitmap, const Texture* texture, char c) const;
  // Draws the underline from x, for width pixels, below baseline y.
  virtual void RenderUnderline(const FontBitmap* bitmap, int x, int y, int width) const;

 private:
  friend class TextRenderer;
  using Key = std::pair<int, unsigned int>;

  void Release(TextRenderer* renderer) const;

  mutable std::map<Key, TextRenderer*> rend_map_;
  // The renderer handed out last: text mostly asks for the same style again.
  mutable TextRenderer* last_ = nullptr;
  FontOutline* outline_;
  bool owns_outline_;
};

// Draws a copy of each glyph, darker, behind it at an offset proportional to
// the ascent.
class ShadowFont : public Font {
 public:
  ShadowFont(FontOutline* outline, bool owns_outline, float dx_factor, float dy_factor,
             float brightness);
  static ShadowFont* Load(InputStream stream, float dx_factor, float dy_factor, float brightness);

  // The shadow's offset in pixels at a bitmap: never 0 in either direction.
  int GetShadowDx(const FontBitmap* bitmap) const;
  int GetShadowDy(const FontBitmap* bitmap) const;

  int GetX1(const FontBitmap* bitmap, char c) const override;
  int GetX2(const FontBitmap* bitmap, char c) const override;
  int GetAscent(const FontBitmap* bitmap) const override;
  int GetDescent(const FontBitmap* bitmap) const override;
  bool IsShaded() const override { return true; }
  void AddCharQuads(const FontBitmap* bitmap, char c, int x, int y,
                    std::vector<TextVertex>* quads) const override;
  void RenderUnderline(const FontBitmap* bitmap, int x, int y, int width) const override;

 private:
  float dx_factor_, dy_factor_, brightness_;
};

// Shades glyphs vertically through brightness stops: position -1 is the
// ascent line, 0 the baseline, +1 the descent line.
class GradientFont : public Font {
 public:
  // Middle positions lie strictly between -1 and 1 in increasing order.
  GradientFont(FontOutline* outline, bool owns_outline, float top, float bottom,
               const std::vector<float>& mid_pos, const std::vector<float>& mid_brightness);
  GradientFont(FontOutline* outline, float top, float bottom, const std::vector<float>& mid_pos,
               const std::vector<float>& mid_brightness);
  GradientFont(FontOutline* outline, float top, float bottom, float mid_pos, float mid_brightness);
  GradientFont(FontOutline* outline, float top, float bottom);
  static GradientFont* Load(InputStream stream, float top, float bottom,
                            const std::vector<float>& mid_pos,
                            const std::vector<float>& mid_brightness);

  // The (row, brightness) pairs that shade rows y1 to y2 (relative to the
  // baseline): starts at y1, ends at y2, with every stop in between.
  std::vector<std::pair<int, float>> GetColors(const FontBitmap* bitmap, int y1, int y2) const;

  bool IsShaded() const override { return true; }
  void AddCharQuads(const FontBitmap* bitmap, char c, int x, int y,
                    std::vector<TextVertex>* quads) const override;
  void RenderUnderline(const FontBitmap* bitmap, int x, int y, int width) const override;

 private:
  std::vector<float> pos_, brightness_;
};

class TextRenderer {
 public:
  // Releases a renderer obtained from Font::AddRef.
  static void FreeRef(TextRenderer* renderer);

  // Width of one character: its advance, with extend_right at least up to its
  // ink's right edge, with trim_left without the space left of its ink.
  int GetCharWidth(char c, bool trim_left, bool extend_right) const {
    const int i = (unsigned char)c;
    return (extend_right ? extended_[i] : advance_[i]) - (trim_left ? left_[i] : 0);
  }
  // Sum of the character widths, trimming the first and extending the last.
  int GetTextWidth(const std::string& text, bool trim_left, bool extend_right) const;
  // Prints text with the top-left of its box (ascent + descent + 1 rows high)
  // at (x, y), in one draw call. Codes 128 to 255 are skipped.
  void Print(int x, int y, const std::string& text, const Color& color) const;

  const Font* GetFont() const { return font_; }
  const FontBitmap* GetBitmap() const { return bitmap_; }
  int GetSize() const { return size_; }
  unsigned int GetFlags() const { return flags_; }
  int GetAscent() const { return font_->GetAscent(bitmap_); }
  int GetDescent() const { return font_->GetDescent(bitmap_); }
  int GetRefCount() const { return ref_count_; }

 private:
  friend class Font;
  TextRenderer(const Font* font, const FontBitmap* bitmap, int size, unsigned int flags);
  TextRenderer(const TextRenderer&) = delete;
  TextRenderer& operator=(const TextRenderer&) = delete;
  ~TextRenderer() = default;

  // Font metrics do not change, so widths come from tables: indexed by the
  // byte, 0 for 128 to 255 which have no glyphs.
  static constexpr int kTableSize = 256;

  int ref_count_ = 1;
  const Font* font_;
  const FontBitmap* bitmap_;
  int size_;
  unsigned int flags_;
  int advance_[kTableSize];   // the advance
  int extended_[kTableSize];  // at least up to the ink's right edge
  int left_[kTableSize];      // the space left of the ink
};
