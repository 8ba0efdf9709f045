/*
 * Two frames that draw one texture over their rectangle. ImageFrame stretches the whole texture to
 * the frame, and TiledTextureFrame repeats it at its own scale. Every public constructor funnels
 * into the private one that takes owns_texture. Textures loaded from a stream or built from an
 * Image are owned and deleted by the destructor. A texture passed in directly is borrowed, so it
 * must outlive the frame.
 */
#include "Tarn/ImageFrame.h"

#include "Tarn/Base.h"
#include "Tarn/Texture.h"

// ImageFrame

ImageFrame::ImageFrame(InputStream stream, const Color& color)
    : ImageFrame(Texture::Load(stream, GL_LINEAR, GL_LINEAR), true, color) {}

// bg_color and bg_tolerance go straight to Texture::Load, and the loaded texture belongs to the
// frame.
ImageFrame::ImageFrame(InputStream stream, const Color& bg_color, int bg_tolerance,
                       const Color& color)
    : ImageFrame(Texture::Load(stream, bg_color, bg_tolerance, GL_LINEAR, GL_LINEAR), true, color) {
}

ImageFrame::ImageFrame(const Image* image, const Color& color)
    : ImageFrame(image != nullptr ? new Texture(image, GL_LINEAR, GL_LINEAR) : nullptr, true,
                 color) {}

// Borrowed: the caller keeps ownership, and the destructor leaves this texture alone.
ImageFrame::ImageFrame(const Texture* texture, const Color& color)
    : ImageFrame(texture, false, color) {}

ImageFrame::ImageFrame(const Texture* texture, bool owns_texture, const Color& color)
    : owns_texture_(owns_texture), texture_(texture), color_(color) {
  ASSERT(texture != 0);
}

ImageFrame::~ImageFrame() {
  // Only textures that the frame created itself are deleted here.
  if (owns_texture_) delete texture_;
}

void ImageFrame::RecomputeSize(int rec_width, int rec_height) {
  // Passes the texture's width-to-height ratio to SetToMaxSize along with the offered size; for
  // example, a 200 x 100 texture gives 2.0.
  SetToMaxSize(rec_width, rec_height, (float)texture_->GetWidth() / texture_->GetHeight());
}

void ImageFrame::Render() const {
  // An empty or negative area has nothing to draw.
  if (width_ <= 0 || height_ <= 0) return;
  // Corners are inclusive, hence the -1. The texture coordinates stop at used size over internal
  // size, so any padding in the texture is not drawn; for example, 100 used pixels in 128 give
  // 0.78.
  GlUtils2d::RenderTexture(x_, y_, x_ + width_ - 1, y_ + height_ - 1, 0, 0,
                           (float)texture_->GetWidth() / texture_->GetInternalWidth(),
                           (float)texture_->GetHeight() / texture_->GetInternalHeight(), true,
                           texture_, color_);
}

// TiledTextureFrame

TiledTextureFrame::TiledTextureFrame(InputStream stream, const Color& color)
    : TiledTextureFrame(Texture::Load(stream, GL_LINEAR, GL_LINEAR), true, color) {}

TiledTextureFrame::TiledTextureFrame(InputStream stream, const Color& bg_color, int bg_tolerance,
                                     const Color& color)
    : TiledTextureFrame(Texture::Load(stream, bg_color, bg_tolerance, GL_LINEAR, GL_LINEAR), true,
                        color) {}

TiledTextureFrame::TiledTextureFrame(const Image* image, const Color& color)
    : TiledTextureFrame(image != nullptr ? new Texture(image, GL_LINEAR, GL_LINEAR) : nullptr, true,
                        color) {}

TiledTextureFrame::TiledTextureFrame(const Texture* texture, const Color& color)
    : TiledTextureFrame(texture, false, color) {}

TiledTextureFrame::TiledTextureFrame(const Texture* texture, bool owns_texture, const Color& color)
    : owns_texture_(owns_texture), texture_(texture), color_(color) {
  ASSERT(texture != 0);
}

TiledTextureFrame::~TiledTextureFrame() {
  if (owns_texture_) delete texture_;
}

void TiledTextureFrame::Render() const {
  if (width_ <= 0 || height_ <= 0) return;
  // One unit of texture coordinate spans one texture width, so a 300-pixel frame over a 100-pixel
  // texture asks for 3.0, three widths across.
  GlUtils2d::RenderTexture(x_, y_, x_ + width_ - 1, y_ + height_ - 1, 0, 0,
                           (float)width_ / texture_->GetWidth(),
                           (float)height_ / texture_->GetHeight(), false, texture_, color_);
}
