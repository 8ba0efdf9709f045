// Opens a window through the platform layer alone and prints every input event
// it receives, for the end-to-end tests. Usage: os_window_probe [close]
//   without arguments: runs until Escape is released;
//   close: asks SDL to close the window after a few frames, through the
//   system's frame loop, and reports how the loop ended.
#include <GL/glew.h>
#include <SDL2/SDL.h>

#include <cstdio>
#include <cstring>

#include "Tarn/Os.h"
#include "Tarn/System.h"
#include "Tarn/TarnWindow.h"

namespace {

void PrintContext(OsWindowData* window) {
  GLint depth = 0, stencil = 0, double_buffered = 0;
  glGetIntegerv(GL_DEPTH_BITS, &depth);
  glGetIntegerv(GL_STENCIL_BITS, &stencil);
  glGetIntegerv(GL_DOUBLEBUFFER, &double_buffered);
  int x, y, w, h;
  Os::GetWindowPosition(window, &x, &y);
  Os::GetWindowSize(window, &w, &h);
  printf("gl %s depth %d stencil %d double %d glew %d\n",
         reinterpret_cast<const char*>(glGetString(GL_VERSION)), depth, stencil, double_buffered,
         glGenFramebuffers != nullptr);
  printf("window at %d %d size %d %d\n", x, y, w, h);
  printf("refresh %d\nmodes", Os::GetRefreshRate());
  for (const auto& mode : Os::GetFullScreenModes()) printf(" %dx%d", mode.first, mode.second);
  printf("\n");
}

int RunEvents() {
  Os::Init();
  OsWindowData* window = Os::CreateWindow("Os probe", -1, -1, 320, 240, false, 8, nullptr, true);
  if (!window) {
    printf("no window\n");
    fflush(stdout);
    Os::MessageBox("Os probe", "The window could not be opened.");
    return 2;
  }
  PrintContext(window);
  bool in_focus, lost_focus;
  Os::Sleep(100);
  Os::Think();
  Os::GetWindowFocusState(window, &in_focus, &lost_focus);
  printf("in focus %d\nready\n", in_focus);
  fflush(stdout);
  // The test that runs the probe bounds its life; on a busy machine its
  // steps may take long.
  for (;;) {
    Os::Think();
    Os::GetWindowFocusState(window, &in_focus, &lost_focus);
    if (lost_focus) printf("focus lost\n");
    for (const Os::KeyEvent& e : Os::GetInputEvents(window)) {
      if (e.key != kNoKey)
        printf("key %d %d %.2f at %d %d\n", e.key.index, e.key.device, e.press_amount, e.cursor_x,
               e.cursor_y);
      else if (e.mouse_dx || e.mouse_dy)
        printf("motion to %d %d\n", e.cursor_x, e.cursor_y);
      if (e.key == kKeyEscape && e.press_amount == 0) {
        Os::DestroyWindow(window);
        Os::ShutDown();
        return 0;
      }
    }
    fflush(stdout);
    glClear(GL_COLOR_BUFFER_BIT);
    Os::SwapBuffers(window);
    Os::Sleep(5);
  }
}

int RunClose() {
  System::Init();
  if (!window()->Create(320, 240, false, TarnWindowSettings())) return 2;
  int frames = 0;
  while (window()->IsCreated()) {
    system()->Think();
    if (++frames == 5) {
      SDL_Event e = {};
      e.type = SDL_WINDOWEVENT;
      e.window.event = SDL_WINDOWEVENT_CLOSE;
      e.window.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
      SDL_PushEvent(&e);
    }
    if (frames > 500) return 3;
  }
  printf("loop ended after %d frames\n", frames);
  System::ShutDown();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return argc > 1 && strcmp(argv[1], "close") == 0 ? RunClose() : RunEvents();
}
