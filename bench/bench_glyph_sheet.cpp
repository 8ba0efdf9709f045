// Building one glyph sheet (codes 0 to 127 at 32 pixels, the default font)
// against rendering the same 128 glyphs with bare FreeType. No GL context is
// live, so the sheet's texture upload waits and is not counted: this measures
// rasterising, laying out and copying.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "Tarn/Font.h"
#include "Timing.h"

namespace {

constexpr int kSize = 32;
constexpr int kRounds = 5;
constexpr int kCalls = 200;

}  // namespace

int main() {
  const char* path = MISTVALE_SOURCE_DIR "/data/Chunkfive.otf";
  FontOutline* outline = FontOutline::Load(InputStream(path));
  void* data = nullptr;
  int length = InputStream(path).ReadAllData(&data);
  FT_Face face = nullptr;
  if (!outline || !data ||
      FT_New_Memory_Face(FreeTypeLibrary::Get(), (const FT_Byte*)data, length, 0, &face) != 0) {
    fprintf(stderr, "cannot open %s\n", path);
    return 1;
  }

  long ink = 0;  // keeps the reference's work observable
  auto bare = [&] {
    FT_Set_Char_Size(face, 0, kSize * 80, 0, 0);
    for (int c = 0; c < 128; c++) {
      if (FT_Load_Glyph(face, FT_Get_Char_Index(face, c), FT_LOAD_DEFAULT) != 0) continue;
      if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) == 0) ink += face->glyph->bitmap.rows;
    }
  };
  int sheet_side = 0;
  auto sheet = [&] {
    FontBitmap* bitmap = outline->AddRef(kSize, 0);
    sheet_side = bitmap->GetWidth();
    outline->FreeRef(kSize, 0);
  };

  bare();
  sheet();
  double reference = bench::BestSecondsPerCall(kRounds, kCalls, bare);
  double ours = bench::BestSecondsPerCall(kRounds, kCalls, sheet);
  printf("bare FreeType, 128 glyphs at %d px: %.1f us\n", kSize, reference * 1e6);
  printf("glyph sheet (%d px wide), same glyphs: %.1f us\n", sheet_side, ours * 1e6);
  printf("glyph sheet / bare FreeType: %.2fx (target within 1.5x)\n", ours / reference);

  FT_Done_Face(face);
  free(data);
  delete outline;
  return ink > 0 ? 0 : 1;
}
