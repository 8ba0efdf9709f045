// Kept apart from the rest of the platform layer: the X headers define names
// such as None, Bool and KeyPress as macros.
#include "OsLinuxDisplay.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace {

bool* gLost = nullptr;

// Xlib calls the I/O error handler and then the display's exit handler; the
// default ones end the process. Any display: SDL keeps connections of its own.
int OnIoError(Display*) {
  if (gLost) *gLost = true;
  return 0;
}

void ReturnToTheFailedCall(Display*, void*) {}

}  // namespace

void os_linux::WatchDisplayOf(SDL_Window* window, bool* lost) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  gLost = lost;
  XSetIOErrorHandler(OnIoError);
  XSetIOErrorExitHandler(info.info.x11.display, ReturnToTheFailedCall, nullptr);
}
