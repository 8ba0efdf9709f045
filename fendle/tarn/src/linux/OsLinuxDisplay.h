// The X connection under SDL's windows. Xlib ends the process when that
// connection breaks (the X server went away); watched, it reports instead.
#pragma once

struct SDL_Window;

namespace os_linux {

// From now on a broken X connection sets *lost and returns to the Xlib call
// that found it (which then fails) instead of ending the process. Windows of
// other window systems are not watched.
void WatchDisplayOf(SDL_Window* window, bool* lost);

}  // namespace os_linux
