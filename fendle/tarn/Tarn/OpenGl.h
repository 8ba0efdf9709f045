// OpenGL for the library: the GL headers, display lists, the registry that
// releases and rebuilds GL objects around a change of context, and the
// immediate-mode 2D drawing routines.
//
// Drawing is in window pixels, origin at the top left, y growing downwards;
// rectangles are inclusive.
#pragma once

#include <GL/glew.h>
#include <GL/glu.h>

#include "Tarn/Color.h"
#include "Tarn/List.h"

class Texture;

// One GL display list, compiled on its first Call.
class DisplayList {
 public:
  DisplayList();
  DisplayList(const DisplayList&) = delete;
  DisplayList& operator=(const DisplayList&) = delete;
  virtual ~DisplayList();

  // Draws the list, compiling it first (and drawing while compiling) if needed.
  void Call();
  // Drops the compiled list; the next Call rebuilds it. Subclasses call this
  // whenever what Render draws changes.
  void Clear();
  bool IsCompiled() const { return gl_id_ != 0; }

 protected:
  // Issues the GL commands that the list records.
  virtual void Render() const = 0;

 private:
  unsigned int gl_id_ = 0;
  ListId registry_id_;
};

// A block of consecutive GL display lists, compiled together on first use.
class DisplayLists {
 public:
  explicit DisplayLists(int count);
  DisplayLists(const DisplayLists&) = delete;
  DisplayLists& operator=(const DisplayLists&) = delete;
  virtual ~DisplayLists();

  // Compiles the block if needed (drawing nothing), then calls the n lists
  // whose indices are in `lists`, of GL type `type` (as glCallLists).
  void Call(int n, unsigned int type, const void* lists);
  void Clear();
  bool IsCompiled() const { return gl_base_id_ != 0; }
  int GetCount() const { return count_; }

 protected:
  // Issues the GL commands of list number index.
  virtual void Render(int index) const = 0;

 private:
  int count_;
  unsigned int gl_base_id_ = 0;
  ListId registry_id_;
};

// Every texture and display list registers itself here, so that the window
// can release all of them before it destroys its GL context and upload the
// textures again once a new context exists.
class GlDataManager {
 public:
  // Releases every texture and clears every display list.
  static void GlShutDownAll();
  // Uploads every texture; display lists rebuild on their next Call.
  static void GlInitAll();
  // True between GlInitAll and GlShutDownAll: a context is current and new
  // textures upload at once.
  static bool IsContextLive() { return context_live_; }
  // GL_MAX_TEXTURE_SIZE of the last context, or a conservative guess before one.
  static int GetMaxTextureSize() { return max_texture_size_; }

 private:
  friend class Texture;
  friend class DisplayList;
  friend class DisplayLists;

  static List<Texture*>& textures();
  static List<DisplayList*>& display_lists();
  static List<DisplayLists*>& multi_display_lists();

  static bool context_live_;
  static int max_texture_size_;
};

class GlUtils2d {
 public:
  // Colours come from the current GL colour, except where a Color is passed.
  static void DrawLine(int x1, int y1, int x2, int y2);
  static void DrawRectangle(int x1, int y1, int x2, int y2);
  static void FillRectangle(int x1, int y1, int x2, int y2);

  // Draws the texture over the rectangle with the given texture coordinates,
  // modulated by color. With clamp the edges are clamped instead of repeated.
  static void RenderTexture(int x1, int y1, int x2, int y2, float tu1, float tv1, float tu2,
                            float tv2, bool clamp, const Texture* texture, const Color& color);
  // Draws the whole image upright in the square of the rectangle's width,
  // centred on it and turned clockwise by degrees; flip mirrors it.
  static void RenderRotatedTexture(int x1, int y1, int x2, int y2, float degrees, bool flip,
                                   const Texture* texture, const Color& color);
  // The same with the image's "up" direction (ux, uy) on screen.
  static void RenderRotatedTexture(int x1, int y1, int x2, int y2, float ux, float uy, bool flip,
                                   const Texture* texture, const Color& color);
};
