// Font outlines and the glyph sheets rendered from them.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "Tarn/Font.h"

// FreeTypeLibrary

FT_LibraryRec_* FreeTypeLibrary::library_ = nullptr;

// Creates the shared FreeType library on first use. If initialisation fails it stays null, so each
// later call tries again and every caller must handle a null result.
FT_LibraryRec_* FreeTypeLibrary::Get() {
  if (!library_ && FT_Init_FreeType(&library_) != 0) library_ = nullptr;
  return library_;
}

// FT_Done_FreeType also destroys every face made from the library, so no FontOutline should
// outlive this call; the next Get starts a fresh library.
void FreeTypeLibrary::ShutDown() {
  if (!library_) return;
  FT_Done_FreeType(library_);
  library_ = nullptr;
}

// FontOutline

// Sheets stay within the GL's texture limit, and within 8192 pixels a side
// (64 MB) whatever the GL allows: that holds text well over 400 pixels high.
static int MaxSheetSide() {
  return std::min({GlDataManager::GetMaxTextureSize(), Image::kMaxSize, 8192});
}

FontOutline::FontOutline(FT_FaceRec_* face, unsigned char* data) : face_(face), data_(data) {}

// Reads the whole stream into memory and opens face 0 from that buffer. FreeType keeps reading the
// buffer for as long as the face exists, so the outline owns both and the destructor frees them
// together. Bitmap-only fonts are refused, because glyphs are rasterised at any size and sheared
// for italics.
FontOutline* FontOutline::Load(InputStream stream) {
  if (!stream.IsValid()) return nullptr;
  FT_Library library = FreeTypeLibrary::Get();
  if (!library) return nullptr;
  void* data = nullptr;
  int length = stream.ReadAllData(&data);
  FT_Face face = nullptr;
  if (!data || FT_New_Memory_Face(library, (const FT_Byte*)data, length, 0, &face) != 0) {
    LOG("Font data could not be opened");
    free(data);
    return nullptr;
  }
  if (!FT_IS_SCALABLE(face)) {
    LOG("Font is not scalable");
    FT_Done_Face(face);
    free(data);
    return nullptr;
  }
  return new FontOutline(face, (unsigned char*)data);
}

// Asserts that every bitmap handed out by AddRef has been released through FreeRef.
FontOutline::~FontOutline() {
  auto* bm_map = &bm_map_;
  ASSERT(bm_map->size() == 0);
  FT_Done_Face(face_);
  free(data_);
}

// Bitmaps are shared per (size, flags) with the underline flag masked out, since underline never
// changes the glyph sheet; for example, size 20 bold and size 20 bold underlined share one bitmap.
// A cached bitmap has its count raised; otherwise a new one is built and stored under the key.
FontBitmap* FontOutline::AddRef(int size, unsigned int flags) const {
  Key key(size, flags & ~kFontUnderline);
  auto it = bm_map_.find(key);
  if (it != bm_map_.end()) {
    it->second->ref_count_++;
    return it->second;
  }
  FontBitmap* bitmap = BuildBitmap(size, key.second);
  bm_map_[key] = bitmap;
  return bitmap;
}

// Must pair with an earlier AddRef whose flags give the same key. When the count reaches zero, the
// bitmap is deleted and removed from the map.
void FontOutline::FreeRef(int size, unsigned int flags) const {
  Key key(size, flags & ~kFontUnderline);
  auto* bm_map = &bm_map_;
  ASSERT(bm_map->count(key) > 0);
  FontBitmap* bitmap = bm_map_[key];
  if (--bitmap->ref_count_ == 0) {
    delete bitmap;
    bm_map_.erase(key);
  }
}

// Renders the current glyph slot's bitmap into `glyph`; false when there is none.
static bool RenderGlyph(FT_Face face, bool italic, GlyphBitmap* glyph) {
  FT_GlyphSlot slot = face->glyph;
  if (italic && slot->format == FT_GLYPH_FORMAT_OUTLINE) {
    // The xy term is 19660/65536, about 0.3, so x moves by 0.3 of y and the outline slants before
    // rasterising. CapSize allows the same 0.3 of height as extra width. Bitmap-format slots stay
    // upright.
    FT_Matrix shear = {0x10000, 19660, 0, 0x10000};
    FT_Outline_Transform(&slot->outline, &shear);
  }
  if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return false;
  const FT_Bitmap& bm = slot->bitmap;
  // Only 8-bit grey and 1-bit mono output is copied; any other pixel mode counts as no glyph.
  if (bm.pixel_mode != FT_PIXEL_MODE_GRAY && bm.pixel_mode != FT_PIXEL_MODE_MONO) return false;
  int width = (int)bm.width, rows = (int)bm.rows;
  glyph->has_bitmap = true;
  // Boxes are in pixels relative to the pen on the baseline, with y growing downward (hence the
  // negated bitmap_top), and x2 and y2 are inclusive. A 10-wide bitmap with bitmap_left 1 gives x1
  // = 1 and x2 = 10.
  glyph->x1 = slot->bitmap_left;
  glyph->y1 = -slot->bitmap_top;
  glyph->x2 = glyph->x1 + width - 1;
  glyph->y2 = glyph->y1 + rows - 1;
  // The advance is in 26.6 fixed point; dividing by 64 gives whole pixels, truncated toward zero.
  glyph->dx = (int)(slot->advance.x / 64);
  glyph->pixels.resize((size_t)width * rows);
  int pitch = std::abs(bm.pitch);
  for (int r = 0; r < rows; r++) {
    // A negative pitch means the rows are stored bottom-up, so they are read in reverse to keep
    // the copy top-down.
    const unsigned char* src = bm.buffer + (size_t)(bm.pitch >= 0 ? r : rows - 1 - r) * pitch;
    unsigned char* dst = &glyph->pixels[(size_t)r * width];
    if (bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
      memcpy(dst, src, width);
    } else {
      // Mono rows pack eight pixels per byte, most significant bit first, and each set bit becomes
      // 255.
      for (int j = 0; j < width; j++) dst[j] = (src[j >> 3] & (0x80 >> (j & 7))) ? 255 : 0;
    }
  }
  return true;
}

// Widens every glyph by t pixels: each output pixel is the clamped sum of the
// t + 1 input pixels ending at it.
static void Embolden(GlyphBitmap* glyphs) {
  // t comes from the tallest glyph, so every glyph widens by the same amount. A glyph 45 rows tall
  // gives 44 / 30 + 1 = 2, so each glyph grows 2 pixels wider and advances 2 further.
  int t = 0;
  for (int c = 0; c < FontBitmap::kCharCount; c++)
    if (glyphs[c].has_bitmap) t = std::max(t, (glyphs[c].y2 - glyphs[c].y1) / 30 + 1);
  for (int c = 0; c < FontBitmap::kCharCount; c++) {
    GlyphBitmap& g = glyphs[c];
    if (!g.has_bitmap) continue;
    int width = g.x2 - g.x1 + 1, rows = g.y2 - g.y1 + 1, out_width = width + t;
    std::vector<unsigned char> out((size_t)out_width * rows);
    for (int r = 0; r < rows; r++) {
      const unsigned char* src = &g.pixels[(size_t)r * width];
      unsigned char* dst = &out[(size_t)r * out_width];
      int sum = 0;
      for (int j = 0; j < out_width; j++) {
        if (j < width) sum += src[j];
        if (j - t - 1 >= 0) sum -= src[j - t - 1];
        dst[j] = (unsigned char)std::min(sum, 255);
      }
    }
    g.pixels.swap(out);
    g.x2 += t;
    g.dx += t;
  }
}

// The largest size not above `size` whose biggest glyph could still share a
// sheet of the GL's maximum texture size with the others. It keeps absurd
// sizes from being rasterised at all; the layout has the final word.
int FontOutline::CapSize(int size, unsigned int flags) const {
  size = std::max(size, 1);
  int max_side = MaxSheetSide();
  double upem = face_->units_per_EM > 0 ? face_->units_per_EM : 1000;
  double height = std::max<double>(face_->bbox.yMax - face_->bbox.yMin, upem) * 1.25 / upem;
  double width = std::max<double>(face_->bbox.xMax - face_->bbox.xMin, upem) * 1.25 / upem;
  if (flags & kFontItalic) width += 0.3 * height;
  if (flags & kFontBold) width += height / 30 + 1;
  double per_pixel = std::max(width, height);
  // height and width are the face's bounding box per pixel of requested size, never less than one
  // em, times 1.25 to match BuildBitmap's char size. Example: with an 8192 limit, a box no bigger
  // than the em and no flags, (8192 / 8 - 4) / 1.25 = 816, so a request for 1000 becomes 816.
  int cap = (int)((max_side / 8.0 - 4) / per_pixel);
  return std::max(1, std::min(size, cap));
}

FontBitmap* FontOutline::BuildBitmap(int size, unsigned int flags) const {
  int max_side = MaxSheetSide();
  // Each layout that does not fit retries at four fifths of the size (100, 80, 64, 51, ...). Size
  // 1 is returned whatever its layout gives.
  for (int pixel_size = CapSize(size, flags);; pixel_size = pixel_size * 4 / 5) {
    GlyphBitmap glyphs[FontBitmap::kCharCount];
    // The char size is in 1/64 points, and resolutions of 0 make FreeType use 72 dpi, so the em is
    // pixel_size × 80 / 64 = 1.25 × pixel_size pixels. If the size cannot be set, every glyph
    // stays empty.
    if (FT_Set_Char_Size(face_, 0, (FT_F26Dot6)pixel_size * 80, 0, 0) == 0) {
      for (int c = 0; c < FontBitmap::kCharCount; c++) {
        FT_UInt index = FT_Get_Char_Index(face_, c);
        if (FT_Load_Glyph(face_, index, FT_LOAD_DEFAULT) != 0) continue;
        // A glyph that fails to render is reset, so no partial box or advance survives. A glyph
        // that fails to load was never touched and stays default.
        if (!RenderGlyph(face_, flags & kFontItalic, &glyphs[c])) glyphs[c] = GlyphBitmap();
      }
      if (flags & kFontBold) Embolden(glyphs);
    }
    FontBitmap* bitmap = new FontBitmap(glyphs, max_side);
    if (bitmap->IsValid() || pixel_size <= 1) {
      ASSERT(bitmap->IsValid());
      if (pixel_size < size) LOG("Text size %d reduced to %d to fit a texture", size, pixel_size);
      return bitmap;
    }
    delete bitmap;
  }
}

// FontBitmap

FontBitmap::FontBitmap(const GlyphBitmap* glyphs, int max_side) {
  // Boxes and advances are copied for every character, with or without a bitmap, so glyphs with
  // nothing to draw still keep their advance.
  for (int c = 0; c < kCharCount; c++) {
    x1_[c] = glyphs[c].x1;
    y1_[c] = glyphs[c].y1;
    x2_[c] = glyphs[c].x2;
    y2_[c] = glyphs[c].y2;
    dx_[c] = glyphs[c].dx;
  }
  // If no sheet within max_side holds every glyph, no image or texture is made.
  if (!Layout(glyphs, max_side)) return;

  image_ = new Image(width_, height_, 8);
  unsigned char* data = image_->GetData();
  int stride = image_->GetInternalWidth();
  bool any = false;
  for (int c = 0; c < kCharCount; c++) {
    if (x_[c] < 0) continue;
    int w = x2_[c] - x1_[c] + 1, h = y2_[c] - y1_[c] + 1;
    for (int r = 0; r < h; r++)
      memcpy(data + (size_t)(y_[c] + r) * stride + x_[c], &glyphs[c].pixels[(size_t)r * w], w);
    // Ascent and descent are the extremes over the glyphs that were placed. The first placed glyph
    // sets them outright, with no comparison.
    descent_ = any ? std::max(descent_, y2_[c]) : y2_[c];
    ascent_ = any ? std::max(ascent_, -y1_[c]) : -y1_[c];
    any = true;
  }
  // Descent 9 gives offset 3 and thickness max(4 - 3, 1) = 1; descent 12 gives offset 4 and
  // thickness 2.
  underline_offset_ = descent_ / 3;
  underline_thickness_ = std::max(descent_ / 2 - descent_ / 3, 1);
  texture_ = new Texture(image_, GL_LINEAR, GL_LINEAR);
}

FontBitmap::~FontBitmap() {
  delete texture_;
  delete image_;
}

// Shelf packing in character order, doubling the sheet until everything fits,
// then trimming the height to what the shelves use.
bool FontBitmap::Layout(const GlyphBitmap* glyphs, int max_side) {
  // Both sides double together from 64, and each doubling restarts placement from the first
  // character. Layout fails once the width passes max_side.
  int width = 64, height = 64;
  for (bool fits = false; !fits;) {
    fits = true;
    int x = 0, y = 0, shelf = 0;
    for (int c = 0; c < kCharCount && fits; c++) {
      x_[c] = y_[c] = -1;
      if (!glyphs[c].has_bitmap) continue;
      int w = x2_[c] - x1_[c] + 1, h = y2_[c] - y1_[c] + 1;
      // A glyph that would cross the right edge starts a new shelf, placed below the tallest glyph
      // of the current shelf.
      if (x + w > width) {
        y += shelf;
        x = shelf = 0;
      }
      if (y + h > height || w > width) {
        width *= 2;
        height *= 2;
        if (width > max_side) return false;
        fits = false;
        continue;
      }
      x_[c] = x;
      y_[c] = y;
      x += w;
      shelf = std::max(shelf, h);
    }
    if (!fits) continue;
    // Images are never smaller than 4 rows; a shorter sheet would not match its texture.
    while (height > 4 && height / 2 >= y + shelf) height /= 2;
  }
  // Width is a power of two of at least 64, and height a power of two of at least 4, so both equal
  // the image's internal sizes. For example, a 64×64 pass that uses 20 rows trims to 32.
  width_ = width;
  height_ = height;
  return true;
}

// Dividing by width_ and height_ gives texture coordinates directly, because they match the
// texture's size. A 10-wide glyph at x 54 on a 64-wide sheet spans u 0.84375 to 1. Characters with
// no bitmap get all zeros.
void FontBitmap::GetTexCoords(char c, float* u1, float* v1, float* u2, float* v2) const {
  if (!HasBitmap(c)) {
    *u1 = *v1 = *u2 = *v2 = 0;
    return;
  }
  int i = Index(c);
  *u1 = (float)x_[i] / width_;
  *v1 = (float)y_[i] / height_;
  *u2 = (float)(x_[i] + x2_[i] - x1_[i] + 1) / width_;
  *v2 = (float)(y_[i] + y2_[i] - y1_[i] + 1) / height_;
}
