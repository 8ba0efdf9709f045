/*
 * Keeps global registries of textures and display lists so that every GL object can be released
 * when the context goes away and rebuilt when it returns. It also compiles display lists lazily on
 * their first call and provides immediate-mode helpers for 2D lines, rectangles and textured
 * quads. GlShutDownAll releases the GL objects but keeps the C++ objects registered. GlInitAll
 * reads the texture size limit and recreates any texture that has no GL id. Display lists rebuild
 * themselves on their next call because Clear resets their id to zero.
 */
#include "Tarn/OpenGl.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Tarn/Texture.h"

// GlDataManager

bool GlDataManager::context_live_ = false;
// Default limit, used until GlInitAll reads the driver's value; it is also kept if the driver
// reports less than 64.
int GlDataManager::max_texture_size_ = 2048;

// The registries are never destroyed: objects may unregister from exit-time
// handlers that run after function-local statics are gone.
List<Texture*>& GlDataManager::textures() {
  static auto* list = new List<Texture*>;
  return *list;
}

List<DisplayList*>& GlDataManager::display_lists() {
  static auto* list = new List<DisplayList*>;
  return *list;
}

List<DisplayLists*>& GlDataManager::multi_display_lists() {
  static auto* list = new List<DisplayLists*>;
  return *list;
}

// Registry entries stay in place: only the GL-side objects are dropped, so the same objects can be
// revived by GlInitAll or by their next Call.
void GlDataManager::GlShutDownAll() {
  for (Texture* texture : textures()) texture->GlShutDown();
  for (DisplayList* list : display_lists()) list->Clear();
  for (DisplayLists* lists : multi_display_lists()) lists->Clear();
  context_live_ = false;
}

void GlDataManager::GlInitAll() {
  GLint max_size = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_size);
  // A reported size below 64 is ignored and the previous limit stays, so a failed query cannot
  // shrink the limit to zero.
  if (max_size >= 64) max_texture_size_ = max_size;
  context_live_ = true;
  // Only textures whose id is still zero are initialised, so a texture created after the context
  // came up is not recreated.
  for (Texture* texture : textures())
    if (texture->GetGlId() == 0) texture->GlInit();
}

// DisplayList

DisplayList::DisplayList() {
  // The id returned by push_back is what the destructor hands to erase, so each object can remove
  // exactly its own entry.
  registry_id_ = GlDataManager::display_lists().push_back(this);
}

DisplayList::~DisplayList() {
  Clear();
  GlDataManager::display_lists().erase(registry_id_);
}

// An id of zero means nothing is compiled. The first call records Render's output with
// GL_COMPILE_AND_EXECUTE, so it draws and records in one pass, and later calls replay the list.
// Render's output is fixed until Clear is called.
void DisplayList::Call() {
  if (gl_id_ != 0) {
    glCallList(gl_id_);
    return;
  }
  gl_id_ = glGenLists(1);
  glNewList(gl_id_, GL_COMPILE_AND_EXECUTE);
  Render();
  glEndList();
}

// Calling Clear on a list that is not compiled does nothing; afterwards the next Call compiles the
// list again.
void DisplayList::Clear() {
  if (gl_id_ == 0) return;
  glDeleteLists(gl_id_, 1);
  gl_id_ = 0;
}

// DisplayLists

DisplayLists::DisplayLists(int count) : count_(count) {
  registry_id_ = GlDataManager::multi_display_lists().push_back(this);
}

DisplayLists::~DisplayLists() {
  Clear();
  GlDataManager::multi_display_lists().erase(registry_id_);
}

// All count_ lists are compiled with GL_COMPILE (nothing is drawn) the first time. The caller's n
// indices of the given type are then offset by the base. For example, with count_ 3 and base 7,
// index 1 runs list 8, which holds Render(1).
void DisplayLists::Call(int n, unsigned int type, const void* lists) {
  if (gl_base_id_ == 0) {
    gl_base_id_ = glGenLists(count_);
    for (int i = 0; i < count_; i++) {
      glNewList(gl_base_id_ + i, GL_COMPILE);
      Render(i);
      glEndList();
    }
  }
  // The list base is the caller's state too; leave it as it was.
  glPushAttrib(GL_LIST_BIT);
  glListBase(gl_base_id_);
  glCallLists(n, type, lists);
  glPopAttrib();
}

void DisplayLists::Clear() {
  if (gl_base_id_ == 0) return;
  // Deletes the whole block of count_ consecutive lists, starting at the base.
  glDeleteLists(gl_base_id_, count_);
  gl_base_id_ = 0;
}

// GlUtils2d

void GlUtils2d::DrawLine(int x1, int y1, int x2, int y2) {
  // Half-unit offsets aim each vertex at the centre of its integer pixel rather than at its
  // corner.
  glBegin(GL_LINES);
  glVertex2f(x1 + 0.5f, y1 + 0.5f);
  glVertex2f(x2 + 0.5f, y2 + 0.5f);
  glEnd();
  // Light both end pixels whatever the rasteriser does with line ends.
  glBegin(GL_POINTS);
  glVertex2f(x1 + 0.5f, y1 + 0.5f);
  glVertex2f(x2 + 0.5f, y2 + 0.5f);
  glEnd();
}

// The outline uses the same half-unit offsets as DrawLine, so the edges run through the pixels at
// x1, x2, y1 and y2.
void GlUtils2d::DrawRectangle(int x1, int y1, int x2, int y2) {
  glBegin(GL_LINE_LOOP);
  glVertex2f(x1 + 0.5f, y1 + 0.5f);
  glVertex2f(x2 + 0.5f, y1 + 0.5f);
  glVertex2f(x2 + 0.5f, y2 + 0.5f);
  glVertex2f(x1 + 0.5f, y2 + 0.5f);
  glEnd();
}

// Corners are sorted, and the far edges get +1, so both given pixels are covered inclusively. For
// example, (5,3)-(2,3) fills x 2..5 on row 3: four pixels wide and one pixel tall.
void GlUtils2d::FillRectangle(int x1, int y1, int x2, int y2) {
  int left = std::min(x1, x2), right = std::max(x1, x2);
  int top = std::min(y1, y2), bottom = std::max(y1, y2);
  glBegin(GL_QUADS);
  glVertex2i(left, top);
  glVertex2i(right + 1, top);
  glVertex2i(right + 1, bottom + 1);
  glVertex2i(left, bottom + 1);
  glEnd();
}

// Sets the draw colour, binds the texture and, if clamp is set, switches both wrap modes to
// GL_CLAMP. The texture must already have a GL id.
static void BindForDrawing(const Texture* texture, const Color& color, bool clamp) {
  glColor4f(color.r, color.g, color.b, color.a);
  ASSERT(texture->GetGlId());
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, texture->GetGlId());
  if (clamp) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
  }
}

// Wrap modes are stored on the bound texture object, so they are set back to GL_REPEAT here rather
// than left clamped for later draws.
static void UnbindAfterDrawing(bool clamp) {
  if (clamp) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  }
  glDisable(GL_TEXTURE_2D);
}

// Texture coordinates follow the sorted corners: (tu1, tv1) sits at the top-left corner and (tu2,
// tv2) at the bottom-right. The same inclusive +1 rule as in FillRectangle applies.
void GlUtils2d::RenderTexture(int x1, int y1, int x2, int y2, float tu1, float tv1, float tu2,
                              float tv2, bool clamp, const Texture* texture, const Color& color) {
  BindForDrawing(texture, color, clamp);
  int left = std::min(x1, x2), right = std::max(x1, x2);
  int top = std::min(y1, y2), bottom = std::max(y1, y2);
  glBegin(GL_QUADS);
  glTexCoord2f(tu1, tv1);
  glVertex2i(left, top);
  glTexCoord2f(tu2, tv1);
  glVertex2i(right + 1, top);
  glTexCoord2f(tu2, tv2);
  glVertex2i(right + 1, bottom + 1);
  glTexCoord2f(tu1, tv2);
  glVertex2i(left, bottom + 1);
  glEnd();
  UnbindAfterDrawing(clamp);
}

void GlUtils2d::RenderRotatedTexture(int x1, int y1, int x2, int y2, float degrees, bool flip,
                                     const Texture* texture, const Color& color) {
  // The angle becomes a unit direction (sin, -cos). For example, 0 degrees gives (0, -1) and 90
  // degrees gives (1, 0).
  float radians = 3.1415927f * degrees / 180;
  RenderRotatedTexture(x1, y1, x2, y2, std::sin(radians), -std::cos(radians), flip, texture, color);
}

void GlUtils2d::RenderRotatedTexture(int x1, int y1, int x2, int y2, float ux, float uy, bool flip,
                                     const Texture* texture, const Color& color) {
  BindForDrawing(texture, color, true);
  // The centre is taken over the inclusive pixel box. The square's side comes from the width
  // alone, and a and b are half-side projections of the direction. Texture coordinates stop at the
  // used part of the texture: a width of 100 in an internal width of 128 gives tu 0.78125.
  float cx = (x1 + x2 + 1) / 2.0f, cy = (y1 + y2 + 1) / 2.0f;
  float side = (float)(std::abs(x2 - x1) + 1);
  float a = ux * side / 2, b = uy * side / 2;
  float tu = (float)texture->GetWidth() / texture->GetInternalWidth();
  float tv = (float)texture->GetHeight() / texture->GetInternalHeight();
  float left_u = flip ? tu : 0, right_u = flip ? 0 : tu;
  glBegin(GL_QUADS);
  glTexCoord2f(left_u, 0);
  // With direction (0, -1), a is 0 and b is -side/2. The vertices then run top-left, top-right,
  // bottom-right, bottom-left, which shows the texture upright with v = 0 at the top. Setting flip
  // swaps the u values to mirror the texture.
  glVertex2f(cx + b + a, cy - a + b);
  glTexCoord2f(right_u, 0);
  glVertex2f(cx - b + a, cy + a + b);
  glTexCoord2f(right_u, tv);
  glVertex2f(cx - b - a, cy + a - b);
  glTexCoord2f(left_u, tv);
  glVertex2f(cx + b - a, cy - a - b);
  glEnd();
  UnbindAfterDrawing(true);
}
