/*
 * Opens a hidden SDL window with a double-buffered compatibility-profile GL context and a 24-bit
 * depth buffer, then loads GLEW's entry points. ok_ turns true only when every step succeeds, and
 * the destructor releases only the handles that were actually created.
 */
#include "support/GlContext.h"

#include <GL/glew.h>
#include <SDL.h>

namespace testing_support {

struct GlContext::Impl {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
};

GlContext::GlContext(int width, int height) : impl_(new Impl) {
  // On each early return ok_ stays false and any handle not yet created stays null.
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  impl_->window =
      SDL_CreateWindow("test", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!impl_->window) return;
  impl_->context = SDL_GL_CreateContext(impl_->window);
  if (!impl_->context) return;
  // Makes GLEW look up every entry point, including ones that the extension string does not list.
  glewExperimental = GL_TRUE;
  // GLEW may report a missing GLX display although every entry point loaded.
  GLenum status = glewInit();
  ok_ = status == GLEW_OK || status == GLEW_ERROR_NO_GLX_DISPLAY;
  // Clears the error flag, so the first glGetError in a test does not report GLEW's error.
  glGetError();  // GLEW may leave an error behind
  glViewport(0, 0, width, height);
}

GlContext::~GlContext() {
  if (impl_->context) SDL_GL_DeleteContext(impl_->context);
  if (impl_->window) SDL_DestroyWindow(impl_->window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void GlContext::swap() {
  SDL_GL_SwapWindow(impl_->window);
}

}  // namespace testing_support
