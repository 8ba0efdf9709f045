// OpenGL textures made from images, with a full mipmap chain.
#pragma once

#include "Tarn/Color.h"
#include "Tarn/Image.h"
#include "Tarn/InputStream.h"
#include "Tarn/OpenGl.h"

class Texture {
 public:
  // The image must outlive the texture; it is kept so that the texture can be
  // uploaded again in a new context. Uploads at once when a context is live.
  explicit Texture(const Image* image, int mag_filter = GL_LINEAR, int min_filter = GL_LINEAR);
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;
  ~Texture();

  // A texture that owns its decoded image; null when the data does not decode.
  static Texture* Load(InputStream stream, int mag_filter = GL_LINEAR, int min_filter = GL_LINEAR);
  // The same with the colour-keyed image loader.
  static Texture* Load(InputStream stream, const Color& bg_color, int bg_tolerance,
                       int mag_filter = GL_LINEAR, int min_filter = GL_LINEAR);

  // Uploads the image; the texture must not be uploaded already.
  void GlInit();
  // Deletes the GL texture, if any.
  void GlShutDown();

  unsigned int GetGlId() const { return gl_id_; }
  const Image* GetImage() const { return image_; }
  int GetWidth() const { return image_->GetWidth(); }
  int GetHeight() const { return image_->GetHeight(); }
  int GetInternalWidth() const { return image_->GetInternalWidth(); }
  int GetInternalHeight() const { return image_->GetInternalHeight(); }

 private:
  friend class GlUtils2d;
  friend class TextRenderer;
  friend class WrappedTex;

  unsigned int gl_id_ = 0;
  const Image* image_;
  bool owns_image_ = false;
  int mag_filter_, min_filter_;
  ListId registry_id_;
};
