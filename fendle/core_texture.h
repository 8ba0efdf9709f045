// Textures for the scripts, loaded by name, and screenshots.
#pragma once

#include <cstdint>
#include <string>

class Image;
class Texture;

// A loaded image and its GL texture. Scripts hold it by plain pointer; it
// lives until the process ends.
class WrappedTex {
 public:
  WrappedTex(Texture* texture, Image* image, const std::string& name)
      : texture_(texture), image_(image), name_(name) {}

  int GetWidth() const;
  int GetHeight() const;
  int GetInternalWidth() const;
  int GetInternalHeight() const;
  // Binds the texture for the following drawing, shifted by half a texel.
  void SetTexture();
  // The pixel's bytes, first byte lowest; the position must be inside the image.
  uint32_t GetPixel(int x, int y) const;
  const std::string& GetName() const { return name_; }

 private:
  Texture* texture_;
  Image* image_;
  std::string name_;
};

// Loads data/<name>.png, data/<name>.jpg, <name>.png or <name>.jpg; null if none loads.
WrappedTex* GetTex(const std::string& name);
void SetNoTex();

// Finds out once which colour buffer reads back the frame last presented.
// Call it once the window's context exists, before the first frame is drawn.
void probeScreenshotBuffer();
// Writes what is on screen as a PNG; false, and no file left behind, when the
// file cannot be written. Asked for while the scripts draw, it waits for the
// end of the window's drawing, so that the file holds the finished picture
// with every layer over the scripts' drawing (widgets, dialogs); true then
// means that the file was created.
[[nodiscard]] bool screenshot_to(const std::string& path);
// The scripts' drawing layer says when it draws.
void setScriptsAreDrawing(bool drawing);
// Adds the window's top layer, which takes the screenshots that waited.
void addScreenshotLayer();
// Writes the screenshots that waited; a failure is logged and leaves no file.
void takePendingScreenshots();
