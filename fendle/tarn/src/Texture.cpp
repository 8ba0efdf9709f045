/*
 * Uploads an Image to OpenGL as a mipmapped 2D texture and keeps it registered with GlDataManager,
 * so the GL object can be made now or later, once a context exists. The constructor registers the
 * texture and calls GlInit only when a context is live. GlShutDown deletes the GL name and sets it
 * back to 0, so GlInit may run again afterwards. The Load overloads build the Image from a stream
 * and mark it owned, so the destructor deletes it along with the registration.
 */
#include "Tarn/Texture.h"

Texture::Texture(const Image* image, int mag_filter, int min_filter)
    : image_(image), mag_filter_(mag_filter), min_filter_(min_filter) {
  ASSERT(image != 0);
  registry_id_ = GlDataManager::textures().push_back(this);
  if (GlDataManager::IsContextLive()) GlInit();
}

Texture::~Texture() {
  GlShutDown();
  GlDataManager::textures().erase(registry_id_);
  if (owns_image_) delete image_;
}

Texture* Texture::Load(InputStream stream, int mag_filter, int min_filter) {
  Image* image = Image::Load(stream);
  if (!image) return nullptr;
  Texture* texture = new Texture(image, mag_filter, min_filter);
  // Set after construction, so a Texture made from a caller's Image never deletes that image.
  texture->owns_image_ = true;
  return texture;
}

Texture* Texture::Load(InputStream stream, const Color& bg_color, int bg_tolerance, int mag_filter,
                       int min_filter) {
  Image* image = Image::Load(stream, bg_color, bg_tolerance);
  if (!image) return nullptr;
  Texture* texture = new Texture(image, mag_filter, min_filter);
  texture->owns_image_ = true;
  return texture;
}

// The bits per pixel pick the format: 8 gives alpha only, 16 gives luminance plus alpha, and 24
// gives RGB. Any other depth, 32 included, is read as RGBA.
static GLenum FormatOf(const Image* image) {
  switch (image->GetBpp()) {
    case 8:
      return GL_ALPHA;
    case 16:
      return GL_LUMINANCE_ALPHA;
    case 24:
      return GL_RGB;
    default:
      return GL_RGBA;
  }
}

void Texture::GlInit() {
  // gl_id_ is 0 before the first upload and after GlShutDown, and the assert stops a second GlInit
  // from running on a live name.
  ASSERT(gl_id_ == 0);
  glEnable(GL_TEXTURE_2D);
  glGenTextures(1, &gl_id_);
  glBindTexture(GL_TEXTURE_2D, gl_id_);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag_filter_);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min_filter_);
  // Rows are tightly packed; a 24-bit row need not be a multiple of 4 bytes.
  // Whatever unpacking state scripts left must not move the reads off the image.
  glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  for (GLenum name : {GL_UNPACK_ROW_LENGTH, GL_UNPACK_SKIP_ROWS, GL_UNPACK_SKIP_PIXELS,
                      GL_UNPACK_SWAP_BYTES, GL_UNPACK_LSB_FIRST})
    glPixelStorei(name, 0);
  GLenum format = FormatOf(image_);
  gluBuild2DMipmaps(GL_TEXTURE_2D, format, image_->GetInternalWidth(), image_->GetInternalHeight(),
                    format, GL_UNSIGNED_BYTE, image_->GetData());
  // Restores the caller's pixel-store state, which the push above saved.
  glPopClientAttrib();
  glDisable(GL_TEXTURE_2D);
}

void Texture::GlShutDown() {
  if (gl_id_ != 0) glDeleteTextures(1, &gl_id_);
  gl_id_ = 0;
}
