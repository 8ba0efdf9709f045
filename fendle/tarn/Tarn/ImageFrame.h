// Pictures: a texture stretched over the frame (ImageFrame) or repeated across
// it (TiledTextureFrame).
//
// Both are made from a stream that holds an image file, optionally made
// transparent where it is within bg_tolerance of bg_color (Image::Load), from
// a decoded image, or from a texture. The frame deletes the texture when it
// made it itself; an image or a texture passed in stays the caller's and must
// outlive the frame. A picture that cannot be loaded is fatal
// ("texture != 0"). The colour multiplies the texture's pixels: white shows
// the picture unchanged.
#pragma once

#include "Tarn/Color.h"
#include "Tarn/InputStream.h"
#include "Tarn/TarnFrameBase.h"

class Image;
class Texture;

// The whole picture, as large as it fits in the recommended size while it
// keeps its aspect ratio.
class ImageFrame : public TarnFrame {
 public:
  explicit ImageFrame(InputStream stream, const Color& color = Color());
  ImageFrame(InputStream stream, const Color& bg_color, int bg_tolerance,
             const Color& color = Color());
  explicit ImageFrame(const Image* image, const Color& color = Color());
  explicit ImageFrame(const Texture* texture, const Color& color = Color());
  ~ImageFrame() override;

  std::string GetType() const override { return "ImageFrame"; }
  const Texture* GetTexture() const { return texture_; }
  const Color& GetColor() const { return color_; }
  void SetColor(const Color& color) { color_ = color; }

  void Render() const override;
  void RecomputeSize(int rec_width, int rec_height) override;

 private:
  ImageFrame(const Texture* texture, bool owns_texture, const Color& color);

  bool owns_texture_;
  const Texture* texture_;
  Color color_;
};

// The texture repeated from the frame's top-left corner, one repeat per image
// width and height; the frame takes the recommended size. Only a texture
// whose image fills its power-of-two size tiles seamlessly.
class TiledTextureFrame : public TarnFrame {
 public:
  explicit TiledTextureFrame(InputStream stream, const Color& color = Color());
  TiledTextureFrame(InputStream stream, const Color& bg_color, int bg_tolerance,
                    const Color& color = Color());
  explicit TiledTextureFrame(const Image* image, const Color& color = Color());
  explicit TiledTextureFrame(const Texture* texture, const Color& color = Color());
  ~TiledTextureFrame() override;

  std::string GetType() const override { return "TiledTextureFrame"; }
  const Texture* GetTexture() const { return texture_; }
  const Color& GetColor() const { return color_; }
  void SetColor(const Color& color) { color_ = color; }

  void Render() const override;

 private:
  TiledTextureFrame(const Texture* texture, bool owns_texture, const Color& color);

  bool owns_texture_;
  const Texture* texture_;
  Color color_;
};
