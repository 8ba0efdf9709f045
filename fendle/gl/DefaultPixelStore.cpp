/*
 * Gives a block of code GL's default pixel-store state. The constructor pushes the client
 * pixel-store attributes, turns off byte swapping and LSB-first order, zeroes every row length,
 * skip and image height, and sets both alignments to 4. The destructor pops the saved state back.
 */
#include "fendle/gl/DefaultPixelStore.h"

#include <GL/glew.h>

#include <initializer_list>

DefaultPixelStore::DefaultPixelStore() {
  glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
  for (GLenum pack :
       {GL_PACK_SWAP_BYTES, GL_UNPACK_SWAP_BYTES, GL_PACK_LSB_FIRST, GL_UNPACK_LSB_FIRST})
    glPixelStorei(pack, GL_FALSE);
  for (GLenum zero :
       {GL_PACK_ROW_LENGTH, GL_PACK_SKIP_ROWS, GL_PACK_SKIP_PIXELS, GL_UNPACK_ROW_LENGTH,
        GL_UNPACK_SKIP_ROWS, GL_UNPACK_SKIP_PIXELS, GL_PACK_IMAGE_HEIGHT, GL_PACK_SKIP_IMAGES,
        GL_UNPACK_IMAGE_HEIGHT, GL_UNPACK_SKIP_IMAGES})
    glPixelStorei(zero, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

DefaultPixelStore::~DefaultPixelStore() {
  glPopClientAttrib();
}
